#pragma once
// The contact components that keep the car's in-air flags: one on each wheel and one on the
// body's box collider, and a display helper that follows a target's position.
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace rov {

// Rear wheel.
class WheelAirTime : public Component {
    ROV_COMPONENT(WheelAirTime)
  public:
    void OnCollisionEnter2D(Collision2D& c) override { Touch(c); }
    void OnCollisionStay2D(Collision2D& c) override { Touch(c); }
    void OnCollisionExit2D(Collision2D& c) override;

  private:
    void Touch(Collision2D& c);
};

// Front wheel.
class WheelFrontCancelAirTime : public Component {
    ROV_COMPONENT(WheelFrontCancelAirTime)
  public:
    void OnCollisionEnter2D(Collision2D& c) override { Touch(c); }
    void OnCollisionStay2D(Collision2D& c) override { Touch(c); }
    void OnCollisionExit2D(Collision2D& c) override;

  private:
    void Touch(Collision2D& c);
};

// Car body: a landing on the body pays the jump, and the body slides on a slippery material
// while it touches the ground.
class UpsideDownChecker : public Component {
    ROV_COMPONENT(UpsideDownChecker)
  public:
    PhysicsMaterial2DPtr material2D = PhysicsMaterial2D::Create(0.1f, 0.0f, "BodySlide");
    Ref<BoxCollider2D> boxCollider2D;

    void Awake() override;
    void OnCollisionEnter2D(Collision2D& c) override;
    void OnCollisionExit2D(Collision2D& c) override;

  private:
    bool Mine(const Collision2D& c) const;
};

class WheelBreakRotation : public Component {
    ROV_COMPONENT(WheelBreakRotation)
  public:
    Ref<Transform> target;
    Vector3 offset;

    void Update() override {
        if (target) transform()->localPosition = target->localPosition + offset;
    }
};

}  // namespace rov
