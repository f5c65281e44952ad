// Wheel joints with motor and suspension, copies of jointed templates, the other joints, and the
// start-up demo car.
#include <box2d/box2d.h>

#include <cmath>

#include "content/demo_scene.h"
#include "physics_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

// Plain handles into one built car. They stay usable until root is destroyed, which takes the
// wheels with it because they are its children.
struct Car {
    GameObject* root;
    Rigidbody2D* body;
    WheelJoint2D* rear;
    WheelJoint2D* front;
    GameObject* rearWheel;
};

class JointTest : public PhysicsTest {
  protected:
    // A box body with two wheels as child objects, each on a wheel joint on the body.
    Car MakeCar(Vector2 at, GameObject* parent = nullptr) {
        Car c{};
        c.root = GameObject::Create("Car", parent ? parent->transform() : nullptr);
        c.root->transform()->localPosition = at;
        c.body = c.root->AddComponent<Rigidbody2D>();
        c.body->SetMass(5.0f);
        c.root->AddComponent<BoxCollider2D>()->SetSize({1.6f, 0.5f});
        // Both joints sit on the car's root, not on the wheels, and each anchor equals its wheel's
        // local position, so a new car starts with its springs at zero offset. The rear wheel is
        // made first, which puts its joint at index 0 in GetComponents; the template test relies
        // on that order.
        auto wheel = [&](const char* name, float x) {
            GameObject* w = GameObject::Create(name, c.root->transform());
            w->transform()->localPosition = {x, -0.4f};
            w->AddComponent<Rigidbody2D>();
            w->AddComponent<CircleCollider2D>()->SetRadius(0.34f);
            auto* j = c.root->AddComponent<WheelJoint2D>();
            j->SetConnectedBody(w->GetComponent<Rigidbody2D>());
            j->SetAnchor({x, -0.4f});
            j->SetSuspension({0.7f, 4.0f, 90.0f});
            return std::pair{w, j};
        };
        auto [rw, rj] = wheel("WheelRear", -0.55f);
        auto [fw, fj] = wheel("WheelFront", 0.55f);
        c.rear = rj;
        c.front = fj;
        c.rearWheel = rw;
        return c;
    }
};

}  // namespace

TEST_F(JointTest, MotorSpeedSignChoosesTheDirectionOfTravel) {
    struct Case {
        float motorSpeed;
        float direction;
    };
    // A negative speed turns the wheels clockwise, which rolls the car towards +x. At 720
    // degrees/s (12.57 rad/s) a 0.34 wheel covers about 4.3 units/s, so two seconds give at most
    // about 8.5 units; the bound of 3 leaves room for speeding up.
    for (Case c : {Case{-720.0f, +1.0f}, Case{720.0f, -1.0f}}) {
        SCOPED_TRACE(c.motorSpeed);
        GameObject* ground = EdgeGround(0.0f, -100.0f, 100.0f);
        Car car = MakeCar({0, 0.8f});
        Step(30);  // settle on the springs
        float x0 = car.body->position().x;
        for (WheelJoint2D* j : {car.rear, car.front}) {
            j->SetUseMotor(true);
            j->SetMotor({c.motorSpeed, 10000.0f});
        }
        Step(100);
        float moved = car.body->position().x - x0;
        // Multiplying by the expected sign lets one bound check both directions: a car going the
        // wrong way gives a negative product.
        EXPECT_GT(moved * c.direction, 3.0f);
        // Rolling without slip: wheels turn at about the motor speed relative to the body.
        EXPECT_NEAR(car.rear->jointSpeed(), c.motorSpeed, 0.05f * std::fabs(c.motorSpeed));
        EXPECT_LT(std::fabs(car.body->rotation()), 20.0f);
        // Wheel objects are children of the car and still sit on their own bodies.
        auto* wheelRb = car.rearWheel->GetComponent<Rigidbody2D>();
        EXPECT_NEAR(car.rearWheel->transform()->position().x, wheelRb->position().x, 1e-3f);
        EXPECT_NEAR(car.rearWheel->transform()->position().y, wheelRb->position().y, 1e-3f);
        DestroyImmediate(car.root);
        DestroyImmediate(ground);
    }
}

TEST_F(JointTest, SuspensionSpringHoldsTheBodyAndStiffensWithFrequency) {
    struct Case {
        float frequency;
    };
    float sagSoft = 0, sagStiff = 0;
    for (Case c : {Case{2.0f}, Case{8.0f}}) {
        GameObject* ground = EdgeGround();
        Car car = MakeCar({0, 0.8f});
        // Set before the first step, so the car settles on the spring under test from the start.
        for (WheelJoint2D* j : {car.rear, car.front}) j->SetSuspension({0.7f, c.frequency, 90.0f});
        Step(100);
        float sag = std::fabs(car.rear->jointTranslation());  // how far the body sank onto the wheel
        (c.frequency < 5 ? sagSoft : sagStiff) = sag;
        EXPECT_GT(car.body->position().y, 0.34f);  // the body rides above the wheel centres
        DestroyImmediate(car.root);
        DestroyImmediate(ground);
    }
    EXPECT_GT(sagSoft, 0.0f);
    // Spring stiffness grows with the square of the frequency, so going from 2 to 8 should cut the
    // sag about 16 times; a factor of 4 is a loose lower bound.
    EXPECT_GT(sagSoft, 4.0f * sagStiff);
}

TEST_F(JointTest, CopiesOfAJointedTemplateGetTheirOwnJointsToTheirOwnWheels) {
    GameObject* holder = GameObject::Create("Templates");
    // Switched off before the car is built under it, so the template's bodies and joints are not
    // created while its parts are added.
    holder->SetActive(false);
    Car tpl = MakeCar({0, 0}, holder);
    Step();
    EXPECT_FALSE(tpl.rear->hasJoint());

    // The template's root is itself active and just sits under an inactive holder, so copies made
    // outside the holder need no SetActive call. Their joints are checked below without a step in
    // between.
    GameObject* a = Instantiate(tpl.root, Vector3{0, 1}, 0.0f);
    GameObject* b = Instantiate(tpl.root, Vector3{10, 1}, 0.0f);
    for (GameObject* copy : {a, b}) {
        auto joints = copy->GetComponents<WheelJoint2D>();
        ASSERT_EQ(joints.size(), 2u);
        b2Joint* j = joints[0]->joint();
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->GetBodyA(), copy->GetComponent<Rigidbody2D>()->body());
        EXPECT_EQ(j->GetBodyB(),
                  copy->transform()->Find("WheelRear")->gameObject()->GetComponent<Rigidbody2D>()->body());
    }
    EXPECT_FALSE(tpl.rear->hasJoint());
    // Two copies of three bodies each, a car and two wheels; the template adds none.
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 6);
    // Destroying one wheel breaks only that wheel's joint.
    DestroyImmediate(a->transform()->Find("WheelRear")->gameObject());
    // The joint component stays on the car's root after its wheel is gone, so index 0 is still the
    // rear one.
    EXPECT_FALSE(a->GetComponents<WheelJoint2D>()[0]->hasJoint());
    EXPECT_TRUE(a->GetComponents<WheelJoint2D>()[1]->hasJoint());
    EXPECT_TRUE(b->GetComponents<WheelJoint2D>()[0]->hasJoint());
}

TEST_F(JointTest, FixedJointCarriesTheDriverAndHingeKeepsItsLimits) {
    // The driver's torso is welded to a moving car, the head hinged on the torso at the neck.
    GameObject* car = Box({0, 5}, {2, 0.5f}, "Car");
    auto* carRb = car->GetComponent<Rigidbody2D>();
    // Kinematic, so neither gravity nor the riders' weight disturbs it: 3 units/s for 50 steps of
    // 0.02 s ends at x = 3.
    carRb->SetIsKinematic(true);
    carRb->SetVelocity({3, 0});
    GameObject* torso = Box({0, 5.6f}, {0.3f, 0.6f}, "Torso");
    GameObject* head = Ball({0, 6.1f}, 0.15f, "Head");
    // No anchor is given; the weld has to keep the starting offset, 5.6 - 5 = 0.6 in y, which is
    // checked after the ride.
    auto* weld = torso->AddComponent<FixedJoint2D>();
    weld->SetConnectedBody(carRb);
    auto* neck = head->AddComponent<HingeJoint2D>();
    neck->SetConnectedBody(torso->GetComponent<Rigidbody2D>());
    // In the head's own space: the bottom of the 0.15 ball, at world y 5.95, just above the
    // torso's top at 5.9.
    neck->SetAnchor({0, -0.15f});
    neck->SetUseLimits(true);
    neck->SetLimits({-10, 10});
    Step(50);
    Vector2 carP = carRb->position();
    Vector2 torsoP = torso->GetComponent<Rigidbody2D>()->position();
    EXPECT_NEAR(carP.x, 3.0f, 0.01f);
    EXPECT_NEAR(torsoP.x - carP.x, 0.0f, 0.02f);
    EXPECT_NEAR(torsoP.y - carP.y, 0.6f, 0.02f);
    EXPECT_NEAR(head->transform()->position().x, torsoP.x, 0.05f);
    // A knock on the head swings it only as far as the limit.
    head->GetComponent<Rigidbody2D>()->AddTorque(0.05f, ForceMode2D::Impulse);
    float widest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Step();
        // The peak is kept because the head may swing back before the loop ends. It must pass 5
        // degrees, to prove the knock moved it, and may overshoot the 10 degree limit by less than
        // 1.5.
        widest = std::max(widest, std::fabs(neck->jointAngle()));
    }
    EXPECT_GT(widest, 5.0f);
    EXPECT_LT(widest, 11.5f);
}

TEST_F(JointTest, JointWithoutItsOwnBodyLogsOnceAndBuildsNothing) {
    LogCapture logs;
    GameObject* a = GameObject::Create("Loose");
    auto* j = a->AddComponent<WheelJoint2D>();
    // Several steps, so a message repeated on each step would raise the count above 1.
    Step(3);
    EXPECT_FALSE(j->hasJoint());
    EXPECT_EQ(logs.Count("needs a Rigidbody2D"), 1);
}

TEST(DemoScene, CarDrivesRightForTenSecondsWithoutFlipping) {
    Engine engine;
    BuildDemoScene();
    float x0 = DemoCarX();
    auto* car = GameObject::Find("DemoCar")->GetComponent<Rigidbody2D>();
    float worstTilt = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        engine.Tick(1.0 / 60.0);
        // Sampled every frame to catch a tilt that later recovers. Rotation is not wrapped, so a
        // full roll reads as about 360 rather than 0 and still fails the bound.
        worstTilt = std::max(worstTilt, std::fabs(car->rotation()));
    }
    EXPECT_GT(DemoCarX(), 20.0f);
    EXPECT_GT(DemoCarX(), x0);
    EXPECT_LT(worstTilt, 60.0f);
}
