#include "online/version_control_settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_object.h"
#include "platform/core/application.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

SettingsFile<AccountWindowSettings>& File() {
    static SettingsFile<AccountWindowSettings> file("account window settings",
                                                    AccountWindowSettings::kMaxBytes);
    return file;
}

}  // namespace

AccountWindowSettings AccountWindowSettings::Defaults() {
    AccountWindowSettings s;
    s.supportContact = "support@rovanta.example";
    return s;
}

std::string AccountWindowSettings::DefaultPath() {
    return Application::AssetPath("account_windows.json");
}

bool AccountWindowSettings::Parse(const std::string& path, const std::string& text,
                                  AccountWindowSettings& out, std::string& error) {
    const auto parsed = ParseJsonObject(path, text, {"supportContact"}, error);
    if (!parsed) return false;
    const nlohmann::json& j = *parsed;
    auto contact = j.find("supportContact");
    if (contact == j.end() || !contact->is_string()) {
        error = path + ": field 'supportContact' is missing or not a string";
        return false;
    }
    const std::string s = contact->get<std::string>();
    if (s.empty() || s.size() > kMaxContactBytes) {
        error = path + ": field 'supportContact' must be 1 to " + std::to_string(kMaxContactBytes) + " bytes";
        return false;
    }
    // It is shown inside a sentence: one printable line.
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            error = path + ": field 'supportContact' must not hold control characters";
            return false;
        }
    }
    out.supportContact = s;
    return true;
}

bool AccountWindowSettings::Load(const std::string& path) {
    return File().Load(path);
}

const AccountWindowSettings& AccountWindowSettings::Get() {
    return File().Get();
}

}  // namespace rov
