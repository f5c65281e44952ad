// Box2D's frame follows an anchor body; everything in and out of the physics layer stays in
// world coordinates, and far from the world's origin a car still rolls like it does near it.
#include <cmath>
#include <string>
#include <vector>

#include "physics_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

class OriginTest : public PhysicsTest {
  protected:
    // A body with two sprung, driven wheels at `at`.
    Rigidbody2D* Car(Vector2 at) {
        GameObject* root = GameObject::Create("Car");
        root->transform()->localPosition = at;
        auto* body = root->AddComponent<Rigidbody2D>();
        body->SetMass(5.0f);
        root->AddComponent<BoxCollider2D>()->SetSize({1.6f, 0.5f});
        for (float x : {-0.55f, 0.55f}) {
            GameObject* w = GameObject::Create("Wheel", root->transform());
            w->transform()->localPosition = {x, -0.4f};
            w->AddComponent<Rigidbody2D>();
            w->AddComponent<CircleCollider2D>()->SetRadius(0.34f);
            auto* j = root->AddComponent<WheelJoint2D>();
            j->SetConnectedBody(w->GetComponent<Rigidbody2D>());
            j->SetAnchor({x, -0.4f});
            j->SetSuspension({0.7f, 4.0f, 90.0f});
            j->SetUseMotor(true);
            j->SetMotor({-900.0f, 10000.0f});
        }
        return body;
    }
};

TEST_F(OriginTest, AFarCarDrivesLikeANearOneAndReportsWorldCoordinates) {
    struct Case {
        float startX, shiftEvery;
    };
    // Near the origin without shifting is the reference; far away the frame must follow.
    const Case cases[] = {{10.0f, 0.0f}, {100000.0f, 64.0f}, {10.0f, 8.0f}};
    float referenceTravel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startX);
        Engine e;
        PhysicsWorld& w = PhysicsWorld::Get();
        w.originShiftDistance = c.shiftEvery;
        GameObject* ground = EdgeGround(0.0f, c.startX - 50.0f, c.startX + 400.0f);
        Rigidbody2D* car = Car({c.startX, 0.85f});
        w.SetOriginAnchor(car);
        for (int i = 0; i < 250; ++i) e.Tick(Time::fixedDeltaTime);
        float x = car->transform()->position().x;
        float travel = x - c.startX;
        EXPECT_GT(travel, 20.0f);
        // Still standing on the ground, in world coordinates.
        EXPECT_NEAR(car->transform()->position().y, car->position().y, 1e-3f);
        EXPECT_GT(car->position().y, 0.3f);
        EXPECT_LT(car->position().y, 1.0f);
        EXPECT_NEAR(car->position().x, x, 0.01f);
        RaycastHit2D hit = Physics2D::Raycast({x + 5.0f, 5.0f}, {0, -1}, 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject(), ground);
        EXPECT_NEAR(hit.point.x, x + 5.0f, 0.01f);
        EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
        EXPECT_EQ(Physics2D::OverlapPoint({x, car->position().y}), car->GetComponent<BoxCollider2D>());
        Rect b = ground->GetComponent<EdgeCollider2D>()->bounds();
        EXPECT_NEAR(b.x, c.startX - 50.0f, 0.05f);
        if (c.shiftEvery > 0) {
            EXPECT_GT(w.originShifts(), 0);
            EXPECT_LE(std::fabs(x - w.origin().x), c.shiftEvery + 1.0f);
        } else {
            EXPECT_EQ(w.originShifts(), 0);
            referenceTravel = travel;
        }
        // The same car on the same ground covers the same distance, near or far.
        EXPECT_NEAR(travel, referenceTravel, 0.05f);
    }
}

TEST_F(OriginTest, AShiftMovesNothingTheGameCanSee) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.originShiftDistance = 0.0f;  // shifted by hand below
    std::vector<std::string> log;
    GameObject* ground = EdgeGround(0.0f, 3000.0f, 3400.0f);
    Rigidbody2D* car = Car({3010.0f, 0.85f});
    auto* watch = car->transform()->GetChild(0)->gameObject()->AddComponent<ContactLog>();  // a wheel
    watch->id = "wheel";
    watch->log = &log;
    GameObject* pickup = GameObject::Create("Coin");
    pickup->transform()->localPosition = {3040.0f, 0.6f};
    pickup->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
    Step(60);
    ASSERT_FALSE(log.empty());  // resting on the ground: stays are being reported
    struct Pose {
        Vector3 car, wheel;
        Vector2 body, velocity;
        float rotation;
    };
    auto pose = [&] {
        return Pose{car->transform()->position(), car->transform()->GetChild(0)->position(), car->position(),
                    car->velocity(), car->rotation()};
    };
    Pose before = pose();
    RaycastHit2D down = Physics2D::Raycast({3020.0f, 3.0f}, {0, -1}, 10.0f);
    int enters = watch->enters, exits = watch->exits;

    w.ShiftOriginTo(3008.0, 0.0);
    EXPECT_EQ(w.originShifts(), 1);
    EXPECT_EQ(w.origin().x, 3008.0f);
    Pose after = pose();
    // Whole-unit shifts are exact: not one bit of what the game reads changes.
    EXPECT_EQ(after.car.x, before.car.x);
    EXPECT_EQ(after.car.y, before.car.y);
    EXPECT_EQ(after.wheel.x, before.wheel.x);
    EXPECT_EQ(after.body.x, before.body.x);
    EXPECT_EQ(after.body.y, before.body.y);
    EXPECT_EQ(after.velocity.x, before.velocity.x);
    EXPECT_EQ(after.rotation, before.rotation);
    RaycastHit2D again = Physics2D::Raycast({3020.0f, 3.0f}, {0, -1}, 10.0f);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.collider, down.collider);
    EXPECT_NEAR(again.point.x, down.point.x, 1e-3f);  // worked out on other numbers: last bits may differ
    EXPECT_NEAR(again.point.y, down.point.y, 1e-3f);
    // The next steps go on from where they were: no contact ends or starts because of the shift.
    Step(1);
    EXPECT_EQ(watch->exits, exits);
    EXPECT_EQ(watch->enters, enters);
    EXPECT_NEAR(car->position().x, before.body.x + before.velocity.x * Time::fixedDeltaTime, 0.02f);
    EXPECT_EQ(ground->GetComponent<EdgeCollider2D>()->shapeCount(), 2);
}

}  // namespace
