#pragma once
// Deployment settings of the account message window that ship as data
// (assets/account_windows.json): {"supportContact": the address the ban and root messages name}.
// The store page the update button opens comes from the online settings.
#include <cstddef>
#include <string>

namespace rov {

struct AccountWindowSettings {
    static constexpr std::size_t kMaxBytes = 4 * 1024;
    static constexpr std::size_t kMaxContactBytes = 256;

    std::string supportContact;

    // Used when the file is missing or refused.
    static AccountWindowSettings Defaults();
    // The settings in use; the shipped file is read on first use.
    static const AccountWindowSettings& Get();
    // Reads, validates and installs a file; on any problem one log line and the defaults.
    static bool Load(const std::string& path);
    static bool Parse(const std::string& path, const std::string& text, AccountWindowSettings& out,
                      std::string& error);
    static std::string DefaultPath();
};

}  // namespace rov
