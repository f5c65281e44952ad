/*
 * Reads the profile's data-file settings, checks them and hands them out. Load and Get both go
 * through the one SettingsFile object in File(), so a loaded file is what later Get calls see.
 * Parse turns JSON text into a ProfileSettings by walking a table of field rules and stops at the
 * first field that breaks one.
 */
#include "profile/profile_settings.h"
#include "platform/core/application.h"

#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

constexpr size_t kMaxSettingsBytes = 16 * 1024;

SettingsFile<ProfileSettings>& File() {
    // Built on the first call, so it does not depend on the start-up order of other globals.
    static SettingsFile<ProfileSettings> file("profile settings", kMaxSettingsBytes,
                                              "record digests use empty texts",
                                              SettingsFile<ProfileSettings>::Severity::Error);
    return file;
}

bool IsPrintableAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}
}  // namespace

std::string ProfileSettings::DefaultPath() {
    return Application::AssetPath("profile.json");
}

bool ProfileSettings::Parse(const std::string& path, const std::string& text, ProfileSettings& out,
                            std::string& error) {
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j) return false;
    struct Rule {
        const char* field;
        std::string ProfileSettings::*member;
        int exactLength;  // -1: any length, 0: non-empty
    };
    const Rule rules[] = {
        {"profileDigestSuffix", &ProfileSettings::profileDigestSuffix, 3},
        {"vehicleDigestSuffix", &ProfileSettings::vehicleDigestSuffix, 5},
        {"ownershipArrayText", &ProfileSettings::ownershipArrayText, 0},
        {"cloudBucket", &ProfileSettings::cloudBucket, -1},
    };
    // Filled separately from out, so a failure half-way through the table leaves the caller's
    // settings untouched.
    ProfileSettings s;
    for (const Rule& rule : rules) {
        std::string v;
        if (!r.String(*j, rule.field, "", v, data::Need::Required, 256)) return false;
        // One byte per character is what lets v.size() below stand for the number of characters.
        if (!IsPrintableAscii(v)) return r.Fail(rule.field, "must be printable ASCII");
        if (rule.exactLength > 0 && static_cast<int>(v.size()) != rule.exactLength)
            return r.Fail(rule.field, "must be " + std::to_string(rule.exactLength) + " characters");
        if (rule.exactLength == 0 && v.empty()) return r.Fail(rule.field, "must not be empty");
        s.*rule.member = std::move(v);
    }
    // Drops a single trailing slash: "store/" becomes "store", and an empty bucket stays empty.
    if (!s.cloudBucket.empty() && s.cloudBucket.back() == '/') s.cloudBucket.pop_back();
    out = std::move(s);
    return true;
}

bool ProfileSettings::Load(const std::string& path) {
    return File().Load(path);
}

const ProfileSettings& ProfileSettings::Get() {
    return File().Get();
}

}  // namespace rov
