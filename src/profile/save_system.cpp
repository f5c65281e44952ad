/*
 * Stores and loads the profile, vehicle, character and level records as files in the data folder.
 * A save builds a record from a live object, and WriteRecord either replaces the file at once or,
 * while a Group is open, queues the bytes. Commit puts a queue of several files into one journal,
 * writes the files and then removes the journal, so an interrupted change can be completed later.
 * RecoverAtStart does that completion and has to run before the loads, which could otherwise read
 * a half-written change. The open queue and the pending-journal flag are shared by these steps.
 */
#include "profile/save_system.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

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
// Joins by plain concatenation, so the name has to bring its own leading slash.
std::string DataPath(const std::string& name) {
    return Application::persistentDataPath + name;
}

// Shows a progress code on the profile's label; without a live profile the code is dropped.
void Status(const std::string& code) {
    if (NewPlayer* p = NewPlayer::instance.get()) p->ERRORTEXT.SetText(code);
}

SaveResult Written(bool ok) {
    return ok ? SaveResult::Saved : SaveResult::Failed;
}

// The open group's writes, in order (a later write of the same file replaces the earlier one).
struct PendingWrite {
    std::string path;
    files::Bytes bytes;
};
// Null when no group is open. The outermost Group creates the list, and its Commit takes it over
// and frees it.
std::vector<PendingWrite>* gGroup = nullptr;
// A journal whose files could not all be written yet (a full disk): written out before any
// other save, so that nothing written later is replaced by it at the next start.
bool gJournalPending = false;

constexpr const char* kJournalMagic = "rovanta-save-journal-1";
// The name pattern below admits 31 names: the profile and ten each of vehicles, characters and
// levels. Room for 32 records of the largest accepted size leaves one over for the wrapping.
constexpr std::size_t kMaxJournalBytes = 32 * SaveSystem::kMaxRecordBytes;

// Only the local record files of the data folder may be named in a journal.
bool IsJournalFileName(const std::string& name) {
    // The whole name has to match, so anything with a folder part is refused. One digit means
    // numbers 0 to 9: "level7.data" passes, "level12.data" and "level7CLOUD.data" do not.
    static const std::regex allowed("(newPlayer|vehicle[0-9]|character[0-9]|level[0-9])\\.data");
    return std::regex_match(name, allowed);
}

std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Packs the writes in two layers. The file list is encoded first and stored as a binary block next
// to its digest, so a reader can check the exact bytes before it parses them.
files::Bytes EncodeJournal(const std::vector<PendingWrite>& writes) {
    nlohmann::json list = nlohmann::json::array();
    // Only the base name is stored. Decoding joins it to the data folder in use at that time, so
    // the journal does not depend on the old full path.
    for (const auto& w : writes)
        list.push_back({{"name", BaseName(w.path)}, {"bytes", nlohmann::json::binary(w.bytes)}});
    const std::vector<std::uint8_t> body = nlohmann::json::to_cbor(nlohmann::json{{"files", list}});
    const std::string digest = serial::Sha256Hex(std::string(body.begin(), body.end()));
    const auto out = nlohmann::json::to_cbor(
        nlohmann::json{{"magic", kJournalMagic}, {"sha256", digest}, {"body", nlohmann::json::binary(body)}});
    return files::Bytes(out.begin(), out.end());
}

// The writes of a journal, or none when it is not a whole, intact journal of ours.
std::optional<std::vector<PendingWrite>> DecodeJournal(const files::Bytes& bytes, std::string& why) {
    // The arguments ask for the whole input to be consumed and for a discarded value instead of an
    // exception on bad data. The checks run left to right: the lookups come after is_object
    // because they are not valid on other kinds of value.
    auto outer = nlohmann::json::from_cbor(bytes, true, false);
    if (outer.is_discarded() || !outer.is_object() || outer.value("magic", "") != kJournalMagic ||
        !outer.contains("body") || !outer["body"].is_binary() || !outer.contains("sha256") ||
        !outer["sha256"].is_string()) {
        why = "not a save journal";
        return std::nullopt;
    }
    const auto& body = outer["body"].get_binary();
    // The digest is compared before the body is parsed, so a body with altered bytes stops here.
    if (serial::Sha256Hex(std::string(body.begin(), body.end())) != outer["sha256"].get<std::string>()) {
        why = "digest does not match";
        return std::nullopt;
    }
    auto inner = nlohmann::json::from_cbor(body, true, false);
    if (inner.is_discarded() || !inner.is_object() || !inner.contains("files") ||
        !inner["files"].is_array()) {
        why = "no file list";
        return std::nullopt;
    }
    std::vector<PendingWrite> out;
    for (const auto& f : inner["files"]) {
        // One bad entry rejects the whole journal. Returning only the good entries would apply
        // part of a change that has to be applied whole.
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("bytes") ||
            !f["bytes"].is_binary() || !IsJournalFileName(f["name"].get<std::string>()) ||
            f["bytes"].get_binary().size() > SaveSystem::kMaxRecordBytes) {
            why = "a file entry is malformed";
            return std::nullopt;
        }
        const auto& b = f["bytes"].get_binary();
        out.push_back({DataPath("/" + f["name"].get<std::string>()), files::Bytes(b.begin(), b.end())});
    }
    return out;
}

// Writes every file of the journal, then removes it. False (journal kept) when a write fails.
bool ApplyJournal(const std::vector<PendingWrite>& writes) {
    // Each file is replaced with its full content, so running the same journal again after a stop
    // half-way gives the same result. With three files and a failure on the second, the next try
    // writes the first one again and then goes on.
    for (const auto& w : writes) {
        std::string error;
        if (!files::WriteAtomic(w.path, w.bytes, &error)) {
            Log::Error("save journal: {} not written, kept for the next try: {}", w.path, error);
            return false;
        }
    }
    // A failed removal counts only if the journal is still there. A journal left behind would be
    // replayed at the next start over newer saves, so the caller has to treat it as unfinished.
    if (!files::Remove(SaveSystem::JournalPath()) && files::Exists(SaveSystem::JournalPath())) {
        Log::Error("save journal: written out but could not be removed");
        return false;
    }
    return true;
}

// Finishes the journal left by a failed group before anything else is written.
bool SettlePendingJournal() {
    // The usual case: with nothing pending, no file is touched.
    if (!gJournalPending) return true;
    auto bytes = files::Read(SaveSystem::JournalPath(), kMaxJournalBytes);
    std::string why;
    auto writes = bytes ? DecodeJournal(*bytes, why) : std::nullopt;
    if (!writes) {
        gJournalPending = false;  // gone or unreadable: nothing of it can be finished
        return true;
    }
    // On failure the flag stays set, and the caller must not write. A newer file would be
    // overwritten when the old journal is finally replayed.
    if (!ApplyJournal(*writes)) return false;
    gJournalPending = false;
    return true;
}
// Combines two results, with Failed outranking Skipped and Skipped outranking Saved. Saved and
// Skipped give Skipped, so Saved comes out only if both parts were saved.
SaveResult Worst(SaveResult a, SaveResult b) {
    if (a == SaveResult::Failed || b == SaveResult::Failed) return SaveResult::Failed;
    if (a == SaveResult::Skipped || b == SaveResult::Skipped) return SaveResult::Skipped;
    return SaveResult::Saved;
}
}  // namespace

// True while the signed-in account is not the profile's. Without a live profile it is false and
// saving is allowed. The Save and SaveLocalOnly functions ask this first, before they refresh a
// key or call the cloud code; WriteRecord itself does not ask.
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
    // For example, id 3 gives "/vehicle3.data" locally and "/vehicle3CLOUD.data" for the cloud
    // copy, so the two can lie side by side in the same folder.
    return DataPath("/vehicle" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}
std::string SaveSystem::CharacterPath(int id, bool cloud) {
    return DataPath("/character" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}
std::string SaveSystem::LevelPath(int id, bool cloud) {
    return DataPath("/level" + std::to_string(id) + (cloud ? "CLOUD.data" : ".data"));
}

// Returns the decoded record, or none in three different cases. A file that is absent or cannot be
// read is left alone. One that was read but does not decode, or is too large, is moved aside, so
// the next save cannot overwrite it and the next load does not meet it again.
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
    // Tested before reading, so an oversized file is never loaded into memory and is handled as
    // damaged, not as unreadable.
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
    if constexpr (std::is_same_v<R, NewPlayerData>) {
        // Only the local profile raises the notice. Damaged vehicle, character or level files, and
        // the profile's cloud copy, are just logged.
        if (path == NewPlayerPath()) ShowProfileSetAsideNotice();
    }
    return std::nullopt;
}

// Writes one record, or queues it while a group is open. In the queued case true means accepted,
// not yet on disk; the real outcome comes from the group's Commit.
template <typename R>
bool SaveSystem::WriteRecord(const std::string& path, const R& record) {
    if (gGroup) {
        // Encoded now and not at Commit, because the record may share arrays with a live object
        // that can change in between.
        auto bytes = serial::EncodeRecord(record);
        for (auto& w : *gGroup) {
            // Keeps one entry per file, in its first position, so two saves of the same vehicle in
            // a group lead to a single write with the later content.
            if (w.path == path) {
                w.bytes = std::move(bytes);
                return true;
            }
        }
        gGroup->push_back({path, std::move(bytes)});
        return true;
    }
    std::string error;
    // The order matters: an unfinished journal is completed first, and if that fails this record
    // is not written at all. The error text is then still empty, which is how the log line below
    // tells the two causes apart.
    if (SettlePendingJournal() && files::WriteAtomic(path, serial::EncodeRecord(record), &error)) {
        ResetSaveFailedNotice();
        return true;
    }
    Log::Error("save of {} failed, the previous file is kept: {}", R::kClassName,
               error.empty() ? std::string("an earlier change could not be finished") : error);
    ShowSaveFailedNotice();
    return false;
}

std::string SaveSystem::JournalPath() {
    return DataPath("/save.journal");
}

// Only the group that created the list is its owner. Inner groups leave owner_ unset, so their
// writes wait for the outermost one.
SaveSystem::Group::Group() {
    if (gGroup) return;  // joins the open group
    gGroup = new std::vector<PendingWrite>();
    owner_ = true;
}

// Leaving the scope without calling Commit still saves the queued writes; it does not discard
// them. Call Commit directly where the result is needed, because it is lost here.
SaveSystem::Group::~Group() {
    if (!owner_ || done_) return;
    // Nothing may leave a destructor: a save that throws (out of memory) is reported, not fatal.
    try {
        Commit();
    } catch (...) {
        std::fputs("save: a grouped change was not saved (exception)\n", stderr);
    }
}

SaveResult SaveSystem::Group::Commit() {
    // For an inner group Saved only means there was nothing to do here, as the outer group has yet
    // to write. A second call on the same group also ends here.
    if (!owner_ || done_) return SaveResult::Saved;
    // Set before the work starts, so if a write throws, the destructor does not try to commit
    // again.
    done_ = true;
    std::unique_ptr<std::vector<PendingWrite>> writes(gGroup);
    // Closes the group before any writing. Left set, the pointer would outlive the list that the
    // unique_ptr frees, and later saves would be queued into it.
    gGroup = nullptr;
    if (writes->empty()) return SaveResult::Skipped;
    // Needed before a new journal is written, since it uses the same path and would replace the
    // unfinished one.
    bool ok = SettlePendingJournal();
    std::string error;
    // A single file needs no journal: its own replacement is atomic.
    if (ok && writes->size() == 1) {
        ok = files::WriteAtomic(writes->front().path, writes->front().bytes, &error);
    } else if (ok) {
        // The journal first (whole or not at all: written atomically), then the files, then the
        // journal goes. A crash before the journal is in place loses the change whole; after it,
        // the next start writes the files out again and keeps it whole.
        ok = files::WriteAtomic(JournalPath(), EncodeJournal(*writes), &error);
        // From here the change is recorded in full although some files are still old. The result
        // is Failed for now, but the flag makes the next write complete it.
        if (ok && !ApplyJournal(*writes)) {
            gJournalPending = true;
            ok = false;
            error = "the change is in the journal and is finished at the next save or start";
        }
    }
    if (ok) {
        ResetSaveFailedNotice();
        return SaveResult::Saved;
    }
    Log::Error("save of a change to {} files failed: {}", writes->size(), error);
    ShowSaveFailedNotice();
    return SaveResult::Failed;
}

// Brings the data folder to a settled state: first it finishes or sets aside a journal, then it
// deletes temporary files whose writing process is gone.
void SaveSystem::RecoverAtStart() {
    gJournalPending = false;
    ResetSaveFailedNotice();
    const std::string journal = JournalPath();
    if (files::Exists(journal)) {
        auto bytes = files::Read(journal, kMaxJournalBytes);
        std::string why = "unreadable";
        auto writes = bytes ? DecodeJournal(*bytes, why) : std::nullopt;
        if (!writes) {
            // Written atomically, so a damaged one was damaged later; none of its files was
            // touched before it was whole. Kept aside for a look.
            std::string aside = files::MoveAside(journal);
            Log::Error("save journal {} is damaged ({}); set aside as {}", journal, why, aside);
        } else if (ApplyJournal(*writes)) {
            // Reached only when the files are written and the journal is removed. Otherwise the
            // flag below hands the rest to the next save.
            Log::Info("save journal: an interrupted change to {} files was finished", writes->size());
        } else {
            gJournalPending = true;
        }
    }
    // Temporary files of writes cut short: NAME.tmpPID_N of a process that no longer runs.
    std::error_code ec;
    // The first group captures the process number: "level2.data.tmp412_3" gives 412.
    static const std::regex temp(".+\\.tmp([0-9]+)_[0-9]+");
    for (const auto& e : std::filesystem::directory_iterator(Application::persistentDataPath, ec)) {
        const std::string name = e.path().filename().string();
        std::smatch m;
        if (!std::regex_match(name, m, temp)) continue;
        long pid = 0;
        // The pattern admits digits of any length, so a number too large for long throws here, and
        // that file is left in place.
        try {
            pid = std::stol(m[1].str());
        } catch (const std::exception&) {
            continue;
        }
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
        // belongs to another user. The pid > 0 test keeps 0 away from kill, where it would mean
        // the whole process group. A file with this process's own number is taken as left by an
        // earlier process that had the same one.
        const bool running =
            pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (running) continue;
        std::error_code rm;
        if (std::filesystem::remove(e.path(), rm)) Log::Info("removed {} left by an interrupted save", name);
    }
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here. A new record type needs its own pair of lines.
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
    // Has to come before the records are built, as they copy the key. Local and cloud records then
    // both carry the refreshed one.
    vehicle.UpdateKey();
    bool ok = WriteRecord(VehiclePath(id), VehicleData(vehicle));
    SaveSystemCloud::CloudSaveVehicle(VehicleData(vehicle), id);
    // Reports the local write only; the cloud call's outcome is not part of the result.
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
    // A character record has no key, so there is no digest to refresh before this write.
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
    // A missing selector also gives 0 and so leaves at the return below. The later uses of sel
    // rely on that.
    const int vehicleID = sel ? sel->vehicleID : 0;
    // A profile that owns no vehicle yet saves nothing here, not even itself.
    if (vehicleID == 0) return SaveResult::Skipped;
    // Vehicle files are numbered through this mapping, not by the catalogue position. Characters
    // and levels use their id minus 1 for both: characterID 3 is object 2 and file 2.
    const int f = VehicleMapping::FileIndex(vehicleID);
    Log::Error("Saved{0} at {1}", vehicleID - 1, f);

    SaveResult result = SaveResult::Saved;
    // Records a missing object as a failure but does not stop, so the other parts of the selection
    // are still saved.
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
    // These four saves are separate writes unless the caller holds a Group open, in which case
    // they are queued together.
    if (NewPlayer* p = NewPlayer::instance.get()) result = Worst(result, Save(*p));
    return result;
}

// Rebuilds the local vehicle, character and level files from the cloud records. A slot without a
// cloud record gets default values, replacing whatever the local file held. The profile record is
// not written here.
SaveResult SaveSystem::SaveLocalOnly() {
    if (Blocked()) return SaveResult::Skipped;
    SaveResult result = SaveResult::Saved;
    Status("F1");
    for (int k = 0; k < VariablesNamespace::NUMBEROFVEHICLES; ++k) {
        const std::string n = std::to_string(k);
        Status("1V" + n);
        auto record = SaveSystemCloud::CloudLoadVehicle(k);
        // A doubled letter marks a slot without a cloud record: "2V4" means vehicle 4 was found,
        // "2VV4" that it was not.
        Status((record ? "2V" : "2VV") + n);
        // A named copy is needed because the vehicle overload takes a changeable reference and
        // rewrites the key in it.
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
        // A failed write does not end the loop. The remaining levels are still tried, and the
        // failure stays in the combined result.
        result = Worst(result, SaveLocalOnly(record ? *record : LevelData(), k));
        Status("3L" + n);
    }
    Status("F4");
    return result;
}

// ---- loads ----

std::optional<NewPlayerData> SaveSystem::LoadNewPlayer() {
    // The loads read the local files and do not check Blocked(), so a profile that may not be
    // saved can still be read.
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
