#pragma once
// The desktop browser: hands http, https and mailto addresses to the system's opener. In a run
// without a window (scripts, CI) it only logs the address, so a tapped link never starts a
// browser on the machine running the tests.
#include <string>

#include "platform/services/browser.h"

namespace rov {

class DesktopBrowser final : public Browser {
  public:
    explicit DesktopBrowser(bool launch) : launch_(launch) {}
    bool OpenUrl(const std::string& url) override;

  private:
    bool launch_;
};

}  // namespace rov
