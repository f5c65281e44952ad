// Set-up and tuning: luck, engine, fuel and grip, skins, the day's luck draw.
#include <optional>

#include "driving/luck.h"
#include "driving_fixture.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"

namespace rov::testing {
namespace {

// Checks how ranks, levels and luck turn into a car's motor speed, tank, grip and springs, and how
// skins and start values are set. The luck tests call plain functions with a number or a date. The
// others go through Tune, which fixes the luck, makes a car, writes its ranks and levels and then
// has the car derive its values again, so the results can be read without running a frame. Tables
// that need several worlds call TearDown and SetUp between rows, because luck and cars live in the
// world.
struct LuckCase {
    int luck, bonus, penalty;
};

TEST(Luck, StepsPerLuckBand) {
    // Bonus counts for 50 and up, penalty for 49 and down; both truncate a single-precision product.
    const LuckCase cases[] = {{0, 0, 3},  {1, 0, 2},  {33, 0, 2}, {34, 1, 1}, {49, 1, 1},
                              {50, 1, 1}, {66, 1, 1}, {67, 2, 0}, {99, 2, 0}, {100, 3, 0}};
    for (const LuckCase& c : cases) {
        SCOPED_TRACE(c.luck);
        // Only the function that applies to the row's band is called. The steps change at thirds:
        // 66 gives a bonus of 1, 67 gives 2, and the full 3 comes only at 100.
        if (c.luck >= 50) {
            EXPECT_EQ(luck::Bonus(c.luck), c.bonus);
        } else {
            EXPECT_EQ(luck::Penalty(c.luck), c.penalty);
        }
    }
}

TEST(Luck, FirstAndSecondOfFebruaryDrawFixedSets) {
    // Seeds 32 and 33, whatever the year; pinned so a change of generator or mapping shows.
    EXPECT_EQ(luck::DayOfYear(2025, 2, 1), 32);
    EXPECT_EQ(luck::DayOfYear(2024, 2, 1), 32);
    EXPECT_EQ(luck::DayOfYear(2025, 2, 2), 33);
    EXPECT_EQ(luck::Draw(32), (luck::Table{48, 10, 65, 38, 66}));
    EXPECT_EQ(luck::Draw(33), (luck::Table{38, 40, 42, 25, 13}));
    // The same seed must give the same table again, so a draw may not depend on earlier draws.
    EXPECT_EQ(luck::Draw(32), luck::Draw(32));
}

TEST(Luck, DayOfYearEdges) {
    EXPECT_EQ(luck::DayOfYear(2023, 12, 31), 365);
    EXPECT_EQ(luck::DayOfYear(2024, 12, 31), 366);
    // In a leap year 31 + 29 + 1 = 61.
    EXPECT_EQ(luck::DayOfYear(2024, 3, 1), 61);
    // Dates that do not exist give 0, which no real day uses, since days count from 1.
    EXPECT_EQ(luck::DayOfYear(2023, 2, 29), 0);
    EXPECT_EQ(luck::DayOfYear(2023, 13, 1), 0);
    // Runs through the seeds of a leap year, and both ends of the range 0 to 100 are allowed.
    for (int day = 1; day <= 366; ++day)
        for (int v : luck::Draw(day)) ASSERT_TRUE(v >= 0 && v <= 100) << day;
}

class TuningTest : public DrivingTest {
  protected:
    void SetUp() override {
        DrivingTest::SetUp();
        MakeWorld();
    }
    // Makes a car with the given ranks and levels. The luck applies to all five areas; without one
    // the game manager is removed, so that no adjustment is made.
    CarController* Tune(int rankE, int levelE, int rankF, int levelF, int rankG, int levelG,
                        std::optional<int> L) {
        if (L)
            gm->luck = {*L, *L, *L, *L, *L};
        else
            DestroyImmediate(gm->gameObject());
        CarController* c = MakeCar();
        Vehicle* v = c->GetComponent<Vehicle>();
        v->rankEngine = static_cast<uint16_t>(rankE);
        v->levelEngine = static_cast<uint16_t>(levelE);
        v->rankFuel = static_cast<uint16_t>(rankF);
        v->levelFuel = static_cast<uint16_t>(levelF);
        v->rankGrip = static_cast<uint16_t>(rankG);
        v->levelGrip = static_cast<uint16_t>(levelG);
        // The increments come first, because GetVehicleInfo multiplies them by the upgrade steps.
        // Both are called again here since the ranks were written after the car was made.
        c->DeriveIncrements();
        c->GetVehicleInfo();
        return c;
    }
};

TEST_F(TuningTest, DerivedIncrements) {
    CarController* c = Tune(1, 1, 1, 1, 1, 1, 50);
    // The engine's range is spread over 36 steps, so 100 a step means 3600 between MINSPEED and
    // MAXSPEED. The fuel range is spread over 30, from 10 to 40.
    EXPECT_FLOAT_EQ(c->INCREMENT_SPEED_CAP, 100.0f);
    EXPECT_FLOAT_EQ(c->INCREMENT_FUEL_CAP, 1.0f);
    EXPECT_FLOAT_EQ(c->INCREMENT_SUSPENSION, 0.1f);
}

// The steps are 6 * rank + level, then luck. Rank 3 and level 6 make 24, and a luck of 67 adds 2
// for 26. A penalty is taken off only when the count is greater than it, so 2 steps with a penalty
// of 3 stay 2.
struct EngineCase {
    int rank, level;
    std::optional<int> luck;
    int steps;  // after luck
    bool trail;
};

TEST_F(TuningTest, EngineStepsLuckAndTrail) {
    // TestSpec: MINSPEED 1000 plus 100 per step.
    const EngineCase cases[] = {
        {1, 1, 60, 8, false},            // lucky: +1
        {1, 1, 10, 5, false},            // unlucky: -2
        {1, 1, std::nullopt, 7, false},  // no game manager: no adjustment
        {3, 1, 60, 20, false},
        {3, 6, 40, 23, false},           // 24 - 1
        {3, 6, 60, 25, false},           // 25: still no trail
        {3, 6, 67, 26, true},            // 26: trail
        {5, 6, std::nullopt, 36, true},  // fully upgraded reaches MAXSPEED
        {5, 6, 100, 39, true},           // lucky drivers go beyond it
        {0, 2, 0, 2, false},             // a count not above the penalty is kept
    };
    for (const EngineCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rank << "/" << k.level << " luck " << k.luck.value_or(-1));
        // The test framework does this once per test, not per row, so the world is torn down and
        // rebuilt by hand. The framework's own TearDown then clears the last row.
        TearDown();
        SetUp();
        CarController* c = Tune(k.rank, k.level, 1, 1, 1, 1, k.luck);
        const float max = 1000.0f + 100.0f * static_cast<float>(k.steps);
        EXPECT_FLOAT_EQ(c->motorSpeedMax, max);
        EXPECT_FLOAT_EQ(c->breakForce, max * 0.08f);
        EXPECT_EQ(c->shouldTrail, k.trail);
        // Negative because the motor turns the wheels forward with negative speeds. At 26 steps
        // the limit is 3600 * -0.8 = -2880; without a trail it stays at -6000.
        EXPECT_FLOAT_EQ(c->trailLimitSpeed, k.trail ? max * -0.8f : -6000.0f);
    }
}

// The tank counts 6 * (rank - 1) + level steps, so rank 2 and level 3 make 9 and a tank of 19.
// Burn falls by 5% only when luck is above 75.
struct FuelCase {
    int rank, level, luck;
    float tank, consumption;
};

TEST_F(TuningTest, FuelTankAndLuckyBurn) {
    // TestSpec: MIN_FUEL_CAP 10 plus 1 per step, burn 1.
    const FuelCase cases[] = {
        {1, 1, 50, 11, 1.0f}, {1, 6, 50, 16, 1.0f},  {5, 6, 50, 40, 1.0f},
        {2, 3, 0, 19, 1.0f},  // luck leaves the tank alone
        {1, 1, 75, 11, 1.0f}, {1, 1, 76, 11, 0.95f}, {1, 1, 100, 11, 0.95f},
    };
    for (const FuelCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rank << "/" << k.level << " luck " << k.luck);
        TearDown();
        SetUp();
        CarController* c = Tune(1, 1, k.rank, k.level, 1, 1, k.luck);
        EXPECT_FLOAT_EQ(c->fuelCapacityMax, k.tank);
        // The tuning also fills the tank, so anything that sets the fuel by hand has to do so
        // afterwards.
        EXPECT_FLOAT_EQ(c->fuelCapacityCurrent, k.tank);
        EXPECT_FLOAT_EQ(c->fuelConsumption, k.consumption);
    }
}

// A penalty can be taken off the springs twice, each time only if the count is greater than it,
// while a bonus is added once: 30 steps with luck 100 make 33.
struct GripCase {
    int rank, level, luck;
    int frictionSteps;  // before luck
    int springSteps;    // after luck; may be negative
};

TEST_F(TuningTest, GripFrictionSpringAndNoseTorque) {
    // TestSpec: MIN_SUSPENSION 2 plus 0.1 Hz per step.
    const GripCase cases[] = {
        {1, 1, 0, 1, -2},    // 1 - 3 = -2, not above 3: kept
        {3, 2, 20, 14, 10},  // 14 - 2 = 12 > 2, so 12 - 2
        {1, 3, 40, 3, 1},    // 3 - 1 = 2 > 1, so 2 - 1
        {1, 1, 60, 1, 2},   {5, 6, 100, 30, 33}, {5, 6, 50, 30, 31},
    };
    for (const GripCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.rank << "/" << k.level << " luck " << k.luck);
        TearDown();
        SetUp();
        CarController* c = Tune(1, 1, 1, 1, k.rank, k.level, k.luck);
        // Friction uses the steps without luck. For 14 steps it is 14 / 72 + 0.3, about 0.494,
        // whatever the luck.
        const float friction = static_cast<float>(k.frictionSteps) / 72.0f + 0.3f;
        EXPECT_FLOAT_EQ(c->friction, friction);
        EXPECT_FLOAT_EQ(c->bounciness, 0.0f);
        for (const char* wheel : {"WheelRear", "WheelFront"}) {
            auto* body = GameObject::Find(wheel)->GetComponent<Rigidbody2D>();
            // An assertion and not an expectation, because the next lines go through this pointer.
            ASSERT_TRUE(body->sharedMaterial());
            EXPECT_FLOAT_EQ(body->sharedMaterial()->friction, friction);
            EXPECT_FLOAT_EQ(body->sharedMaterial()->bounciness, 0.0f);
        }
        const float hz = 2.0f + 0.1f * static_cast<float>(k.springSteps);
        EXPECT_NEAR(c->auxSuspension.frequency, hz, 1e-5f);
        EXPECT_NEAR(c->frontWheel->suspension().frequency, hz, 1e-5f);
        EXPECT_NEAR(c->rearWheel->suspension().frequency, hz, 1e-5f);
        EXPECT_FLOAT_EQ(c->rearWheel->suspension().dampingRatio, 0.7f);
        EXPECT_FLOAT_EQ(c->rearWheel->suspension().angle, 90.0f);
        // Stiffer springs come with less torque: 10 steps give 3 Hz and 38, while -2 steps give
        // 1.8 Hz and 48.8.
        const float torque = 47.0f - 0.9f * static_cast<float>(k.springSteps);
        EXPECT_NEAR(c->currentMovingRotationForce, torque, 1e-4f);
        EXPECT_NEAR(c->currentMovingRotationForceAUX, torque, 1e-4f);
    }
}

TEST_F(TuningTest, WheelsTakeTheBodysGravityScale) {
    CarController* c = MakeCar();
    // Changed after the car was made, so the wheels follow only because GetVehicleInfo copies the
    // scale again.
    c->rb->SetGravityScale(0.65f);
    c->GetVehicleInfo();
    EXPECT_FLOAT_EQ(GameObject::Find("WheelRear")->GetComponent<Rigidbody2D>()->gravityScale(), 0.65f);
    EXPECT_FLOAT_EQ(GameObject::Find("WheelFront")->GetComponent<Rigidbody2D>()->gravityScale(), 0.65f);
}

TEST_F(TuningTest, SkinsPickBodyAndWheelSprites) {
    CarController* c = MakeCar();
    auto sprite = [](const char* n) {
        auto s = std::make_shared<Sprite>();
        s->name = n;
        return s;
    };
    c->skins = {sprite("body0"), sprite("body1"), sprite("body2")};
    c->wheelSkins = {sprite("wheel0"), sprite("wheel1")};
    // There are three bodies but two wheel sprites, so skin 2 falls back to the last wheel.
    const std::pair<int, const char*> wheelFor[] = {{0, "wheel0"}, {1, "wheel1"}, {2, "wheel1"}};
    for (auto [skin, wheel] : wheelFor) {
        selector->vehicleSkin[0] = skin;
        c->ApplySkins();
        EXPECT_EQ(c->spriteRenderer->sprite->name, "body" + std::to_string(skin));
        EXPECT_EQ(c->spriteRendererWheelFront->sprite->name, wheel);
        EXPECT_EQ(c->spriteRendererWheelRear->sprite->name, wheel);
    }
}

// The offset is the start position cut towards zero and negated. Rounding down instead would turn
// -1.3 into 2 rather than 1.
struct OffsetCase {
    float x;
    int offset;
};

TEST_F(TuningTest, SetUpOffsetAndHud) {
    const OffsetCase cases[] = {{5.7f, -5}, {-1.3f, 1}, {0.0f, 0}, {8.0f, -8}};
    for (const OffsetCase& k : cases) {
        SCOPED_TRACE(k.x);
        TearDown();
        SetUp();
        // The text is created before the car, which picks it up by the time its first frame is
        // over.
        auto* hud = GameObject::Create("DistanceTraveled");
        auto* text = hud->AddComponent<Text>();
        CarController* c = MakeCar(TestSpec(), {k.x, 20});
        Frames(1);
        EXPECT_EQ(c->offset, k.offset);
        EXPECT_EQ(c->score.get(), text);
        // From a height of 20 the car has touched nothing yet, so it must count as airborne from
        // the start.
        EXPECT_TRUE(c->inAir && c->reallyInAir);
        EXPECT_FLOAT_EQ(c->auxMotor.maxMotorTorque, 10000.0f);
    }
}

TEST_F(TuningTest, AccelerationComesFromTheFirstDriverOnce) {
    CarController* c = MakeCar(TestSpec(), {0, 20}, true);
    Driver* d = Driver::instance.get();
    ASSERT_TRUE(d);
    // A few frames for the car to take over the driver's value; it has to be above zero for the
    // rest of the test to mean anything.
    Frames(3);
    EXPECT_FLOAT_EQ(c->acceleration, d->currentAcceleration);
    EXPECT_GT(c->acceleration, 0.0f);
    // Later changes of the driver's response are not picked up while the car has one.
    const float before = c->acceleration;
    d->currentAcceleration = 5.0f;
    Frames(3);
    EXPECT_FLOAT_EQ(c->acceleration, before);
}

}  // namespace
}  // namespace rov::testing
