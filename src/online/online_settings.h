#pragma once
// Online settings that ship as data (assets/online.json). Each section is read on its own, so a
// file may carry sections for other online parts; unknown keys inside a known section are
// refused as typos.
//
//   "realClock": {"name": label, "url": time service address, "timeFormat": pattern of its time}
//   A url starting with "/" is a path on the game's backend (the HTTP client resolves it).
//   "invitationLink": {"domainUriPrefix": the link domain, "storePage": the store page address
//   (it carries "?id=" and the package), "packageName": the application the link opens}
//   Optional; without it the built-in addresses below are used.
#include <string>

#include "online/real_clock.h"

namespace rov {

struct InvitationLinkSettings {
    std::string domainUriPrefix;
    std::string storePage;
    std::string packageName;
};

struct OnlineSettings {
    static constexpr size_t kMaxBytes = 16 * 1024;
    static constexpr size_t kMaxUrlBytes = 2048;
    static constexpr size_t kMaxNameBytes = 64;

    RealClock realClock;
    InvitationLinkSettings invitationLink;

    // What the game uses when the file is missing or refused: the backend's own time service.
    static OnlineSettings Defaults();
    // The settings in use; the shipped file is read on first use.
    static const OnlineSettings& Get();
    // Reads, validates and installs a file. On any problem: one log line naming the file and the
    // field, and the defaults are installed instead.
    static bool Load(const std::string& path);
    // Parses without installing; `error` names the file and the field.
    static bool Parse(const std::string& path, const std::string& text, OnlineSettings& out,
                      std::string& error);
    static std::string DefaultPath();
};

}  // namespace rov
