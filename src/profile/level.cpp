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
    for (float& km : kmMaxVehicle) km = 0.0f;
    for (float& km : kmMaxCharacter) km = 0.0f;
}

}  // namespace rov
