/*
 * Moves profile records between the game and a per-account folder in the file store. An upload
 * passes one blocking check, is encoded and goes to the store under a location built from the
 * account ID. A download writes the fetched bytes to the cloud copy's local path and then raises a
 * completion flag; the CloudLoad calls decode that file, so they belong after the flag. The
 * account is asked afresh from the installed callback each time, and a raised flag stays up until
 * it is cleared.
 */
#include "profile/save_system_cloud.h"

#include <mutex>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/profile_settings.h"
#include "profile/save_system.h"

namespace rov {
namespace {
// Guards gSource only; the suspension flag is atomic and needs no lock.
std::mutex gSourceMutex;
std::function<CloudAccount()> gSource;
std::atomic<bool> gUploadsSuspended{false};

// With the bucket "b", "user/7/level2.data" becomes "b/user/7/level2.data"; an empty bucket leaves
// the relative path without a leading slash.
std::string Location(const std::string& relative) {
    const std::string& bucket = ProfileSettings::Get().cloudBucket;
    return bucket.empty() ? relative : bucket + "/" + relative;
}

// One of the three conditions is enough to block. Having no live profile does not block by itself,
// since only its cloneAccount flag matters here.
bool UploadBlocked() {
    NewPlayer* p = NewPlayer::instance.get();
    return (p && p->cloneAccount) || SaveSystemCloud::UploadsSuspended() || !SaveSystemCloud::CloudUsable();
}

template <typename R>
void Upload(const std::string& location, const R& record) {
    // Encoding happens before this call returns, so the store receives bytes of its own and the
    // caller's record may change or go away afterwards.
    auto bytes = SaveSystemCloud::ObjectToByteArray(&record);
    if (!bytes) return;
    auto store = Services::Get().fileStore;
    if (!store) return;
    // Fire and forget: a failed upload leaves the older cloud copy until the next save replaces it.
    store->PutBytes(location, std::move(*bytes));
}

// Gets the file at `location` into the local file `path`; `done(ok, missing)` runs on the
// completing thread, `missing` telling that the store has no such file.
void Download(const std::string& location, const std::string& path,
              const std::function<void(bool, bool)>& done) {
    auto store = Services::Get().fileStore;
    // Without a store, `done` runs at once on the calling thread. `missing` stays false because
    // nobody was asked, so this cannot pass for an account without a profile.
    if (!store) {
        done(false, false);
        return;
    }
    // `path` and `done` are captured by copy, as the references passed in may be gone when the
    // task completes.
    store->GetBytes(location, SaveSystem::kMaxRecordBytes).ContinueWith([path, done](const Task<Bytes>& t) {
        bool ok = false;
        bool missing = false;
        // `done` gets (true, false) for a stored copy, (false, true) when the store has no such
        // file, and (false, false) for other failures, a failed local write included.
        if (t.IsCompletedSuccessfully()) {
            std::string error;
            ok = files::WriteAtomic(path, t.Result(), &error);
            if (!ok) Log::Error("downloaded copy not stored: {}", error);
        } else {
            missing = t.IsFaulted() && IsNoFileError(t.Error());
        }
        // Reached on success and failure alike; the profile load polls the flag raised in here and
        // would wait on without it.
        done(ok, missing);
    });
}
}  // namespace

void SaveSystemCloud::SetAccountSource(std::function<CloudAccount()> source) {
    std::lock_guard lock(gSourceMutex);
    gSource = std::move(source);
}

CloudAccount SaveSystemCloud::Account() {
    // The callback is copied under the lock but called outside it, so a source that itself calls
    // Account or SetAccountSource does not deadlock on the non-recursive mutex.
    std::function<CloudAccount()> source;
    {
        std::lock_guard lock(gSourceMutex);
        source = gSource;
    }
    return source ? source() : CloudAccount{};
}

void SaveSystemCloud::SuspendUploads() {
    gUploadsSuspended.store(true);
}
bool SaveSystemCloud::UploadsSuspended() {
    return gUploadsSuspended.load();
}

bool SaveSystemCloud::CloudUsable() {
    // One snapshot serves both tests, so they describe the same moment.
    CloudAccount a = Account();
    return a.cloudAvailable && a.cloudUserID != "_";
}

std::string SaveSystemCloud::NewPlayerLocation(const std::string& u) {
    return Location("user/" + u + "/newPlayer.data");
}
std::string SaveSystemCloud::VehicleLocation(const std::string& u, int id) {
    return Location("user/" + u + "/vehicle" + std::to_string(id) + ".data");
}
std::string SaveSystemCloud::CharacterLocation(const std::string& u, int id) {
    return Location("user/" + u + "/character" + std::to_string(id) + ".data");
}
std::string SaveSystemCloud::LevelLocation(const std::string& u, int id) {
    return Location("user/" + u + "/level" + std::to_string(id) + ".data");
}

// Belongs before a new round of downloads. A download still running raises its flag again when it
// ends, even after this reset.
void SaveSystemCloud::ResetFlags() {
    newPlayerDownloaded = false;
    newPlayerMissing = false;
    gUploadsSuspended = false;
    newPlayerComplete = false;
    vehicleComplete = false;
    characterComplete = false;
    levelComplete = false;
}

// ---- uploads ----

void SaveSystemCloud::CloudSaveNewPlayer(const NewPlayerData& record) {
    if (UploadBlocked()) return;
    Upload(NewPlayerLocation(Account().cloudUserID), record);
}
void SaveSystemCloud::CloudSaveVehicle(const VehicleData& record, int id) {
    if (UploadBlocked()) return;
    Upload(VehicleLocation(Account().cloudUserID, id), record);
}
void SaveSystemCloud::CloudSaveCharacter(const CharacterData& record, int id) {
    if (UploadBlocked()) return;
    Upload(CharacterLocation(Account().cloudUserID, id), record);
}
void SaveSystemCloud::CloudSaveLevel(const LevelData& record, int id) {
    if (UploadBlocked()) return;
    Upload(LevelLocation(Account().cloudUserID, id), record);
}

// ---- downloads ----

void SaveSystemCloud::CloudDownloadNewPlayer() {
    if (!CloudUsable()) {
        // Cleared before the completion flag goes up, so that an earlier success is not taken for
        // the result of this call.
        newPlayerDownloaded.store(false, std::memory_order_release);
        newPlayerComplete.store(true, std::memory_order_release);
        return;
    }
    Download(NewPlayerLocation(Account().cloudUserID), SaveSystem::NewPlayerPath(true),
             [](bool ok, bool missing) {
                 // Completion has to come last: raised first, it would let the poll read the other
                 // two flags before this download has set them.
                 newPlayerMissing.store(missing, std::memory_order_release);
                 newPlayerDownloaded.store(ok, std::memory_order_release);
                 newPlayerComplete.store(true, std::memory_order_release);
             });
}

void SaveSystemCloud::CloudDownloadVehicle(int id) {
    if (!CloudUsable()) {
        vehicleComplete.store(true, std::memory_order_release);
        return;
    }
    // The flag belongs to the kind, not the ID: with vehicles 1 and 2 in flight, the first to end
    // raises it. It also rises after a failed fetch, which leaves the local path as it was.
    Download(VehicleLocation(Account().cloudUserID, id), SaveSystem::VehiclePath(id, true),
             [](bool, bool) { vehicleComplete.store(true, std::memory_order_release); });
}

void SaveSystemCloud::CloudDownloadCharacter(int id) {
    if (!CloudUsable()) {
        characterComplete.store(true, std::memory_order_release);
        return;
    }
    Download(CharacterLocation(Account().cloudUserID, id), SaveSystem::CharacterPath(id, true),
             [](bool, bool) { characterComplete.store(true, std::memory_order_release); });
}

void SaveSystemCloud::CloudDownloadLevel(int id) {
    if (!CloudUsable()) {
        levelComplete.store(true, std::memory_order_release);
        return;
    }
    Download(LevelLocation(Account().cloudUserID, id), SaveSystem::LevelPath(id, true),
             [](bool, bool) { levelComplete.store(true, std::memory_order_release); });
}

// ---- downloaded copies ----

std::optional<NewPlayerData> SaveSystemCloud::CloudLoadNewPlayer() {
    // A stored copy that cannot be decoded gives none although newPlayerDownloaded is true, so
    // that flag alone does not prove a usable profile.
    return SaveSystem::ReadRecord<NewPlayerData>(SaveSystem::NewPlayerPath(true));
}
std::optional<VehicleData> SaveSystemCloud::CloudLoadVehicle(int id) {
    return SaveSystem::ReadRecord<VehicleData>(SaveSystem::VehiclePath(id, true));
}
std::optional<CharacterData> SaveSystemCloud::CloudLoadCharacter(int id) {
    return SaveSystem::ReadRecord<CharacterData>(SaveSystem::CharacterPath(id, true));
}
std::optional<LevelData> SaveSystemCloud::CloudLoadLevel(int id) {
    return SaveSystem::ReadRecord<LevelData>(SaveSystem::LevelPath(id, true));
}

}  // namespace rov
