#include "profile/level.h"

namespace rov {
namespace {
// Element by element over the live entries; an entry the record lacks becomes 0.
void CopyOver(SharedArray<float>& into, const SharedArray<float>& from) {
    for (std::size_t i = 0; i < into.size(); ++i) into[i] = i < from.size() ? from[i] : 0.0f;
}
}  // namespace

void Level::SetValues(const LevelData& record) {
    kmMax = record.kmMax;
    CopyOver(kmMaxVehicle, record.kmMaxVehicle);
    CopyOver(kmMaxCharacter, record.kmMaxCharacter);
}

void Level::SetValuesDefault() {
    kmMax = 0;
    for (std::size_t i = 0; i < kmMaxVehicle.size(); ++i) kmMaxVehicle[i] = 0.0f;
    for (std::size_t i = 0; i < kmMaxCharacter.size(); ++i) kmMaxCharacter[i] = 0.0f;
}

}  // namespace rov
