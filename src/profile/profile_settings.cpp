#include "profile/profile_settings.h"
#include "platform/core/application.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

#include "platform/core/files.h"
#include "platform/core/log.h"

namespace rov {
namespace {
std::mutex gMutex;
std::optional<ProfileSettings> gCurrent;

constexpr size_t kMaxSettingsBytes = 16 * 1024;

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
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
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
    ProfileSettings s;
    for (const Rule& r : rules) {
        auto it = j.find(r.field);
        if (it == j.end() || !it->is_string()) {
            error = path + ": field '" + r.field + "' is missing or not a string";
            return false;
        }
        std::string v = it->get<std::string>();
        if (!IsPrintableAscii(v) || v.size() > 256) {
            error = path + ": field '" + r.field + "' must be printable ASCII";
            return false;
        }
        if (r.exactLength > 0 && static_cast<int>(v.size()) != r.exactLength) {
            error =
                path + ": field '" + r.field + "' must be " + std::to_string(r.exactLength) + " characters";
            return false;
        }
        if (r.exactLength == 0 && v.empty()) {
            error = path + ": field '" + r.field + "' must not be empty";
            return false;
        }
        s.*r.member = std::move(v);
    }
    if (!s.cloudBucket.empty() && s.cloudBucket.back() == '/') s.cloudBucket.pop_back();
    out = std::move(s);
    return true;
}

bool ProfileSettings::Load(const std::string& path) {
    ProfileSettings s;
    std::string error;
    bool ok = false;
    if (auto text = files::ReadText(path, kMaxSettingsBytes)) {
        ok = Parse(path, *text, s, error);
    } else {
        error = path + ": cannot be read (missing or larger than " + std::to_string(kMaxSettingsBytes) +
                " bytes)";
    }
    if (!ok) {
        Log::Error("profile settings refused: {}; record digests use empty texts", error);
        s = ProfileSettings{};
    }
    std::lock_guard lock(gMutex);
    gCurrent = std::move(s);
    return ok;
}

const ProfileSettings& ProfileSettings::Get() {
    {
        std::lock_guard lock(gMutex);
        if (gCurrent) return *gCurrent;
    }
    Load(DefaultPath());
    std::lock_guard lock(gMutex);
    return *gCurrent;
}

}  // namespace rov
