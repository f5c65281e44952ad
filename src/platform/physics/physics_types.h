#pragma once
// Small value types of the 2D physics layer: materials, enums, contact reports, ray hits.
// Units: world units (= Box2D metres), angles in degrees counter-clockwise, angular speeds in
// degrees per second, forces in newtons, torques in newton-metres.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

class b2Body;
class b2Fixture;
class b2Joint;
class b2World;

namespace rov {

class GameObject;
class Transform;
class Rigidbody2D;
class Collider2D;

// Friction and bounciness of a surface. Colliders and bodies share one by pointer: changing the
// fields of a shared material at run time updates every fixture that uses it before the next
// physics step (the grip upgrade relies on this).
struct PhysicsMaterial2D {
    std::string name;
    float friction = 0.4f;
    float bounciness = 0.0f;

    PhysicsMaterial2D() = default;
    PhysicsMaterial2D(float friction_, float bounciness_, std::string name_ = {})
        : name(std::move(name_)), friction(friction_), bounciness(bounciness_) {}
    static std::shared_ptr<PhysicsMaterial2D> Create(float friction, float bounciness,
                                                     std::string name = {}) {
        return std::make_shared<PhysicsMaterial2D>(friction, bounciness, std::move(name));
    }
};
using PhysicsMaterial2DPtr = std::shared_ptr<PhysicsMaterial2D>;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };
// Continuous marks the body as a bullet: it is swept against other moving bodies too (moving
// bodies are always swept against static ground).
enum class CollisionDetectionMode2D { Discrete, Continuous };

// One contact point as the receiving component sees it: `normal` points from the collider that
// was hit towards the receiver's own collider (up, for a box resting on the ground).
struct ContactPoint2D {
    Vector2 point;
    Vector2 normal;
    float separation = 0.0f;
};

// What OnCollisionEnter2D/Stay2D/Exit2D receive. Named from the receiver's point of view, as
// game code expects: `collider`, `rigidbody` and `gameObject` are the OTHER side (what was hit),
// `otherCollider` and `otherRigidbody` are the receiver's own. Pointers are valid during the
// callback only; keep Refs if you need them later.
struct Collision2D {
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* rigidbody = nullptr;       // null when the other collider sits on a plain static body
    Rigidbody2D* otherRigidbody = nullptr;  // null when the own collider sits on a plain static body
    GameObject* gameObject = nullptr;       // the other collider's object
    // Velocity of the other side minus the own side at the first contact point. On Enter it is
    // taken before the impact is resolved; on Exit there are no contact points.
    Vector2 relativeVelocity;
    std::vector<ContactPoint2D> contacts;

    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint2D& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0.0f;
    float fraction = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const;
};

}  // namespace rov
