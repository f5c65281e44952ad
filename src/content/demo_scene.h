#pragma once
// The start-up demo: a small car driving right over bumpy ground, built from physics
// components only (nothing is drawn here).
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace rov {

// Keeps the throttle on: the motor speed of both wheels moves towards `targetSpeed` (degrees per
// second, negative drives right) at `acceleration` degrees per second squared.
class DemoDriver : public Component {
    ROV_COMPONENT(DemoDriver)
  public:
    Ref<WheelJoint2D> rearWheel, frontWheel;
    float targetSpeed = -1500.0f;
    float acceleration = 1500.0f;
    float maxMotorTorque = 10000.0f;
    float motorSpeed = 0.0f;

    void FixedUpdate() override;
};

// Builds the demo into the active scene: ground, then the car.
void BuildDemoScene();
// The demo car body's x, or 0 when no demo car exists.
float DemoCarX();

}  // namespace rov
