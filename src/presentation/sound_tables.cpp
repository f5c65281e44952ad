#include "presentation/sound_tables.h"

#include "platform/audio/sounds.h"
#include "platform/core/core.h"

namespace rov::sound_tables {
namespace {

struct Entry {
    const char* name;
    const char* clip;  // SoundBank name
    float volume, pitch;
    bool loop;
};

// Volumes sit the pickups above the road noise and keep the skid from drowning the engine.
constexpr Entry kLevel[] = {
    {"CoinCollect", "Coin", 0.55f, 1.0f, false},
    {"FuelCollect", "Fuel", 0.8f, 1.0f, false},
    {"BoostCollect", "Gem", 0.7f, 1.0f, false},
    {"GodModeCollect", "GodMode", 0.8f, 1.0f, false},
    {"Slide", "Slide", 0.8f, 1.0f, false},
    {"Dust", "Dust", 0.9f, 1.0f, false},
    {"DriverCrack", "Crash", 1.0f, 1.0f, false},
    // Pops crackle for as long as the pop player lets them, then stop.
    {"CarPop", "Backfire", 0.7f, 1.0f, true},
    {"CarSkid", "Skid", 0.45f, 1.0f, true},
    {"Boost", "Boost", 0.8f, 1.0f, false},
};

Sound Make(const std::string& name, const std::string& clip, float volume, float pitch, bool loop,
           bool theme = false) {
    Sound s;
    s.name = name;
    s.clip = SoundBank::Get(clip);
    s.volume = volume;
    s.pitch = pitch;
    s.loop = loop;
    s.isTheme = theme;
    return s;
}

AudioManager* Create(const std::string& name, Transform* parent, bool destroyable, std::vector<Sound> sounds,
                     std::vector<Sound> rotation) {
    // Built inactive so the table is in place when the manager wakes up and makes its players.
    GameObject* go = GameObject::Create(name, parent);
    go->SetActive(false);
    auto* am = go->AddComponent<AudioManager>();
    am->destroyable = destroyable;
    am->sounds = std::move(sounds);
    am->randomEventSounds = std::move(rotation);
    go->SetActive(true);
    return am;
}

}  // namespace

const std::vector<std::string>& LevelSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : kLevel) out.push_back(e.name);
        return out;
    }();
    return names;
}

std::vector<Sound> LevelSounds() {
    std::vector<Sound> out;
    for (const Entry& e : kLevel) out.push_back(Make(e.name, e.clip, e.volume, e.pitch, e.loop));
    return out;
}

std::vector<Sound> CowSounds() {
    return {Make("Moo0", "Moo0", 0.9f, 1.0f, false), Make("Moo1", "Moo1", 0.9f, 1.0f, false),
            Make("Moo2", "Moo2", 0.9f, 1.0f, false)};
}

std::vector<Sound> MusicSounds() { return {Make("Theme", "Theme", 0.45f, 1.0f, true, true)}; }

Sound EngineSound() { return Make("EngineHum", "EngineHum", 0.6f, 1.0f, true); }

AudioManager* CreateMusicManager() {
    if (AudioManager* kept = AudioManager::instance.get()) return kept;
    return Create("AudioManager", nullptr, false, MusicSounds(), {});
}

AudioManager* CreateLevelAudioManager(Transform* parent) {
    return Create("AudioManagerLevel", parent, true, LevelSounds(), CowSounds());
}

}  // namespace rov::sound_tables
