/*
 * Fills the save records from the live game objects. Plain numbers and texts are copied, while
 * arrays are aliased, so a later change to the object's array also shows in the record. Digest
 * keys are taken as they stand, which is why the save code refreshes them before it builds a
 * record.
 */
#include "profile/records.h"

#include "profile/character.h"
#include "profile/digests.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/vehicle.h"

namespace rov {

NewPlayerData::NewPlayerData(const NewPlayer& p)
    : coins(p.coins),
      gems(p.gems),
      allGems(p.allGems),
      decGems(p.decGems),
      boost(p.boost),
      godMode(p.godMode),
      tutorial(p.tutorialDone),
      vehicle(SharedArray<bool>::Alias(p.vehicle)),
      character(SharedArray<bool>::Alias(p.character)),
      level(SharedArray<bool>::Alias(p.level)),
      key(p.key),
      TotalPlayTime(p.TotalPlayTime),
      TotalPlayTimeNovember(p.TotalPlayTimeNovember),
      TotalPlayTimeDecember(p.TotalPlayTimeDecember),
      id(p.id),
      bans(p.bans),
      versionNumber(p.versionNumber),
      dailyCoins(p.dailyCoins),
      dailyGems(p.dailyGems),
      nov2Coins(p.nov2Coins),
      dec2Coins(p.dec2Coins) {}

// The six arguments match the six field defaults in the header, all 1. Changing one of those
// defaults without this call would leave new vehicles with a digest of other numbers.
VehicleData::VehicleData() : key(VehicleDigest(1, 1, 1, 1, 1, 1)) {}

VehicleData::VehicleData(const Vehicle& v)
    : rankEngine(v.rankEngine),
      rankFuel(v.rankFuel),
      rankGrip(v.rankGrip),
      levelEngine(v.levelEngine),
      levelFuel(v.levelFuel),
      levelGrip(v.levelGrip),
      key(v.key) {}

CharacterData::CharacterData(const Character& c)
    : level(c.Level),
      xpCurrent(c.XpCurrent),
      xpMultiplier(c.XpMultiplier),
      kmTotal(c.KmTotal),
      kmMap(SharedArray<float>::Alias(c.KmMap)),
      airTime(c.AirTime) {}

LevelData::LevelData(const Level& l)
    : kmMax(l.kmMax),
      kmMaxVehicle(SharedArray<float>::Alias(l.kmMaxVehicle)),
      kmMaxCharacter(SharedArray<float>::Alias(l.kmMaxCharacter)) {}

}  // namespace rov
