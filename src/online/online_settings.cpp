#include "online/online_settings.h"
#include "platform/core/application.h"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

SettingsFile<OnlineSettings>& File() {
    static SettingsFile<OnlineSettings> file("online settings", OnlineSettings::kMaxBytes);
    return file;
}

bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool ReadString(const nlohmann::json& obj, const char* key, size_t maxBytes, std::string& out,
                std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        why = "is missing";
        return false;
    }
    if (!it->is_string()) {
        why = "must be a string";
        return false;
    }
    const std::string s = it->get<std::string>();
    if (s.empty() || s.size() > maxBytes) {
        why = "must be 1 to " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (!Printable(s)) {
        why = "must not hold control characters";
        return false;
    }
    out = s;
    return true;
}

bool UrlShapeOk(const std::string& url) {
    if (url.find(' ') != std::string::npos) return false;
    return url[0] == '/' || url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

OnlineSettings OnlineSettings::Defaults() {
    OnlineSettings s;
    s.realClock.name = "Backend time (UTC-05:00)";
    s.realClock.url = "/time";
    s.realClock.timeFormat = RealClock::kDefaultTimeFormat;
    return s;
}

std::string OnlineSettings::DefaultPath() {
    return Application::AssetPath("online.json");
}

bool OnlineSettings::Parse(const std::string& path, const std::string& text, OnlineSettings& out,
                           std::string& error) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    OnlineSettings s = Defaults();
    auto clock = j.find("realClock");
    if (clock == j.end() || !clock->is_object()) {
        error = path + ": field 'realClock' must be an object";
        return false;
    }
    for (auto it = clock->begin(); it != clock->end(); ++it) {
        if (it.key() != "name" && it.key() != "url" && it.key() != "timeFormat") {
            error = path + ": field 'realClock." + it.key() + "' is not known";
            return false;
        }
    }
    std::string why;
    if (!ReadString(*clock, "name", kMaxNameBytes, s.realClock.name, why)) {
        error = path + ": field 'realClock.name' " + why;
        return false;
    }
    if (!ReadString(*clock, "url", kMaxUrlBytes, s.realClock.url, why)) {
        error = path + ": field 'realClock.url' " + why;
        return false;
    }
    if (!UrlShapeOk(s.realClock.url)) {
        error =
            path + ": field 'realClock.url' must be a path on the backend (\"/...\") or an http(s) address";
        return false;
    }
    if (!ReadString(*clock, "timeFormat", 256, s.realClock.timeFormat, why)) {
        error = path + ": field 'realClock.timeFormat' " + why;
        return false;
    }
    if (!CheckDateTimePattern(s.realClock.timeFormat, &why)) {
        error = path + ": field 'realClock.timeFormat' " + why;
        return false;
    }
    out = s;
    return true;
}

bool OnlineSettings::Load(const std::string& path) { return File().Load(path); }

const OnlineSettings& OnlineSettings::Get() { return File().Get(); }

}  // namespace rov
