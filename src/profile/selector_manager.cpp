/*
 * Restores the chosen vehicle, character and level from the preferences and steps a vehicle
 * through its skins. Stored choices are checked against the live profile's ownership flags, so the
 * profile has to be loaded first. Only a skin change is written back here; a corrected choice
 * stays in memory.
 */
#include "profile/selector_manager.h"

#include <algorithm>

#include "platform/core/prefs.h"
#include "platform/core/singleton.h"
#include "profile/new_player.h"
#include "profile/vehicle_mapping.h"

namespace rov {
namespace {
// Numbers start at 1 and flags at 0, so number 3 reads flags[2]. A number outside the array counts
// as not owned.
bool Owns(const SharedArray<bool>& flags, int number) {
    return number >= 1 && number <= flags.Length() && flags[static_cast<size_t>(number - 1)];
}
}  // namespace

void SelectorManager::Awake() {
    if (!KeepSingleInstance(this)) return;
}

bool SelectorManager::HasSkins(int index) const {
    return index >= 0 && index < static_cast<int>(vehicleCount.size()) &&
           vehicleCount[static_cast<size_t>(index)] > 1;
}

void SelectorManager::ChangeSkin() {
    if (vehicleID <= 0 || vehicleID > static_cast<int>(vehicleSkin.size())) return;
    const auto t = static_cast<size_t>(vehicleID - 1);
    const int count = t < vehicleCount.size() ? vehicleCount[t] : 1;
    // With three skins the value runs 0, 1, 2, 0; with one skin it returns to 0 at once.
    vehicleSkin[t] += 1;
    if (vehicleSkin[t] >= count) vehicleSkin[t] = 0;
    // The key takes the zero-based index: tile 1 is stored under "vehicleSkin0", as GetLastVehicle
    // expects.
    Prefs::SetInt(SkinKey(vehicleID - 1), vehicleSkin[t]);
}

void SelectorManager::GetLastSelected() {
    GetLastVehicle();
    GetLastCharacter();
    GetLastLevel();
}

void SelectorManager::GetLastVehicle() {
    NewPlayer* p = NewPlayer::instance.get();
    vehicleID = Prefs::GetInt("vehicleID", 0);
    // Zero means no stored choice. Skins are restored only in this branch; otherwise vehicleSkin
    // keeps its current values.
    if (vehicleID != 0) {
        // The fall-back itself is not checked: after a reset a stored vehicle becomes tile 1.
        if (!p || !Owns(p->vehicle, VehicleMapping::ProfileVehicle(vehicleID))) vehicleID = 1;
        for (int tile = 1; tile <= static_cast<int>(vehicleSkin.size()); ++tile) {
            const auto t = static_cast<size_t>(tile - 1);
            int skin = Prefs::GetInt(SkinKey(tile - 1), 0);
            // A stored skin this vehicle does not have (edited preferences) falls back to the first.
            if (skin < 0 || (t < vehicleCount.size() && skin >= std::max(vehicleCount[t], 1))) skin = 0;
            vehicleSkin[t] = skin;
        }
    } else if (p && Owns(p->vehicle, VehicleMapping::ProfileVehicle(1))) {
        vehicleID = 1;
    }
}

void SelectorManager::GetLastCharacter() {
    NewPlayer* p = NewPlayer::instance.get();
    characterID = Prefs::GetInt("characterID", 1);
    if (!p || !Owns(p->character, characterID)) characterID = 1;
}

void SelectorManager::GetLastLevel() {
    NewPlayer* p = NewPlayer::instance.get();
    levelID = Prefs::GetInt("levelID", 1);
    if (!p || !Owns(p->level, levelID)) levelID = 1;
}

}  // namespace rov
