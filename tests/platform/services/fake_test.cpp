/*
 * Drives the fake services as a game would: a test scripts outcomes or seeds state, calls a
 * service, waits on the returned Task, then checks the result, the stored state and the recorded
 * calls. Tasks finish on a worker thread, while ad events, purchase deliveries and links queue in
 * MainThreadDispatcher until Settle or Drain runs them on the test thread. Outcomes have to be
 * pushed before the call that should take them. Path splitting and link encoding are checked as
 * plain functions, without the fixture.
 */
#include "platform/services/fake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace rov {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Every test gets a new fake set, yet the dispatcher queue is static and outlives it, so the
// fixture empties the queue on both sides of a test.
class FakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MainThreadDispatcher::Clear();
        f = FakeServices::Make();
        // The short delay keeps a task pending long enough for FinishingThread to attach its
        // continuation; one attached after completion need not run on the finishing thread.
        f.SetDelay(2ms);
    }
    void TearDown() override { MainThreadDispatcher::Clear(); }

    // The thread a task finished on, seen through a continuation attached before it finished.
    template <typename T>
    std::thread::id FinishingThread(const Task<T>& task) {
        // The continuation shares ownership of the id because a timed-out Wait only records a
        // failure: the helper then returns while the continuation may still write later.
        auto id = std::make_shared<std::thread::id>();
        Task<Unit> after = task.ContinueWith([id](const Task<T>&) { *id = std::this_thread::get_id(); });
        EXPECT_TRUE(after.Wait(5s));
        return *id;
    }

    FakeServices f;
};

TEST_F(FakeTest, SignInChainCompletesOnTheWorkerAndRecordsCalls) {
    f.gameServices->SetUser("g-42", "Ana");
    f.cloudAuth->signInOutcomes.Push(Outcome<CloudUser>::Ok(CloudUser{"cloud-42", "Ana"}));

    f.gameServices->Activate({true, false});
    Task<std::string> auth = f.gameServices->Authenticate();
    EXPECT_EQ(FinishingThread(auth), f.worker->ThreadId());
    ASSERT_TRUE(auth.IsCompletedSuccessfully());
    EXPECT_EQ(auth.Result(), "game-auth-code");
    EXPECT_TRUE(f.gameServices->IsAuthenticated());
    EXPECT_EQ(f.gameServices->ServerAuthCode(), "game-auth-code");
    EXPECT_EQ(f.gameServices->UserId(), "g-42");

    Task<CloudUser> cloud = f.cloudAuth->SignInWithServerAuthCode(auth.Result());
    ASSERT_TRUE(cloud.Wait(5s));
    EXPECT_EQ(cloud.Result(), (CloudUser{"cloud-42", "Ana"}));
    EXPECT_EQ(f.cloudAuth->CurrentUser(), (CloudUser{"cloud-42", "Ana"}));
    EXPECT_EQ(f.cloudAuth->Token(), "token-cloud-42");

    auto activate = f.gameServices->Calls().Of("Activate");
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0].args["requestServerAuthCode"], true);
    auto signIn = f.cloudAuth->Calls().Of("SignInWithServerAuthCode");
    ASSERT_EQ(signIn.size(), 1u);
    EXPECT_EQ(signIn[0].args["code"], "game-auth-code");
}

// Scripted outcomes are used in order, then the default takes over.
TEST_F(FakeTest, ScriptedFailuresComeFirstThenTheDefault) {
    f.gameServices->authenticateOutcomes.Push(Outcome<std::string>::Fail("no account"));
    f.gameServices->authenticateOutcomes.Push(Outcome<std::string>::Cancel());

    Task<std::string> first = f.gameServices->Authenticate();
    // Both calls are issued before either is waited on, so outcomes must be bound in call order:
    // the first takes the failure, the second the cancellation.
    Task<std::string> second = f.gameServices->Authenticate();
    ASSERT_TRUE(second.Wait(5s));
    ASSERT_TRUE(first.Wait(5s));
    EXPECT_TRUE(first.IsFaulted());
    EXPECT_EQ(first.Error(), "no account");
    EXPECT_TRUE(second.IsCanceled());
    EXPECT_FALSE(f.gameServices->IsAuthenticated());
    EXPECT_EQ(f.gameServices->UserId(), "");

    Task<std::string> third = f.gameServices->Authenticate();
    ASSERT_TRUE(third.Wait(5s));
    EXPECT_TRUE(third.IsCompletedSuccessfully());
    EXPECT_TRUE(f.gameServices->IsAuthenticated());
    // Failed and cancelled attempts are recorded too, so the count is 3, not 1.
    EXPECT_EQ(f.gameServices->Calls().Count("Authenticate"), 3u);

    f.cloudApp->checkOutcomes.Push(Outcome<DependencyStatus>::Ok(DependencyStatus::Unavailable));
    Task<DependencyStatus> check = f.cloudApp->CheckAndFixDependencies();
    ASSERT_TRUE(check.Wait(5s));
    EXPECT_EQ(check.Result(), DependencyStatus::Unavailable);
    // No Wait here: an empty code has to be refused before the call returns.
    EXPECT_TRUE(f.cloudAuth->SignInWithServerAuthCode("").IsFaulted());
}

TEST_F(FakeTest, AchievementNeedsASignedInUser) {
    Task<Unit> early = f.gameServices->UnlockAchievement("big_fall");
    ASSERT_TRUE(early.Wait(5s));
    EXPECT_EQ(early.Error(), "not signed in");
    EXPECT_TRUE(f.gameServices->UnlockedAchievements().empty());

    f.gameServices->SetAuthenticated(true);
    Task<Unit> unlocked = f.gameServices->UnlockAchievement("big_fall");
    ASSERT_TRUE(unlocked.Wait(5s));
    EXPECT_TRUE(unlocked.IsCompletedSuccessfully());
    EXPECT_EQ(f.gameServices->UnlockedAchievements(), std::vector<std::string>{"big_fall"});
}

// A long delay keeps the task pending; the worker going away cancels it instead of leaving it
// pending for ever. A short call issued later still finishes first.
TEST_F(FakeTest, DelayHoldsCompletionAndDroppedWorkIsCancelled) {
    auto app = std::make_unique<FakeCloudApp>();
    app->SetDelay(10min);
    Task<DependencyStatus> slow = app->CheckAndFixDependencies();
    // A delay applies to calls made after it is set: slow keeps its ten minutes although the value
    // is now zero.
    app->SetDelay(0ms);
    Task<DependencyStatus> quick = app->CheckAndFixDependencies();
    ASSERT_TRUE(quick.Wait(5s));
    EXPECT_TRUE(quick.IsCompletedSuccessfully());
    EXPECT_FALSE(slow.IsCompleted());

    // Destroying the fake has to cancel slow before reset returns, since the next line checks
    // without waiting.
    app.reset();
    EXPECT_TRUE(slow.IsCanceled());
}

TEST_F(FakeTest, DatabaseWritesCanBeReadBack) {
    Task<Unit> write = f.database->SetValue("users/Scores/u1", {{"coins", 120}, {"name", "Ana"}});
    Task<Unit> other = f.database->SetValue("users/Scores/u2", {{"coins", 5}});
    EXPECT_EQ(FinishingThread(other), f.worker->ThreadId());
    ASSERT_TRUE(write.Wait(5s));
    EXPECT_TRUE(write.IsCompletedSuccessfully());

    Task<json> row = f.database->GetValue("users/Scores/u1");
    // Slashes at either end are ignored, so this names the same node as users/Scores and returns
    // both rows, u1 and u2, as one object.
    Task<json> table = f.database->GetValue("/users/Scores/");
    // A path with nothing stored is a success holding null, not a fault, so callers must check the
    // value.
    Task<json> absent = f.database->GetValue("users/Nothing/here");
    ASSERT_TRUE(absent.Wait(5s) && row.Wait(5s) && table.Wait(5s));
    EXPECT_EQ(row.Result(), (json{{"coins", 120}, {"name", "Ana"}}));
    EXPECT_EQ(table.Result().size(), 2u);
    EXPECT_EQ(table.Result()["u2"]["coins"], 5);
    EXPECT_TRUE(absent.IsCompletedSuccessfully());
    EXPECT_TRUE(absent.Result().is_null());

    // A whole-map write replaces the map; a null removes it, and parents left empty go with it.
    ASSERT_TRUE(f.database->SetValue("users/Scores/u1", {{"coins", 7}}).Wait(5s));
    EXPECT_EQ(f.database->Peek("users/Scores/u1"), (json{{"coins", 7}}));
    ASSERT_TRUE(f.database->SetValue("users/Scores/u1", nullptr).Wait(5s));
    ASSERT_TRUE(f.database->SetValue("users/Scores/u2", nullptr).Wait(5s));
    // With u1 and u2 both removed, Scores is empty and goes, then users is empty and goes, so the
    // top level reads null.
    EXPECT_TRUE(f.database->Peek("users").is_null());
}

TEST_F(FakeTest, DatabaseRecordsCallsAndRefusals) {
    // Seed stores data without recording a call, so the two writes counted below are just the
    // SetValue calls.
    f.database->Seed("users/RefDb/a/referrals/b", {{"rewardAvailable", "yes"}});
    f.database->setOutcomes.Push(Outcome<Unit>::Fail("permission denied"));
    // Being offline does not block the calls here; it shows up as online = false in the recorded
    // write.
    f.database->GoOffline();

    Task<Unit> refused = f.database->SetValue("users/RefDb/a/referrals/b", {{"rewardAvailable", "no"}});
    ASSERT_TRUE(refused.Wait(5s));
    EXPECT_EQ(refused.Error(), "permission denied");
    EXPECT_EQ(f.database->Peek("users/RefDb/a/referrals/b/rewardAvailable"), "yes");

    // The dot makes the path invalid. The refusal comes without a Wait, and the call is still
    // recorded, making two writes.
    Task<Unit> badPath = f.database->SetValue("users/a.b", {{"k", 1}});
    EXPECT_TRUE(badPath.IsFaulted()) << "refused at once";

    auto writes = f.database->Calls().Of("SetValue");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].args["path"], "users/RefDb/a/referrals/b");
    EXPECT_EQ(writes[0].args["value"], (json{{"rewardAvailable", "no"}}));
    EXPECT_EQ(writes[0].args["online"], false);
    EXPECT_EQ(f.database->Calls().Count("GetValue"), 0u);

    // The script decides only whether a read succeeds: a Unit outcome carries no value, so a
    // successful read takes its data from the stored tree.
    f.database->getOutcomes.Push(Outcome<Unit>::Cancel());
    Task<json> lost = f.database->GetValue("users/RefDb/a");
    ASSERT_TRUE(lost.Wait(5s));
    EXPECT_TRUE(lost.IsCanceled());
}

struct PathCase {
    const char* path;
    bool valid;
    std::vector<std::string> keys;
};

TEST(DatabasePath, SplitsAndRefuses) {
    // One slash at either end is dropped, and the empty path is the root, with no keys. An empty
    // key in the middle is refused, as are keys holding a dot, #, $, square brackets or a newline.
    const std::vector<PathCase> cases = {
        {"users/DecUMap2/abc", true, {"users", "DecUMap2", "abc"}},
        {"/users/abc/", true, {"users", "abc"}},
        {"", true, {}},
        {"users//abc", false, {}},
        {"users/a.b", false, {}},
        {"users/a#b", false, {}},
        {"users/$a", false, {}},
        {"users/a[0]", false, {}},
        {"users/a\nb", false, {}},
    };
    for (const auto& c : cases) {
        auto keys = SplitDatabasePath(c.path);
        EXPECT_EQ(keys.has_value(), c.valid) << c.path;
        if (keys && c.valid) {
            EXPECT_EQ(*keys, c.keys) << c.path;
        }
    }
}

TEST_F(FakeTest, FileStoreRoundTripAndFailures) {
    // Five bytes, starting with 0, so a text-style copy that stops at zero would show. The size
    // also matters below: a limit of 1024 admits it and a limit of 4 does not.
    const Bytes data{0, 1, 2, 254, 255};
    Task<Unit> put = f.fileStore->PutBytes("user/u1/newPlayer.data", data);
    ASSERT_TRUE(put.Wait(5s));
    EXPECT_TRUE(put.IsCompletedSuccessfully());

    Task<Bytes> got = f.fileStore->GetBytes("user/u1/newPlayer.data", 1024);
    Task<Bytes> tooBig = f.fileStore->GetBytes("user/u1/newPlayer.data", 4);
    Task<Bytes> missing = f.fileStore->GetBytes("user/u1/level0.data", 1024);
    ASSERT_TRUE(got.Wait(5s) && tooBig.Wait(5s) && missing.Wait(5s));
    EXPECT_EQ(got.Result(), data);
    EXPECT_TRUE(tooBig.IsFaulted());
    EXPECT_TRUE(missing.IsFaulted());

    f.fileStore->putOutcomes.Push(Outcome<Unit>::Fail("quota"));
    Task<Unit> failed = f.fileStore->PutBytes("user/u1/newPlayer.data", Bytes{9});
    ASSERT_TRUE(failed.Wait(5s));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_EQ(f.fileStore->Peek("user/u1/newPlayer.data"), data) << "a failed upload keeps the old copy";

    auto puts = f.fileStore->Calls().Of("PutBytes");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].args["size"], data.size());
}

TEST_F(FakeTest, RemoteConfigFetchActivatesServerValuesOverDefaults) {
    f.remoteConfig->SetDefaults({{"version", "0.5.0"}, {"feature", "no"}});
    // Server values stay inactive until a fetch succeeds; before that GetString sees the defaults
    // alone.
    f.remoteConfig->SetServerValue("version", "1.2.0");
    f.remoteConfig->SetServerValue("ads", "yes");
    EXPECT_EQ(f.remoteConfig->GetString("version"), "0.5.0") << "nothing active before a fetch";

    f.remoteConfig->fetchOutcomes.Push(Outcome<Unit>::Fail("timeout"));
    Task<bool> failed = f.remoteConfig->FetchAndActivate();
    ASSERT_TRUE(failed.Wait(5s));
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_EQ(f.remoteConfig->GetString("version"), "0.5.0");

    Task<bool> fetched = f.remoteConfig->FetchAndActivate();
    ASSERT_TRUE(fetched.Wait(5s));
    EXPECT_TRUE(fetched.Result());
    // After activation the server value wins for version, feature falls back to its default, ads
    // exists only on the server, and a key in neither gives an empty string.
    EXPECT_EQ(f.remoteConfig->GetString("version"), "1.2.0");
    EXPECT_EQ(f.remoteConfig->GetString("feature"), "no");
    EXPECT_EQ(f.remoteConfig->GetString("ads"), "yes");
    EXPECT_EQ(f.remoteConfig->GetString("missing"), "");

    // The result says whether anything changed, not whether the fetch worked: a second fetch of
    // the same values succeeds with false.
    Task<bool> again = f.remoteConfig->FetchAndActivate();
    ASSERT_TRUE(again.Wait(5s));
    EXPECT_FALSE(again.Result()) << "nothing new to activate";
}

TEST_F(FakeTest, RewardedAdEventsArriveOnTheMainThreadAtDrain) {
    auto ad = f.ads->CreateRewarded("rewarded-unit");
    // Loading before Initialize fails but is still recorded, which is why the successful load is
    // read at index 1 below.
    Task<Unit> early = ad->Load({{{"npa", "1"}}});
    ASSERT_TRUE(early.Wait(5s));
    EXPECT_EQ(early.Error(), "not initialised");

    Task<Unit> init = f.ads->Initialize();
    ASSERT_TRUE(init.Wait(5s));
    EXPECT_TRUE(f.ads->IsInitialized());
    Task<Unit> load = ad->Load({{{"npa", "1"}}});
    ASSERT_TRUE(load.Wait(5s));
    ASSERT_TRUE(ad->IsLoaded());
    EXPECT_EQ(f.ads->Calls().Of("rewarded.Load")[1].args["extras"]["npa"], "1");

    const auto mainId = std::this_thread::get_id();
    int opened = 0, closed = 0;
    double rewardAmount = 0;
    ad->OnOpened([&] { ++opened; });
    ad->OnClosed([&] { ++closed; });
    ad->OnUserEarnedReward([&](AdReward r) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        rewardAmount = r.amount;
    });

    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a shown ad is used up";
    auto fake = f.ads->Rewardeds().at(0);
    // Raised from another thread to prove that the handler still runs on the main one; the join
    // fixes its place before the close.
    std::thread([&] { fake->SimulateEarnReward(AdReward{"coins", 3}); }).join();
    fake->SimulateClose();
    EXPECT_EQ(opened + closed, 0);
    EXPECT_EQ(rewardAmount, 0);

    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewardAmount, 3);

    // Closed before the reward: no reward; showing again without a load shows nothing.
    fake->SimulateEarnReward();
    // This Show is recorded, making two, but opens nothing because the earlier one used up the ad.
    ad->Show();
    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.ads->Calls().Count("rewarded.Show"), 2u);
}

TEST_F(FakeTest, BannerShowsOnceLoadedAndHides) {
    ASSERT_TRUE(f.ads->Initialize().Wait(5s));
    f.ads->SetRequestConfiguration({true});
    EXPECT_TRUE(f.ads->RequestConfiguration().tagForChildDirectedTreatment);

    auto banner = f.ads->CreateBanner("banner-unit", BannerSize::AdaptiveFullWidth, AdPosition::Bottom);
    EXPECT_FALSE(banner->IsVisible());
    // A completed load makes the banner visible without a call to Show; Hide and Show then toggle
    // it with no new load.
    ASSERT_TRUE(banner->Load({}).Wait(5s));
    EXPECT_TRUE(banner->IsVisible());
    banner->Hide();
    EXPECT_FALSE(banner->IsVisible());
    banner->Show();
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(f.ads->Banners().size(), 1u);

    f.ads->interstitialLoadOutcomes.Push(Outcome<Unit>::Fail("no fill"));
    auto interstitial = f.ads->CreateInterstitial("interstitial-unit");
    Task<Unit> load = interstitial->Load({});
    ASSERT_TRUE(load.Wait(5s));
    EXPECT_EQ(load.Error(), "no fill");
    EXPECT_FALSE(interstitial->IsLoaded());
}

// Adds a store with one purchasable and one unavailable product, and handlers that log deliveries
// and failures in arrival order.
class FakePurchasesTest : public FakeTest {
  protected:
    void SetUp() override {
        FakeTest::SetUp();
        f.purchases->SetStoreProduct("pack_small", "4,99 lei");
        f.purchases->SetStoreProduct("pack_off", "9,99 lei", false);
        f.purchases->SetPurchaseHandler([this](const Purchase& p) {
            delivered.push_back(p.productId);
            // Read at each delivery, so a test can change the answer after SetUp.
            return answer;
        });
        f.purchases->SetFailureHandler(
            [this](const std::string& id, PurchaseFailureReason r) { failures.emplace_back(id, r); });
    }
    void Init() {
        // pack_unknown is requested though the store lacks it. A failed ASSERT leaves only this
        // helper, so the calling test would carry on.
        ASSERT_TRUE(f.purchases->Initialize({{"pack_small"}, {"pack_off"}, {"pack_unknown"}}).Wait(5s));
    }

    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    std::vector<std::string> delivered;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failures;
};

TEST_F(FakePurchasesTest, PurchaseIsDeliveredToTheHandlerOnTheMainThread) {
    f.purchases->InitiatePurchase("pack_small");
    ASSERT_TRUE(f.Settle());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].second, PurchaseFailureReason::Unavailable) << "before initialisation";

    Init();
    ASSERT_TRUE(f.purchases->FindProduct("pack_small").has_value());
    EXPECT_EQ(f.purchases->FindProduct("pack_small")->localizedPriceString, "4,99 lei");
    // A requested product that the store does not know still has an entry, marked as not
    // available, so finding an entry alone does not mean it can be bought.
    EXPECT_FALSE(f.purchases->FindProduct("pack_unknown")->availableToPurchase);

    f.purchases->InitiatePurchase("pack_small");
    // WaitIdle lets the worker finish without draining the dispatcher, so an empty list here
    // separates the store's work from its delivery.
    ASSERT_TRUE(f.worker->WaitIdle());
    EXPECT_TRUE(delivered.empty()) << "only the main thread's drain delivers";
    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(delivered, std::vector<std::string>{"pack_small"});
    EXPECT_TRUE(f.purchases->PendingPurchases().empty());

    f.purchases->InitiatePurchase("pack_off");
    f.purchases->InitiatePurchase("pack_unknown");
    // Pushed after the two refused purchases and before the one meant to take it. With the failure
    // from before Init that makes four, and delivered stays at one.
    f.purchases->purchaseOutcomes.Push(Outcome<Unit>::Cancel());
    f.purchases->InitiatePurchase("pack_small");
    ASSERT_TRUE(f.Settle());
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[1].second, PurchaseFailureReason::ProductUnavailable);
    EXPECT_EQ(failures[2].second, PurchaseFailureReason::ProductUnavailable);
    EXPECT_EQ(failures[3], std::make_pair(std::string("pack_small"), PurchaseFailureReason::UserCancelled));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(FakePurchasesTest, UnfinishedPurchasesArriveAfterInitialisationAndPendingOnesWait) {
    f.purchases->AddUnfinishedPurchase("pack_small");
    // Has to be set before Init, because the unfinished purchase is delivered by the Settle that
    // follows at the latest, and the handler reads it then.
    answer = PurchaseProcessingResult::Pending;
    Init();
    ASSERT_TRUE(f.Settle());
    EXPECT_EQ(delivered, std::vector<std::string>{"pack_small"});
    auto pending = f.purchases->PendingPurchases();
    ASSERT_EQ(pending.size(), 1u);
    // A Pending answer keeps the purchase listed until it is confirmed by its transaction id.
    f.purchases->ConfirmPendingPurchase(pending[0].transactionId);
    EXPECT_TRUE(f.purchases->PendingPurchases().empty());
}

TEST_F(FakeTest, LinkReceivedBeforeSubscribingReachesTheFirstSubscriber) {
    // No one is subscribed yet, so the link is held; subscribing queues it for the next drain
    // instead of calling back at once.
    f.links->Receive("https://store.example/app?id=x/&invitedby=abc");
    std::vector<std::string> got;
    int token = f.links->SubscribeReceived([&](const std::string& link) { got.push_back(link); });
    EXPECT_TRUE(got.empty());
    MainThreadDispatcher::Drain();
    EXPECT_EQ(got, std::vector<std::string>{"https://store.example/app?id=x/&invitedby=abc"});

    // Unsubscribed before the drain: not called.
    f.links->Receive("https://store.example/app?invitedby=late");
    f.links->UnsubscribeReceived(token);
    MainThreadDispatcher::Drain();
    EXPECT_EQ(got.size(), 1u);
}

TEST(LongLink, EncodesTheDeepLinkAndParameters) {
    LongLinkParameters p;
    p.domainUriPrefix = "https://invite.example/";
    // The space must become %20, and the slashes, ?, = and & must be escaped too, or the inner
    // query would run into the outer one.
    p.link = "https://store.example/details?id=com.example.game/&invitedby=u 1";
    p.packageName = "com.example.game";
    p.fallbackUrl = "https://store.example/details?id=com.example.game";
    p.minimumVersion = 67;
    EXPECT_EQ(
        ComposeLongLink(p),
        "https://invite.example/"
        "?link=https%3A%2F%2Fstore.example%2Fdetails%3Fid%3Dcom.example.game%2F%26invitedby%3Du%201"
        "&apn=com.example.game&afl=https%3A%2F%2Fstore.example%2Fdetails%3Fid%3Dcom.example.game&amv=67");
    EXPECT_EQ(PercentEncode("a-b_c.d~e"), "a-b_c.d~e");
    // Two UTF-8 bytes of one character, each escaped separately as upper-case hex.
    EXPECT_EQ(PercentEncode("\xc8\x9b"), "%C8%9B");
}

TEST_F(FakeTest, HttpRepliesPerUrlInOrderThenTheDefault) {
    const std::string url = "http://time.example/now";
    f.http->PushResponse(url, Outcome<HttpResponse>::Fail("could not resolve host"));
    f.http->PushResponse(url, FakeHttpClient::Reply(200, R"({"datetime":"x"})"));

    Task<HttpResponse> a = f.http->Get(url);
    Task<HttpResponse> b = f.http->Get(url);
    // The two queued replies are used up, so this one gets the default. A 404 is a completed task
    // with a status, not a fault like the unresolved host.
    Task<HttpResponse> c = f.http->Get(url);
    ASSERT_TRUE(a.Wait(5s) && b.Wait(5s) && c.Wait(5s));
    EXPECT_EQ(a.Error(), "could not resolve host");
    EXPECT_TRUE(b.Result().Ok());
    EXPECT_EQ(b.Result().body, R"({"datetime":"x"})");
    EXPECT_TRUE(c.IsCompletedSuccessfully());
    EXPECT_EQ(c.Result().status, 404);
    // Get is recorded under the name Send.
    EXPECT_EQ(f.http->Calls().Count("Send"), 3u);
}

TEST_F(FakeTest, NotificationsShareAndBrowserRecordWhatWasAsked) {
    LocalNotification n;
    n.title = "Reward";
    n.message = "Come back";
    n.delay = std::chrono::hours(24);
    int first = f.notifications->Schedule(n);
    int second = f.notifications->Schedule(n);
    EXPECT_NE(first, second);
    EXPECT_EQ(f.notifications->Scheduled().size(), 2u);
    f.notifications->CancelAll();
    EXPECT_TRUE(f.notifications->Scheduled().empty());

    EXPECT_TRUE(f.share->Share({"Subject", "Text with link", "Chooser"}));
    EXPECT_EQ(f.share->Calls().Of("Share").at(0).args["text"], "Text with link");
    // Sets what OpenUrl returns; the refused call is recorded all the same.
    f.browser->SetResult(false);
    EXPECT_FALSE(f.browser->OpenUrl("https://example.com/privacy.html"));
    EXPECT_EQ(f.browser->Calls().Of("OpenUrl").at(0).args["url"], "https://example.com/privacy.html");

    f.analytics->LogEvent(analytics::kEventLevelUp, {{analytics::kParameterGroupId, "Vehicle3"}});
    ASSERT_EQ(f.analytics->Events().size(), 1u);
    EXPECT_EQ(f.analytics->Events()[0].args["parameters"]["group_id"], "Vehicle3");
}

TEST_F(FakeTest, InstalledFakesAreWhatTheGameLooksUp) {
    // Installs the fakes for this scope; the write then goes through the registry, and reading it
    // back from f shows that both are the same database.
    ScopedServices scoped(f.AsServices());
    Services s = Services::Get();
    ASSERT_TRUE(s.database->SetValue("users/x", {{"k", 1}}).Wait(5s));
    EXPECT_EQ(f.database->Peek("users/x/k"), 1);
}

}  // namespace
}  // namespace rov
