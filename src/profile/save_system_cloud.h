#pragma once
// Copies of the records in the player's cloud folder: every ordinary save uploads the record it
// wrote (fire and forget), and the profile load downloads copies into the CLOUD files of the data
// folder, polling the completion flags below. Everything goes through the file-store service; with
// the offline service, or without a signed-in cloud account, uploads do nothing and downloads
// complete at once with nothing downloaded.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/serial/record_codec.h"
#include "profile/records.h"

namespace rov {

// What the connection state knows about the cloud.
struct CloudAccount {
    bool cloudAvailable = false;    // the cloud services are initialised
    std::string cloudUserID = "_";  // "_" = not signed in
};

class SaveSystemCloud {
  public:
    // Completions may arrive on a worker thread. Each result is stored before its completion flag
    // (release), and the main thread reads the flag first (acquire).
    static inline std::atomic<bool> newPlayerComplete{false};
    static inline std::atomic<bool> newPlayerDownloaded{false};
    // The store answered that the account has no profile file (as opposed to a failed fetch).
    static inline std::atomic<bool> newPlayerMissing{false};
    static inline std::atomic<bool> vehicleComplete{false};
    static inline std::atomic<bool> characterComplete{false};
    static inline std::atomic<bool> levelComplete{false};

    static void CloudSaveNewPlayer(const NewPlayerData& record);
    static void CloudSaveVehicle(const VehicleData& record, int id);
    static void CloudSaveCharacter(const CharacterData& record, int id);
    static void CloudSaveLevel(const LevelData& record, int id);

    static void CloudDownloadNewPlayer();
    static void CloudDownloadVehicle(int id);
    static void CloudDownloadCharacter(int id);
    static void CloudDownloadLevel(int id);

    static std::optional<NewPlayerData> CloudLoadNewPlayer();
    static std::optional<VehicleData> CloudLoadVehicle(int id);
    static std::optional<CharacterData> CloudLoadCharacter(int id);
    static std::optional<LevelData> CloudLoadLevel(int id);

    // The byte form of the local files, for upload; none for no record.
    template <typename R>
    static std::optional<serial::Bytes> ObjectToByteArray(const R* record) {
        if (!record) return std::nullopt;
        return serial::EncodeRecord(*record);
    }

    // The connection state installs where the account comes from; until then the cloud is never
    // available, exactly as when nobody is signed in.
    static void SetAccountSource(std::function<CloudAccount()> source);
    static CloudAccount Account();
    // Cloud services initialised and a cloud account other than "_".
    static bool CloudUsable();

    // Stops every upload for the rest of the process: used when the account's profile could not
    // be fetched, so a fresh default profile never replaces the one in the cloud.
    static void SuspendUploads();
    static bool UploadsSuspended();

    // Full store locations: the bucket address from the settings, then "user/{0}/...".
    static std::string NewPlayerLocation(const std::string& userId);
    static std::string VehicleLocation(const std::string& userId, int id);
    static std::string CharacterLocation(const std::string& userId, int id);
    static std::string LevelLocation(const std::string& userId, int id);

    // Clears every flag (a new start; tests).
    static void ResetFlags();
};

}  // namespace rov
