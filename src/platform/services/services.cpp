/*
 * Holds one process-wide set of service pointers behind a mutex and hands out copies of it. Set
 * fills every null slot with an offline implementation before swapping the new set in, so callers
 * of Get never find a null member. ScopedServices builds on both: it saves the current set,
 * installs its own and puts the saved one back when destroyed.
 */
#include "platform/services/services.h"

#include <mutex>
#include <utility>

#include "platform/services/offline.h"

namespace rov {

namespace {

// A function-local static is built on first use, so code running during static initialisation can
// already call Get or Set.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

// Returns a reference to the shared set itself, so the caller must hold RegistryMutex for as long
// as it uses it.
Services& Installed() {
    static Services s = Services::Offline();
    return s;
}

template <typename Interface, typename Offline>
void FillGap(std::shared_ptr<Interface>& slot) {
    if (!slot) slot = std::make_shared<Offline>();
}

}  // namespace

Services Services::Offline() {
    Services s;
    s.gameServices = std::make_shared<OfflineGameServices>();
    s.cloudApp = std::make_shared<OfflineCloudApp>();
    s.cloudAuth = std::make_shared<OfflineCloudAuth>();
    s.database = std::make_shared<OfflineRealtimeDatabase>();
    s.fileStore = std::make_shared<OfflineFileStore>();
    s.remoteConfig = std::make_shared<OfflineRemoteConfig>();
    s.links = std::make_shared<OfflineInvitationLinks>();
    s.analytics = std::make_shared<OfflineAnalytics>();
    s.ads = std::make_shared<OfflineAdService>();
    s.purchases = std::make_shared<OfflinePurchaseService>();
    s.notifications = std::make_shared<OfflineLocalNotifications>();
    s.share = std::make_shared<OfflineShareService>();
    s.http = std::make_shared<OfflineHttpClient>();
    s.browser = std::make_shared<OfflineBrowser>();
    return s;
}

Services Services::Get() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Installed();
}

void Services::Set(Services s) {
    // The gaps are filled before the lock is taken, so no offline constructor runs while other
    // threads wait in Get.
    FillGap<GameServices, OfflineGameServices>(s.gameServices);
    FillGap<CloudApp, OfflineCloudApp>(s.cloudApp);
    FillGap<CloudAuth, OfflineCloudAuth>(s.cloudAuth);
    FillGap<RealtimeDatabase, OfflineRealtimeDatabase>(s.database);
    FillGap<FileStore, OfflineFileStore>(s.fileStore);
    FillGap<RemoteConfig, OfflineRemoteConfig>(s.remoteConfig);
    FillGap<InvitationLinks, OfflineInvitationLinks>(s.links);
    FillGap<Analytics, OfflineAnalytics>(s.analytics);
    FillGap<AdService, OfflineAdService>(s.ads);
    FillGap<PurchaseService, OfflinePurchaseService>(s.purchases);
    FillGap<LocalNotifications, OfflineLocalNotifications>(s.notifications);
    FillGap<ShareService, OfflineShareService>(s.share);
    FillGap<HttpClient, OfflineHttpClient>(s.http);
    FillGap<Browser, OfflineBrowser>(s.browser);
    Services old;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        old = std::exchange(Installed(), std::move(s));
    }
    // `old` is released here, outside the lock: a service's destructor may stop its own threads.
}

ScopedServices::ScopedServices(Services services) : previous_(Services::Get()) {
    Services::Set(std::move(services));
}

// Nested scopes must end in reverse order: if the outer one went first, the inner one would later
// reinstall the outer one's set.
ScopedServices::~ScopedServices() {
    Services::Set(std::move(previous_));
}

}  // namespace rov
