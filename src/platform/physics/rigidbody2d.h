#pragma once
// A physics body. It holds its settings as plain values and creates its Box2D body when its
// object first becomes active in a scene; while the object is inactive (or `simulated` is off)
// the body is switched off, and it is destroyed with the component. Colliders on this object
// and on child objects without their own Rigidbody2D become fixtures of this body.
//
// Reading a value before the body exists returns the stored setting; setting one stores it and,
// when the body exists, applies it at once.
#include <memory>

#include "platform/core/gameobject.h"
#include "platform/physics/physics_types.h"

namespace rov {

struct BodySlot;
class PhysicsWorld;

class Rigidbody2D : public Component {
    ROV_COMPONENT(Rigidbody2D)
  public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& o);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return def_.type; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return def_.type == RigidbodyType2D::Kinematic; }
    // true: kinematic; false: dynamic.
    void SetIsKinematic(bool value) {
        SetBodyType(value ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
    }
    // A body that is not simulated takes no part in physics and keeps its pose.
    bool simulated() const { return def_.simulated; }
    void SetSimulated(bool value);

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    // Degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    Vector2 position() const;
    // Moves the body (and its transform) at once.
    void SetPosition(Vector2 p);
    // Degrees counter-clockwise, not wrapped: two full turns read 720.
    float rotation() const;
    void SetRotation(float degrees);
    // Moves to the target during the next physics step, sweeping through what lies between.
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);

    float gravityScale() const { return def_.gravityScale; }
    void SetGravityScale(float scale);
    // With useAutoMass off (the default) the mass is exactly this value and the colliders'
    // densities only shape the rotational inertia; on, the mass comes from the densities.
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return def_.useAutoMass; }
    void SetUseAutoMass(bool value);
    // Centre of mass in the body's local frame; automatic until set.
    Vector2 centerOfMass() const;
    void SetCenterOfMass(Vector2 local);
    void ResetCenterOfMass();
    Vector2 worldCenterOfMass() const;
    // Rotational inertia about the centre of mass (kg·units²).
    float inertia() const;
    // Linear and angular damping.
    float drag() const { return def_.drag; }
    void SetDrag(float value);
    float angularDrag() const { return def_.angularDrag; }
    void SetAngularDrag(float value);
    bool freezeRotation() const { return def_.freezeRotation; }
    void SetFreezeRotation(bool value);
    CollisionDetectionMode2D collisionDetectionMode() const { return def_.detection; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    // Material of this body's colliders that have none of their own.
    const PhysicsMaterial2DPtr& sharedMaterial() const { return def_.material; }
    void SetSharedMaterial(PhysicsMaterial2DPtr material) { def_.material = std::move(material); }

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vector2 force, Vector2 worldPosition, ForceMode2D mode = ForceMode2D::Force);
    void AddRelativeForce(Vector2 localForce, ForceMode2D mode = ForceMode2D::Force);
    // Counter-clockwise positive; impulse mode changes the angular velocity at once.
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    Vector2 GetPointVelocity(Vector2 worldPoint) const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    bool IsAwake() const { return !IsSleeping(); }

    // The live Box2D body (building pending ones first), or null while this body has none.
    b2Body* body();
    bool hasBody() const { return live_.slot != nullptr; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    // ---- used by the physics layer -----------------------------------------------------------
    BodySlot* EnsureSlot(PhysicsWorld& w);
    BodySlot* slot() const { return live_.slot; }
    // Re-applies mass settings after the fixtures changed.
    void ApplyMass();
    void ForgetWorld();

  private:
    struct Def {
        RigidbodyType2D type = RigidbodyType2D::Dynamic;
        bool simulated = true;
        Vector2 velocity;
        float angularVelocity = 0.0f;  // degrees per second
        float gravityScale = 1.0f;
        float mass = 1.0f;
        bool useAutoMass = false;
        bool customCenter = false;
        Vector2 center;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        bool freezeRotation = false;
        CollisionDetectionMode2D detection = CollisionDetectionMode2D::Discrete;
        PhysicsMaterial2DPtr material;
    };
    // Run-time state: never copied, a clone builds its own body.
    struct Live {
        BodySlot* slot = nullptr;
        PhysicsWorld* world = nullptr;  // cleared by the world when it goes first
        bool massWarned = false;
        Live() = default;
        Live(const Live&) {}
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): copies nothing, as the copy constructor
        Live& operator=(const Live&) { return *this; }
    };
    void Teardown();
    void UpdateEnabled();
    b2Body* live() const;
    Def def_;
    Live live_;
};

}  // namespace rov
