/*
 * Reads, checks and hands out the support contact that the account window shows. Get and Load go
 * through one shared holder, File(), so a file installed by Load is what later Get calls return.
 * Parse does the checking and reports the first problem through its error string.
 */
#include "online/version_control_settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/data_reader.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

// Created on first call, so it doesn't depend on the order in which other globals start.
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
    // out is written only after the last check, so refused text leaves the caller's settings as
    // they were.
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j || !r.OnlyKnownKeys(*j, {"supportContact"})) return false;
    std::string s;
    if (!r.String(*j, "supportContact", "", s, data::Need::Required, kMaxContactBytes)) return false;
    // The reader's limit only bounds the length from above, so empty text is refused here.
    if (s.empty()) return r.Fail("supportContact", fmt::format("must be 1 to {} bytes", kMaxContactBytes));
    // It is shown inside a sentence: one printable line.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return r.Fail("supportContact", "must not hold control characters");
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
