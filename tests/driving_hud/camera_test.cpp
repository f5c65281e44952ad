// The camera's zoom and lead, the background's scrolling and wrap, and the trailing ground edge
// with the big fall.
#include <cmath>

#include "driving/camera_controller.h"
#include "hud_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

// The fixture puts a car at (10, 2) and a camera whose controller is given no target, so the
// controller has to find the car itself once frames run. Tests that need the camera placed or
// zoomed must therefore run a frame first, while the lead can be tested by calling UpdateLead
// directly.
class CameraTest : public HudTest {
  protected:
    CarController* car = nullptr;
    CameraController* cam = nullptr;
    Camera* camera = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        car = MakeCar({10, 2});
        GameObject* go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        // 6 is also the size wanted at height 0, so the zoom starts at its resting value and moves
        // only when a test changes the height.
        camera->orthographicSize = 6.0f;
        cam = go->AddComponent<CameraController>();
    }
};

// WantedSize stays at 6 below a height of 6, then becomes height plus 7, up to 45. The jump at 6
// is intended: 5.9 still gives 6, but 6.0 gives 13.
TEST(CameraZoom, WantedSizeStepsUpAtSixAndCapsAt45) {
    struct Case {
        float height, want;
    };
    // The last two rows sit on both sides of the cap: 38 + 7 is exactly 45, and 40 + 7 = 47 is cut
    // back to 45.
    const Case cases[] = {{0, 6}, {5.9f, 6}, {6.0f, 13}, {20, 27}, {38, 45}, {40, 45}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CameraController::WantedSize(c.height), c.want) << c.height;
}

TEST_F(CameraTest, FindsTheCarThenZoomsTowardsTheWantedSize) {
    // One frame is enough for the controller to pick up the car as its target; the assertion stops
    // the test here if it did not.
    Frames(1);
    ASSERT_EQ(cam->target.get(), car->transform());
    // Lowering the ground mark instead of raising the car gives the height without moving the
    // camera's target.
    car->lastGroundHeight = 2.0f - 14.0f;  // 14 above the take-off point: wants 21
    const float dt = 0.1f;
    engine->Tick(dt);
    // A step covers the share dt of the remaining gap, so 15 x 0.1 takes the size from 6 to 7.5.
    EXPECT_NEAR(camera->orthographicSize, 6.0f + (21.0f - 6.0f) * dt, 1e-4f);
    // Each tick leaves nine tenths of the gap, so the size closes in on 21 without ever being set
    // to it; 200 ticks bring the rest far below the tolerance.
    for (int i = 0; i < 200; ++i) engine->Tick(dt);
    EXPECT_NEAR(camera->orthographicSize, 21.0f, 1e-2f);
    car->lastGroundHeight = 2.0f;
    for (int i = 0; i < 200; ++i) engine->Tick(dt);
    EXPECT_NEAR(camera->orthographicSize, 6.0f, 1e-2f);
}

TEST_F(CameraTest, LeadFollowsThePedalsAndTheEngine) {
    struct Case {
        const char* what;
        bool drive, reverse;
        float speedShare;  // motorSpeedMax / MAXSPEED
        float start, want;
    };
    const float dt = 0.1f;
    // Start values are picked to tell a limit from a plain step. The boosted engine starts at 2.9:
    // with the share held to 1 it reaches 2.96, while a doubled rate would run into the cap and
    // give 3. In the last row a step of 0.02 from 0.015 would end at -0.005, so the lead must stop
    // at 0.
    const Case cases[] = {
        {"full throttle: 0.6 a second", true, false, 1.0f, 1.0f, 1.0f + 0.6f * dt},
        {"half the engine: 0.3 a second", true, false, 0.5f, 1.0f, 1.0f + 0.3f * dt},
        {"capped at 3", true, false, 1.0f, 2.99f, 3.0f},
        {"a boosted engine is still capped", true, false, 2.0f, 2.9f, 2.9f + 0.6f * dt},
        {"reverse pulls back", false, true, 1.0f, 1.0f, 1.0f - 0.45f * dt},
        {"reverse stops at -1", false, true, 1.0f, -0.99f, -1.0f},
        {"released: back to the middle", false, false, 1.0f, 1.0f, 1.0f - 0.2f * dt},
        {"released from behind", false, false, 1.0f, -0.5f, -0.5f + 0.2f * dt},
        {"a hair from the middle snaps", false, false, 1.0f, 0.005f, 0.0f},
        {"never past the middle", false, false, 1.0f, 0.015f, 0.0f},
    };
    for (const Case& c : cases) {
        // Every input is set again for each case, because all cases share one car and one
        // controller.
        car->shouldDrive = c.drive;
        car->shouldReverse = c.reverse;
        car->motorSpeedMax = car->MAXSPEED * c.speedShare;
        cam->offset.x = c.start;
        cam->UpdateLead(dt);
        EXPECT_NEAR(cam->offset.x, c.want, 1e-5f) << c.what;
    }
}

// The controller places the camera before it updates the lead. Swapping the two steps would shift
// x by this frame's lead growth, far more than the tolerance of 1e-5.
TEST_F(CameraTest, CameraSitsAtTheCarPlusTheLeadOfTheFrameBefore) {
    Frames(1);
    car->shouldDrive = true;
    // Y and z are given distinct values to show that the whole offset is added: 2 + 0.5 gives 2.5,
    // and the car's z of 0 leaves -10.
    cam->offset = {1.0f, 0.5f, -10.0f};
    engine->Tick(0.1);
    const Vector3 p = cam->transform()->position();
    EXPECT_NEAR(p.x, 10.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.5f, 1e-5f);
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);
    // The lead did grow during the same tick, so the position above really used the older value
    // and not one that stood still.
    EXPECT_GT(cam->offset.x, 1.0f);
}

// ---- background --------------------------------------------------------------------------------

class ParallaxTest : public HudTest {
  protected:
    RectTransform* rect = nullptr;
    BackgroundParallax* layer = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        Canvas* canvas = ui::CreateCanvas("Backdrop");
        rect = ui::MakeRect(canvas->transform(), "Layer", ui::kBottom, {0, 0}, {100, 100});
        layer = rect->gameObject()->AddComponent<BackgroundParallax>();
        // A factor and a limit of 1 keep the expected numbers plain; the tests override them where
        // they matter.
        layer->parallaxEffect = 1.0f;
        layer->positiveLimit = 1.0f;
    }
};

// Scroll moves the layer by speed x 0.0218 x its factor. The speed is the length of the velocity,
// and only the sign of its x picks the direction, with zero counting as right.
TEST_F(ParallaxTest, ScrollsAgainstTheCarAndWrapsAtTheLimit) {
    struct Case {
        const char* what;
        Vector2 velocity;
        float parallax, start, want;
    };
    // For (6, 8) the length is 10, hence 0.218. Starting at -0.9 the step would reach -1.118,
    // beyond the limit of 1, so x goes to 0 and the excess is dropped rather than carried over.
    const Case cases[] = {
        {"right at 10: left 0.218", {10, 0}, 1.0f, 0.0f, -0.218f},
        {"left at 10: right 0.218", {-10, 0}, 1.0f, 0.0f, 0.218f},
        {"straight up counts as right", {0, 5}, 1.0f, 0.0f, -0.109f},
        {"uphill uses the whole speed", {6, 8}, 1.0f, 0.0f, -0.218f},
        {"the layer's own factor", {10, 0}, 0.5f, 0.0f, -0.109f},
        {"past minus the limit: back to 0", {10, 0}, 1.0f, -0.9f, 0.0f},
        {"past the limit: back to 0", {-10, 0}, 1.0f, 0.9f, 0.0f},
        {"at rest", {0, 0}, 1.0f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        layer->parallaxEffect = c.parallax;
        // The height of 7 only has to be something other than 0, so that a write to y would show.
        rect->anchoredPosition = {c.start, 7.0f};
        layer->Scroll(c.velocity);
        EXPECT_NEAR(rect->anchoredPosition.x, c.want, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 7.0f) << c.what;
    }
}

TEST_F(ParallaxTest, WaitsForThePlayerAndStopsWhilePaused) {
    Frames(3);
    EXPECT_FALSE(layer->cameraReady) << "nothing tagged Player yet";
    CarController* car = MakeCar({0, 5});
    GameObject* body = car->gameObject();
    auto* rb = body->AddComponent<Rigidbody2D>();
    // Without gravity the velocity set below stays at (10, 0), and each physics step scrolls by
    // the same amount.
    rb->SetGravityScale(0.0f);
    car->rb = rb;
    Frames(2);
    EXPECT_TRUE(layer->cameraReady);
    EXPECT_EQ(layer->target.get(), body->transform());

    // With the limit of 1 from the fixture, five steps of 0.218 would add up to 1.09 and wrap to
    // 0, so the limit is moved out of the way.
    layer->positiveLimit = 1000.0f;
    rb->SetVelocity({10, 0});
    rect->anchoredPosition = {0, 0};
    engine->Tick(0.1);  // five physics steps
    // Scrolling happens once per physics step, not once per frame. Multiplying by the engine's own
    // step count keeps the check right if rounding changes how many steps fit into the tick.
    EXPECT_NEAR(rect->anchoredPosition.x, -0.218f * engine->fixedStepsLastFrame(), 1e-3f);

    // The test leaves the body's velocity alone, so the layer has to stop because of the flag and
    // not because the car stands still.
    car->isPaused = true;
    const float x = rect->anchoredPosition.x;
    engine->Tick(0.1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, x);
}

// ---- trailing ground edge ----------------------------------------------------------------------

class FollowerTest : public HudTest {
  protected:
    CarController* car = nullptr;
    ColliderFollower* follower = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        car = MakeCar({0, 0});
        GameObject* go = GameObject::Create("TrailingGround");
        go->tag = "Ground";
        auto* edge = go->AddComponent<EdgeCollider2D>();
        // In local coordinates this is a wall 40 high at x = 0 with a floor running 60 back from
        // its foot, so the object's position is the foot of the wall.
        edge->SetPoints({{0, 40}, {0, 0}, {-60, 0}});
        // It starts as a trigger so that the first test can see the follower make it solid.
        edge->SetIsTrigger(true);
        follower = go->AddComponent<ColliderFollower>();
    }
    Vector3 Edge() const { return follower->transform()->position(); }
};

TEST_F(FollowerTest, KeepsTheEdge27BehindAnd10BelowAtMostEveryFifthOfASecond) {
    Frames(2);
    EXPECT_FALSE(follower->col->isTrigger()) << "made solid";
    car->transform()->localPosition = {20, 3};
    Frames(30);
    EXPECT_EQ(Edge(), Vector3(0, 0, 0)) << "within 27: stays";

    car->transform()->localPosition = {60, 5};
    // The check runs every 0.2 s: within that time the edge has moved once, to the car's new place.
    for (int i = 0; i < 13; ++i) engine->Tick(1.0 / 60.0);
    // The edge lands at the car's place less the two distances: 60 - 27 = 33 across and 5 - 10 =
    // -5 up.
    EXPECT_NEAR(Edge().x, 33.0f, 1e-4f);
    EXPECT_NEAR(Edge().y, -5.0f, 1e-4f);
    EXPECT_NEAR(Edge().z, -0.1f, 1e-4f);

    car->transform()->localPosition = {80, 9};  // 47 ahead now
    engine->Tick(0.05);
    EXPECT_NEAR(Edge().x, 33.0f, 1e-4f) << "not before the next check";
    // Together with the 0.05 above, these twelve frames make 0.25 s, enough for the next check to
    // fall due. The edge then goes to 80 - 27 = 53 and 9 - 10 = -1.
    for (int i = 0; i < 12; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_NEAR(Edge().x, 53.0f, 1e-4f);
    EXPECT_NEAR(Edge().y, -1.0f, 1e-4f);
}

// The run ends when the car is 25 or more behind the edge. Both positions tried are at y = -30, so
// the distance behind is what makes the difference.
TEST_F(FollowerTest, TheBigFallEndsTheRunOnceWithTheAchievementWhenSignedIn) {
    struct Case {
        const char* what;
        bool signedIn;
        size_t unlocks;
    };
    const Case cases[] = {{"signed in", true, 1}, {"not signed in", false, 0}};
    for (const Case& c : cases) {
        // A new fake for each case starts the call counts at zero.
        auto games = std::make_shared<FakeGameServices>();
        games->SetAuthenticated(c.signedIn);
        Services s = Services::Offline();
        s.gameServices = games;
        ScopedServices scope(s);

        car->hasDied = false;
        car->transform()->localPosition = {0, 0};
        follower->transform()->SetPosition({0, 0, 0});
        // The follower's fall check fires once and does not return, so the second case needs a new
        // one. The copy is made before the original is destroyed, and the pointer must be renewed
        // before anything uses it.
        GameObject* fresh = Instantiate(follower->gameObject());
        DestroyImmediate(follower->gameObject());
        follower = fresh->GetComponent<ColliderFollower>();
        Frames(3);

        car->transform()->localPosition = {-24.9f, -30};  // not yet: 24.9 behind
        follower->limit = 1000.0f;                        // keep the edge where it is
        for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60.0);
        EXPECT_FALSE(car->hasDied) << c.what;

        car->transform()->localPosition = {-25.0f, -30};
        for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60.0);
        EXPECT_TRUE(car->hasDied) << c.what;
        // The unlock is handed to a worker. Waiting for it makes a count of 1 dependable, and
        // makes a count of 0 mean that no call was made rather than that it is late.
        games->Worker().WaitIdle();
        EXPECT_EQ(games->Calls().Count("UnlockAchievement"), c.unlocks) << c.what;
        if (c.unlocks) {
            EXPECT_EQ(games->UnlockedAchievements(), std::vector<std::string>{"achievement_oopsie"});
        }

        // After a revive the check does not come back in this level.
        car->hasDied = false;
        // The car is still 25 behind for these one and a half seconds, so a check that was still
        // running would end the run again.
        for (int i = 0; i < 90; ++i) engine->Tick(1.0 / 60.0);
        EXPECT_FALSE(car->hasDied) << c.what;
        EXPECT_EQ(games->Calls().Count("UnlockAchievement"), c.unlocks) << c.what;
    }
}

TEST_F(FollowerTest, GodModeDoesNotSaveABigFall) {
    car->isGod = true;
    Frames(2);
    follower->limit = 1000.0f;
    // 40 behind is well past the 25 that ends a run, so only god mode could keep the car alive
    // here.
    car->transform()->localPosition = {-40.0f, -30};
    for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_TRUE(car->hasDied);
}

}  // namespace
