#pragma once
// The desktop set of the phone services: the simulated ad network, the desktop store with its
// confirmation dialog, local notifications kept in the data folder and shown as a toast at the
// next start, the clipboard share sheet, and the device-integrity check.
#include <string>

#include "platform/services/desktop_ads.h"
#include "platform/services/desktop_browser.h"
#include "platform/services/desktop_integrity.h"
#include "platform/services/desktop_notifications.h"
#include "platform/services/desktop_share.h"
#include "platform/services/desktop_store.h"
#include "platform/services/services.h"

namespace rov {

struct DesktopServiceSettings {
    // Where the store's unfinished purchases and the reminder schedule live, unless the part's
    // own setting names a folder; empty: Application::persistentDataPath.
    std::string dataDirectory;
    DesktopAdSettings ads;
    DesktopStoreSettings store;  // the game passes its catalogue here
    DesktopNotificationSettings notifications;
    DesktopShareSettings share;
    // Addresses go to the system browser; off in runs without a window, which only log them.
    bool launchBrowser = true;
    // The integrity check reports a modified device (to try the refusal path).
    bool reportDeviceModified = false;
};

// Fills the ads, purchases, notifications, share and browser slots of `services` (the caller installs the
// set with Services::Set) and installs the device-integrity check. Call once an engine runs, on
// the main thread: reminders that came due while the game was closed are shown then.
void InstallDesktopServices(Services& services, const DesktopServiceSettings& settings);

}  // namespace rov
