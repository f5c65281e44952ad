// Crash rule, end of the run, revive and reset.
#include <filesystem>

#include "driving_fixture.h"
#include "online/run_services.h"
#include "platform/ui/animator.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "profile/save_system.h"

namespace rov::testing {
namespace {

// Checks what happens when a car crashes or runs dry: the crash rule, the panel, what is recorded,
// and revive. SetUp points the static ad and report hooks at two fakes, builds the panel and
// buttons, then lets a car settle on flat ground. Most tests set hasDied by hand and run a frame;
// the car's own update then does the end-of-run work and marks it with hasSetStats, which Revive
// clears again. The last fixture gets its deaths from real contacts by dropping a car on its roof.
class FakeAds : public RunAds {
  public:
    bool loaded = false;
    int shown = 0;
    bool RewardedAdLoaded() const override { return loaded; }
    void ShowRewardedAd() override { ++shown; }
    bool AdsAllowed() const override { return false; }
    void RequestBannerAd() override {}
    void DestroyBannerAd() override {}
};

// Logs calls as text in the order they arrive, so that one comparison checks the values, the order
// and the absence of extra calls.
class CountingReports : public RunReports {
  public:
    std::vector<std::string> calls;
    void ReportMaxDistance(int d) override { calls.push_back("max " + std::to_string(d)); }
    void ReportAllCoins() override { calls.push_back("all"); }
    void ReportOctCoins() override { calls.push_back("season"); }
};

// The states have empty clips, because the tests look only at the name of the current state.
Animator* WithStates(GameObject* go, std::initializer_list<const char*> names) {
    auto* a = go->AddComponent<Animator>();
    for (const char* n : names) a->AddState(n, AnimationClip{});
    return a;
}

class RunEndTest : public DrivingTest {
  protected:
    CarController* car = nullptr;
    DeathUI* death = nullptr;
    Animator* gameUI = nullptr;
    Button* options = nullptr;
    FakeAds ads;
    CountingReports reports;

    void SetUp() override {
        DrivingTest::SetUp();
        MakeWorld();
        // A luck of 50 gives a bonus of 1 step in every area, which keeps the car the same
        // whatever the day's draw would be.
        gm->luck = {50, 50, 50, 50, 50};
        RunAds::current = &ads;
        RunReports::current = &reports;
        GameObject* panel = GameObject::Create("DeathUI");
        death = panel->AddComponent<DeathUI>();
        death->textCoinsCollected =
            GameObject::Create("DeathCoins", panel->transform())->AddComponent<Text>();
        death->textDistanceTravelled =
            GameObject::Create("DeathDistance", panel->transform())->AddComponent<Text>();
        death->textAirTime = GameObject::Create("DeathAirTime", panel->transform())->AddComponent<Text>();
        death->animator = WithStates(panel, {"DeathUIAwake", "DeathUISleep"});
        death->reviveButton = GameObject::Create("ButtonRevive", panel->transform())->AddComponent<Button>();
        gameUI = WithStates(GameObject::Create("GameUI"), {"GameUIDeathAwake", "GameUIDeathSleep"});
        GameObject* opt = GameObject::Create("ButtonPause");
        // The tag has to be there before the car runs, as the test looks for this button to be
        // disabled at death and enabled by a revive.
        opt->tag = "OPTIONS";
        options = opt->AddComponent<Button>();
        FlatGround();
        car = MakeCar(TestSpec(), {20, 1.0f}, true);
        car->audioManager = audio;
        // A second for the car to drop from its starting height and come to rest, so positions
        // read by the tests are steady.
        Seconds(1.0f);
    }
    void TearDown() override {
        // The fakes are members of this fixture and die with it, so the static pointers must not
        // outlive the test.
        RunAds::current = nullptr;
        RunReports::current = nullptr;
        DrivingTest::TearDown();
    }
    // Distance stored for the first vehicle on this level. It adds up over deaths: two at the same
    // x leave 2 * x here.
    float LevelSum() { return LevelRecord()->kmMaxVehicle[0]; }
};

// The first two flags are the state before the contact, the last two the state expected after it.
struct CrashCase {
    const char* name;
    const char* tag;
    bool god, alreadyDead;
    bool dead, lifted;
};

TEST_F(RunEndTest, CrashRule) {
    GameObject* other = GameObject::Create("Other");
    auto* col = other->AddComponent<BoxCollider2D>();
    player->CreditGodMode(100.0f);
    const CrashCase cases[] = {
        {"ground ends the run", "Ground", false, false, true, false},
        {"ground in god mode rights the car", "Ground", true, false, false, true},
        {"anything else is ignored", "Player", false, false, false, false},
        {"even in god mode", "RandomEvent", true, false, false, false},
        {"a dead car is left alone", "Ground", true, true, true, false},
    };
    for (const CrashCase& k : cases) {
        SCOPED_TRACE(k.name);
        other->tag = k.tag;
        // ToggleGod flips the state and the same car serves all the rows, so it is called only
        // when the row wants the other state.
        if (car->isGod != k.god) car->ToggleGod();
        car->hasDied = k.alreadyDead;
        car->transform()->SetPosition({20, 1, 0});
        // Tilted well over, so that righting the car shows as a return to 0 degrees.
        car->transform()->SetRotation(120.0f);
        car->OnCrashContact(*col);
        EXPECT_EQ(car->hasDied, k.dead);
        if (k.lifted) {
            // Three entries in the list lift the car by 2.5 each, from 1 to 8.5.
            EXPECT_FLOAT_EQ(car->transform()->position().y, 1.0f + 3 * 2.5f);  // once per listed body
            EXPECT_FLOAT_EQ(car->transform()->rotation(), 0.0f);
        } else {
            EXPECT_FLOAT_EQ(car->transform()->position().y, 1.0f);
        }
    }
}

TEST_F(RunEndTest, ResetStopsEveryListedBodyAndLocksTheDrivenWheels) {
    for (auto& b : car->rigidBodies) {
        b->SetVelocity({7, 3});
        b->SetAngularVelocity(90);
    }
    car->auxMotor.motorSpeed = -1500;
    // With the front wheel not driven, the reset must leave its motor setting and its off switch
    // alone, while the rear is locked by a motor that is on at speed 0.
    car->useFrontMotor = false;
    car->frontWheel->SetUseMotor(false);
    car->frontWheel->SetMotor({-1500, 10000});
    car->ResetVehicle();
    for (auto& b : car->rigidBodies) {
        EXPECT_FLOAT_EQ(b->velocity().x, 0.0f);
        EXPECT_FLOAT_EQ(b->angularVelocity(), 0.0f);
    }
    EXPECT_FLOAT_EQ(car->rearWheel->motor().motorSpeed, 0.0f);
    EXPECT_TRUE(car->rearWheel->useMotor());
    EXPECT_FLOAT_EQ(car->frontWheel->motor().motorSpeed, -1500.0f);  // not driven: untouched
    EXPECT_FALSE(car->frontWheel->useMotor());
}

TEST_F(RunEndTest, EndOfRunFillsThePanelStopsTheCarAndRecordsOnce) {
    car->coins = 1234;
    // Feeds only the panel text. What is recorded comes from the car's position, about 20 units
    // along, and not from this number.
    car->maxDistance = 152.4712f;
    car->airTimeTotal = 1.25f;
    car->IsDriving();
    Seconds(0.3f);
    const float x = car->transform()->position().x;
    car->hasDied = true;
    // One frame is enough for the whole end of run, apart from the panel animations, which start
    // later.
    Frames(1);
    EXPECT_TRUE(car->hasSetStats);
    EXPECT_EQ(death->textCoinsCollected->text, "1,234");
    EXPECT_EQ(death->textDistanceTravelled->text, "152.47m");
    EXPECT_EQ(death->textAirTime->text, "1.25s");
    EXPECT_FALSE(death->reviveButton->gameObject()->activeSelf());  // no rewarded ad loaded
    EXPECT_FALSE(options->interactable);
    EXPECT_TRUE(GameObject::FindWithTag("FirePart"));
    EXPECT_TRUE(audio->IsPlaying("DriverCrack"));
    EXPECT_FALSE(car->shouldDrive);
    EXPECT_FALSE(car->shouldReverse);
    // The car is held by its brakes: both motors are on with a target speed of 0.
    EXPECT_TRUE(car->shouldStop);
    EXPECT_FLOAT_EQ(car->rearWheel->motor().motorSpeed, 0.0f);
    EXPECT_TRUE(car->rearWheel->useMotor() && car->frontWheel->useMotor());
    EXPECT_TRUE(std::filesystem::exists(SaveSystem::NewPlayerPath()));
    EXPECT_EQ(death->animator->currentState(), "");
    Seconds(0.7f);
    EXPECT_EQ(death->animator->currentState(), "DeathUIAwake");
    EXPECT_EQ(gameUI->currentState(), "GameUIDeathAwake");
    // Recorded once, however long the car lies there.
    Seconds(2.0f);
    // Had the distance been added in each frame since the death, the sum would be many times x by
    // now.
    EXPECT_NEAR(LevelSum(), x, 0.1f);
    // All-time coins, then the season's; the new best distance is its own row.
    const std::vector<std::string> rows = {"all", "max " + std::to_string(static_cast<int>(x)), "season"};
    EXPECT_EQ(reports.calls, rows);
    EXPECT_NEAR(Driver::instance->kmTotal, x, 0.1f);
}

TEST_F(RunEndTest, PanelTextsForNoCoinsAndALoadedAd) {
    ads.loaded = true;
    car->coins = 0;
    car->hasDied = true;
    Frames(1);
    EXPECT_EQ(death->textCoinsCollected->text, "");
    EXPECT_TRUE(death->reviveButton->gameObject()->activeSelf());
    // The bridge's Revive only asks for the ad, unlike the car's own Revive, which brings the car
    // back at once.
    GetCarController bridge;
    bridge.Revive();
    EXPECT_EQ(ads.shown, 1);
    EXPECT_TRUE(car->hasDied);  // the revive waits for the ad's reward
}

TEST_F(RunEndTest, ADeathWhilePausedIsHandledAfterTheResume) {
    car->SetIsPaused(true);
    car->hasDied = true;
    // Many frames pass while paused and the death stays pending; the first frame after the resume
    // handles it.
    Seconds(0.3f);
    EXPECT_FALSE(car->hasSetStats);
    car->SetIsPaused(false);
    Frames(1);
    EXPECT_TRUE(car->hasSetStats);
}

TEST_F(RunEndTest, ReviveAfterRunningDryRefillsAndTheNextCrashHasNoFire) {
    // So little fuel is gone within the half second, which gives a death without an explosion.
    car->fuelCapacityCurrent = 0.01f;
    Seconds(0.5f);
    ASSERT_TRUE(car->hasDied);
    EXPECT_FALSE(car->shouldExplode);
    EXPECT_FALSE(GameObject::FindWithTag("FirePart"));
    const float before = car->transform()->position().y;
    car->Revive();
    EXPECT_FALSE(car->hasDied);
    EXPECT_FALSE(car->hasSetStats);
    EXPECT_FLOAT_EQ(car->fuelCapacityCurrent, car->fuelCapacityMax);
    // The revive lifts the car by 7.5, the same three steps of 2.5 as righting it in god mode.
    EXPECT_NEAR(car->transform()->position().y, before + 7.5f, 1e-4f);
    EXPECT_TRUE(options->interactable);
    EXPECT_EQ(death->animator->currentState(), "DeathUISleep");
    EXPECT_EQ(gameUI->currentState(), "GameUIDeathSleep");
    Seconds(2.0f);
    car->hasDied = true;
    Frames(1);
    // Nothing sets shouldExplode again after the dry death, so this second end stays without fire
    // although the car was revived.
    EXPECT_FALSE(GameObject::FindWithTag("FirePart"));
}

TEST_F(RunEndTest, ReviveHidesTheFireAndASecondDeathRecordsAgain) {
    const float x = car->transform()->position().x;
    car->hasDied = true;
    Frames(1);
    ASSERT_TRUE(GameObject::FindWithTag("FirePart"));
    car->Revive();
    EXPECT_FALSE(GameObject::FindWithTag("FirePart"));
    Seconds(2.5f);  // falls back down and settles
    car->hasDied = true;
    Frames(1);
    // The car comes down where it was, so both deaths add about the same x. The tolerance is
    // doubled along with the sum.
    EXPECT_NEAR(LevelSum(), 2 * x, 0.2f);
    EXPECT_EQ(std::count(reports.calls.begin(), reports.calls.end(), "all"), 2);
    EXPECT_NEAR(Driver::instance->kmTotal, 2 * x, 0.2f);
}

TEST_F(RunEndTest, BehindTheOriginTheDriverRecordsNothing) {
    car->transform()->SetPosition({-1.5f, 1.0f, 0});
    // The position is moved by hand, so frames are run before the death to let the car and driver
    // take it in.
    Frames(2);
    car->hasDied = true;
    Frames(1);
    EXPECT_FLOAT_EQ(Driver::instance->kmTotal, 0.0f);
    EXPECT_FLOAT_EQ(LevelSum(), 0.0f);
    // The coins are still reported; only the distance is held back from going negative.
    EXPECT_EQ(std::count(reports.calls.begin(), reports.calls.end(), "all"), 1);
}

// ---- real contacts -------------------------------------------------------------------------

class CrashContactTest : public DrivingTest {
  protected:
    // Turned by 180 degrees after it is made, so the first thing to meet the ground is the roof
    // and not the wheels.
    CarController* DropUpsideDown() {
        MakeWorld();
        FlatGround();
        CarController* c = MakeCar(TestSpec(), {0, 2.2f}, true);
        c->transform()->SetRotation(180.0f);
        return c;
    }
};

TEST_F(CrashContactTest, LandingOnTheRoofEndsTheRun) {
    CarController* c = DropUpsideDown();
    Seconds(2.0f);
    EXPECT_TRUE(c->hasDied);
    // A crash sets the explosion flag, in contrast to running out of fuel.
    EXPECT_TRUE(c->shouldExplode);
}

TEST_F(CrashContactTest, InGodModeTheRoofLandingRightsTheCar) {
    CarController* c = DropUpsideDown();
    player->CreditGodMode(100.0f);
    Frames(1);
    c->ToggleGod();
    float highest = 0;
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        // The lift lasts only a moment before the car falls again, so the peak is followed frame
        // by frame over two seconds. A lift of 7.5 takes it past 7.
        highest = std::max(highest, c->transform()->position().y);
    }
    EXPECT_FALSE(c->hasDied);
    EXPECT_GT(highest, 7.0f);
}

}  // namespace
}  // namespace rov::testing
