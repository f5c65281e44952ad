/*
 * Turns a mix table, read from a JSON file or built in, into the Sound lists that the audio
 * managers play. Parse checks a whole file against the sound bank and the names the game relies on
 * before handing over a table. The list functions then copy the current table's entries into
 * Sounds through Make, and the two Create...Manager functions put those lists on an AudioManager.
 * The settings file object is shared by everything here, and the recipes must be installed before
 * it is read, because clip names are checked against the bank.
 */
#include "presentation/sound_tables.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/audio/sound_bank.h"
#include "platform/core/core.h"
#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"
#include "presentation/sound_recipes.h"

namespace rov::sound_tables {
namespace {

// Holds plain character pointers rather than strings so that the table below can be constexpr;
// FromEntry copies them into the owning strings of a MixEntry.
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

// The static is built on the first call and shared by Get and Load, so a table installed through
// one is what the other returns.
SettingsFile<MixTable>& File() {
    // The mix names the game's recipes, so they are in the bank before the first file is read.
    sound_recipes::EnsureInstalled();
    static SettingsFile<MixTable> file("sound mix", MixTable::kMaxBytes);
    return file;
}

// Volume, pitch and loop carry over unchanged, so a built-in entry and one read from a file look
// the same to the code that builds Sounds.
MixEntry FromEntry(const Entry& e) {
    return MixEntry{e.name, e.clip, e.volume, e.pitch, e.loop};
}

// One entry of the file; `where` names it in messages ("level[3]").
bool ParseEntry(const data::Reader& r, const std::string& where, const nlohmann::json& j, bool needName,
                MixEntry& out) {
    if (!j.is_object()) return r.Fail(where, "must be an object");
    const std::string p = where + ".";
    // "name" is an allowed key even when needName is false, but it is then not read; Parse sets
    // the fixed name itself.
    if (!r.OnlyKnownKeys(j, {"name", "clip", "volume", "pitch", "loop"}, p)) return false;
    if (needName) {
        if (!r.String(j, "name", p, out.name, data::Need::Required, 40)) return false;
        if (out.name.empty()) return r.Fail(p + "name", "must be a text of 1 to 40 characters");
    }
    if (!r.String(j, "clip", p, out.clip)) return false;
    // A clip the bank does not know refuses the entry, and with it the whole file, at load time
    // rather than when the sound is first played.
    if (!SoundBank::Has(out.clip)) return r.Fail(p + "clip", "must name a sound of the sound bank");
    // Set before the optional reads below, so an entry without these keys plays at its recorded
    // pitch and does not loop.
    out.pitch = 1.0f;
    out.loop = false;
    // The chain stops at the first bad value, so the error reported is that of the earliest one:
    // volume, then pitch, then loop.
    return r.Number(j, "volume", p, out.volume, data::Range{0, 1}) &&
           r.Number(j, "pitch", p, out.pitch, data::Range{0.25, 3}, data::Need::Optional) &&
           r.Bool(j, "loop", p, out.loop, data::Need::Optional);
}

bool ParseList(const data::Reader& r, const nlohmann::json& root, const char* field,
               std::vector<MixEntry>& out) {
    // The presence test has to come first: indexing a const JSON object with a missing key is
    // undefined. An empty list passes here, which leaves "cows" free to be empty, while "level"
    // and "ui" are held to their required names later in Parse.
    if (!root.contains(field) || !root[field].is_array() || root[field].size() > 64)
        return r.Fail(field, "must be a list of at most 64 sounds");
    std::set<std::string> seen;
    out.clear();
    for (size_t i = 0; i < root[field].size(); ++i) {
        MixEntry e;
        const std::string where = fmt::format("{}[{}]", field, i);
        if (!ParseEntry(r, where, root[field][i], true, e)) return false;
        // insert reports false in second when the name is already in the set. With "Dust" at
        // level[0] and again at level[4], the message points at level[4].name.
        if (!seen.insert(e.name).second)
            return r.Fail(where + ".name", fmt::format("'{}' is listed twice", e.name));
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

// Takes both lists by value and moves them into the manager, so the caller's copies are not shared
// with it. The rotation goes to randomEventSounds, apart from the sounds played by name.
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

// These entries do not pass through Parse, so their clips must be kept in step with the recipe
// names by hand, and the level and ui names with those Parse requires. Name and clip may differ:
// "StartupSting" plays the clip "Sting".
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

// Everything is read into a local table and moved to out only at the end, so a refused file leaves
// out as it was.
bool MixTable::Parse(const std::string& path, const std::string& text, MixTable& out, std::string& error) {
    sound_recipes::EnsureInstalled();
    data::Reader r(path, &error);
    auto parsed = r.ParseObject(text);
    if (!parsed || !r.OnlyKnownKeys(*parsed, {"level", "cows", "ui", "music", "engine", "engineLoad"}))
        return false;
    const nlohmann::json& j = *parsed;
    MixTable t;
    if (!ParseList(r, j, "level", t.level) || !ParseList(r, j, "cows", t.cows) ||
        !ParseList(r, j, "ui", t.ui))
        return false;
    // The level plays these by name: each must be there.
    for (const Entry& e : kLevel) {
        bool found = false;
        // Compares text, since m.name is a std::string. Extra names in the file are accepted; only
        // a missing one is refused.
        for (const MixEntry& m : t.level) found = found || m.name == e.name;
        if (!found) return r.Fail("level", fmt::format("has no sound named '{}'", e.name));
    }
    for (const char* name : {"Purchase", "StartupSting"}) {
        bool found = false;
        for (const MixEntry& m : t.ui) found = found || m.name == name;
        if (!found) return r.Fail("ui", fmt::format("has no sound named '{}'", name));
    }
    // Ties a JSON key to its slot in t and to the name that slot must carry. The pointers refer to
    // the local t, so they must be used before it is moved into out.
    struct One {
        const char* field;
        MixEntry* entry;
        const char* name;
    };
    for (One o : {One{"music", &t.music, "Theme"}, One{"engine", &t.engine, "EngineHum"},
                  One{"engineLoad", &t.engineLoad, "EngineLoad"}}) {
        if (!j.contains(o.field)) return r.Fail(o.field, "missing");
        if (!ParseEntry(r, o.field, j[o.field], false, *o.entry)) return false;
        // Name and loop are fixed here whatever the file says: an "engine" entry with "loop":
        // false still comes out as a looping "EngineHum".
        o.entry->name = o.name;
        o.entry->loop = true;
    }
    out = std::move(t);
    return true;
}

// Comes from the built-in table, not the loaded mix, so extra sounds in a file do not show up
// here. The list is built once and the reference stays valid for later callers.
const std::vector<std::string>& LevelSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : kLevel) out.push_back(e.name);
        return out;
    }();
    return names;
}

// The Sounds are copies of the mix as it stands at this call; a file loaded later affects only
// lists built after it.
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
    // The true marks the entry as the theme, which sets isTheme on this Sound alone; the other
    // lists leave it false.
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
    // Make fills in only the clip's name, so the lookup has to follow it.
    s.clip = SoundBank::Get(s.clipName);
    return s;
}

Sound EngineLoadSound() {
    Sound s = Make(MixTable::Get().engineLoad);
    s.clip = SoundBank::Get(s.clipName);
    return s;
}

AudioManager* CreateMusicManager() {
    // A manager that already exists is returned as it is, so its sounds do not pick up a mix
    // loaded since it was made.
    if (AudioManager* kept = AudioManager::instance.get()) return kept;
    std::vector<Sound> sounds = MusicSounds();
    // The temporary list lives until the loop ends, so its Sounds can be moved out. They follow
    // the theme in the same table, which lets one manager serve music and menus.
    for (Sound& s : UiSounds()) sounds.push_back(std::move(s));
    return Create("AudioManager", nullptr, false, std::move(sounds), {});
}

// Makes a new manager on every call, marked destroyable unlike the music one, with the cow calls
// as its rotation.
AudioManager* CreateLevelAudioManager(Transform* parent) {
    return Create("AudioManagerLevel", parent, true, LevelSounds(), CowSounds());
}

}  // namespace rov::sound_tables
