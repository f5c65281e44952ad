/*
 * Checks the service set that answers when no other is installed, and the registry that supplies
 * it. Asynchronous calls must hand back tasks that have already failed with kOfflineError, so a
 * caller is not left waiting; plain queries answer false, empty or -1. ScopedServices installs a
 * set for a scope, with offline services standing in for members left unset, and the offline set
 * answers again once the scope ends.
 */
#include "platform/services/offline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services/fake.h"
#include "platform/services/services.h"

namespace rov {
namespace {

// Plain snapshot of a task, so calls returning tasks of different result types fit in one table.
struct Finished {
    bool completed;
    bool faulted;
    std::string error;
};

template <typename T>
Finished Observe(const Task<T>& t) {
    // Taken at once and without a Wait: a task that would fail a little later is seen as not
    // completed.
    return Finished{t.IsCompleted(), t.IsFaulted(), t.Error()};
}

// The name appears in failure messages, since all rows share the same checks.
struct AsyncCase {
    const char* name;
    std::function<Finished(const Services&)> call;
};

// Every asynchronous call of the offline set has already failed when it returns.
TEST(OfflineServices, EveryAsynchronousCallHasFailedOnReturn) {
    const Services s = Services::Offline();
    const std::vector<AsyncCase> cases = {
        {"Authenticate", [](const Services& x) { return Observe(x.gameServices->Authenticate()); }},
        {"UnlockAchievement",
         [](const Services& x) { return Observe(x.gameServices->UnlockAchievement("a")); }},
        {"CheckAndFixDependencies",
         [](const Services& x) { return Observe(x.cloudApp->CheckAndFixDependencies()); }},
        {"SignIn", [](const Services& x) { return Observe(x.cloudAuth->SignInWithServerAuthCode("code")); }},
        {"GetValue", [](const Services& x) { return Observe(x.database->GetValue("users/a")); }},
        {"SetValue",
         [](const Services& x) {
             return Observe(x.database->SetValue("users/a", {{"k", 1}}));
         }},
        {"PutBytes",
         [](const Services& x) {
             return Observe(x.fileStore->PutBytes("user/a/f.data", Bytes{1, 2}));
         }},
        {"GetBytes", [](const Services& x) { return Observe(x.fileStore->GetBytes("user/a/f.data", 1024)); }},
        {"SetSettings", [](const Services& x) { return Observe(x.remoteConfig->SetSettings({})); }},
        {"FetchAndActivate", [](const Services& x) { return Observe(x.remoteConfig->FetchAndActivate()); }},
        {"AdsInitialize", [](const Services& x) { return Observe(x.ads->Initialize()); }},
        {"BannerLoad",
         [](const Services& x) {
             // Create calls must return a usable object even offline, since Load is called on it
             // directly; the temporary lives until Observe has copied the task's state.
             return Observe(
                 x.ads->CreateBanner("b", BannerSize::AdaptiveFullWidth, AdPosition::Bottom)->Load({}));
         }},
        {"InterstitialLoad",
         [](const Services& x) { return Observe(x.ads->CreateInterstitial("i")->Load({})); }},
        {"RewardedLoad", [](const Services& x) { return Observe(x.ads->CreateRewarded("r")->Load({})); }},
        {"PurchasesInitialize", [](const Services& x) { return Observe(x.purchases->Initialize({{"p"}})); }},
        {"HttpGet", [](const Services& x) { return Observe(x.http->Get("http://localhost/time")); }},
    };
    for (const auto& c : cases) {
        Finished f = c.call(s);
        EXPECT_TRUE(f.completed) << c.name;
        EXPECT_TRUE(f.faulted) << c.name;
        // The exact text matters: it sets an offline refusal apart from a fault of another cause.
        EXPECT_EQ(f.error, kOfflineError) << c.name;
    }
}

TEST(OfflineServices, QueriesAnswerEmptyOrFalse) {
    const Services s = Services::Offline();
    s.gameServices->Activate({});
    EXPECT_FALSE(s.gameServices->IsAuthenticated());
    EXPECT_EQ(s.gameServices->ServerAuthCode(), "");
    EXPECT_EQ(s.gameServices->UserId(), "");
    EXPECT_FALSE(s.cloudAuth->CurrentUser().has_value());
    EXPECT_EQ(s.cloudAuth->Token(), "");
    EXPECT_EQ(s.links->BuildLongLink({"https://l.example", "https://store.example/app"}), "");
    EXPECT_FALSE(s.ads->IsInitialized());
    auto rewarded = s.ads->CreateRewarded("r");
    ASSERT_NE(rewarded, nullptr);
    // Showing an ad that never loaded has to return normally and must not make it count as loaded.
    rewarded->Show();
    EXPECT_FALSE(rewarded->IsLoaded());
    EXPECT_FALSE(s.purchases->IsInitialized());
    EXPECT_FALSE(s.purchases->FindProduct("p").has_value());
    // The -1 means that nothing was scheduled, and the list stays empty to match.
    EXPECT_EQ(s.notifications->Schedule({"t", "m"}), -1);
    EXPECT_TRUE(s.notifications->Scheduled().empty());
    EXPECT_FALSE(s.share->Share({"s", "t"}));
    EXPECT_FALSE(s.browser->OpenUrl("https://example.com"));
}

// Defaults are local, so an offline start still reads them (and "" for keys without one).
TEST(OfflineServices, RemoteConfigKeepsItsDefaults) {
    OfflineRemoteConfig config;
    config.SetDefaults({{"switch", "no"}, {"version", "0.5.0"}});
    EXPECT_EQ(config.GetString("version"), "0.5.0");
    EXPECT_EQ(config.GetString("switch"), "no");
    EXPECT_EQ(config.GetString("absent"), "");
}

TEST(ServicesRegistry, StartsOfflineAndFillsGapsWithOffline) {
    // Relies on no other set being installed at this point in the process.
    EXPECT_TRUE(Services::Get().cloudApp->CheckAndFixDependencies().IsFaulted());

    auto fakes = FakeServices::Make();
    Services partial;
    // The one member filled in; http and browser are left for the registry to supply.
    partial.database = fakes.database;
    {
        ScopedServices scoped(partial);
        Services now = Services::Get();
        EXPECT_EQ(now.database, fakes.database);
        ASSERT_NE(now.http, nullptr);
        EXPECT_TRUE(now.http->Get("http://x").IsFaulted());
        ASSERT_NE(now.browser, nullptr);
        EXPECT_FALSE(now.browser->OpenUrl("http://x"));
    }
    // The scope has ended, so the lookup no longer finds the fake, and GetValue faults at once,
    // with no Wait.
    EXPECT_NE(Services::Get().database, fakes.database);
    EXPECT_TRUE(Services::Get().database->GetValue("a").IsFaulted());
}

}  // namespace
}  // namespace rov
