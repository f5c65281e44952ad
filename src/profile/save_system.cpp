#include "profile/save_system.h"

#include <filesystem>
#include <system_error>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/serial/digest.h"
#include "platform/serial/record_codec.h"
#include "profile/catalogue.h"
#include "profile/character.h"
#include "profile/digests.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/save_system_cloud.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"
#include "profile/vehicle_mapping.h"

namespace rov {
namespace {
std::string DataPath(const std::string& name) {
    return Application::persistentDataPath + name;
}

void Status(const std::string& code) {
    if (NewPlayer* p = NewPlayer::instance.get()) p->ERRORTEXT.SetText(code);
}

SaveResult Written(bool ok) {
    return ok ? SaveResult::Saved : SaveResult::Failed;
}
SaveResult Worst(SaveResult a, SaveResult b) {
    if (a == SaveResult::Failed || b == SaveResult::Failed) return SaveResult::Failed;
    if (a == SaveResult::Skipped || b == SaveResult::Skipped) return SaveResult::Skipped;
    return SaveResult::Saved;
}
}  // namespace

bool SaveSystem::Blocked() {
    NewPlayer* p = NewPlayer::instance.get();
    return p && p->cloneAccount;
}

std::string SaveSystem::getSHA(const std::string& text) {
    return serial::Sha256Hex(text);
}

std::string SaveSystem::NewPlayerPath(bool cloud) {
    return DataPath(cloud ? "/newPlayerCLOUD.data" : "/newPlayer.data");
}
std::string SaveSystem::VehiclePath(int id, bool cloud) {
    return DataPath("/vehicle" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}
std::string SaveSystem::CharacterPath(int id, bool cloud) {
    return DataPath("/character" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}
std::string SaveSystem::LevelPath(int id, bool cloud) {
    return DataPath("/level" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}

template <typename R>
std::optional<R> SaveSystem::ReadRecord(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    serial::DecodeResult result;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        Log::Error("cannot read save file {}: {}", path, ec.message());
        return std::nullopt;
    }
    if (size > kMaxRecordBytes) {
        result.status = serial::DecodeStatus::Undecodable;
        result.reason = "larger than " + std::to_string(kMaxRecordBytes) + " bytes";
    } else {
        auto bytes = files::Read(path, kMaxRecordBytes);
        if (!bytes) {
            // Unreadable is not damaged: leave it where it is.
            Log::Error("cannot read save file {}", path);
            return std::nullopt;
        }
        if (auto record = serial::DecodeRecord<R>(*bytes, &result)) return record;
    }
    std::string aside = files::MoveAside(path);
    if (aside.empty()) {
        Log::Error("save file {} is not a {} ({}: {}) and could not be moved aside", path, R::kClassName,
                   serial::StatusName(result.status), result.reason);
    } else {
        Log::Error("save file {} is not a {} ({}: {}); kept as {}", path, R::kClassName,
                   serial::StatusName(result.status), result.reason, aside);
    }
    return std::nullopt;
}

template <typename R>
bool SaveSystem::WriteRecord(const std::string& path, const R& record) {
    std::string error;
    if (files::WriteAtomic(path, serial::EncodeRecord(record), &error)) return true;
    Log::Error("save of {} failed, the previous file is kept: {}", R::kClassName, error);
    return false;
}

template std::optional<NewPlayerData> SaveSystem::ReadRecord<NewPlayerData>(const std::string&);
template std::optional<VehicleData> SaveSystem::ReadRecord<VehicleData>(const std::string&);
template std::optional<CharacterData> SaveSystem::ReadRecord<CharacterData>(const std::string&);
template std::optional<LevelData> SaveSystem::ReadRecord<LevelData>(const std::string&);
template bool SaveSystem::WriteRecord<NewPlayerData>(const std::string&, const NewPlayerData&);
template bool SaveSystem::WriteRecord<VehicleData>(const std::string&, const VehicleData&);
template bool SaveSystem::WriteRecord<CharacterData>(const std::string&, const CharacterData&);
template bool SaveSystem::WriteRecord<LevelData>(const std::string&, const LevelData&);

// ---- saves ----

SaveResult SaveSystem::Save(Vehicle& vehicle, int id) {
    if (Blocked()) return SaveResult::Skipped;
    vehicle.UpdateKey();
    bool ok = WriteRecord(VehiclePath(id), VehicleData(vehicle));
    SaveSystemCloud::CloudSaveVehicle(VehicleData(vehicle), id);
    return Written(ok);
}

SaveResult SaveSystem::SaveLocalOnly(VehicleData& record, int id) {
    if (Blocked()) return SaveResult::Skipped;
    // Whatever key it arrived with, the file carries the digest of its own numbers.
    record.key = VehicleDigest(record.rankEngine, record.rankFuel, record.rankGrip, record.levelEngine,
                               record.levelFuel, record.levelGrip);
    return Written(WriteRecord(VehiclePath(id), record));
}

SaveResult SaveSystem::Save(Character& character, int id) {
    if (Blocked()) return SaveResult::Skipped;
    bool ok = WriteRecord(CharacterPath(id), CharacterData(character));
    SaveSystemCloud::CloudSaveCharacter(CharacterData(character), id);
    return Written(ok);
}

SaveResult SaveSystem::SaveLocalOnly(const CharacterData& record, int id) {
    if (Blocked()) return SaveResult::Skipped;
    return Written(WriteRecord(CharacterPath(id), record));
}

SaveResult SaveSystem::Save(Level& level, int id) {
    if (Blocked()) return SaveResult::Skipped;
    bool ok = WriteRecord(LevelPath(id), LevelData(level));
    SaveSystemCloud::CloudSaveLevel(LevelData(level), id);
    return Written(ok);
}

SaveResult SaveSystem::SaveLocalOnly(const LevelData& record, int id) {
    if (Blocked()) return SaveResult::Skipped;
    return Written(WriteRecord(LevelPath(id), record));
}

SaveResult SaveSystem::Save(NewPlayer& player) {
    if (Blocked()) return SaveResult::Skipped;
    player.UpdateKey();
    bool ok = WriteRecord(NewPlayerPath(), NewPlayerData(player));
    SaveSystemCloud::CloudSaveNewPlayer(NewPlayerData(player));
    return Written(ok);
}

SaveResult SaveSystem::SaveLocalOnly(const NewPlayerData& record) {
    if (Blocked()) return SaveResult::Skipped;
    if (NewPlayer* p = NewPlayer::instance.get()) p->UpdateKey();
    return Written(WriteRecord(NewPlayerPath(), record));
}

SaveResult SaveSystem::Save() {
    if (Blocked()) return SaveResult::Skipped;
    SelectorManager* sel = SelectorManager::instance.get();
    const int vehicleID = sel ? sel->vehicleID : 0;
    // A profile that owns no vehicle yet saves nothing here, not even itself.
    if (vehicleID == 0) return SaveResult::Skipped;
    const int f = VehicleMapping::FileIndex(vehicleID);
    Log::Error("Saved{0} at {1}", vehicleID - 1, f);

    SaveResult result = SaveResult::Saved;
    auto missing = [&result](const char* what, int index) {
        Log::Error("save of the selection skipped the {} at {}: no such object", what, index);
        result = Worst(result, SaveResult::Failed);
    };
    if (Vehicle* v = CatalogueObjects::VehicleAt(vehicleID - 1)) {
        result = Worst(result, Save(*v, f));
    } else {
        missing("vehicle", vehicleID - 1);
    }
    if (Character* c = CatalogueObjects::CharacterAt(sel->characterID - 1)) {
        result = Worst(result, Save(*c, sel->characterID - 1));
    } else {
        missing("character", sel->characterID - 1);
    }
    if (Level* l = CatalogueObjects::LevelAt(sel->levelID - 1)) {
        result = Worst(result, Save(*l, sel->levelID - 1));
    } else {
        missing("level", sel->levelID - 1);
    }
    if (NewPlayer* p = NewPlayer::instance.get()) result = Worst(result, Save(*p));
    return result;
}

SaveResult SaveSystem::SaveLocalOnly() {
    if (Blocked()) return SaveResult::Skipped;
    SaveResult result = SaveResult::Saved;
    Status("F1");
    for (int k = 0; k < VariablesNamespace::NUMBEROFVEHICLES; ++k) {
        const std::string n = std::to_string(k);
        Status("1V" + n);
        auto record = SaveSystemCloud::CloudLoadVehicle(k);
        Status((record ? "2V" : "2VV") + n);
        VehicleData data = record ? *record : VehicleData();
        result = Worst(result, SaveLocalOnly(data, k));
        Status("3V" + n);
    }
    Status("F2");
    for (int k = 0; k < VariablesNamespace::NUMBEROFCHARACTERS; ++k) {
        const std::string n = std::to_string(k);
        Status("1C" + n);
        auto record = SaveSystemCloud::CloudLoadCharacter(k);
        Status((record ? "2C" : "2CC") + n);
        result = Worst(result, SaveLocalOnly(record ? *record : CharacterData(), k));
        Status("3C" + n);
    }
    Status("F3");
    for (int k = 0; k < VariablesNamespace::NUMBEROFLEVELS; ++k) {
        const std::string n = std::to_string(k);
        Status("1L" + n);
        auto record = SaveSystemCloud::CloudLoadLevel(k);
        Status((record ? "2L" : "2LL") + n);
        result = Worst(result, SaveLocalOnly(record ? *record : LevelData(), k));
        Status("3L" + n);
    }
    Status("F4");
    return result;
}

// ---- loads ----

std::optional<NewPlayerData> SaveSystem::LoadNewPlayer() {
    return ReadRecord<NewPlayerData>(NewPlayerPath());
}
std::optional<VehicleData> SaveSystem::LoadVehicle(int id) {
    return ReadRecord<VehicleData>(VehiclePath(id));
}
std::optional<CharacterData> SaveSystem::LoadCharacter(int id) {
    return ReadRecord<CharacterData>(CharacterPath(id));
}
std::optional<LevelData> SaveSystem::LoadLevel(int id) {
    return ReadRecord<LevelData>(LevelPath(id));
}

}  // namespace rov
