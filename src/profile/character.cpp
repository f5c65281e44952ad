/*
 * Fills a live character from its stored record or returns it to level 1 with no distance, leaving
 * the nickname alone either way.
 */
#include "profile/character.h"

namespace rov {

void Character::SetValues(const CharacterData& record) {
    Level = record.level;
    XpCurrent = record.xpCurrent;
    XpMultiplier = record.xpMultiplier;
    KmTotal = record.kmTotal;
    CopyKm(record.kmMap.vec());
    AirTime = record.airTime;
}

void Character::SetValuesDefault() {
    Level = 1;
    XpCurrent = 0;
    XpMultiplier = 100;
    KmTotal = 0;
    for (float& km : KmMap) km = 0.0f;
    AirTime = 0;
}

}  // namespace rov
