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

bool HttpAddress(const std::string& url) {
    if (url.find(' ') != std::string::npos) return false;
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

bool PackageShapeOk(const std::string& name) {
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ParseInvitationLink(const nlohmann::json& j, InvitationLinkSettings& out, std::string& error) {
    auto section = j.find("invitationLink");
    if (section == j.end()) return true;
    if (!section->is_object()) {
        error = "field 'invitationLink' must be an object";
        return false;
    }
    for (auto it = section->begin(); it != section->end(); ++it) {
        if (it.key() != "domainUriPrefix" && it.key() != "storePage" && it.key() != "packageName") {
            error = "field 'invitationLink." + it.key() + "' is not known";
            return false;
        }
    }
    InvitationLinkSettings s = out;
    std::string why;
    const std::pair<const char*, std::string*> fields[] = {{"domainUriPrefix", &s.domainUriPrefix},
                                                           {"storePage", &s.storePage},
                                                           {"packageName", &s.packageName}};
    for (const auto& [key, target] : fields) {
        if (!section->contains(key)) continue;
        if (!ReadString(*section, key, OnlineSettings::kMaxUrlBytes, *target, why)) {
            error = std::string("field 'invitationLink.") + key + "' " + why;
            return false;
        }
    }
    if (!HttpAddress(s.domainUriPrefix)) {
        error = "field 'invitationLink.domainUriPrefix' must be an http(s) address";
        return false;
    }
    if (!HttpAddress(s.storePage)) {
        error = "field 'invitationLink.storePage' must be an http(s) address";
        return false;
    }
    if (!PackageShapeOk(s.packageName)) {
        error = "field 'invitationLink.packageName' takes letters, digits, '.' and '_'";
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
    s.invitationLink.domainUriPrefix = "https://invite.rovanta.example";
    s.invitationLink.storePage = "https://store.rovanta.example/apps/details?id=com.rovanta.game";
    s.invitationLink.packageName = Application::identifier;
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
    if (!ParseInvitationLink(j, s.invitationLink, why)) {
        error = path + ": " + why;
        return false;
    }
    out = s;
    return true;
}

bool OnlineSettings::Load(const std::string& path) { return File().Load(path); }

const OnlineSettings& OnlineSettings::Get() { return File().Get(); }

}  // namespace rov
