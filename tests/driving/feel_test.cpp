// How the cars drive, on real physics with the built-in driver: no flips on the flat, no
// tunnelling or blow-ups at boosted speed, and the per-vehicle feel figures (written out as a table
// when ROVANTA_FEEL_TABLE names a file).
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "driving/drive_bot.h"
#include "driving_fixture.h"
#include "platform/core/files.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

namespace rov::testing {
namespace {

// Runs cars on hand-made ground at 60 physics frames a second and checks speed, stability,
// climbing, air turning and range on one tank. A measurement starts with Fresh, which replaces the
// engine and lays the ground, then Place puts a car on it, and BotFrame or direct pedal calls
// followed by ticks move time on. The ground points are shared state, since Place reads its height
// from what Fresh stored. The later tests drive the car through a ScriptRunner instead and read
// back its exit code and the car's pedal flags, so there Fresh has to come before Start.
constexpr double kFrame = 1.0 / 60.0;

// Height of the polyline at x, held level beyond both ends. The points must be non-empty and
// sorted by x. Between (3, 0) and (15, 12), x = 9 gives t = 0.5 and a height of 6.
float GroundAt(const std::vector<Vector2>& pts, float x) {
    if (x <= pts.front().x) return pts.front().y;
    for (size_t i = 1; i < pts.size(); ++i)
        if (x <= pts[i].x) {
            // The divisor is above zero here: x is greater than the previous point's x, or an
            // earlier return would have been taken, and at most this point's x. Two points sharing
            // an x are therefore never divided.
            float t = (x - pts[i - 1].x) / (pts[i].x - pts[i - 1].x);
            return pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t;
        }
    return pts.back().y;
}

class FeelTest : public DrivingTest {
  protected:
    std::vector<Vector2> ground;

    void Fresh(std::vector<Vector2> points) {
        // The old engine is destroyed before the new one is built. Assigning make_unique directly
        // would construct the second while the first was still alive.
        engine.reset();
        Time::Reset();
        engine = std::make_unique<Engine>();
        ground = std::move(points);
        content::BuildGround(ground);
    }
    // A new car (or a fully upgraded one) standing on the ground at x.
    CarController* Place(const VehicleSpec& model, float x, bool upgraded = false) {
        // Bottom of the wheels relative to the car's origin. With wheelY -0.5 and radius 0.3 it is
        // -0.8, so the origin goes 0.85 above the ground and the wheels start 0.05 clear of it.
        const float lowest = model.wheelY - model.wheelRadius;
        CarController* c = MakeCar(model, {x, GroundAt(ground, x) - lowest + 0.05f}, true);
        if (upgraded) {
            Vehicle* v = c->GetComponent<Vehicle>();
            // Rank 5 with level 6 is the last upgrade step: 6 * 5 + 6 = 36 for the engine, the
            // count at which the motor reaches MAXSPEED before luck.
            v->rankEngine = v->rankFuel = v->rankGrip = 5;
            v->levelEngine = v->levelFuel = v->levelGrip = 6;
        }
        return c;
    }
    // One frame of the built-in driver's pedals, the way the bare command works them.
    void BotFrame(CarController* c) {
        // The decision takes the current throttle state as input, so the flags must still be those
        // of the last frame when it is called.
        DrivePedals p = DecideDrive(*c, c->shouldDrive);
        // Releases come before presses. When the driver goes from gas to brake within one frame,
        // the IsNeutral of the release has already run and the press has the last word.
        if (!p.gas && c->shouldDrive) {
            c->StopDriving();
            c->IsNeutral();
        }
        if (!p.brake && c->shouldReverse) {
            c->StopReversing();
            c->IsNeutral();
        }
        if (p.gas && !c->shouldDrive) c->IsDriving();
        if (p.brake && !c->shouldReverse) c->IsReversing();
        engine->Tick(kFrame);
    }
    // Rim speed of a wheel whose motor turns at the given degrees per second. A motor at 1700 with
    // a radius of 0.5 gives 29.7 rad/s, or about 14.8 units per second.
    static float SpeedOf(const VehicleSpec& model, float motor) {
        return motor * Mathf::Deg2Rad * model.wheelRadius;
    }

    // The seconds run to 95% of the peak speed, not to the peak itself, which is approached
    // slowly. The tilt is the largest absolute angle in degrees, to either side.
    struct TopSpeed {
        float speed = 0, seconds = 0, maxTilt = 0;
    };
    TopSpeed MeasureTopSpeed(const VehicleSpec& model, bool upgraded) {
        // The road is long enough for 25 seconds at up to 160 units per second, so the speed is
        // not cut short by its end.
        Fresh({{-60, 0}, {4000, 0}});
        CarController* c = Place(model, 0, upgraded);
        std::vector<float> vx;
        TopSpeed r;
        for (int f = 0; f < 60 * 25; ++f) {
            BotFrame(c);
            vx.push_back(c->rb->velocity().x);
            r.maxTilt = std::max(r.maxTilt, std::fabs(c->rb->rotation()));
        }
        for (float v : vx) r.speed = std::max(r.speed, v);
        // A second pass is needed because the 95% mark is known only once the whole run has been
        // recorded. If sample 150 is the first to reach it, the time is 2.5 s.
        for (size_t i = 0; i < vx.size(); ++i)
            if (vx[i] >= 0.95f * r.speed) {
                r.seconds = static_cast<float>(i) / 60.0f;
                break;
            }
        return r;
    }
    // From a standing start just before its foot, a climb 12 units high.
    bool Climbs(const VehicleSpec& model, float angle, bool upgraded) {
        // Horizontal length of a slope that rises 12 units: about 20.8 at 30 degrees, which puts
        // the crest near x = 23.8.
        const float run = 12.0f / std::tan(angle * Mathf::Deg2Rad);
        Fresh({{-60, 0}, {3, 0}, {3 + run, 12}, {200, 12}});
        CarController* c = Place(model, 0, upgraded);
        for (int f = 0; f < 60 * 25 && !c->hasDied; ++f) {
            BotFrame(c);
            // Success is 4 units past the crest, so a car that merely touches the top and rolls
            // back does not count. Dying or using up 25 seconds is a failure.
            if (c->transform()->position().x > 3 + run + 4) return true;
        }
        return false;
    }
    // Tries the angles in rising order and stops at the first failure, so the result is the last
    // angle of an unbroken row of successes, or 0 when even 10 degrees is too much.
    float SteepestClimb(const VehicleSpec& model, bool upgraded) {
        float best = 0;
        for (float a : {10.0f, 15.0f, 20.0f, 25.0f, 27.5f, 30.0f, 32.5f, 35.0f, 40.0f}) {
            if (!Climbs(model, a, upgraded)) break;
            best = a;
        }
        return best;
    }
    // Throttle held through a 1.5 s jump: the most the air control turns the car.
    float JumpTurn(const VehicleSpec& model, bool gas) {
        Fresh({{-60, 0}, {400, 0}});
        CarController* c = Place(model, 0);
        for (int f = 0; f < 40; ++f) engine->Tick(kFrame);
        // Launch speed for landing after 1.5 s from 1 unit up, from 1 + vy * t - 4.905 * t² = 0.
        // That gives (11.04 - 1) / 1.5, about 6.7 units per second upwards.
        const float vy = (4.905f * 1.5f * 1.5f - 1.0f) / 1.5f;
        c->transform()->SetPosition(c->transform()->position() + Vector3{0, 1.0f, 0});
        // The listed bodies get the same velocity, so the launch does not pull the wheels against
        // their joints.
        for (auto& b : c->rigidBodies) b->SetVelocity({8, vy});
        if (gas)
            c->IsDriving();
        else
            c->IsReversing();
        float most = 0;
        bool left = false;
        for (int f = 0; f < 60 * 4; ++f) {
            engine->Tick(kFrame);
            left = left || c->inAir;
            // Landing ends the measurement, but only after the car has been seen in the air and
            // the first frames are past. Without that guard a contact left over from standing
            // would end it at once.
            if (left && !c->inAir && f > 20) break;
            // Gas turns the car towards positive angles and the brake towards negative ones. The
            // extreme starts from 0, so a turn the wrong way leaves the result at 0.
            most = gas ? std::max(most, c->rb->rotation()) : std::min(most, c->rb->rotation());
        }
        return most;
    }
    // Rolling hills until the tank is empty.
    float TankDistance(const VehicleSpec& model, bool upgraded) {
        Fresh(content::TestGroundPoints());
        const float x0 = content::FindGroundFeature("hills")->x0 + 10;
        CarController* c = Place(model, x0, upgraded);
        // The run ends at death or after 400 simulated seconds. The distance is taken where the
        // car is at that moment, not at its farthest point.
        for (int f = 0; f < 60 * 400 && !c->hasDied; ++f) BotFrame(c);
        return c->transform()->position().x - x0;
    }
};

TEST_F(FeelTest, TheBotDrivesTheFlatWithoutFlippingAndReachesTheMotorsSpeed) {
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles) {
        SCOPED_TRACE(model.name);
        TopSpeed t = MeasureTopSpeed(model, false);
        EXPECT_LT(t.maxTilt, 50.0f);
        // A new car has rank 1 and level 1, which is 6 * 1 + 1 = 7 of the 36 engine steps. With a
        // range of 1000 to 4600 that is a motor speed of 1700.
        const float motor = model.MINSPEED + (model.MAXSPEED - model.MINSPEED) / 36.0f * 7.0f;
        EXPECT_NEAR(t.speed, SpeedOf(model, motor), 0.12f * SpeedOf(model, motor));
        EXPECT_GT(t.seconds, 0.5f);  // it takes a moment to get going
    }
}

TEST_F(FeelTest, BoostedGodModeStaysOnTopOfTheGroundAndInOnePiece) {
    const std::vector<Vector2> pts = content::TestGroundPoints();
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles) {
        SCOPED_TRACE(model.name);
        Fresh(pts);
        MakeWorld();
        player->CreditBoost(10);
        player->CreditGodMode(100);
        CarController* c = Place(model, 0, true);
        engine->Tick(kFrame);
        c->ToggleGod();
        float fastest = 0;
        for (int f = 0; f < 60 * 40; ++f) {
            // A boost that has run out is started again, so the car is kept near its highest speed
            // for as long as the credit allows.
            if (!c->isBoosting) c->IsBoost();
            BotFrame(c);
            for (auto& b : c->rigidBodies) {
                const Vector2 p = b->position();
                // Checked before the height, because a NaN position fails every comparison in
                // GroundAt and would be measured against the last point.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                // A body's centre may dip at most 0.1 below the surface. The assertion stops the
                // whole test at the first frame that breaks this.
                ASSERT_GT(p.y, GroundAt(pts, p.x) - 0.1f) << b->gameObject()->name << " at x " << p.x;
            }
            fastest = std::max(fastest, c->rb->velocity().magnitude());
        }
        EXPECT_FALSE(c->hasDied);
        EXPECT_GT(c->transform()->position().x, 300.0f);
        EXPECT_LT(fastest, 70.0f);
        // The wheels stay on their joints.
        for (auto* w : {c->frontWheel.get(), c->rearWheel.get()}) {
            // The joint keeps its anchor in the car's own space, so it is brought into world space
            // before it is compared with the wheel's position.
            const Vector2 anchor = c->transform()->TransformPoint(w->anchor());
            EXPECT_LT(Vector2::Distance(anchor, w->connectedBody()->position()), 1.0f);
        }
    }
}

TEST_F(FeelTest, UpgradesMakeAClearDifference) {
    const VehicleSpec& model = *VehicleCatalog::Get().ByTile(1);
    // The starter's engine range is kept narrow so a full engine stays drivable for a new
    // player; grip and tank carry the rest of the difference.
    EXPECT_GT(MeasureTopSpeed(model, true).speed, 1.3f * MeasureTopSpeed(model, false).speed);
    EXPECT_GT(TankDistance(model, true), 1.8f * TankDistance(model, false));
}

TEST_F(FeelTest, AirControlsTurnTheCarEitherWay) {
    for (int tile : {1, 6, 8}) {
        const VehicleSpec& model = *VehicleCatalog::Get().ByTile(tile);
        SCOPED_TRACE(model.name);
        EXPECT_GT(JumpTurn(model, true), 120.0f);
        EXPECT_LT(JumpTurn(model, false), -120.0f);
    }
}

// The figures for the notes: one row per vehicle, new and fully upgraded.
TEST_F(FeelTest, FeelTable) {
    // Without the variable the table is still built and the expectations below still run; only the
    // writing is left out.
    const char* out = std::getenv("ROVANTA_FEEL_TABLE");
    std::string table =
        "| # | vehicle | to top speed (s) | top speed (u/s) | top, upgraded | steepest climb | climb, "
        "upgraded | "
        "1.5 s jump: most turn | full flip? | one tank (u) | tank, upgraded |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const VehicleSpec& model : VehicleCatalog::Get().vehicles) {
        SCOPED_TRACE(model.name);
        const TopSpeed top = MeasureTopSpeed(model, false);
        const TopSpeed topUp = MeasureTopSpeed(model, true);
        const float climb = SteepestClimb(model, false), climbUp = SteepestClimb(model, true);
        const float turn = JumpTurn(model, true);
        const float tank = TankDistance(model, false), tankUp = TankDistance(model, true);
        // What the game needs of every car: the first climbs, the next fuel can (175 apart),
        // and upgrades that show.
        EXPECT_GE(climb, 20.0f);
        // Equality is allowed because the climbs are tested at fixed angles, and a new and an
        // upgraded car can both stop at the same one.
        EXPECT_GE(climbUp, climb);
        EXPECT_GT(tank, 175.0f);
        EXPECT_GT(topUp.speed, top.speed * 1.3f);
        table += fmt::format(
            "| {} | {} | {:.1f} | {:.1f} | {:.1f} | {:.1f}° | {:.1f}° | {:.0f}° | {} | {:.0f} | {:.0f} |\n",
            model.id, model.name + (model.electric ? " (electric)" : ""), top.seconds, top.speed, topUp.speed,
            climb, climbUp, turn, turn >= 360.0f ? "yes" : "no", tank, tankUp);
    }
    if (out) {
        ASSERT_TRUE(files::WriteAtomic(out, table));
    }
}

// ---- the script command ---------------------------------------------------------------------

class DriveCommandTest : public FeelTest {
  protected:
    ScriptRunner* runner = nullptr;
    // Keeps a plain pointer for the checks while the engine owns the runner. The command is
    // registered before the text is loaded, since loading already rejects lines that are wrong.
    void Start(const std::string& script) {
        auto r = std::make_unique<ScriptRunner>();
        runner = r.get();
        RegisterDriveCommand(*runner);
        engine->AdoptSystem(std::move(r));
        runner->LoadText(script, "test");
    }
    void TearDown() override {
        // The screen size is static and outlives the engine, so it is put back here for the tests
        // that follow.
        Canvas::SetScreenSize(1920, 1080);
        FeelTest::TearDown();
    }
};

TEST_F(DriveCommandTest, RefusesBadSeconds) {
    for (const char* bad : {"drive", "drive x", "drive -1", "drive 2 3"}) {
        ScriptRunner r;
        RegisterDriveCommand(r);
        EXPECT_FALSE(r.LoadText(bad, "bad")) << bad;
        // Exit code 2 marks a script refused at load time. A script that loads and then fails
        // while running gives 1, as in the test without a car.
        EXPECT_EQ(r.exitCode(), 2) << bad;
    }
}

TEST_F(DriveCommandTest, DrivesForTheGivenTimeThenLetsGo) {
    Fresh({{-60, 0}, {1000, 0}});
    CarController* c = Place(*VehicleCatalog::Get().ByTile(2), 0);
    Start("drive 3\n");
    for (int f = 0; f < 60 * 2; ++f) engine->Tick(kFrame);
    EXPECT_TRUE(c->shouldDrive);
    // Four seconds have now passed in total, one more than the command asked for, which leaves
    // time for the release.
    for (int f = 0; f < 60 * 2; ++f) engine->Tick(kFrame);
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(runner->exitCode(), 0);
    EXPECT_FALSE(c->shouldDrive);
    EXPECT_GT(c->transform()->position().x, 15.0f);
}

TEST_F(DriveCommandTest, StopsWhenTheRunEnds) {
    Fresh({{-60, 0}, {1000, 0}});
    CarController* c = Place(*VehicleCatalog::Get().ByTile(1), 0);
    engine->Tick(kFrame);
    // Written after the first frame, because set-up fills the tank. One unit then runs out well
    // before the 60 seconds requested.
    c->fuelCapacityCurrent = 1.0f;
    Start("drive 60\n");
    for (int f = 0; f < 60 * 5 && !runner->finished(); ++f) engine->Tick(kFrame);
    EXPECT_TRUE(c->hasDied);
    EXPECT_TRUE(runner->finished());
    // A run that ends early by the car's death counts as a success of the command.
    EXPECT_EQ(runner->exitCode(), 0);
}

TEST_F(DriveCommandTest, FailsWithoutACar) {
    Fresh({{-60, 0}, {100, 0}});
    Start("drive 1\n");
    engine->Tick(kFrame);
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(runner->exitCode(), 1);
    EXPECT_NE(runner->error().find("no car"), std::string::npos);
}

TEST_F(DriveCommandTest, PressesTheOnScreenPedalsWhenTheSceneHasThem) {
    Fresh({{-60, 0}, {1000, 0}});
    auto owned = std::make_unique<Input>();
    Input& input = *owned;
    engine->AdoptSystem(std::move(owned));
    Canvas::SetScreenSize(1280, 720);
    content::BuildTestGroundHud();
    CarController* c = Place(*VehicleCatalog::Get().ByTile(1), 0);
    Start("drive 1\n");
    // It waits for the wheels to touch down before the throttle.
    for (int f = 0; f < 30; ++f) engine->Tick(kFrame);
    EXPECT_TRUE(c->shouldDrive) << runner->error();
    // One pointer held down shows that the throttle came through the on-screen pedal and not
    // through a direct call to the car.
    EXPECT_EQ(input.pointersDown(), 1);
    for (int f = 0; f < 60 && !runner->finished(); ++f) engine->Tick(kFrame);
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(runner->exitCode(), 0) << runner->error();
    EXPECT_EQ(input.pointersDown(), 0);
    EXPECT_FALSE(c->shouldDrive);
}

}  // namespace
}  // namespace rov::testing
