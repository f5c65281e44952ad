// The driver's throttle response and air rotation force, the rev counter and the speedometer, the
// engine's pitch glide and the seat that lags the car.
#include <algorithm>
#include <cmath>

#include "driving/driver.h"
#include "driving/engine_sound_controller.h"
#include "driving/revmeter.h"
#include "hud_fixture.h"
#include "presentation/sound_tables.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

// MakeWorld sets up the shared game state before any driver is made. Tests then build drivers with
// MakeDriver and mostly call GetData themselves, which works out the driver's values without
// waiting for frames.
class DriverTest : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeWorld();
    }
    // A driver on an object with its character record, woken up with these settings.
    Driver* MakeDriver(float base, float max, uint16_t level, float airTime) {
        GameObject* go = GameObject::Create("Driver");
        // The object stays inactive while its components are filled in, so that they wake with the
        // level, air time and accelerations in place instead of the defaults.
        go->SetActive(false);
        auto* ch = go->AddComponent<Character>();
        ch->Level = level;
        ch->AirTime = airTime;
        auto* d = go->AddComponent<Driver>();
        d->baseAcceleration = base;
        d->maxAcceleration = max;
        go->SetActive(true);
        return d;
    }
};

// The response is the base plus 50 per level, held to the maximum.
TEST_F(DriverTest, ThrottleResponseGrowsWithLevelUpToTheCeiling) {
    struct Case {
        float base, max;
        uint16_t level;
        float want;
    };
    // Level 8 reaches the ceiling exactly, as 600 + 400 = 1000, and level 9 would give 1050 and is
    // held there. The last row uses another base to show that the step per level stays 50: 760 +
    // 100 = 860.
    const Case cases[] = {{600, 1000, 1, 650},
                          {600, 1000, 3, 750},
                          {600, 1000, 8, 1000},
                          {600, 1000, 9, 1000},
                          {760, 1400, 2, 860}};
    for (const Case& c : cases) {
        Driver* d = MakeDriver(c.base, c.max, c.level, 0);
        d->GetData();
        EXPECT_FLOAT_EQ(d->currentAcceleration, c.want) << "level " << c.level;
        // The driver is reachable through a single shared instance, so each one goes before the
        // next case makes its own.
        DestroyImmediate(d->gameObject());
    }
}

// The force is the air time x 25 / 30, held between 18 and 25. GetData writes it to the car, so
// the car has to exist first.
TEST_F(DriverTest, AirTimeSetsTheCarsRotationForceWithinItsRange) {
    struct Case {
        float airTime, want;
    };
    // 21.6 is where the lower limit stops mattering, since 21.6 x 25 / 30 = 18. An air time of 12
    // would give 10 and is raised to 18; 45 would give 37.5 and is cut to 25.
    const Case cases[] = {{0, 18}, {12, 18}, {21.6f, 18}, {27, 22.5f}, {30, 25}, {45, 25}};
    CarController* car = MakeCar();
    for (const Case& c : cases) {
        Driver* d = MakeDriver(600, 1000, 1, c.airTime);
        d->GetData();
        EXPECT_NEAR(car->currentRotationForce, c.want, 1e-4f) << "air time " << c.airTime;
        DestroyImmediate(d->gameObject());
    }
}

TEST_F(DriverTest, FirstFramesCalibrateTheEngineSoundAndTheRevCounter) {
    MakeCar();
    Driver* d = MakeDriver(600, 1000, 3, 0);  // response 750 of 1000
    // These frames pass with nothing to calibrate, so the driver must retry later instead of
    // giving up after its first look.
    Frames(2);
    // Neither exists yet: the routines keep looking.
    GameObject* engineGo = GameObject::Create("Engine");
    auto* esc = engineGo->AddComponent<EngineSoundController>();
    GameObject* hud = GameObject::Create("Revmeter");
    GameObject::Create("needleRev", hud->transform());
    auto* rev = hud->AddComponent<Revmeter>();
    Frames(2);
    // The sound and the rev counter get the same ratio of response to ceiling: (600 + 3 x 50) /
    // 1000 = 0.75.
    EXPECT_FLOAT_EQ(esc->pitchDelta, 0.75f);
    EXPECT_FLOAT_EQ(rev->accelMax, 1000.0f);
    EXPECT_FLOAT_EQ(rev->accelMaxCurrent, 0.75f);
    EXPECT_FLOAT_EQ(rev->AUX_MAX_ANGLE, 121.0f);
    // This is the needle's speed in degrees per second; the rev counter tests below rely on it,
    // with 6.525 degrees for a step of 0.1 s.
    EXPECT_FLOAT_EQ(rev->accelDelta, 65.25f);
    EXPECT_EQ(Driver::instance.get(), d);
}

// ---- rev counter -------------------------------------------------------------------------------

class RevmeterTest : public DriverTest {
  protected:
    CarController* car = nullptr;
    Revmeter* rev = nullptr;
    Transform* needle = nullptr;
    void SetUp() override {
        DriverTest::SetUp();
        car = MakeCar();
        // GetData has to come before SetAcceleration at the end of this set-up, because the rev
        // counter is calibrated from the response that GetData works out.
        MakeDriver(600, 1000, 3, 0)->GetData();
        GameObject* go = GameObject::Create("Revmeter");
        needle = GameObject::Create("needleRev", go->transform())->transform();
        rev = go->AddComponent<Revmeter>();
        rev->SetAcceleration();
    }
};

// The dial runs backwards: a smaller angle means higher revs, with 178 at rest and 121 at the
// limit. Calling Step directly gives exact control over the frame time.
TEST_F(RevmeterTest, NeedleClimbsToTheLimitFluttersAndFallsBack) {
    const float dt = 0.1f;
    EXPECT_FLOAT_EQ(rev->auxZ, 178.0f) << "rests at zero";
    car->shouldDrive = true;
    rev->Step(dt);
    EXPECT_NEAR(rev->auxZ, 178.0f - 6.525f, 1e-4f);
    EXPECT_NEAR(needle->rotation(), rev->auxZ, 1e-4f);
    // The way from 178 to 121 is 57 degrees, under nine steps of 6.525, so after these twenty the
    // needle is already fluttering.
    for (int i = 0; i < 20; ++i) rev->Step(dt);
    // At the limit it kicks back by three steps' worth, then climbs to the limit again.
    float low = 1e9f, high = -1e9f;
    // One round of the flutter goes from 121 back to about 140.6 and down again in three steps, so
    // forty steps take in several rounds. The lowest value must be exactly 121, because the needle
    // is held at the limit and not merely near it.
    for (int i = 0; i < 40; ++i) {
        rev->Step(dt);
        low = std::min(low, rev->auxZ);
        high = std::max(high, rev->auxZ);
    }
    EXPECT_FLOAT_EQ(low, 121.0f);
    EXPECT_LE(high, 121.0f + 3 * 65.25f * dt + 1e-3f);
    EXPECT_GT(high, 121.0f);

    car->shouldDrive = false;
    // The flutter may have left the needle anywhere in its band, so the fall is measured from
    // where it is now. The expected value is capped at 178 in case one step would pass the rest
    // position.
    const float from = rev->auxZ;
    rev->Step(dt);
    EXPECT_NEAR(rev->auxZ, std::min(178.0f, from + 6.525f), 1e-4f);
    for (int i = 0; i < 30; ++i) rev->Step(dt);
    EXPECT_FLOAT_EQ(rev->auxZ, 178.0f) << "never past rest";
}

TEST_F(RevmeterTest, ReverseCountsAsAPedalAndBoostWidensTheLimit) {
    car->shouldReverse = true;
    rev->AUX_MAX_ANGLE -= 20.0f;  // what a boost does
    // A step is now 65.25 x 0.05 = 3.2625 degrees, and the 77 degrees down to 101 take 24 of them.
    // The rest of the hundred lets the needle settle into its flutter before the lowest value is
    // sampled.
    for (int i = 0; i < 100; ++i) rev->Step(0.05f);
    float low = 1e9f;
    for (int i = 0; i < 40; ++i) {
        rev->Step(0.05f);
        low = std::min(low, rev->auxZ);
    }
    EXPECT_FLOAT_EQ(low, 101.0f);
}

TEST_F(RevmeterTest, DoesNothingUntilCalibratedOrWithoutADriver) {
    car->shouldDrive = true;
    // A needle speed of 0 is the state before calibration; the needle must then stay at rest even
    // with the pedal down.
    rev->accelDelta = 0.0f;
    rev->Step(0.1f);
    EXPECT_FLOAT_EQ(rev->auxZ, 178.0f);
    // Calibrating again restores the needle speed, so in the second half the missing driver is the
    // only reason left for standing still.
    rev->SetAcceleration();
    DestroyImmediate(Driver::instance->gameObject());
    rev->Step(0.1f);
    EXPECT_FLOAT_EQ(rev->auxZ, 178.0f);
}

// ---- speedometer -------------------------------------------------------------------------------

TEST_F(DriverTest, SpeedometerCalibratesOnceTheCarExistsAndFollowsTheMotorSpeed) {
    GameObject* go = GameObject::Create("Speedometer");
    Transform* needle = GameObject::Create("needleSpeed", go->transform())->transform();
    // An odd starting angle makes any write before calibration visible.
    needle->localRotation = 5.0f;
    auto* meter = go->AddComponent<Speedometer>();
    Frames(3);
    EXPECT_FLOAT_EQ(meter->speedMax, 0.0f);
    EXPECT_FLOAT_EQ(needle->rotation(), 5.0f) << "untouched before calibration";

    CarController* car = MakeCar();
    // The maximum is changed before the next frame runs, so that the calibration reads 4000. The
    // dial's top comes out as a twentieth of that, 200.
    car->MAXSPEED = 4000.0f;
    Frames(2);
    EXPECT_FLOAT_EQ(meter->speedMax, 200.0f);

    struct Case {
        float motorSpeed, wantAngle;
    };
    // Display speed = |motor speed| x 0.04; the dial spans 207 (stopped) to -26 (speedMax).
    const Case cases[] = {{0, 207}, {-5000, -26}, {-2500, 90.5f}, {2500, 90.5f}, {-7000, -119.2f}};
    // 2500 x 0.04 = 100 is half of 200, so the needle stands at 207 - 233 / 2 = 90.5 for either
    // sign. There is no stop at the top: 7000 shows 280, or 1.4 of the dial, and 207 - 326.2 =
    // -119.2.
    for (const Case& c : cases) {
        car->motorSpeedCurrent = c.motorSpeed;
        Frames(1);
        EXPECT_NEAR(needle->rotation(), c.wantAngle, 1e-3f) << "motor speed " << c.motorSpeed;
    }
}

// ---- engine sound ------------------------------------------------------------------------------

class EngineSoundTest : public HudTest {
  protected:
    EngineSoundController* esc = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        GameObject* go = GameObject::Create("Car");
        go->SetActive(false);
        esc = go->AddComponent<EngineSoundController>();
        esc->engineSound = sound_tables::EngineSound();
        esc->reversePitch = 0.8f;
        esc->neturalPitch = 1.0f;
        esc->drivePitch = 1.5f;
        // No driver exists in this fixture to calibrate the sound, so the rate of 0.75 a second is
        // set by hand, before the object wakes.
        esc->pitchDelta = 0.75f;
        go->SetActive(true);
    }
    // The pitch after each frame of a glide, over two seconds of frames of `dt`.
    std::vector<float> Glide(int kind, float dt) {
        engine->Tick(dt);  // so the first step already sees this frame time
        std::vector<float> out;
        // Starting the coroutine runs it up to its first wait, so the first value stored already
        // includes one step of the glide.
        esc->StartCoroutine(esc->ChangePitch(kind));
        out.push_back(esc->source()->pitch());
        for (int i = 0; i * dt < 2.0f; ++i) {
            engine->Tick(dt);
            out.push_back(esc->source()->pitch());
        }
        return out;
    }
    // Seconds until the pitch first sits exactly on `target`.
    static float SecondsTo(const std::vector<float>& pitches, float target, float dt) {
        // Comparing floats exactly works because the glide ends by setting the pitch to the target
        // itself. If that never happens the result is -1, which no test accepts as a time.
        for (size_t i = 0; i < pitches.size(); ++i)
            if (pitches[i] == target) return float(i) * dt;
        return -1.0f;
    }
};

// Going up, the pitch may pass the target by part of a step; it then drops by three steps' worth
// and, now below the target, is set to it.
TEST_F(EngineSoundTest, PitchRisesGentlyAndSnapsOntoTheTarget) {
    esc->source()->SetPitch(1.0f);
    const float dt = 0.02f;
    auto pitches = Glide(EngineSoundController::Drive, dt);
    EXPECT_FLOAT_EQ(pitches.back(), 1.5f);
    // 0.5 at 0.75 a second: about two thirds of a second of rising (steps of 0.015 end on 1.51,
    // which drops back below and snaps).
    EXPECT_NEAR(SecondsTo(pitches, 1.5f, dt), 0.7f, 0.05f);
    EXPECT_NEAR(pitches[1] - pitches[0], 0.75f * dt, 1e-5f);
    EXPECT_NEAR(*std::max_element(pitches.begin(), pitches.end()), 1.51f, 1e-3f);
}

TEST_F(EngineSoundTest, AnOvershootDropsBackAndSnaps) {
    esc->source()->SetPitch(1.51f);
    const float dt = 1.0f / 60.0f;
    // One step down is 3 x 0.75 / 60 = 0.0375, so 1.51 falls to 1.4725 in the first value and the
    // second is the target.
    auto pitches = Glide(EngineSoundController::Drive, dt);
    // Down three times as fast as up: one step takes it below the target, then it snaps.
    EXPECT_NEAR(pitches[0], 1.51f - 3 * 0.75f * dt, 1e-4f);
    EXPECT_FLOAT_EQ(pitches[1], 1.5f);
    EXPECT_FLOAT_EQ(pitches.back(), 1.5f);
}

TEST_F(EngineSoundTest, EachPitchKindHasItsTarget) {
    struct Case {
        int kind;
        float want;
    };
    // Kinds 0 to 2 use the three pitches set in the fixture; the fixture sets no field of its own
    // for kind 3.
    const Case cases[] = {{0, 0.8f}, {1, 1.0f}, {2, 1.5f}, {3, 1.8f}};
    for (const Case& c : cases) {
        // Starting at 1.2 puts two targets below and two above, so both directions are covered.
        // The farthest, 1.8, is 0.8 s away at 0.75 a second and fits into the two seconds of the
        // glide.
        esc->source()->SetPitch(1.2f);
        auto pitches = Glide(c.kind, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(pitches.back(), c.want) << "kind " << c.kind;
    }
}

// Only the setting 1 silences the engine; both 0 and 2 let it play, so the value cannot be read as
// a loudness.
TEST_F(EngineSoundTest, SwitchedOffEffectsPrepareTheEngineButNeverPlayIt) {
    struct Case {
        int volume;
        bool plays;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        Prefs::SetInt("Volume", c.volume);
        // Stopping first keeps the playing state of one case from passing as the result of the
        // next.
        esc->StopEngine();
        esc->PlayEngine();
        EXPECT_EQ(esc->source()->isPlaying(), c.plays) << "Volume " << c.volume;
        EXPECT_TRUE(esc->source()->loop());
        EXPECT_TRUE(esc->source()->clip());
    }
}

// ---- the seat ----------------------------------------------------------------------------------

TEST_F(HudTest, SeatLagsTheCarAndCatchesUp) {
    GameObject* car = GameObject::Create("Car");
    // The seat is a child of the car and would normally turn with it at once. The holder has to
    // work against that, so the test reads the seat's world rotation.
    GameObject* seat = GameObject::Create("DriverHolder", car->transform());
    auto* holder = seat->AddComponent<DriverHolderRotation>();
    holder->parentTransform = car->transform();
    const float dt = 1.0f / 60.0f;
    holder->Step(dt);
    EXPECT_NEAR(seat->transform()->rotation(), 0.0f, 1e-4f);

    car->transform()->localRotation = 30.0f;
    holder->Step(dt);
    const float first = seat->transform()->rotation();
    EXPECT_GT(first, 5.0f);
    EXPECT_LT(first, 15.0f) << "a third of the way, roughly (19.5 x dt = 0.325)";
    // About two thirds of the gap remains after each step, so a full second leaves nothing that
    // the tolerance could notice.
    for (int i = 0; i < 60; ++i) holder->Step(dt);
    EXPECT_NEAR(seat->transform()->rotation(), 30.0f, 1e-2f);

    // A factor of 1 snaps; turning past a full circle takes the short way, no 360 jump.
    holder->smoothSpeed = 1000.0f;
    car->transform()->localRotation = 350.0f;
    holder->Step(dt);
    EXPECT_NEAR(Mathf::DeltaAngle(seat->transform()->rotation(), 350.0f), 0.0f, 1e-2f);
    // 370 is the same direction as 10, only 20 degrees on from 350. A third of that is a small
    // positive turn; going the long way round would make the difference negative.
    car->transform()->localRotation = 370.0f;
    holder->smoothSpeed = 19.5f;
    holder->Step(dt);
    const float r = seat->transform()->rotation();
    EXPECT_GT(Mathf::DeltaAngle(350.0f, r), 0.0f);
    EXPECT_LT(Mathf::DeltaAngle(350.0f, r), 20.0f);
}

// The result is counted from the start angle and not brought into one circle. From 10 to 350 the
// short way is 20 degrees back, giving -10, and a start of 720 stays 720 instead of becoming 0.
TEST(SeatNlerp, HalfwayAndTheShortWay) {
    EXPECT_NEAR(DriverHolderRotation::Nlerp(0, 90, 0.5f), 45.0f, 1e-3f);
    EXPECT_NEAR(DriverHolderRotation::Nlerp(10, 350, 1.0f), -10.0f, 1e-3f);
    EXPECT_NEAR(DriverHolderRotation::Nlerp(720, 730, 0.0f), 720.0f, 1e-3f);
}

}  // namespace
