/*
 * Fills a vehicle's ranks, levels and key from another vehicle, a record or the defaults; copying
 * keeps the source's key, while the defaults compute a new one.
 */
#include "profile/vehicle.h"

#include "profile/digests.h"

namespace rov {

void Vehicle::SetValues(const Vehicle& other) {
    rankEngine = other.rankEngine;
    rankFuel = other.rankFuel;
    rankGrip = other.rankGrip;
    levelEngine = other.levelEngine;
    levelFuel = other.levelFuel;
    levelGrip = other.levelGrip;
    key = other.key;
}

void Vehicle::SetValues(const VehicleData& record) {
    rankEngine = record.rankEngine;
    rankFuel = record.rankFuel;
    rankGrip = record.rankGrip;
    levelEngine = record.levelEngine;
    levelFuel = record.levelFuel;
    levelGrip = record.levelGrip;
    // A record without a key gives an empty one; no digest is computed here.
    key = record.key.value_or("");
}

void Vehicle::SetValuesDefault() {
    rankEngine = rankFuel = rankGrip = 1;
    levelEngine = levelFuel = levelGrip = 1;
    UpdateKey();
}

// Has to follow a change to one of the six values, or the key still describes the old ones.
void Vehicle::UpdateKey() {
    key = VehicleDigest(rankEngine, rankFuel, rankGrip, levelEngine, levelFuel, levelGrip);
}

}  // namespace rov
