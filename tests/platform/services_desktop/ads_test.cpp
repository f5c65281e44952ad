/*
 * Drives the desktop ad network on a simulated screen, from loading an ad to tapping it away.
 * Loads finish as the engine ticks, so a test starts one, runs frames past the delay and then
 * looks at the task. Showing a full-screen ad changes the screen at once, but its events are
 * queued for the main thread, so handlers see them after a drain. Tests therefore run frames,
 * drain, and then compare event counts with what is on screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/desktop_ads.h"
#include "platform/services_desktop/fixture.h"

using namespace rov;
using rov::test::DesktopScreen;

namespace {

// Short, fixed timings that the tests count on. The 0.5 s load delay lies between their checks at
// 0.4 s and 0.6 s, and the 10 s countdown between those at 9.5 s and 10.1 s. Changing a value here
// means changing the frames run in the tests.
DesktopAdSettings Quick() {
    DesktopAdSettings s;
    s.initializeDelaySeconds = 0;
    s.loadDelaySeconds = 0.5;
    s.rewardedSeconds = 10;
    s.interstitialSeconds = 5;
    s.reward = AdReward{"coins", 3};
    return s;
}

AdRequest Npa() {
    AdRequest r;
    r.extras["npa"] = "1";
    return r;
}

// A network that has finished initialising.
struct AdsScreen : DesktopScreen {
    // The base class is built first and destroyed last, so the engine exists for the whole life of
    // `net`.
    explicit AdsScreen(DesktopAdSettings s = Quick()) : net(s) {
        Task<Unit> init = net.Initialize();
        // One frame of 0.1 s is enough for an initialise delay of zero.
        Run(0.1);
        EXPECT_TRUE(init.IsCompletedSuccessfully());
    }
    // Loads and waits out the load delay.
    template <typename Ad>
    void LoadNow(Ad& ad) {
        // Ten frames make 1.0 s, twice the load delay. A failed ASSERT leaves just this helper,
        // and the calling test goes on with an ad that is not loaded.
        Task<Unit> t = ad.Load(Npa());
        Run(1.0);
        ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
    }
    DesktopAdNetwork net;
};

// What a full-screen ad reported, as its handlers saw it.
struct Seen {
    int opened = 0, closed = 0, rewards = 0;
    std::vector<std::string> failures;
    AdReward last;
    // The handlers keep a pointer to this object, so it must stay where it is and outlive any
    // drain that can still deliver events.
    void Watch(FullScreenAd& ad) {
        ad.OnOpened([this] { ++opened; });
        ad.OnClosed([this] { ++closed; });
        ad.OnFailedToShow([this](std::string e) { failures.push_back(e); });
    }
    void Watch(RewardedAd& ad) {
        // The cast selects the overload for FullScreenAd. Passing `ad` as it is would choose this
        // same function again and recurse without end.
        Watch(static_cast<FullScreenAd&>(ad));
        ad.OnUserEarnedReward([this](AdReward r) {
            ++rewards;
            last = r;
        });
    }
};

TEST(DesktopAds, LoadsFinishAfterTheirDelayOfEngineTime) {
    AdsScreen s;
    auto ad = s.net.CreateInterstitial("unit-i");
    Task<Unit> t = ad->Load(Npa());
    // Four frames of 0.1 s stay short of the 0.5 s delay. The 0.2 s further down brings the total
    // to 0.6 s.
    s.Run(0.4);
    EXPECT_FALSE(t.IsCompleted());
    EXPECT_FALSE(ad->IsLoaded());
    // Paused games still load: the delay runs on unscaled time.
    Time::timeScale = 0;
    s.Run(0.2);
    EXPECT_TRUE(t.IsCompletedSuccessfully());
    EXPECT_TRUE(ad->IsLoaded());
}

TEST(DesktopAds, FailureRateIsHonouredAndRepeatsWithTheSeed) {
    struct Case {
        double rate;
        int minFailures, maxFailures;
    };
    // With 200 loads, a rate of 0.25 gives 50 failures on average with a standard deviation of
    // about 6, and 0.5 gives 100 with about 7. The ranges leave a little over three deviations on
    // either side, while rates 0 and 1 must be exact.
    const Case cases[] = {{0.0, 0, 0}, {1.0, 200, 200}, {0.25, 30, 70}, {0.5, 75, 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Builds a fresh network for the seed and returns one character per load in request order,
        // 'x' for a failure and '.' for a success. Comparing whole strings checks which loads
        // fail, not just how many.
        auto pattern = [&](std::uint64_t seed) {
            DesktopAdSettings settings = Quick();
            settings.failureRate = c.rate;
            settings.seed = seed;
            // The failure rate applies to loads and not to initialisation: the constructor still
            // expects success, even at rate 1.
            AdsScreen s(settings);
            std::vector<Task<Unit>> loads;
            auto ad = s.net.CreateRewarded("unit-r");
            // All 200 loads are pending on one ad at the same time, and each has its own task, so
            // a single second of engine time settles them together.
            for (int i = 0; i < 200; ++i) loads.push_back(ad->Load(Npa()));
            s.Run(1.0);
            std::string out;
            for (auto& t : loads) {
                EXPECT_TRUE(t.IsCompleted());
                if (t.IsFaulted()) {
                    EXPECT_EQ(t.Error(), "no fill");
                }
                out += t.IsFaulted() ? 'x' : '.';
            }
            return out;
        };
        LogCapture quiet;  // one line per failed load
        std::string first = pattern(7);
        auto failures = std::count(first.begin(), first.end(), 'x');
        EXPECT_GE(failures, c.minFailures);
        EXPECT_LE(failures, c.maxFailures);
        EXPECT_EQ(pattern(7), first);
        // At rates 0 and 1 the string is the same for all seeds, so a different seed can be told
        // apart only in between.
        if (c.rate > 0 && c.rate < 1) {
            EXPECT_NE(pattern(8), first);
        }
    }
}

TEST(DesktopAds, RequestsRecordTheirExtrasAndTheChildDirectedTag) {
    DesktopAdNetwork net(Quick());
    DesktopScreen screen;
    // Refused before initialisation, but still recorded.
    Task<Unit> early =
        net.CreateBanner("unit-b", BannerSize::AdaptiveFullWidth, AdPosition::Bottom)->Load(Npa());
    // The refusal is immediate: no frame has run since the call to Load.
    EXPECT_TRUE(early.IsFaulted());
    EXPECT_EQ(early.Error(), "not initialised");

    net.SetRequestConfiguration(AdRequestConfiguration{true});
    net.Initialize();
    screen.Run(0.1);
    auto rewarded = net.CreateRewarded("unit-r");
    rewarded->Load(Npa());
    // Changed after the rewarded load was requested. A record keeps the tag as it stood at its own
    // Load, so r[1] stays true and r[2] is false.
    net.SetRequestConfiguration(AdRequestConfiguration{false});
    // The ad object is a temporary, yet its request stays in the network's list. No frame runs
    // after these loads, so requests are recorded when made, not when finished.
    net.CreateInterstitial("unit-i")->Load(AdRequest{});

    auto r = net.Requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, "banner");
    EXPECT_FALSE(r[0].tagForChildDirectedTreatment);
    EXPECT_EQ(r[1].kind, "rewarded");
    EXPECT_EQ(r[1].unitId, "unit-r");
    EXPECT_EQ(r[1].extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    EXPECT_TRUE(r[1].tagForChildDirectedTreatment);
    EXPECT_EQ(r[2].kind, "interstitial");
    EXPECT_TRUE(r[2].extras.empty());
    EXPECT_FALSE(r[2].tagForChildDirectedTreatment);
}

TEST(DesktopAds, RewardArrivesOnlyWhenTheCountdownEndsAndOnlyAtDrain) {
    for (float scale : {1.0f, 0.0f}) {  // also while the game is paused
        SCOPED_TRACE(scale);
        AdsScreen s;
        auto ad = s.net.CreateRewarded("unit-r");
        Seen seen;
        seen.Watch(*ad);
        s.LoadNow(*ad);
        Time::timeScale = scale;

        ad->Show();
        ASSERT_NE(DesktopScreen::Find("AdOverlay"), nullptr);
        EXPECT_FALSE(ad->IsLoaded());  // used up
        // Show has put the overlay up, but the opened event is still in the queue.
        EXPECT_EQ(seen.opened, 0);
        MainThreadDispatcher::Drain();
        EXPECT_EQ(seen.opened, 1);

        // Half a second of the 10 s is left, and the countdown rounds it up to "1 s". The 0.6 s
        // below goes to 10.1 s, past the end even if the summed steps fall a hair short.
        s.Run(9.5);
        MainThreadDispatcher::Drain();
        EXPECT_EQ(seen.rewards, 0);
        EXPECT_EQ(DesktopScreen::TextOf("AdCountdown"), "Reward in 1 s");

        s.Run(0.6);
        EXPECT_EQ(seen.rewards, 0);  // raised, not yet delivered
        MainThreadDispatcher::Drain();
        EXPECT_EQ(seen.rewards, 1);
        EXPECT_EQ(seen.last.type, "coins");
        EXPECT_EQ(seen.last.amount, 3);
        EXPECT_EQ(DesktopScreen::TextOf("AdCountdown"), "Reward earned");

        // Extra time after the countdown shows that the reward is not paid again and that the
        // overlay does not close itself.
        s.Run(5);
        MainThreadDispatcher::Drain();
        EXPECT_EQ(seen.rewards, 1);
        EXPECT_EQ(seen.closed, 0);  // the player closes it
        ASSERT_TRUE(s.Tap("AdCloseButton"));
        EXPECT_EQ(DesktopScreen::Find("AdOverlay"), nullptr);
        EXPECT_FALSE(s.net.IsShowingFullScreen());
        // The overlay went away with the tap, while the closed event arrives with this drain.
        MainThreadDispatcher::Drain();
        EXPECT_EQ(seen.closed, 1);
        EXPECT_EQ(seen.rewards, 1);
    }
}

TEST(DesktopAds, ClosingEarlyPaysNothingAndTheOverlayTakesTheGamesTaps) {
    AdsScreen s;
    Canvas* game = ui::CreateCanvas("GameCanvas");
    int gameTaps = 0;
    // This button is 1900 by 1060 on a 1920 by 1080 screen, so a tap at the centre would count as
    // a game tap if the overlay let it through.
    ui::MakeButton(game->transform(), "GameButton", "Go", Color::white(), ui::kCenter, {0, 0}, {1900, 1060})
        ->onClick.AddListener([&] { ++gameTaps; });

    auto ad = s.net.CreateRewarded("unit-r");
    Seen seen;
    seen.Watch(*ad);
    s.LoadNow(*ad);
    ad->Show();
    // Closing after 3 s of a 10 s countdown comes before the reward is due. The 20 s run after the
    // close would pay it if the countdown were still going.
    s.Run(3);
    s.TapAt({960, 540});
    EXPECT_EQ(gameTaps, 0);
    ASSERT_TRUE(s.Tap("AdCloseButton"));
    s.Run(20);
    MainThreadDispatcher::Drain();
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.closed, 1);
    EXPECT_EQ(seen.rewards, 0);

    // A shown ad is used up: showing it again puts nothing on screen.
    ad->Show();
    EXPECT_EQ(DesktopScreen::Find("AdOverlay"), nullptr);
    // The same point now reaches the game, which shows that the overlay was what held the earlier
    // tap back.
    s.TapAt({960, 540});
    EXPECT_EQ(gameTaps, 1);
}

TEST(DesktopAds, FullScreenAdsShowOneAtATimeAndOnlyWhenLoaded) {
    AdsScreen s;
    auto first = s.net.CreateInterstitial("unit-1");
    auto second = s.net.CreateInterstitial("unit-2");
    Seen a, b;
    a.Watch(*first);
    b.Watch(*second);

    second->Show();  // not loaded: nothing at all
    MainThreadDispatcher::Drain();
    // Showing an ad that is not loaded is silent, unlike the refusal below, which reports a
    // failure because another ad is on screen.
    EXPECT_EQ(b.opened + b.failures.size(), 0u);

    s.LoadNow(*first);
    s.LoadNow(*second);
    first->Show();
    // Refused although the first ad's opened event has not been delivered yet: the screen counts
    // as taken from the call to Show, not from the event.
    second->Show();
    MainThreadDispatcher::Drain();
    EXPECT_EQ(a.opened, 1);
    EXPECT_EQ(b.opened, 0);
    ASSERT_EQ(b.failures.size(), 1u);
    EXPECT_TRUE(second->IsLoaded());  // a refused show does not use the ad up

    // Destroying the ad on screen takes its overlay down without a close event.
    first->Destroy();
    s.Run(0.1);
    EXPECT_EQ(DesktopScreen::Find("AdOverlay"), nullptr);
    // Works without another load, because the refused show kept the ad and destroying the first
    // one freed the screen.
    second->Show();
    MainThreadDispatcher::Drain();
    EXPECT_EQ(b.opened, 1);
    EXPECT_EQ(a.closed, 0);
}

TEST(DesktopAds, BannerIsDrawnOnceLoadedTakesItsTapsAndLiesUnderTheGamesWindows) {
    AdsScreen s;
    Canvas* game = ui::CreateCanvas("GameCanvas");
    int gameTaps = 0;
    // The button is 600 wide and centred at the bottom, so it spans x from 660 to 1260. The tap at
    // x 1500 falls beside it on the banner, and the one at x 960 falls on it.
    ui::MakeButton(game->transform(), "Pedal", "Go", Color::white(), ui::kBottom, {0, 0}, {600, 100})
        ->onClick.AddListener([&] { ++gameTaps; });

    auto banner = s.net.CreateBanner("unit-b", BannerSize::AdaptiveFullWidth, AdPosition::Bottom);
    // Hiding and showing before the load draws nothing and does no harm. Since Show came last, the
    // banner appears by itself once it has loaded.
    banner->Hide();
    banner->Show();
    EXPECT_EQ(DesktopScreen::Find("AdBanner"), nullptr);  // nothing to show before it loads
    EXPECT_EQ(banner->HeightPixels(), 0);
    s.LoadNow(*banner);
    EXPECT_TRUE(banner->IsVisible());
    GameObject* strip = DesktopScreen::Find("AdBanner");
    ASSERT_NE(strip, nullptr);
    // Brings the layout up to date, so that the rectangle read next is the final one.
    Canvas::ForceUpdateCanvases();
    Rect r = strip->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.width, 1920, 1);
    EXPECT_NEAR(r.y + r.height, 1080, 1);  // along the bottom edge
    EXPECT_NEAR(banner->HeightPixels(), r.height, 0.5);

    // Beside the game's controls a tap on the strip is a click on the ad.
    s.TapAt({1500, 1050});
    EXPECT_EQ(s.net.BannerClicks(), 1);
    // The game keeps its controls clear of the banner; one that is left under it draws over it
    // (the banner lies beneath the game's canvases) and keeps its taps.
    s.TapAt({960, 1050});
    EXPECT_EQ(gameTaps, 1);
    EXPECT_EQ(s.net.BannerClicks(), 1);
    // A window's dimming covers the banner: its taps go to the window, not to the ad.
    Image* dim = ui::MakeImage(game->transform(), "Dim", Color(0, 0, 0, 0.6f), ui::kCenter, {}, {4000, 3000});
    // Makes the image take taps. At 4000 by 3000 it covers the whole screen, so the point that
    // clicked the banner before now leaves the count at 1.
    dim->raycastTarget = true;
    s.TapAt({1500, 1050});
    EXPECT_EQ(s.net.BannerClicks(), 1);
    dim->gameObject()->SetActive(false);

    banner->Hide();
    EXPECT_EQ(DesktopScreen::Find("AdBanner"), nullptr);
    EXPECT_EQ(banner->HeightPixels(), 0);
    // A hidden banner comes back without a new load, and the second call must not add another
    // strip.
    banner->Show();
    banner->Show();
    EXPECT_EQ(FindObjectsOfType<Button>().size(), 2u);  // the pedal and one strip, shown again
    banner->Destroy();
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_EQ(DesktopScreen::Find("AdBanner"), nullptr);
}

// A successful load makes a banner appear without a call to Show, so a failed one has to be
// checked for leaving the screen empty.
TEST(DesktopAds, AFailedBannerLoadDrawsNothing) {
    DesktopAdSettings settings = Quick();
    settings.failureRate = 1.0;
    AdsScreen s(settings);
    auto banner = s.net.CreateBanner("unit-b", BannerSize::Standard, AdPosition::Bottom);
    Task<Unit> t = banner->Load(Npa());
    s.Run(1.0);
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_EQ(DesktopScreen::Find("AdBanner"), nullptr);
}

TEST(DesktopAds, InitialisationCanBeToldToFail) {
    DesktopAdSettings settings = Quick();
    settings.initializeFails = true;
    // Uses the plain screen because the AdsScreen constructor expects initialisation to succeed.
    DesktopScreen s;
    DesktopAdNetwork net(settings);
    Task<Unit> init = net.Initialize();
    s.Run(0.1);
    EXPECT_TRUE(init.IsFaulted());
    EXPECT_FALSE(net.IsInitialized());
    // After a failed initialisation a load is refused on the spot, with no frame run in between.
    EXPECT_TRUE(net.CreateRewarded("unit-r")->Load(Npa()).IsFaulted());
}

}  // namespace
