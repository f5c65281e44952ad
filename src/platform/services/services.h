#pragma once
// The registry the game looks its services up in. Starts as the offline set; the application
// installs real implementations at start-up and tests install fakes (ScopedServices).
#include <memory>

#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/browser.h"
#include "platform/services/cloud.h"
#include "platform/services/database.h"
#include "platform/services/file_store.h"
#include "platform/services/game_services.h"
#include "platform/services/http.h"
#include "platform/services/links.h"
#include "platform/services/notifications.h"
#include "platform/services/purchases.h"
#include "platform/services/remote_config.h"
#include "platform/services/share.h"

namespace rov {

struct Services {
    std::shared_ptr<GameServices> gameServices;
    std::shared_ptr<CloudApp> cloudApp;
    std::shared_ptr<CloudAuth> cloudAuth;
    std::shared_ptr<RealtimeDatabase> database;
    std::shared_ptr<FileStore> fileStore;
    std::shared_ptr<RemoteConfig> remoteConfig;
    std::shared_ptr<InvitationLinks> links;
    std::shared_ptr<Analytics> analytics;
    std::shared_ptr<AdService> ads;
    std::shared_ptr<PurchaseService> purchases;
    std::shared_ptr<LocalNotifications> notifications;
    std::shared_ptr<ShareService> share;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Browser> browser;

    // A copy of the installed set: safe to keep while another thread installs a new one.
    static Services Get();
    // Installs `services`; members left null get their offline implementation.
    static void Set(Services services);
    // A fresh offline set.
    static Services Offline();
};

// Installs a set for the lifetime of the object and puts the previous one back afterwards.
class ScopedServices {
  public:
    explicit ScopedServices(Services services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

  private:
    Services previous_;
};

}  // namespace rov
