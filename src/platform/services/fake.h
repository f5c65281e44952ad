#pragma once
// Fake services for tests. Each records every call in its CallLog at the moment of the call, takes
// the outcome of each asynchronous call from a Script (queued outcomes, then a default; the
// defaults succeed) and finishes the task on its worker thread after its delay (0 by default, still
// on the worker). Events (ads, purchases, links) arrive on the main thread at the next
// MainThreadDispatcher::Drain(), as with the real services.
//
// The realtime database and the file store keep their data in memory, so a test reads back what
// the game wrote. A write takes effect when its task finishes, a read sees the data at that moment.
//
// One fake per file under platform/services/fake/; this header brings them all and the set.
#include <chrono>
#include <memory>

#include "platform/services/fake/ads.h"
#include "platform/services/fake/analytics.h"
#include "platform/services/fake/browser.h"
#include "platform/services/fake/cloud_app.h"
#include "platform/services/fake/cloud_auth.h"
#include "platform/services/fake/file_store.h"
#include "platform/services/fake/game_services.h"
#include "platform/services/fake/http_client.h"
#include "platform/services/fake/invitation_links.h"
#include "platform/services/fake/local_notifications.h"
#include "platform/services/fake/purchases.h"
#include "platform/services/fake/realtime_database.h"
#include "platform/services/fake/remote_config.h"
#include "platform/services/fake/share.h"
#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

// A whole set of fakes sharing one worker, ready to install with ScopedServices.
struct FakeServices {
    std::shared_ptr<FakeWorker> worker;
    std::shared_ptr<FakeGameServices> gameServices;
    std::shared_ptr<FakeCloudApp> cloudApp;
    std::shared_ptr<FakeCloudAuth> cloudAuth;
    std::shared_ptr<FakeRealtimeDatabase> database;
    std::shared_ptr<FakeFileStore> fileStore;
    std::shared_ptr<FakeRemoteConfig> remoteConfig;
    std::shared_ptr<FakeInvitationLinks> links;
    std::shared_ptr<FakeAnalytics> analytics;
    std::shared_ptr<FakeAds> ads;
    std::shared_ptr<FakePurchases> purchases;
    std::shared_ptr<FakeLocalNotifications> notifications;
    std::shared_ptr<FakeShareService> share;
    std::shared_ptr<FakeHttpClient> http;
    std::shared_ptr<FakeBrowser> browser;

    static FakeServices Make();
    Services AsServices() const;
    void SetDelay(std::chrono::milliseconds delay);
    // On the main thread: waits for the worker and drains the main-thread queue until neither has
    // anything left (work that schedules more work included). False on timeout.
    bool Settle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
};

}  // namespace rov
