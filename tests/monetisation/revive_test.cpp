// The rewarded video's revive of a crashed car, with a real car on flat ground.
#include "content/extras.h"
#include "driving/driving_fixture.h"
#include "driving/exit_menu.h"
#include "monetisation/ad_manager.h"
#include "online/connection_manager.h"
#include "platform/services/fake.h"

namespace rov::testing {
namespace {

// Kills a car on flat ground and checks that a rewarded video brings it back only when the reward
// was earned. SetUp installs the fake services and signs the connection in before it creates the
// AdManager, whose start-up needs both. CrashWithVideo then starts a level as the garage would,
// waits for the video and marks the car dead. The tests press Revive, play the viewer's part on
// the fake video and call Settle so that the callbacks reach the car.
class ReviveTest : public DrivingTest {
  protected:
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> installed;
    CarController* car = nullptr;
    AdManager* ads = nullptr;

    void SetUp() override {
        DrivingTest::SetUp();
        // Callbacks and ad state are process-wide, so anything left by an earlier test is dropped
        // before the new services go in.
        MainThreadDispatcher::Clear();
        AdManager::ResetForTests();
        installed = std::make_unique<ScopedServices>(fakes.AsServices());
        MakeWorld();
        auto* connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        connection->cloudAvailable = connection->gameServicesAvailable = true;
        connection->cloudUserID = "cloud-user-1";
        connection->useAds = "yes";
        ads = GameObject::Create("AdManager")->AddComponent<AdManager>();
        ASSERT_TRUE(fakes.Settle());
        ASSERT_TRUE(ads->initialized);
        FlatGround();
        car = MakeCar(TestSpec(), {20, 1.0f}, true);
        car->audioManager = audio;
        Seconds(1.0f);
    }
    void TearDown() override {
        // The engine goes first, while the services its objects use are still installed. Settling
        // and clearing afterwards keeps late callbacks from running in the next test.
        engine.reset();
        installed.reset();
        fakes.Settle();
        MainThreadDispatcher::Clear();
        AdManager::ResetForTests();
        RunAds::current = nullptr;
        OverlayBoss::ads = {};
        DrivingTest::TearDown();
    }
    // A level started from the garage loads the video; the car then runs dry and dies.
    std::shared_ptr<FakeRewardedAd> CrashWithVideo() {
        content::AddGarageExtras(nullptr);
        content::AddLevelExtras(1);
        EXPECT_TRUE(fakes.Settle());
        EXPECT_TRUE(RunAds::current && RunAds::current->RewardedAdLoaded());
        car->fuelCapacityCurrent = 0;
        // Death is set directly, with an empty tank, so the test need not wait for the car to run
        // dry.
        car->hasDied = true;
        // Each level start adds another video, so the last one is the one now loaded; the earlier
        // ones may already have been shown.
        return fakes.ads->Rewardeds().empty() ? nullptr : fakes.ads->Rewardeds().back();
    }
};

TEST_F(ReviveTest, RewardRevivesWithAFullTankClosingEarlyDoesNot) {
    struct Case {
        const char* what;
        bool earn;
        bool revived;
    };
    // Both rows use the same car. The first leaves it alive with a full tank, and the second
    // empties the tank and kills it again, so a fuel level of exactly 0 proves that nothing was
    // refilled.
    for (const Case c : {Case{"watched to the end", true, true}, Case{"closed early", false, false}}) {
        SCOPED_TRACE(c.what);
        auto video = CrashWithVideo();
        ASSERT_TRUE(video);
        GetCarController().Revive();  // the death panel's button
        ASSERT_TRUE(video->IsShowing());
        EXPECT_FALSE(RunAds::current->RewardedAdLoaded());  // a shown video is used up
        ASSERT_TRUE(fakes.Settle());
        EXPECT_TRUE(car->hasDied);  // nothing before the reward
        // The reward is a separate event from the close, and closing alone must not revive.
        if (c.earn) video->SimulateEarnReward();
        video->SimulateClose();
        ASSERT_TRUE(fakes.Settle());
        EXPECT_EQ(!car->hasDied, c.revived);
        EXPECT_EQ(car->fuelCapacityCurrent, c.revived ? car->fuelCapacityMax : 0.0f);
    }
}

TEST_F(ReviveTest, ReviveButtonWithoutALoadedVideoShowsNothing) {
    fakes.ads->rewardedLoadOutcomes.Push(Outcome<Unit>::Fail("no fill"));
    content::AddLevelExtras(1);
    ASSERT_TRUE(fakes.Settle());
    EXPECT_FALSE(RunAds::current->RewardedAdLoaded());
    GetCarController().Revive();
    // The fake still lists a video whose load failed, so there is an object to ask whether it was
    // shown.
    ASSERT_EQ(fakes.ads->Rewardeds().size(), 1u);
    EXPECT_FALSE(fakes.ads->Rewardeds()[0]->IsShowing());
}

TEST_F(ReviveTest, LevelStartFromTheGarageLoadsBothVideosARestartOnlyTheRewarded) {
    // Start-up has already loaded an interstitial, so the test counts from here.
    const size_t interstitials = fakes.ads->Interstitials().size();
    content::AddGarageExtras(nullptr);
    content::AddLevelExtras(1);
    EXPECT_EQ(fakes.ads->Interstitials().size(), interstitials + 1);
    EXPECT_EQ(fakes.ads->Rewardeds().size(), 1u);
    // Without a garage visit just before it, the call counts as a restart: the interstitial count
    // stays where it was and the rewarded count goes from 1 to 2.
    content::AddLevelExtras(1);  // restart
    EXPECT_EQ(fakes.ads->Interstitials().size(), interstitials + 1);
    EXPECT_EQ(fakes.ads->Rewardeds().size(), 2u);
}

}  // namespace
}  // namespace rov::testing
