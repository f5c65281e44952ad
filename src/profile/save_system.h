#pragma once
// The local save files: one record per file in the persistent data folder. Every ordinary save
// writes the local file and then uploads the same record to the player's cloud folder; the
// SaveLocalOnly family writes the local file only. Nothing is saved while the live profile is
// flagged as another account's (cloneAccount).
//
// Files are replaced atomically (temporary file, fsync, rename), so an interrupted save leaves the
// old record or the new one. A write that fails is logged and reported as Failed; the previous
// file stays. A file that exists but is not a readable record of the expected kind is moved aside
// as NAME.corrupt (one log line) and reads as none, so the caller's default never overwrites the
// only copy of a damaged save.
#include <optional>
#include <string>

#include "profile/records.h"

namespace rov {

class Vehicle;
class Character;
class Level;
class NewPlayer;

enum class SaveResult {
    Saved,    // the local file holds the record
    Skipped,  // nothing to do or saving is blocked (another account's profile, no vehicle yet)
    Failed,   // the write failed; logged, the previous file is intact
};

class SaveSystem {
  public:
    // Set by the profile load when the cloud copy won; the catalogue loads then read the
    // downloaded copies.
    static inline bool loadedFromCloud = false;
    // Larger files are not records of ours.
    static constexpr std::size_t kMaxRecordBytes = 64 * 1024;

    static SaveResult Save(Vehicle& vehicle, int id);
    static SaveResult SaveLocalOnly(VehicleData& record, int id);
    static SaveResult Save(Character& character, int id);
    static SaveResult SaveLocalOnly(const CharacterData& record, int id);
    static SaveResult Save(Level& level, int id);
    static SaveResult SaveLocalOnly(const LevelData& record, int id);
    static SaveResult Save(NewPlayer& player);
    static SaveResult SaveLocalOnly(const NewPlayerData& record);
    // Saves the selected vehicle, character and level and the profile.
    static SaveResult Save();
    // Turns every downloaded catalogue copy (or a default where there is none) into the local file.
    static SaveResult SaveLocalOnly();

    static std::optional<NewPlayerData> LoadNewPlayer();
    static std::optional<VehicleData> LoadVehicle(int id);
    static std::optional<CharacterData> LoadCharacter(int id);
    static std::optional<LevelData> LoadLevel(int id);

    // SHA-256 of the text's bytes as 64 lower-case hex characters.
    static std::string getSHA(const std::string& text);

    // File names in the persistent data folder; `cloud` picks the downloaded copy.
    static std::string NewPlayerPath(bool cloud = false);
    static std::string VehiclePath(int id, bool cloud = false);
    static std::string CharacterPath(int id, bool cloud = false);
    static std::string LevelPath(int id, bool cloud = false);

    // The read shared by local files and downloaded copies: none for a missing file; a file that
    // is not a readable record of R is moved aside and reads as none.
    template <typename R>
    static std::optional<R> ReadRecord(const std::string& path);
    // Encodes and writes atomically; logs and returns false when the write fails.
    template <typename R>
    static bool WriteRecord(const std::string& path, const R& record);

    // True while saving is blocked for the live profile.
    static bool Blocked();

    // At start, before anything is loaded: finishes a change interrupted by a crash (a complete
    // journal is written out whole; an incomplete one never touched a save file) and removes the
    // temporary files of interrupted writes.
    static void RecoverAtStart();
    static std::string JournalPath();

    // While one is open, local record writes are collected; Commit writes them through the
    // journal so that a change spanning several files (an upgrade: the vehicle and the coins) is
    // kept or lost whole. Main thread only; groups do not nest (an inner one joins the outer).
    class Group {
      public:
        Group();
        ~Group();  // commits when Commit was not called
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
        SaveResult Commit();

      private:
        bool owner_ = false;
        bool done_ = false;
    };
};

// Says on screen, once until saving works again, that progress may not be kept. Also called by
// the profile load when a damaged profile was set aside.
void ShowSaveFailedNotice();
void ResetSaveFailedNotice();  // saving worked again
void ShowProfileSetAsideNotice();

}  // namespace rov
