// The physics and frame steps and the controls: motor updates per wheel, braking, reverse, coasting,
// fuel, distance text, boost, god mode and pause.
#include "driving/revmeter.h"
#include "driving_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace rov::testing {
namespace {

// Calls the car's controls, PhysicsStep and FrameStep by hand, so that expected numbers follow
// from a known step and not from a running engine. The ControlsTest cases set fields or press
// pedals, run a step and read back motors, fuel and flags. PauseTest runs real frames over flat
// ground instead, because the freeze comes only after a delay. Forward drive is a negative motor
// speed and reverse a positive one. With this step of 0.02 s, an acceleration of 1000 moves the
// motor target by 20 per increment.
constexpr float kDt = 0.02f;

// A tuned car that no frame has touched. Its wheels count as grounded until a test says otherwise,
// since nothing here simulates contact.
class ControlsTest : public DrivingTest {
  protected:
    CarController* car = nullptr;
    void SetUp() override {
        DrivingTest::SetUp();
        MakeWorld();
        gm->luck = {50, 50, 50, 50, 50};
        car = TunedCar();
        car->SetUp();
        // Set after SetUp so that the 20 per increment holds whatever the set-up derives from the
        // vehicle and the luck values.
        car->acceleration = 1000.0f;
        car->inAirFront = car->inAirRear = car->inAir = car->reallyInAir = false;
        car->audioManager = audio;
    }
    void Drive(bool front, bool rear) {
        car->useFrontMotor = front;
        car->useRearMotor = rear;
    }
    // Reads the speed stored in the joint's motor, which is separate from the shared target in
    // auxMotor.
    float Front() const { return car->frontWheel->motor().motorSpeed; }
    float Rear() const { return car->rearWheel->motor().motorSpeed; }
};

struct ThrottleCase {
    const char* name;
    bool front, rear;
    float start, max;
    float front1, rear1;  // motor speeds written after one step (untouched wheel: 0)
};

// Both wheels draw on one target, front first. From rest the front gets -20 and the rear -40,
// while a single driven wheel gets -20. Above the top speed an increment goes the other way: from
// -1990 the front reaches -2010, which is past 2000, so the rear is brought back to -1990.
TEST_F(ControlsTest, ThrottleAdvancesTheSharedTargetOncePerDrivenWheel) {
    const ThrottleCase cases[] = {
        {"both from rest", true, true, 0, 2000, -20, -40},
        {"rear only", false, true, 0, 2000, 0, -20},
        {"front only", true, false, 0, 2000, -20, 0},
        {"beyond the top after a boost", true, true, -2100, 2000, -2080, -2060},
        {"at the top it hovers", true, true, -1990, 2000, -2010, -1990},
    };
    for (const ThrottleCase& k : cases) {
        SCOPED_TRACE(k.name);
        Drive(k.front, k.rear);
        // Both motors start at zero speed and switched off, so an undriven wheel shows up as
        // untouched and a driven one must have been switched on by the step.
        car->frontWheel->SetMotor({0, 10000});
        car->rearWheel->SetMotor({0, 10000});
        car->frontWheel->SetUseMotor(false);
        car->rearWheel->SetUseMotor(false);
        car->auxMotor.motorSpeed = k.start;
        car->motorSpeedMax = k.max;
        car->shouldDrive = true;
        car->PhysicsStep(kDt);
        EXPECT_FLOAT_EQ(Front(), k.front1);
        EXPECT_FLOAT_EQ(Rear(), k.rear1);
        EXPECT_EQ(car->frontWheel->useMotor(), k.front);
        EXPECT_EQ(car->rearWheel->useMotor(), k.rear);
        EXPECT_FLOAT_EQ(car->frontWheel->motor().maxMotorTorque, 10000.0f);
    }
}

TEST_F(ControlsTest, NothingMovesWhilePausedOrDead) {
    car->shouldDrive = true;
    car->isPaused = true;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, 0.0f);
    car->isPaused = false;
    car->hasDied = true;
    // A dead car must also keep its pending stop, so both the speed and the flag are checked.
    car->shouldStop = true;
    car->auxMotor.motorSpeed = -500;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, -500.0f);
    EXPECT_TRUE(car->shouldStop);
}

// The limit is strict: at 0.2 s the spin stays at -100, and at 0.21 s it turns into +100.
TEST_F(ControlsTest, ThrottleInTheAirWaitsForAFifthOfASecondAndCancelsABackSpin) {
    car->shouldDrive = true;
    car->reallyInAir = true;
    car->currentRotationForce = 18.0f;
    car->rb->SetAngularVelocity(-100.0f);
    car->airTimeCurrent = 0.2f;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->rb->angularVelocity(), -100.0f);
    car->airTimeCurrent = 0.21f;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->rb->angularVelocity(), 100.0f);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, 0.0f);  // the wheels are left alone in the air
}

// The expected motor state after one braking step, given the shared speed before it.
struct BrakeCase {
    const char* name;
    float start;
    float front, rear;  // after one step with breakForce x dt = 10
    bool frontOn, rearOn, stillStopping;
};

// Each wheel takes an increment in turn, 10 towards zero when rolling forwards and 30 when rolling
// backwards. Once the speed is within 20 of zero, the edge included, it becomes zero, the motors
// go off and the stop flag clears. From -30 the first increment reaches -20 and ends it for both
// wheels. From -31 the front is written at -21 and keeps its motor on, then the rear reaches -11
// and stops.
TEST_F(ControlsTest, BrakingToAStopAndItsBand) {
    const BrakeCase cases[] = {
        {"-25 reaches -15 and stops", -25, 0, 0, false, false, false},
        {"+25 loses 30 and stops", 25, 0, 0, false, false, false},
        {"-30 reaches the band edge -20", -30, 0, 0, false, false, false},
        {"-31: front at -21, rear stops at -11", -31, -21, 0, true, false, false},
        {"forwards: one increment per wheel", -500, -490, -480, true, true, true},
        {"backwards brakes three times as hard", 500, 470, 440, true, true, true},
        {"already still: motors off", 0, 0, 0, false, false, false},
    };
    for (const BrakeCase& k : cases) {
        SCOPED_TRACE(k.name);
        car->breakForce = 500.0f;
        car->auxMotor.motorSpeed = k.start;
        // The joints start at the same speed as the target, so a motor that should have been
        // zeroed cannot pass by having been zero already.
        car->frontWheel->SetMotor({k.start, 10000});
        car->rearWheel->SetMotor({k.start, 10000});
        car->shouldStop = true;
        car->PhysicsStep(kDt);
        EXPECT_FLOAT_EQ(Front(), k.front);
        EXPECT_FLOAT_EQ(Rear(), k.rear);
        EXPECT_EQ(car->frontWheel->useMotor(), k.frontOn);
        EXPECT_EQ(car->rearWheel->useMotor(), k.rearOn);
        EXPECT_EQ(car->shouldStop, k.stillStopping);
    }
}

// The request is held and not dropped: the flag is still set, so braking can go on after landing.
TEST_F(ControlsTest, NoBrakingWhileReallyInTheAir) {
    car->breakForce = 500.0f;
    car->auxMotor.motorSpeed = -25;
    car->shouldStop = true;
    car->reallyInAir = true;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, -25.0f);
    EXPECT_TRUE(car->shouldStop);
}

// Pressing reverse at speed stores the old target, zeroes both motors and leaves them on, which
// holds the wheels while the car slides. Only when the car is down to 5 units per second does the
// target climb, by 20 for the front and 20 more for the rear, and the skid sound ends.
TEST_F(ControlsTest, ReverseLocksTheWheelsThenReversesBelowFiveUnitsPerSecond) {
    car->auxMotor.motorSpeed = -3000;
    car->motorSpeedMax = 2000;
    car->IsReversing();
    EXPECT_TRUE(car->shouldReverse);
    EXPECT_FLOAT_EQ(car->helpMotorSpeed, -3000.0f);
    EXPECT_FLOAT_EQ(Front(), 0.0f);
    EXPECT_FLOAT_EQ(Rear(), 0.0f);
    EXPECT_TRUE(car->frontWheel->useMotor() && car->rearWheel->useMotor());
    EXPECT_TRUE(audio->IsPlaying("CarSkid"));

    car->rb->SetVelocity({10, 0});
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, 0.0f);
    EXPECT_TRUE(audio->IsPlaying("CarSkid"));

    // Exactly 5 already counts as slow enough.
    car->rb->SetVelocity({5, 0});
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(Front(), 20.0f);
    EXPECT_FLOAT_EQ(Rear(), 40.0f);
    EXPECT_FALSE(audio->IsPlaying("CarSkid"));
}

// Locking is for a car that rolls forwards on the ground. A positive target means it is already
// reversing, and with no wheel down there is nothing to skid on.
TEST_F(ControlsTest, ReverseWhileAlreadyReversingOrAirborneDoesNotLock) {
    car->auxMotor.motorSpeed = 150;
    car->frontWheel->SetMotor({150, 10000});
    car->IsReversing();
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, 150.0f);
    EXPECT_FLOAT_EQ(Front(), 150.0f);
    EXPECT_FALSE(audio->IsPlaying("CarSkid"));

    // Releases the pedal first so that the second press starts afresh.
    car->StopReversing();
    car->auxMotor.motorSpeed = -3000;
    car->inAirFront = car->inAirRear = car->inAir = true;
    car->IsReversing();
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, -3000.0f);
}

// The speed stored by the lock returns to both joints once the air time exceeds 0.1 s, and a spin
// of 60 becomes -60. Only the speed is written, so a motor that was off stays off.
TEST_F(ControlsTest, ReverseInTheAirRestoresTheRememberedSpeedAndSpinsClockwise) {
    car->auxMotor.motorSpeed = -3000;
    car->IsReversing();  // on the ground: remembers -3000, locks
    car->inAirFront = car->inAirRear = true;
    car->currentRotationForce = 18.0f;
    car->rb->SetAngularVelocity(60.0f);
    car->frontWheel->SetUseMotor(false);
    car->airTimeCurrent = 0.1f;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, 0.0f);  // not yet: needs more than 0.1 s
    car->airTimeCurrent = 0.15f;
    car->PhysicsStep(kDt);
    EXPECT_FLOAT_EQ(Front(), -3000.0f);
    EXPECT_FLOAT_EQ(Rear(), -3000.0f);
    EXPECT_FALSE(car->frontWheel->useMotor());  // the enabled state is left as it was
    EXPECT_FLOAT_EQ(car->rb->angularVelocity(), -60.0f);
}

// A press on an empty gauge starts nothing, yet it still cancels a stop in progress.
TEST_F(ControlsTest, PedalsWithAnEmptyGaugeOnlyClearTheStop) {
    car->fuelCapacityCurrent = 0;
    car->shouldStop = true;
    car->IsDriving();
    EXPECT_FALSE(car->shouldDrive);
    EXPECT_FALSE(car->shouldStop);
    car->shouldStop = true;
    car->IsReversing();
    EXPECT_FALSE(car->shouldReverse);
    EXPECT_FALSE(car->shouldStop);
}

// Neutral is ignored while the throttle is held, so the stop begins only after StopDriving, and a
// new press on the throttle cancels it.
TEST_F(ControlsTest, NeutralWaitsForTheThrottleRelease) {
    car->IsDriving();
    car->IsNeutral();
    EXPECT_FALSE(car->shouldStop);
    car->StopDriving();
    car->IsNeutral();
    EXPECT_TRUE(car->shouldStop);
    car->IsDriving();
    EXPECT_FALSE(car->shouldStop);
}

struct CoastCase {
    Vector2 velocity;
    float speed;
};

// The wheel speed is 170 times the length of the velocity, with its sign taken from x. A velocity
// of (3, 4) has length 5 and gives -850; (-3, 4) gives +850. With x at zero the car counts as
// going forwards, so (0, -2) gives -340.
TEST_F(ControlsTest, CoastingFollowsTheCarsSpeedWithFreeWheels) {
    const CoastCase cases[] = {{{3, 4}, -850}, {{-3, 4}, 850}, {{0, 0}, 0}, {{0, -2}, -340}};
    for (const CoastCase& k : cases) {
        car->rb->SetVelocity(k.velocity);
        car->frontWheel->SetUseMotor(true);
        car->FrameStep(0.0f);
        EXPECT_FLOAT_EQ(Front(), k.speed);
        EXPECT_FLOAT_EQ(Rear(), k.speed);
        EXPECT_FALSE(car->frontWheel->useMotor());
        EXPECT_FALSE(car->rearWheel->useMotor());
    }
    // Not while a pedal acts, nor in a real jump.
    car->rb->SetVelocity({3, 4});
    // A speed of -7 serves as a marker that coasting would overwrite.
    car->frontWheel->SetMotor({-7, 10000});
    car->reallyInAir = true;
    car->FrameStep(0.0f);
    EXPECT_FLOAT_EQ(Front(), -7.0f);
}

struct FuelCase {
    const char* name;
    bool drive, reverse, airborne, god;
    float burnPerSecond;
};

// Any pedal burns the full rate, once even when both are down. Without a pedal the rate is a tenth
// on the ground and a quarter in the air, and god mode burns nothing. Half a second of idling in
// the air therefore takes 10 down to 9.875.
TEST_F(ControlsTest, FuelBurnByState) {
    // ToggleGod refuses to switch on without time left, so credit comes first.
    player->CreditGodMode(100.0f);
    auto* gauge = GameObject::Create("Gauge")->AddComponent<Image>();
    car->fuelSlider = gauge;
    const FuelCase cases[] = {
        {"throttle", true, false, false, false, 1.0f},
        {"reverse", false, true, false, false, 1.0f},
        {"both pedals", true, true, false, false, 1.0f},
        {"idle on the ground", false, false, false, false, 0.1f},
        {"idle in the air", false, false, true, false, 0.25f},
        {"throttle in the air", true, false, true, false, 1.0f},
        {"god mode", true, false, false, true, 0.0f},
    };
    for (const FuelCase& k : cases) {
        SCOPED_TRACE(k.name);
        car->fuelCapacityMax = 20;
        car->fuelCapacityCurrent = 10;
        car->shouldDrive = k.drive;
        car->shouldReverse = k.reverse;
        car->inAirFront = car->inAirRear = k.airborne;
        // Toggles only when the state differs from the one the case wants, since a second call
        // would undo it.
        if (k.god != car->isGod) car->ToggleGod();
        car->FrameStep(0.5f);
        EXPECT_NEAR(car->fuelCapacityCurrent, 10.0f - 0.5f * k.burnPerSecond, 1e-5f);
        if (!k.god) {
            EXPECT_NEAR(gauge->fillAmount, car->fuelCapacityCurrent / 20.0f, 1e-6f);
        }
        EXPECT_FALSE(car->hasDied);
    }
}

// Half a second of idling burns 0.05, just more than the 0.04 left. Death by fuel must not set the
// explosion flag.
TEST_F(ControlsTest, RunningDryEndsTheRunWithoutFire) {
    car->fuelCapacityCurrent = 0.04f;
    car->FrameStep(0.5f);
    EXPECT_TRUE(car->hasDied);
    EXPECT_FALSE(car->shouldExplode);
}

struct DistanceCase {
    float x;
    const char* text;
};

// An exact half goes to the even neighbour, so 152.5 shows 152 and 153.5 shows 154. Values off the
// half round to the nearest.
TEST_F(ControlsTest, DistanceTextRoundsHalvesToEven) {
    auto* text = GameObject::Create("Score")->AddComponent<Text>();
    car->score = text;
    car->offset = 0;
    const DistanceCase cases[] = {{152.5f, "152 m"}, {153.5f, "154 m"}, {152.51f, "153 m"},
                                  {0.5f, "0 m"},     {1.5f, "2 m"},     {999.49f, "999 m"}};
    for (const DistanceCase& k : cases) {
        // The text shows the greatest distance so far, so it is cleared to keep a longer earlier
        // case from hiding a shorter one.
        car->maxDistance = 0;
        car->transform()->SetPosition({k.x, 5.0f, 0});
        car->FrameStep(0.0f);
        EXPECT_EQ(text->text, k.text) << k.x;
    }
    // Behind the start the greatest distance stays.
    car->maxDistance = 0;
    car->transform()->SetPosition({-12.0f, 5.0f, 0});
    car->FrameStep(0.0f);
    EXPECT_EQ(text->text, "0 m");
    EXPECT_FLOAT_EQ(car->distanceTraveled, -12.0f);
    EXPECT_FLOAT_EQ(car->maxDistance, 0.0f);
}

// A boost adds 500 to the acceleration and 2000 to the top speed and takes 20 off the revmeter's
// angle. The same amounts must come back when it ends.
TEST_F(ControlsTest, BoostAddsForFiveSecondsAndOnlyWithACharge) {
    auto* rev = GameObject::Create("Rev")->AddComponent<Revmeter>();
    rev->AUX_MAX_ANGLE = 120.0f;
    const float accel = car->acceleration, max = car->motorSpeedMax;
    car->IsBoost();
    EXPECT_FALSE(car->isBoosting);  // no charge

    player->CreditBoost(2);
    car->IsBoost();
    EXPECT_TRUE(car->isBoosting);
    EXPECT_EQ(player->boost, 1);
    EXPECT_FLOAT_EQ(car->acceleration, accel + 500);
    EXPECT_FLOAT_EQ(car->motorSpeedMax, max + 2000);
    EXPECT_FLOAT_EQ(rev->AUX_MAX_ANGLE, 100.0f);
    EXPECT_TRUE(audio->IsPlaying("Boost"));
    car->IsBoost();  // while boosting: no second charge
    EXPECT_EQ(player->boost, 1);

    // Four seconds leave the boost running and the fifth ends it.
    for (int s = 0; s < 4; ++s) car->FrameStep(1.0f);
    EXPECT_TRUE(car->isBoosting);
    car->FrameStep(1.0f);
    EXPECT_FALSE(car->isBoosting);
    EXPECT_FLOAT_EQ(car->acceleration, accel);
    EXPECT_FLOAT_EQ(car->motorSpeedMax, max);
    EXPECT_FLOAT_EQ(rev->AUX_MAX_ANGLE, 120.0f);
}

// While boosting, the tank may go below zero: five seconds of throttle take 0.01 to about -4.99.
// The frame that ends the boost still spares the car, and the next one finds it dry.
TEST_F(ControlsTest, BoostKeepsADryCarGoingUntilItEnds) {
    player->CreditBoost(1);
    car->fuelCapacityCurrent = 0.01f;
    car->shouldDrive = true;
    car->IsBoost();
    for (int s = 0; s < 5; ++s) {
        car->FrameStep(1.0f);
        EXPECT_FALSE(car->hasDied) << s;
    }
    EXPECT_LT(car->fuelCapacityCurrent, 0.0f);
    EXPECT_FALSE(car->isBoosting);
    car->FrameStep(1.0f / 60.0f);
    EXPECT_TRUE(car->hasDied);
    EXPECT_FALSE(car->shouldExplode);
}

// Every changed value is read before switching on, so the end can be checked against it, including
// the friction of the wheel's material.
TEST_F(ControlsTest, GodModeNeedsTimeAndUndoesItself) {
    const float accel = car->acceleration, max = car->motorSpeedMax, torque = car->currentMovingRotationForce;
    const float tyre = car->friction;
    auto wheelFriction = [] {
        return GameObject::Find("WheelRear")->GetComponent<Rigidbody2D>()->sharedMaterial()->friction;
    };

    car->ToggleGod();
    EXPECT_FALSE(car->isGod);  // 0.0 left

    // Far less than one frame's worth, so the next frame must use it up, stop at exactly zero and
    // switch off by itself.
    player->CreditGodMode(0.001f);
    car->ToggleGod();
    EXPECT_TRUE(car->isGod);
    EXPECT_FLOAT_EQ(car->acceleration, accel + 1000);
    EXPECT_FLOAT_EQ(car->motorSpeedMax, max + 2000);
    EXPECT_FLOAT_EQ(car->currentMovingRotationForce, 0.0f);
    EXPECT_FLOAT_EQ(wheelFriction(), 3.0f);

    car->FrameStep(1.0f / 60.0f);  // spends the last of it and switches off
    EXPECT_FALSE(car->isGod);
    EXPECT_FLOAT_EQ(player->godMode, 0.0f);
    EXPECT_FLOAT_EQ(car->acceleration, accel);
    EXPECT_FLOAT_EQ(car->motorSpeedMax, max);
    EXPECT_FLOAT_EQ(car->currentMovingRotationForce, torque);
    EXPECT_FLOAT_EQ(wheelFriction(), tyre);
}

// The two bonuses add up: 1000 and 500 on the acceleration, 2000 and 2000 on the top speed. Two
// seconds take 10 down to 8, and after switching off the remaining 8 must not shrink.
TEST_F(ControlsTest, GodModeSpendsOnlyWhileOnAndStacksWithBoost) {
    player->CreditGodMode(10.0f);
    player->CreditBoost(1);
    const float accel = car->acceleration, max = car->motorSpeedMax;
    car->ToggleGod();
    car->IsBoost();
    EXPECT_FLOAT_EQ(car->acceleration, accel + 1500);
    EXPECT_FLOAT_EQ(car->motorSpeedMax, max + 4000);
    car->FrameStep(2.0f);
    EXPECT_NEAR(player->godMode, 8.0f, 1e-5f);
    car->ToggleGod();  // switched off early: the rest is kept
    car->FrameStep(2.0f);
    EXPECT_NEAR(player->godMode, 8.0f, 1e-5f);
}

TEST_F(ControlsTest, AngularVelocityIsClampedEveryFrame) {
    for (float w : {400.0f, -400.0f, 120.0f}) {
        car->rb->SetAngularVelocity(w);
        car->FrameStep(0.0f);
        EXPECT_FLOAT_EQ(car->rb->angularVelocity(), std::clamp(w, -150.0f, 150.0f));
    }
}

// ---- pause, with the real frame loop ---------------------------------------------------------

class PauseTest : public DrivingTest {
  protected:
    CarController* car = nullptr;
    void SetUp() override {
        DrivingTest::SetUp();
        MakeWorld();
        FlatGround();
        car = MakeCar(TestSpec(), {10, 1.0f}, true);
        Seconds(1.0f);
    }
    // The running total for the first vehicle, which grows with each record, unlike kmMax, which
    // keeps the greatest.
    float LevelSum() { return LevelRecord()->kmMaxVehicle[0]; }
};

// The pause flag is set at once, but the time scale drops only between 0.5 and 0.6 s later.
// Resuming restores both immediately.
TEST_F(PauseTest, PauseFreezesTimeAfterADelay) {
    car->SetIsPaused(true);
    EXPECT_TRUE(car->isPaused);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    Seconds(0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.0f);
    car->SetIsPaused(false);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(car->isPaused);
}

// Resuming at 0.3 s must remove the waiting freeze. Left alone, it would stop time during the
// following second with no pause active.
TEST_F(PauseTest, AnEarlyResumeCancelsThePendingFreeze) {
    car->SetIsPaused(true);
    Seconds(0.3f);
    car->SetIsPaused(false);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    // And a pause after that freezes again, once.
    car->SetIsPaused(true);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.0f);
}

// Two rounds of pausing and resuming make four records, each adding the distance x. At about 10
// the total is near 40, while the greatest distance stays near 10.
TEST_F(PauseTest, EachPauseAndResumeRecordsTheLevel) {
    const float x = car->transform()->position().x;
    // The distance must be well above the 0.05 tolerance, or a wrong number of records could still
    // pass.
    ASSERT_GT(x, 5.0f);
    for (int i = 0; i < 2; ++i) {
        car->SetIsPaused(true);
        Seconds(0.7f);
        car->SetIsPaused(false);
        Seconds(0.1f);
    }
    EXPECT_NEAR(LevelSum(), 4 * x, 0.05f);
    EXPECT_NEAR(LevelRecord()->kmMax, x, 0.05f);
}

TEST_F(PauseTest, ThrottleDoesNothingWhilePaused) {
    car->SetIsPaused(true);
    car->IsDriving();
    const float before = car->auxMotor.motorSpeed;
    // At 0.4 s the freeze has not come yet and time still runs, so it is the pause flag that holds
    // the motor.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(car->auxMotor.motorSpeed, before);
    car->SetIsPaused(false);
    // The throttle was never released, so the motor picks up after the resume without a new press.
    Seconds(0.4f);
    EXPECT_LT(car->auxMotor.motorSpeed, -100.0f);
}

}  // namespace
}  // namespace rov::testing
