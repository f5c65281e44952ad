/*
 * Filters addresses by scheme before looking at the launch flag, so a run that only logs refuses
 * the same addresses as one that opens them.
 */
#include "platform/services/desktop_browser.h"

#include "platform/core/application.h"
#include "platform/core/log.h"

namespace rov {

bool DesktopBrowser::OpenUrl(const std::string& url) {
    if (!Application::IsOpenableUrl(url)) {
        Log::Warning("browser: refusing '{}': only http, https and mailto addresses are opened", url);
        return false;
    }
    if (!launch_) {
        Log::Info("browser: would open {}", url);
        return true;
    }
    Application::OpenURL(url);
    return true;
}

}  // namespace rov
