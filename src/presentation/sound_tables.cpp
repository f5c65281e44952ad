#include "presentation/sound_tables.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_bank.h"
#include "platform/core/core.h"
#include "platform/core/json_object.h"
#include "platform/core/settings_file.h"
#include "presentation/sound_recipes.h"

namespace rov::sound_tables {
namespace {

struct Entry {
    const char* name;
    const char* clip;  // SoundBank name
    float volume, pitch;
    bool loop;
};

// The built-in mix (what assets/sound_mix.json ships): pickups above the road noise, the skid
// under the engine, the music within a few decibels of the engine.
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

SettingsFile<MixTable>& File() {
    // The mix names the game's recipes, so they are in the bank before the first file is read.
    sound_recipes::EnsureInstalled();
    static SettingsFile<MixTable> file("sound mix", MixTable::kMaxBytes);
    return file;
}

MixEntry FromEntry(const Entry& e) {
    return MixEntry{e.name, e.clip, e.volume, e.pitch, e.loop};
}

// One entry of the file; `where` names it in messages ("level[3]").
bool ParseEntry(const std::string& path, const std::string& where, const nlohmann::json& j, bool needName,
                MixEntry& out, std::string& error) {
    auto fail = [&](const std::string& field, const std::string& why) {
        error = path + ": " + where + "." + field + " " + why;
        return false;
    };
    if (!j.is_object()) {
        error = path + ": " + where + " must be an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "name" && k != "clip" && k != "volume" && k != "pitch" && k != "loop")
            return fail(k, "is not known");
    }
    if (needName) {
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
            j["name"].get<std::string>().size() > 40)
            return fail("name", "must be a text of 1 to 40 characters");
        out.name = j["name"].get<std::string>();
    }
    if (!j.contains("clip") || !j["clip"].is_string() || !SoundBank::Has(j["clip"].get<std::string>()))
        return fail("clip", "must name a sound of the sound bank");
    out.clip = j["clip"].get<std::string>();
    if (!j.contains("volume") || !j["volume"].is_number())
        return fail("volume", "must be a number from 0 to 1");
    out.volume = j["volume"].get<float>();
    if (!std::isfinite(out.volume) || out.volume < 0.0f || out.volume > 1.0f)
        return fail("volume", "must be a number from 0 to 1");
    out.pitch = 1.0f;
    if (j.contains("pitch")) {
        if (!j["pitch"].is_number()) return fail("pitch", "must be a number from 0.25 to 3");
        out.pitch = j["pitch"].get<float>();
        if (!std::isfinite(out.pitch) || out.pitch < 0.25f || out.pitch > 3.0f)
            return fail("pitch", "must be a number from 0.25 to 3");
    }
    out.loop = false;
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return fail("loop", "must be true or false");
        out.loop = j["loop"].get<bool>();
    }
    return true;
}

bool ParseList(const std::string& path, const nlohmann::json& root, const char* field,
               std::vector<MixEntry>& out, std::string& error) {
    if (!root.contains(field) || !root[field].is_array() || root[field].size() > 64) {
        error = path + ": " + field + " must be a list of at most 64 sounds";
        return false;
    }
    std::set<std::string> seen;
    out.clear();
    for (size_t i = 0; i < root[field].size(); ++i) {
        MixEntry e;
        if (!ParseEntry(path, std::string(field) + "[" + std::to_string(i) + "]", root[field][i], true, e,
                        error))
            return false;
        if (!seen.insert(e.name).second) {
            error = path + ": " + field + "[" + std::to_string(i) + "].name '" + e.name + "' is listed twice";
            return false;
        }
        out.push_back(e);
    }
    return true;
}

// The clip is made when the sound first plays (AudioManager), not when the table is built.
Sound Make(const std::string& name, const std::string& clip, float volume, float pitch, bool loop,
           bool theme = false) {
    sound_recipes::EnsureInstalled();
    Sound s;
    s.name = name;
    s.clipName = clip;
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

Sound Make(const MixEntry& e, bool theme = false) {
    return Make(e.name, e.clip, e.volume, e.pitch, e.loop, theme);
}

}  // namespace

MixTable MixTable::Defaults() {
    MixTable t;
    for (const Entry& e : kLevel) t.level.push_back(FromEntry(e));
    for (int i = 0; i < 3; ++i)
        t.cows.push_back(MixEntry{"Moo" + std::to_string(i), "Moo" + std::to_string(i), 0.9f, 1.0f, false});
    t.ui = {MixEntry{"Purchase", "Purchase", 0.8f, 1.0f, false},
            MixEntry{"StartupSting", "Sting", 0.8f, 1.0f, false}};
    t.music = MixEntry{"Theme", "Theme", 1.0f, 1.0f, true};
    t.engine = MixEntry{"EngineHum", "EngineHum", 0.35f, 1.0f, true};
    t.engineLoad = MixEntry{"EngineLoad", "EngineLoad", 0.75f, 1.0f, true};
    return t;
}

std::string MixTable::DefaultPath() {
    return Application::AssetPath("sound_mix.json");
}

const MixTable& MixTable::Get() {
    return File().Get();
}

bool MixTable::Load(const std::string& path) {
    return File().Load(path);
}

bool MixTable::Parse(const std::string& path, const std::string& text, MixTable& out, std::string& error) {
    sound_recipes::EnsureInstalled();
    const auto parsed =
        ParseJsonObject(path, text, {"level", "cows", "ui", "music", "engine", "engineLoad"}, error);
    if (!parsed) return false;
    const nlohmann::json& j = *parsed;
    MixTable t;
    if (!ParseList(path, j, "level", t.level, error) || !ParseList(path, j, "cows", t.cows, error) ||
        !ParseList(path, j, "ui", t.ui, error))
        return false;
    // The level plays these by name: each must be there.
    for (const Entry& e : kLevel) {
        bool found = false;
        for (const MixEntry& m : t.level) found = found || m.name == e.name;
        if (!found) {
            error = path + ": level has no sound named '" + e.name + "'";
            return false;
        }
    }
    for (const char* name : {"Purchase", "StartupSting"}) {
        bool found = false;
        for (const MixEntry& m : t.ui) found = found || m.name == name;
        if (!found) {
            error = path + ": ui has no sound named '" + name + "'";
            return false;
        }
    }
    struct One {
        const char* field;
        MixEntry* entry;
        const char* name;
    };
    for (One o : {One{"music", &t.music, "Theme"}, One{"engine", &t.engine, "EngineHum"},
                  One{"engineLoad", &t.engineLoad, "EngineLoad"}}) {
        if (!j.contains(o.field)) {
            error = path + ": " + o.field + " is missing";
            return false;
        }
        if (!ParseEntry(path, o.field, j[o.field], false, *o.entry, error)) return false;
        o.entry->name = o.name;
        o.entry->loop = true;
    }
    out = std::move(t);
    return true;
}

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
    for (const MixEntry& e : MixTable::Get().level) out.push_back(Make(e));
    return out;
}

std::vector<Sound> CowSounds() {
    std::vector<Sound> out;
    for (const MixEntry& e : MixTable::Get().cows) out.push_back(Make(e));
    return out;
}

std::vector<Sound> MusicSounds() {
    return {Make(MixTable::Get().music, true)};
}

std::vector<Sound> UiSounds() {
    std::vector<Sound> out;
    for (const MixEntry& e : MixTable::Get().ui) out.push_back(Make(e));
    return out;
}

// The engine's voices start with the car, so their clips are made at once.
Sound EngineSound() {
    Sound s = Make(MixTable::Get().engine);
    s.clip = SoundBank::Get(s.clipName);
    return s;
}

Sound EngineLoadSound() {
    Sound s = Make(MixTable::Get().engineLoad);
    s.clip = SoundBank::Get(s.clipName);
    return s;
}

AudioManager* CreateMusicManager() {
    if (AudioManager* kept = AudioManager::instance.get()) return kept;
    std::vector<Sound> sounds = MusicSounds();
    for (Sound& s : UiSounds()) sounds.push_back(std::move(s));
    return Create("AudioManager", nullptr, false, std::move(sounds), {});
}

AudioManager* CreateLevelAudioManager(Transform* parent) {
    return Create("AudioManagerLevel", parent, true, LevelSounds(), CowSounds());
}

}  // namespace rov::sound_tables
