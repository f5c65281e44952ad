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

// The long-lived music manager (kept across scenes; a second one removes itself).
AudioManager* CreateMusicManager();
// The level's effects manager, named "AudioManagerLevel".
AudioManager* CreateLevelAudioManager(Transform* parent = nullptr);

}  // namespace rov::sound_tables
