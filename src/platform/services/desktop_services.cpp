/*
 * Builds each desktop service from one settings struct and puts it into the caller's set; the
 * integrity check is the exception and goes in through its own static setter.
 */
#include "platform/services/desktop_services.h"

#include <memory>

namespace rov {

void InstallDesktopServices(Services& services, const DesktopServiceSettings& settings) {
    DesktopStoreSettings store = settings.store;
    // A folder named in the store's own settings wins over the shared one. With both empty the
    // store gets an empty string and falls back to Application::persistentDataPath.
    if (store.dataDirectory.empty()) store.dataDirectory = settings.dataDirectory;
    DesktopNotificationSettings notifications = settings.notifications;
    if (notifications.dataDirectory.empty()) notifications.dataDirectory = settings.dataDirectory;

    services.ads = std::make_shared<DesktopAdNetwork>(settings.ads);
    services.purchases = std::make_shared<DesktopStore>(std::move(store));
    services.notifications = std::make_shared<DesktopLocalNotifications>(std::move(notifications));
    services.share = std::make_shared<DesktopShareService>(settings.share);
    services.browser = std::make_shared<DesktopBrowser>(settings.launchBrowser);
    DeviceIntegrity::Set(std::make_shared<DesktopDeviceIntegrity>(settings.reportDeviceModified));
}

}  // namespace rov
