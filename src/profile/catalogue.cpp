/*
 * Gives the profile code access to the live vehicles, characters and levels, and fills or resets
 * them from their records. The game's lists are registered once and reached through Current, which
 * the counts and the At functions go through. Each manager's Load walks its objects, takes a
 * record from the cloud copy or the local file, and falls back to defaults that are saved straight
 * away. The public load methods differ only in how they pick the source: one follows
 * SaveSystem::loadedFromCloud, which must be set beforehand, and the LOCAL one ignores it.
 */
#include "profile/catalogue.h"

#include "platform/core/log.h"
#include "profile/character.h"
#include "profile/level.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "profile/vehicle.h"
#include "profile/vehicle_mapping.h"

namespace rov {
namespace {
CatalogueObjects* gLists = nullptr;
// Tracks the lifetime of the object behind gLists, which as a plain pointer cannot tell that its
// target is gone.
Ref<Object> gOwner;

template <typename T>
T* ComponentAt(const std::vector<Ref<GameObject>>& list, int index) {
    // The negative test comes first, since the cast to size_t below would turn -1 into a huge
    // index.
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    GameObject* go = list[static_cast<size_t>(index)].get();
    return go ? go->GetComponent<T>() : nullptr;
}

// A record missing from a cloud restore is a download that failed (or an item the copy does not
// list): the default is kept locally, and the account's copy is left for a later restore instead
// of being overwritten with it. Outside a restore the default is saved and uploaded as usual.
template <typename Live, typename Record>
void SaveDefault(Live& live, int index, bool fromCloud) {
    if (!fromCloud) {
        SaveSystem::Save(live, index);
        return;
    }
    Log::Warning("cloud restore: no downloaded {} {}; defaults kept locally, the cloud copy left as it is",
                 Record::kClassName, index);
    // Built from the live object, so SetValuesDefault must have run before this for the record to
    // hold the defaults.
    Record record(live);
    SaveSystem::SaveLocalOnly(record, index);
}
// Record cannot be deduced from the arguments, so these plain overloads name it and let each Load
// call SaveDefault the same way.
void SaveDefault(Vehicle& v, int index, bool fromCloud) {
    SaveDefault<Vehicle, VehicleData>(v, index, fromCloud);
}
void SaveDefault(Character& c, int index, bool fromCloud) {
    SaveDefault<Character, CharacterData>(c, index, fromCloud);
}
void SaveDefault(Level& l, int index, bool fromCloud) {
    SaveDefault<Level, LevelData>(l, index, fromCloud);
}
}  // namespace

void CatalogueObjects::Register(CatalogueObjects* lists, Object* owner) {
    gLists = lists;
    gOwner = owner;
}
void CatalogueObjects::Unregister(CatalogueObjects* lists) {
    // Only the lists registered now can end the registration; a late call from an earlier holder
    // leaves its successor in place.
    if (gLists == lists) {
        gLists = nullptr;
        gOwner = nullptr;
    }
}
CatalogueObjects* CatalogueObjects::Current() {
    return gOwner ? gLists : nullptr;
}

int CatalogueObjects::VehicleCount() {
    // Counts entries, including those whose object is missing, so callers still check VehicleAt
    // for null.
    return Current() ? static_cast<int>(Current()->VehicleObjects().size()) : 0;
}
int CatalogueObjects::CharacterCount() {
    return Current() ? static_cast<int>(Current()->CharacterObjects().size()) : 0;
}
int CatalogueObjects::LevelCount() {
    return Current() ? static_cast<int>(Current()->LevelObjects().size()) : 0;
}
Vehicle* CatalogueObjects::VehicleAt(int t) {
    return Current() ? ComponentAt<Vehicle>(Current()->VehicleObjects(), t) : nullptr;
}
Character* CatalogueObjects::CharacterAt(int i) {
    return Current() ? ComponentAt<Character>(Current()->CharacterObjects(), i) : nullptr;
}
Level* CatalogueObjects::LevelAt(int i) {
    return Current() ? ComponentAt<Level>(Current()->LevelObjects(), i) : nullptr;
}

// ---- vehicles ----

void VehicleManager::Load(bool fromCloud) {
    // Runs to the fixed number of vehicles; if the list is shorter, VehicleAt gives null for the
    // rest and they are skipped.
    for (int t = 0; t < VariablesNamespace::NUMBEROFVEHICLES; ++t) {
        Vehicle* v = CatalogueObjects::VehicleAt(t);
        if (!v) continue;
        // Objects are in tile order but records are numbered by file, so loading and saving must
        // both use f, not t.
        const int f = VehicleMapping::FileIndexOfTileIndex(t);
        auto record = fromCloud ? SaveSystemCloud::CloudLoadVehicle(f) : SaveSystem::LoadVehicle(f);
        if (record) {
            v->SetValues(*record);
        } else {
            v->SetValuesDefault();
            SaveDefault(*v, f, fromCloud);
        }
    }
}
void VehicleManager::LoadVehicleData() {
    // The profile load sets this flag when it picks a side, which keeps the vehicles on the same
    // side as the profile.
    Load(SaveSystem::loadedFromCloud);
}
void VehicleManager::LoadVehicleDataLOCAL() {
    Load(false);
}
void VehicleManager::ResetVehicleData() {
    for (int t = 0; t < CatalogueObjects::VehicleCount(); ++t) {
        if (Vehicle* v = CatalogueObjects::VehicleAt(t)) {
            v->SetValuesDefault();
            // Goes through the ordinary save, so the stored record is replaced by the defaults as
            // well as the live object.
            SaveSystem::Save(*v, VehicleMapping::FileIndexOfTileIndex(t));
        }
    }
}

// ---- characters ----

void CharacterManager::Load(bool fromCloud) {
    // Characters need no mapping: the list position is also the record number.
    for (int c = 0; c < CatalogueObjects::CharacterCount(); ++c) {
        Character* ch = CatalogueObjects::CharacterAt(c);
        if (!ch) continue;
        auto record = fromCloud ? SaveSystemCloud::CloudLoadCharacter(c) : SaveSystem::LoadCharacter(c);
        if (record) {
            ch->SetValues(*record);
        } else {
            ch->SetValuesDefault();
            SaveDefault(*ch, c, fromCloud);
        }
    }
}
void CharacterManager::LoadCharacterData() {
    Load(SaveSystem::loadedFromCloud);
}
void CharacterManager::LoadCharacterDataLOCAL() {
    Load(false);
}
void CharacterManager::ResetCharacterData() {
    for (int c = 0; c < CatalogueObjects::CharacterCount(); ++c) {
        if (Character* ch = CatalogueObjects::CharacterAt(c)) {
            ch->SetValuesDefault();
            SaveSystem::Save(*ch, c);
        }
    }
}

// ---- levels ----

void LevelManager::Load(bool fromCloud) {
    for (int l = 0; l < VariablesNamespace::NUMBEROFLEVELS; ++l) {
        Level* lv = CatalogueObjects::LevelAt(l);
        if (!lv) continue;
        // An empty result, whichever source was asked, leads to the defaults branch below.
        auto record = fromCloud ? SaveSystemCloud::CloudLoadLevel(l) : SaveSystem::LoadLevel(l);
        if (record) {
            lv->SetValues(*record);
        } else {
            lv->SetValuesDefault();
            SaveDefault(*lv, l, fromCloud);
        }
    }
}
void LevelManager::LoadLevelData() {
    Load(SaveSystem::loadedFromCloud);
}
void LevelManager::LoadLevelDataLOCAL() {
    Load(false);
}
void LevelManager::ResetLevelData() {
    for (int l = 0; l < CatalogueObjects::LevelCount(); ++l) {
        if (Level* lv = CatalogueObjects::LevelAt(l)) {
            lv->SetValuesDefault();
            // Saved one by one inside the loop, so an entry without a Level component is passed
            // over and its record stays as it was.
            SaveSystem::Save(*lv, l);
        }
    }
}

}  // namespace rov
