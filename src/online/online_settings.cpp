/*
 * Turns the text of the settings file into an OnlineSettings and keeps the one in use. Parse
 * starts from Defaults(), lays the required realClock section over it, then the optional
 * invitationLink section, and copies the result out only once both have passed. The helpers report
 * a problem through the data::Reader and return at once, so the first bad field ends the parse.
 * Load and Get both go through the single object behind File(), which is how a loaded file reaches
 * later readers.
 */
#include "online/online_settings.h"
#include "platform/core/application.h"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/data_reader.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

// The object is built on the first call, so it does not depend on the order in which globals of
// different source files are initialised.
SettingsFile<OnlineSettings>& File() {
    static SettingsFile<OnlineSettings> file("online settings", OnlineSettings::kMaxBytes);
    return file;
}

// The loop variable is unsigned so that the bytes of UTF-8 letters, 0x80 and up, pass. As signed
// chars they would be negative, compare below 0x20 and be refused.
bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A one-line text of 1 to maxBytes bytes.
bool ReadLine(const data::Reader& r, const nlohmann::json& obj, const char* key, const std::string& p,
              size_t maxBytes, std::string& out, data::Need need = data::Need::Required) {
    // Works on a copy that starts from the caller's value; `out` changes only after the last
    // check, so a refused text leaves it as it was.
    std::string s = out;
    if (!r.String(obj, key, p, s, need, maxBytes)) return false;
    if (s.empty()) return r.Fail(p + key, fmt::format("must be 1 to {} bytes", maxBytes));
    if (!Printable(s)) return r.Fail(p + key, "must not hold control characters");
    out = s;
    return true;
}

bool HttpAddress(const std::string& url) {
    if (url.find(' ') != std::string::npos) return false;
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// An empty name would pass this loop; ReadLine has already refused one by the time it is called.
bool PackageShapeOk(const std::string& name) {
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A missing section counts as success and leaves the caller's defaults in `out`.
bool ParseInvitationLink(const data::Reader& r, const nlohmann::json& j, InvitationLinkSettings& out) {
    auto section = j.find("invitationLink");
    if (section == j.end()) return true;
    if (!section->is_object()) return r.Fail("invitationLink", "must be an object");
    const std::string p = "invitationLink.";
    if (!r.OnlyKnownKeys(*section, {"domainUriPrefix", "storePage", "packageName"}, p)) return false;
    // The three fields are gathered in a copy, so a fault in the last one cannot leave `out` half
    // changed.
    InvitationLinkSettings s = out;
    const std::pair<const char*, std::string*> fields[] = {{"domainUriPrefix", &s.domainUriPrefix},
                                                           {"storePage", &s.storePage},
                                                           {"packageName", &s.packageName}};
    for (const auto& [key, target] : fields)
        if (!ReadLine(r, *section, key, p, OnlineSettings::kMaxUrlBytes, *target, data::Need::Optional))
            return false;
    // The shape checks run on the merged values, so they cover a built-in value as well as one
    // from the file.
    if (!HttpAddress(s.domainUriPrefix)) return r.Fail(p + "domainUriPrefix", "must be an http(s) address");
    if (!HttpAddress(s.storePage)) return r.Fail(p + "storePage", "must be an http(s) address");
    if (!PackageShapeOk(s.packageName))
        return r.Fail(p + "packageName", "takes letters, digits, '.' and '_'");
    out = s;
    return true;
}

// Relies on ReadLine having refused an empty url before the first character is looked at.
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
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j) return false;
    // Values the file does not mention, such as a whole missing invitationLink section, come from
    // here.
    OnlineSettings s = Defaults();
    auto clock = j->find("realClock");
    // Unlike invitationLink, this section is mandatory, and its three keys are read with
    // ReadLine's default of Required.
    if (clock == j->end() || !clock->is_object()) return r.Fail("realClock", "must be an object");
    const std::string p = "realClock.";
    if (!r.OnlyKnownKeys(*clock, {"name", "url", "timeFormat"}, p)) return false;
    if (!ReadLine(r, *clock, "name", p, kMaxNameBytes, s.realClock.name)) return false;
    if (!ReadLine(r, *clock, "url", p, kMaxUrlBytes, s.realClock.url)) return false;
    if (!UrlShapeOk(s.realClock.url))
        return r.Fail(p + "url", "must be a path on the backend (\"/...\") or an http(s) address");
    if (!ReadLine(r, *clock, "timeFormat", p, 256, s.realClock.timeFormat)) return false;
    std::string why;
    // Checking the pattern here refuses a bad one together with its file, instead of at the first
    // reply of the time service.
    if (!CheckDateTimePattern(s.realClock.timeFormat, &why)) return r.Fail(p + "timeFormat", why);
    if (!ParseInvitationLink(r, *j, s.invitationLink)) return false;
    out = s;
    return true;
}

bool OnlineSettings::Load(const std::string& path) {
    return File().Load(path);
}

const OnlineSettings& OnlineSettings::Get() {
    return File().Get();
}

}  // namespace rov
