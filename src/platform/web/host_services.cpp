// The browser edition's changes to the desktop stand-ins: share through the browser's share sheet
// (where it has one) and the clipboard, addresses in a new tab, and every saved file flushed from
// the page's file system to its persistent storage (IndexedDB) right after it was written.
#include "platform/services/host_services.h"

#include <emscripten.h>

#include "platform/core/application.h"
#include "platform/core/files.h"

namespace rov {
namespace {

// clang-format off
// The share sheet and the clipboard both want the tap that asked for them; the tap reached us a
// frame ago, well inside the browser's allowance for a user action.
EM_JS(int, rovanta_web_share, (const char* text), {
    var t = UTF8ToString(text);
    var used = 0;
    try {
        if (navigator.share) {
            navigator.share({text: t}).catch(function(e) { console.log('share: ' + e); });
            used = 1;
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(t).catch(function(e) { console.log('clipboard: ' + e); });
            used = 1;
        }
    } catch (e) {
        console.log('share: ' + e);
    }
    return used;
});

EM_JS(void, rovanta_web_open, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

// Module.rovantaPersist (the page's start-up script) writes the file system to IndexedDB, one sync
// at a time; further changes during a sync are picked up by one more.
EM_JS(void, rovanta_web_persist, (), {
    if (Module.rovantaPersist) Module.rovantaPersist();
});

// clang-format on
}  // namespace

void AdaptServicesToHost(DesktopServiceSettings& settings) {
    settings.share.setClipboard = [](const std::string& text) {
        return rovanta_web_share(text.c_str()) != 0;
    };
    Application::SetOpenURLHandler([](const std::string& url) { rovanta_web_open(url.c_str()); });
    // The temporary file was renamed over the target in memory; this makes the new content
    // durable in one IndexedDB transaction (the browser's storage sees the old or the new file).
    files::SetCommitHook([](const std::string&) { rovanta_web_persist(); });
}

}  // namespace rov
