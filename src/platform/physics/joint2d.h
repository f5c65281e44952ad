#pragma once
// Joints between the Rigidbody2D on the joint's own object and a connected body (or the world
// when there is none). Built once both bodies exist and are active; removed while the joint is
// disabled or inactive. A joint whose connected body is destroyed stays broken.
// Anchors are points in the owning objects' local spaces; with autoConfigureConnectedAnchor (the
// default) the connected anchor is placed where the anchor lies when the joint is built.
#include "platform/core/gameobject.h"
#include "platform/physics/physics_types.h"

namespace rov {

class PhysicsWorld;

// Motor speed in degrees per second (relative turn of the connected body; negative is
// clockwise, which drives a wheel towards +x), maximum torque in newton-metres.
struct JointMotor2D {
    float motorSpeed = 0.0f;
    float maxMotorTorque = 10000.0f;
};

// The wheel's spring: frequency in hertz (0 or less: rigid), damping ratio (0..1 usual), and the
// world angle in degrees of the axis the wheel travels along when the joint is built
// (90 = straight up; it turns with the body afterwards).
struct JointSuspension2D {
    float dampingRatio = 0.7f;
    float frequency = 2.0f;
    float angle = 90.0f;
};

struct JointAngleLimits2D {
    float min = 0.0f;  // degrees
    float max = 0.0f;
};

class Joint2D : public Component {
  public:
    Joint2D() = default;
    Joint2D(const Joint2D& o);
    ~Joint2D() override;

    Rigidbody2D* attachedRigidbody() const;
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody2D* rb);
    Vector2 anchor() const { return anchor_; }
    void SetAnchor(Vector2 a);
    Vector2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector2 a);
    bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool v) { autoConfigure_ = v; }
    // Whether the two joined bodies collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool v);

    // The live Box2D joint (building pending ones first), or null.
    b2Joint* joint();
    bool hasJoint() const { return live_.joint != nullptr; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    // ---- used by the physics layer -----------------------------------------------------------
    // False while the connected body is not ready yet (try again later).
    bool TryBuild(PhysicsWorld& w);
    void OnJointGone() { live_.joint = nullptr; }
    void ForgetWorld();
    // Springs depend on the bodies' masses: recomputed when a mass changes.
    virtual void RefreshSprings() {}

  protected:
    struct Frame {
        b2Body* bodyA;
        b2Body* bodyB;
        Vector2 localA, localB;  // anchors in the bodies' frames
        float angleA, angleB;    // body angles in degrees at build time
    };
    virtual b2Joint* Create(b2World& world, const Frame& f) = 0;
    b2Joint* live() const { return live_.joint; }
    void Rebuild();

  private:
    struct Live {
        PhysicsWorld* world = nullptr;
        b2Joint* joint = nullptr;
        bool warned = false;
        Live() = default;
        Live(const Live&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copies nothing, as the copy constructor
        Live& operator=(const Live&) { return *this; }
    };
    void Teardown();
    void Requeue();
    Ref<Rigidbody2D> connectedBody_;
    Vector2 anchor_, connectedAnchor_;
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    Live live_;
};

// A wheel on a spring along the suspension axis, free to spin or driven by a motor.
class WheelJoint2D : public Joint2D {
    ROV_COMPONENT(WheelJoint2D)
  public:
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool v);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(JointMotor2D m);
    const JointSuspension2D& suspension() const { return suspension_; }
    void SetSuspension(JointSuspension2D s);
    // Spin of the connected body relative to the own body, degrees per second.
    float jointSpeed() const;
    // Travel along the suspension axis (units) and its rate.
    float jointTranslation() const;
    float jointLinearSpeed() const;
    void RefreshSprings() override;

  protected:
    b2Joint* Create(b2World& world, const Frame& f) override;

  private:
    bool useMotor_ = false;
    JointMotor2D motor_;
    JointSuspension2D suspension_;
};

// A pin: the two bodies share the anchor point and turn freely about it (within limits, or
// driven by the motor).
class HingeJoint2D : public Joint2D {
    ROV_COMPONENT(HingeJoint2D)
  public:
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool v);
    const JointMotor2D& motor() const { return motor_; }
    void SetMotor(JointMotor2D m);
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool v);
    // Connected body's angle relative to the own body, measured from the build-time pose.
    const JointAngleLimits2D& limits() const { return limits_; }
    void SetLimits(JointAngleLimits2D l);
    float jointAngle() const;
    float jointSpeed() const;

  protected:
    b2Joint* Create(b2World& world, const Frame& f) override;

  private:
    bool useMotor_ = false, useLimits_ = false;
    JointMotor2D motor_;
    JointAngleLimits2D limits_;
};

// Holds the connected body in its build-time pose relative to the own body; with a frequency
// above 0 the hold is springy.
class FixedJoint2D : public Joint2D {
    ROV_COMPONENT(FixedJoint2D)
  public:
    float frequency() const { return frequency_; }
    void SetFrequency(float hz);
    float dampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float r);
    void RefreshSprings() override;

  protected:
    b2Joint* Create(b2World& world, const Frame& f) override;

  private:
    float frequency_ = 0.0f;
    float dampingRatio_ = 0.0f;
};

}  // namespace rov
