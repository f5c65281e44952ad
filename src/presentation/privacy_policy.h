#pragma once
// The garage's privacy link: opens the privacy policy page in the system browser. The page's
// address ships as data (assets/presentation.json):
//
//   {"privacyPolicyUrl": "https://.../privacy.html"}
//
// An http or https address whose path ends in "/privacy.html", at most 2048 bytes, no spaces or
// control characters. A missing or refused file leaves the built-in address in use (one log line
// naming the file and the field).
#include <string>

#include "platform/core/gameobject.h"

namespace rov {

struct PresentationSettings {
    static constexpr size_t kMaxBytes = 8 * 1024;
    static constexpr size_t kMaxUrlBytes = 2048;

    std::string privacyPolicyUrl;

    static PresentationSettings Defaults();
    // The installed settings; the shipped file is read on first use.
    static const PresentationSettings& Get();
    // Reads, validates and installs a file; false when the defaults were installed instead.
    static bool Load(const std::string& path);
    static bool Parse(const std::string& path, const std::string& text, PresentationSettings& out,
                      std::string& error);
    static std::string DefaultPath();
};

class PrivacyPolicy : public Component {
    ROV_COMPONENT(PrivacyPolicy)
  public:
    // Opens the privacy policy page through the browser service; false (with one log line) when
    // no browser took it.
    bool SearchForPrivacy();
};

}  // namespace rov
