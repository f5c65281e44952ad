// The ad player: the start-up gate, the ads-allowed condition, the banner, the interstitial and
// the rewarded video's revive.
#include "driving/car_controller.h"
#include "monetisation_fixture.h"

namespace rov::testing {
namespace {

// Runs an AdManager against the fake ad service and judges it by the calls that the fake records.
// A test sets the connection state first and then calls Start, which creates the manager and runs
// a frame. The order matters because the manager looks at the sign-in state once, at start-up,
// while the useAds switch is asked again at each placement. Ads are then shown, hidden and closed
// through the manager, and the fake's banner and interstitial objects tell what became of them.
class AdsTest : public MonetisationTest {
  protected:
    AdManager* ads = nullptr;
    void Start() {
        ads = GameObject::Create("AdManager")->AddComponent<AdManager>();
        Frame();
    }
    // The fake's log only grows while a test runs, so a test with several cases subtracts a figure
    // taken earlier.
    size_t Count(const std::string& method) const { return fakes.ads->Calls().Count(method); }
};

TEST_F(AdsTest, StartUpGateNeedsTheCloudTheGameServicesAndAUser) {
    struct Case {
        const char* what;
        bool cloud, games;
        const char* user;
        bool initialises;
    };
    // Each failing row turns off just one of the three conditions, so a failure points at the
    // condition that was ignored.
    const Case cases[] = {
        {"fully signed in", true, true, "u1", true},
        {"no cloud", false, true, "u1", false},
        {"no game services", true, false, "u1", false},
        {"no cloud user", true, true, "_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand because the gate's answer is process-wide state that
        // would leak into the next row. The calls stay paired: the framework's own SetUp meets the
        // first TearDown here, and its final TearDown meets the last SetUp.
        TearDown();
        SetUp();
        connection->cloudAvailable = c.cloud;
        connection->gameServicesAvailable = c.games;
        connection->cloudUserID = c.user;
        connection->useAds = "yes";
        // One set of fakes serves every case: count from here.
        const size_t inits = Count("Initialize"), loads0 = fakes.ads->Calls().Of("interstitial.Load").size();
        // Taken before Start, so the comparison in the closed-gate rows covers start-up as well as
        // the two explicit requests.
        const size_t made = Count("CreateRewarded") + Count("CreateInterstitial");
        Start();
        EXPECT_EQ(Count("Initialize") - inits, c.initialises ? 1u : 0u);
        EXPECT_EQ(ads->initialized, c.initialises);
        EXPECT_EQ(ConnectionManager::adsInitialised, c.initialises);
        EXPECT_EQ(ads->AdsAllowed(), c.initialises);
        if (c.initialises) {
            EXPECT_TRUE(fakes.ads->RequestConfiguration().tagForChildDirectedTreatment);
            EXPECT_TRUE(fakes.ads->PauseAppWhileFullScreen());
            // The first interstitial loads at once, non-personalised.
            auto loads = fakes.ads->Calls().Of("interstitial.Load");
            ASSERT_EQ(loads.size(), loads0 + 1);
            EXPECT_EQ(loads.back().args["extras"]["npa"], "1");
            EXPECT_EQ(loads.back().args["unitId"], AdManager::kInterstitialUnitId);
        } else {
            // Every load request returns at once.
            ads->RequestAndLoadRewardedAd();
            ads->RequestAndLoadInterstitial();
            EXPECT_EQ(Count("CreateRewarded") + Count("CreateInterstitial"), made);
        }
    }
}

TEST_F(AdsTest, GateIsLookedAtOnceAPlayerSigningInLaterSeesNoAds) {
    SignIn(false);
    connection->useAds = "yes";
    Start();
    SignIn(true);
    // Switching the object off and on activates the manager again, now with a signed-in player.
    // That must not reopen the question.
    ads->gameObject()->SetActive(false);
    ads->gameObject()->SetActive(true);
    // A second manager (the garage built again) goes away and asks nothing either.
    EXPECT_EQ(GameObject::Create("AdManager2")->AddComponent<AdManager>(), nullptr);
    Frame();
    EXPECT_EQ(Count("Initialize"), 0u);
    EXPECT_FALSE(ads->AdsAllowed());
}

TEST_F(AdsTest, UseAdsNoKeepsEveryGatedPlacementAwayEvenWhenInitialised) {
    connection->useAds = "no";
    Start();
    // Initialising does not depend on useAds; only AdsAllowed does. That is why the switch can be
    // turned to "yes" further down and take effect without a new manager.
    ASSERT_TRUE(ads->initialized);
    EXPECT_FALSE(ads->AdsAllowed());
    // The run's pause handler and the garage overlay both ask through the condition.
    GetCarController bridge;
    bridge.PauseGame();
    GameObject* overlay = GameObject::Create("OverlayBossPanel");
    overlay->AddComponent<OverlayBoss>()->HideScrolls();
    Frame();
    EXPECT_EQ(Count("CreateBanner"), 0u);
    EXPECT_TRUE(fakes.ads->Banners().empty());

    // The same pause call now creates a banner, which shows that the zero above came from the
    // switch and not from a path that never asks.
    connection->useAds = "yes";
    bridge.PauseGame();
    Frame();
    EXPECT_EQ(Count("CreateBanner"), 1u);
}

TEST_F(AdsTest, BannerIsCreatedOnceThenShownAndHidden) {
    connection->useAds = "yes";
    Start();
    ads->RequestBannerAd();
    Frame();
    ads->RequestBannerAd();
    Frame();
    ASSERT_EQ(fakes.ads->Banners().size(), 1u);
    auto banner = fakes.ads->Banners()[0];
    EXPECT_EQ(banner->Position(), AdPosition::Bottom);
    EXPECT_EQ(banner->Size(), BannerSize::AdaptiveFullWidth);
    EXPECT_EQ(fakes.ads->Calls().Of("banner.Load").size(), 1u);
    EXPECT_TRUE(banner->IsVisible());
    // Despite its name, this call only hides the banner, so the next request can show the same
    // object again without a second load.
    ads->DestroyBannerAd();
    EXPECT_FALSE(banner->IsVisible());
    EXPECT_FALSE(banner->IsDestroyed());  // kept for the next show
    ads->RequestBannerAd();
    EXPECT_TRUE(banner->IsVisible());
    EXPECT_EQ(fakes.ads->Banners().size(), 1u);
}

TEST_F(AdsTest, InterstitialShowsOnlyWhenLoadedAndGoesAwayWhenClosed) {
    connection->useAds = "yes";
    // Must be queued before Start, because start-up already loads the first interstitial and takes
    // this outcome. Only one failure is queued, so the request further down succeeds.
    fakes.ads->interstitialLoadOutcomes.Push(Outcome<Unit>::Fail("no fill"));
    Start();
    ads->ShowInterstitialAd();  // the load failed: nothing shows
    ASSERT_EQ(fakes.ads->Interstitials().size(), 1u);
    EXPECT_FALSE(fakes.ads->Interstitials()[0]->IsShowing());

    ads->RequestAndLoadInterstitial();
    Frame();
    ASSERT_EQ(fakes.ads->Interstitials().size(), 2u);
    EXPECT_TRUE(fakes.ads->Interstitials()[0]->IsDestroyed());  // replaced
    auto second = fakes.ads->Interstitials()[1];
    ads->ShowInterstitialAd();
    EXPECT_TRUE(second->IsShowing());
    // A closed interstitial is used up: the manager destroys it and clears its pointer, so another
    // show needs a new load.
    second->SimulateClose();
    Frame();
    EXPECT_TRUE(second->IsDestroyed());
    EXPECT_EQ(ads->interstitialAd, nullptr);
}

}  // namespace
}  // namespace rov::testing
