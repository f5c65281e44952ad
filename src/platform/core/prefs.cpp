/*
 * Holds the preferences in memory as one JSON object and rewrites the whole file after a change.
 * The first access loads the file through Ready unless Open has already done so, and reads are
 * then answered from memory. A value is wrapped in an object whose single field names its kind, so
 * a getter of another kind returns its default. The state is one static without a lock, so threads
 * sharing it must take turns.
 */
#include "platform/core/prefs.h"

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {
namespace {
// Values keep their kind: {"i": 3}, {"f": 0.5}, {"s": "text"}.
struct PrefsState {
    bool loaded = false;
    std::string path;
    nlohmann::json values = nlohmann::json::object();
};
PrefsState& S() {
    static PrefsState s;
    return s;
}
constexpr size_t kMaxPrefsBytes = 1 << 20;

void Load() {
    auto& s = S();
    // Set before reading, so a missing or damaged file counts as loaded and is not tried again on
    // each access.
    s.loaded = true;
    s.values = nlohmann::json::object();
    if (s.path.empty())
        s.path = files::Join(Application::persistentDataPath.empty() ? Application::DefaultDataPath()
                                                                     : Application::persistentDataPath,
                             "prefs.json");
    if (!files::Exists(s.path)) return;
    auto text = files::ReadText(s.path, kMaxPrefsBytes);
    // Unreadable text becomes a null value and malformed text a discarded one; neither is an
    // object, so both take the damaged path below.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    bool ok = j.is_object();
    if (ok) {
        for (auto& [k, v] : j.items()) {
            // One bad entry rejects the whole file: {"i": 3} passes, {"i": 3.5} and {"i": 3, "f":
            // 1} do not. The getters rely on this check, as get<int>() throws on a string.
            if (!v.is_object() || v.size() != 1 ||
                !((v.contains("i") && v["i"].is_number_integer()) ||
                  (v.contains("f") && v["f"].is_number()) || (v.contains("s") && v["s"].is_string()))) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        std::string aside = files::MoveAside(s.path);
        Log::Warning("preferences file {} is damaged; moved aside to {} and using defaults", s.path,
                     aside.empty() ? "(could not move)" : aside);
        return;
    }
    s.values = std::move(j);
}
PrefsState& Ready() {
    if (!S().loaded) Load();
    return S();
}
void Put(const std::string& key, nlohmann::json v) {
    // Replaces the whole wrapper, so storing a float under a key that held an int drops the int.
    // The new value stays in memory even if the save fails.
    Ready().values[key] = std::move(v);
    Prefs::Save();
}
}  // namespace

void Prefs::Open(const std::string& filePath) {
    // Resetting comes first because it clears the path too.
    S() = PrefsState{};
    S().path = filePath;
    Load();
}
const std::string& Prefs::path() {
    return Ready().path;
}
void Prefs::Close() {
    S() = PrefsState{};
}

void Prefs::SetInt(const std::string& key, int value) {
    Put(key, {{"i", value}});
}
void Prefs::SetFloat(const std::string& key, float value) {
    Put(key, {{"f", value}});
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    Put(key, {{"s", value}});
}

int Prefs::GetInt(const std::string& key, int def) {
    auto& v = Ready().values;
    auto it = v.find(key);
    if (it == v.end() || !it->contains("i")) return def;
    return (*it)["i"].get<int>();
}
float Prefs::GetFloat(const std::string& key, float def) {
    auto& v = Ready().values;
    auto it = v.find(key);
    if (it == v.end() || !it->contains("f")) return def;
    return (*it)["f"].get<float>();
}
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    auto& v = Ready().values;
    auto it = v.find(key);
    if (it == v.end() || !it->contains("s")) return def;
    return (*it)["s"].get<std::string>();
}
bool Prefs::HasKey(const std::string& key) {
    return Ready().values.contains(key);
}
void Prefs::DeleteKey(const std::string& key) {
    // erase returns how many entries went, so a missing key causes no write.
    if (Ready().values.erase(key)) Save();
}
void Prefs::DeleteAll() {
    Ready().values = nlohmann::json::object();
    Save();
}
bool Prefs::Save() {
    auto& s = Ready();
    std::string err;
    if (!files::WriteAtomic(s.path, s.values.dump(1), &err)) {
        Log::Error("cannot save preferences: {}", err);
        return false;
    }
    return true;
}

}  // namespace rov
