#pragma once
// The game's sound effects and music, built from the synthesiser (there are no sound files). Each
// builder returns a fresh clip; the game hands them to the engine's SoundBank by name at start,
// which makes each one on its first play and keeps it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_bank.h"

namespace rov::sound_recipes {

// Loops (seamless: the last sample runs on into the first).
// Engine hum, harmonic-rich, for a source whose pitch glides with the revs; baseHz at pitch 1.
std::shared_ptr<AudioClip> EngineHumLoop(float baseHz = 52.0f, uint64_t seed = 1);
// The engine under load: a brighter, rasping voice (its strongest partials around the 4th to 6th
// harmonic) laid over the hum, louder with the revs; baseHz at pitch 1.
std::shared_ptr<AudioClip> EngineLoadLoop(float baseHz = 52.0f, uint64_t seed = 14);
// Tyre squeal on the ground.
std::shared_ptr<AudioClip> SkidLoop(uint64_t seed = 2);
// A short cheerful theme: lead, bass and drums, about 8 bars.
std::shared_ptr<AudioClip> MusicTheme(uint64_t seed = 3);

// One-shots.
std::shared_ptr<AudioClip> Pop(uint64_t seed = 4);       // a single exhaust pop
std::shared_ptr<AudioClip> Backfire(uint64_t seed = 5);  // a crackle of pops, about 0.7 s
std::shared_ptr<AudioClip> BoostWhoosh(uint64_t seed = 6);
std::shared_ptr<AudioClip> CrashCrack(uint64_t seed = 7);
std::shared_ptr<AudioClip> CoinChime();
std::shared_ptr<AudioClip> FuelGlug(uint64_t seed = 8);
std::shared_ptr<AudioClip> GemSparkle(uint64_t seed = 9);
std::shared_ptr<AudioClip> GodModeShimmer(uint64_t seed = 10);
std::shared_ptr<AudioClip> Slide(uint64_t seed = 11);            // a slide-whistle swoop
std::shared_ptr<AudioClip> Dust(uint64_t seed = 12);             // a soft puff
std::shared_ptr<AudioClip> PurchaseFanfare(uint64_t seed = 15);  // a bought item: till, rising chord
std::shared_ptr<AudioClip> StartupSting(uint64_t seed = 16);     // the title: a bright chord stab
// Cow-like calls; variants 0, 1, 2 differ in pitch, length and contour (others wrap round).
std::shared_ptr<AudioClip> MooCall(int variant = 0, uint64_t seed = 13);

// The recipes by SoundBank name: "EngineHum", "EngineLoad", "Purchase", "Sting", "Skid", "Theme",
// "Pop", "Backfire", "Boost", "Crash", "Coin", "Fuel", "Gem", "GodMode", "Slide", "Dust", "Moo0",
// "Moo1", "Moo2".
std::vector<std::pair<std::string, SoundRecipe>> All();
// Hands them to the SoundBank (dropping any clips it made before).
void Install();
// Install() the first time only: the sound tables call it, so every path that plays the game's
// sounds has them, whether or not it came through the app's start.
void EnsureInstalled();

}  // namespace rov::sound_recipes
