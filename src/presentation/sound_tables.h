#pragma once
// The game's sound tables: which synthesised clip each sound name plays and how, and the two kinds
// of manager that hold them (the long-lived music manager and a level's "AudioManagerLevel").
#include <string>
#include <vector>

#include "presentation/audio_manager.h"

namespace rov::sound_tables {

// Every name the level scene plays, stops or pops, in a fixed order.
const std::vector<std::string>& LevelSoundNames();
// The level's effects ("Theme" is left to the long-lived manager, so the music never doubles).
std::vector<Sound> LevelSounds();
// The roadside spawn event's calls, played in rotation.
std::vector<Sound> CowSounds();
// The long-lived table: the looping theme.
std::vector<Sound> MusicSounds();
// The engine hum loop of a car (its pitch glides with the revs).
Sound EngineSound();
// The engine's second voice, under load: its level follows the rev counter.
Sound EngineLoadSound();
// Sounds of the menus, on the long-lived player: "Purchase", "StartupSting".
std::vector<Sound> UiSounds();

// The mix: every source's clip and gain, from assets/sound_mix.json (checked on load; the
// built-in table when the file is refused).
struct MixEntry {
    std::string name, clip;
    float volume = 1.0f, pitch = 1.0f;
    bool loop = false;
};
struct MixTable {
    std::vector<MixEntry> level, cows, ui;
    MixEntry music, engine, engineLoad;
    static constexpr size_t kMaxBytes = 64 * 1024;
    static MixTable Defaults();
    static std::string DefaultPath();
    static bool Parse(const std::string& path, const std::string& text, MixTable& out, std::string& error);
    // The installed table (the shipped file the first time); Load installs another file.
    static const MixTable& Get();
    static bool Load(const std::string& path);
};

// The long-lived music manager (kept across scenes; a second one removes itself).
AudioManager* CreateMusicManager();
// The level's effects manager, named "AudioManagerLevel".
AudioManager* CreateLevelAudioManager(Transform* parent = nullptr);

}  // namespace rov::sound_tables
