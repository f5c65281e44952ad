/*
 * Builds the full set of fake services around one shared worker and hands it to the game as a
 * Services value. The same fake objects stay reachable through FakeServices, so a test can script
 * and inspect what the game is using. Settle alternates between the worker and the main-thread
 * queue, since work on either side can create more on the other.
 */
#include "platform/services/fake.h"

#include <utility>

namespace rov {

// ---------------------------------------------------------------------------------------------
// The whole set

FakeServices FakeServices::Make() {
    FakeServices f;
    // Created first because each fake below takes it; sharing one worker lets Settle wait for all
    // of them with a single WaitIdle.
    f.worker = std::make_shared<FakeWorker>();
    f.gameServices = std::make_shared<FakeGameServices>(f.worker);
    f.cloudApp = std::make_shared<FakeCloudApp>(f.worker);
    f.cloudAuth = std::make_shared<FakeCloudAuth>(f.worker);
    f.database = std::make_shared<FakeRealtimeDatabase>(f.worker);
    f.fileStore = std::make_shared<FakeFileStore>(f.worker);
    f.remoteConfig = std::make_shared<FakeRemoteConfig>(f.worker);
    f.links = std::make_shared<FakeInvitationLinks>(f.worker);
    f.analytics = std::make_shared<FakeAnalytics>(f.worker);
    f.ads = std::make_shared<FakeAds>(f.worker);
    f.purchases = std::make_shared<FakePurchases>(f.worker);
    f.notifications = std::make_shared<FakeLocalNotifications>(f.worker);
    f.share = std::make_shared<FakeShareService>(f.worker);
    f.http = std::make_shared<FakeHttpClient>(f.worker);
    f.browser = std::make_shared<FakeBrowser>(f.worker);
    return f;
}

Services FakeServices::AsServices() const {
    Services s;
    s.gameServices = gameServices;
    s.cloudApp = cloudApp;
    s.cloudAuth = cloudAuth;
    s.database = database;
    s.fileStore = fileStore;
    s.remoteConfig = remoteConfig;
    s.links = links;
    s.analytics = analytics;
    s.ads = ads;
    s.purchases = purchases;
    s.notifications = notifications;
    s.share = share;
    s.http = http;
    s.browser = browser;
    return s;
}

void FakeServices::SetDelay(std::chrono::milliseconds delay) {
    // A service added to the set must also be listed here, or its delay stays unchanged.
    FakeService* all[] = {gameServices.get(), cloudApp.get(),     cloudAuth.get(),     database.get(),
                          fileStore.get(),    remoteConfig.get(), links.get(),         analytics.get(),
                          ads.get(),          purchases.get(),    notifications.get(), share.get(),
                          http.get(),         browser.get()};
    for (FakeService* f : all) {
        // Null members are skipped, so a partly filled set can be used too.
        if (f) f->SetDelay(delay);
    }
}

// Needs a worker, as Make provides. The timeout covers all rounds together, not each one.
bool FakeServices::Settle(std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as timed out, and a
        // zero timeout returns false even when nothing is pending.
        if (left.count() <= 0 || !worker->WaitIdle(left)) return false;
        // Work that just ran may have given the worker new tasks, so only an empty drain ends the
        // loop. If a task posts one callback, the first drain returns 1 and the second, after
        // another wait, returns 0.
        if (MainThreadDispatcher::Drain() == 0) return true;
    }
}

}  // namespace rov
