#pragma once
// Settings of the profile code that ship as data (assets/profile.json): the texts mixed into the
// record digests and the cloud file-store bucket address.
#include <string>

namespace rov {

struct ProfileSettings {
    std::string profileDigestSuffix;  // 3 ASCII characters
    std::string vehicleDigestSuffix;  // 5 ASCII characters
    std::string ownershipArrayText;   // what each ownership array contributes to the profile digest
    std::string cloudBucket;          // prefix of every cloud file location; may be empty

    // The settings in use; the shipped file is read on first use.
    static const ProfileSettings& Get();
    // Reads and validates a settings file and makes it current. On any problem logs one line naming
    // the file and the field, and installs the fallback: empty texts (digests then differ from
    // those of a good install, which only the informational digest check notices).
    static bool Load(const std::string& path);
    // Parses without installing; the error names the file and the field.
    static bool Parse(const std::string& path, const std::string& text, ProfileSettings& out,
                      std::string& error);
    static std::string DefaultPath();
    // The fallback: empty texts.
    static ProfileSettings Defaults() { return {}; }
};

}  // namespace rov
