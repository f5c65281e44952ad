/*
 * Builds a small physics scene, hilly ground and a car of three bodies, and drives it.
 * BuildDemoScene makes the wheels first, then joins them to the car and gives the joints to a
 * DemoDriver, which feeds both motors on each physics step. The car's body is kept in gDemoCar so
 * that DemoCarX can report progress.
 */
#include "content/demo_scene.h"

#include <cmath>
#include <vector>

namespace rov {

namespace {

Ref<Rigidbody2D> gDemoCar;

// Rolling hills with small bumps on top; flat for the first few units so the car settles.
float GroundHeight(float x) {
    if (x < 4.0f) return 0.0f;
    float t = x - 4.0f;
    // The hills grow in over ten units: at x = 9 they have half their height. Starting from 0 at x
    // = 4, they join the flat part without a step.
    float ramp = std::min(1.0f, t / 10.0f);
    return ramp * (0.6f * std::sin(t * 0.3f) + 0.12f * std::sin(t * 1.7f));
}

GameObject* MakeWheel(const char* name, Transform* car, Vector2 local, const PhysicsMaterial2DPtr& tyre) {
    GameObject* w = GameObject::Create(name, car);
    w->tag = "Player";
    w->transform()->localPosition = local;
    auto* rb = w->AddComponent<Rigidbody2D>();
    rb->SetMass(1.0f);
    rb->SetSharedMaterial(tyre);
    w->AddComponent<CircleCollider2D>()->SetRadius(0.34f);
    return w;
}

WheelJoint2D* Attach(GameObject* car, GameObject* wheel) {
    auto* j = car->AddComponent<WheelJoint2D>();
    j->SetConnectedBody(wheel->GetComponent<Rigidbody2D>());
    // The wheel's local position serves as the anchor, so the wheel must be a direct child of the
    // car and already in place.
    j->SetAnchor(wheel->transform()->localPosition);
    j->SetSuspension({0.7f, 5.0f, 90.0f});
    j->SetMotor({0.0f, 10000.0f});
    j->SetUseMotor(true);
    return j;
}

}  // namespace

void DemoDriver::FixedUpdate() {
    // Speed changes by at most acceleration times the step, so a new target speed is approached
    // gradually.
    motorSpeed = Mathf::MoveTowards(motorSpeed, targetSpeed, acceleration * Time::deltaTime);
    for (auto* j : {rearWheel.get(), frontWheel.get()}) {
        if (!j) continue;
        j->SetUseMotor(true);
        j->SetMotor({motorSpeed, maxMotorTorque});
    }
}

void BuildDemoScene() {
    // Ground: one edge line, left to right, from behind the start to far ahead.
    GameObject* ground = GameObject::Create("DemoGround");
    ground->tag = "Ground";
    std::vector<Vector2> pts;
    // A step of 0.5 is exact in floating point, so the loop ends on 400 and yields 841 points.
    for (float x = -20.0f; x <= 400.0f; x += 0.5f) pts.push_back({x, GroundHeight(x)});
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->SetPoints(std::move(pts));
    edge->SetSharedMaterial(PhysicsMaterial2D::Create(0.9f, 0.0f, "DemoGround"));

    // Car: a 1.6 x 0.5 body with its weight low, two wheels of radius 0.34 on springs.
    GameObject* car = GameObject::Create("DemoCar");
    car->tag = "Player";
    // Wheel centres start at 0.9 - 0.35 = 0.55, which leaves 0.21 under a wheel of radius 0.34, so
    // the car drops onto the flat start.
    car->transform()->localPosition = {0.0f, 0.9f, 0.0f};
    auto* body = car->AddComponent<Rigidbody2D>();
    body->SetMass(8.0f);
    body->SetCenterOfMass({0.0f, -0.2f});
    body->SetAngularDrag(0.5f);
    car->AddComponent<BoxCollider2D>()->SetSize({1.6f, 0.5f});

    auto tyre = PhysicsMaterial2D::Create(0.7f, 0.0f, "DemoTyre");
    GameObject* rear = MakeWheel("WheelRear", car->transform(), {-0.55f, -0.35f}, tyre);
    GameObject* front = MakeWheel("WheelFront", car->transform(), {0.55f, -0.35f}, tyre);
    auto* driver = car->AddComponent<DemoDriver>();
    driver->rearWheel = Attach(car, rear);
    driver->frontWheel = Attach(car, front);
    gDemoCar = body;
}

float DemoCarX() {
    return gDemoCar ? gDemoCar->position().x : 0.0f;
}

}  // namespace rov
