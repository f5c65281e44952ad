/*
 * Keeps joint settings on components and turns them into Box2D joints when both bodies are there.
 * Enabling a component only queues it; the physics world later calls TryBuild, which works out
 * both anchors in body space and hands them to the subclass's Create. Setters store the value
 * first, then adjust the live joint in place or tear it down and queue it again. The stored fields
 * are what counts: the Box2D joint can vanish with either body, so its pointer is checked before
 * each use.
 */
#include "platform/physics/joint2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace rov {

namespace {
b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}
}  // namespace

// Live's copy constructor copies nothing, so a copy takes over the settings but starts with no
// Box2D joint of its own.
Joint2D::Joint2D(const Joint2D& o) = default;

Joint2D::~Joint2D() {
    Teardown();
}

// Called while the world is going away. With both pointers null, a later Teardown, even from the
// destructor, does not touch the freed world.
void Joint2D::ForgetWorld() {
    live_.world = nullptr;
    live_.joint = nullptr;
}

Rigidbody2D* Joint2D::attachedRigidbody() const {
    return GetComponent<Rigidbody2D>();
}

// A joint enabled a moment ago may still be queued, so pending work is flushed before answering.
// The result can still be null, for example while the connected body is inactive.
b2Joint* Joint2D::joint() {
    if (!live_.joint)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Flush();
    return live_.joint;
}

void Joint2D::OnEnable() {
    PhysicsWorld::Get().Queue(this);
}

void Joint2D::OnDisable() {
    Teardown();
}

void Joint2D::OnDestroy() {
    Teardown();
}

void Joint2D::Teardown() {
    if (live_.joint && live_.world) live_.world->b2world()->DestroyJoint(live_.joint);
    live_.joint = nullptr;
}

void Joint2D::Requeue() {
    if (alive() && isActiveAndEnabled()) PhysicsWorld::Get().Queue(this);
}

// Without a live joint there is nothing to replace: one still waiting in the queue reads the new
// fields when TryBuild runs.
void Joint2D::Rebuild() {
    if (!live_.joint) return;
    Teardown();
    Requeue();
}

void Joint2D::SetConnectedBody(Rigidbody2D* rb) {
    connectedBody_ = rb;
    Rebuild();
}

void Joint2D::SetAnchor(Vector2 a) {
    anchor_ = a;
    Rebuild();
}

void Joint2D::SetConnectedAnchor(Vector2 a) {
    connectedAnchor_ = a;
    autoConfigure_ = false;
    Rebuild();
}

void Joint2D::SetEnableCollision(bool v) {
    enableCollision_ = v;
    Rebuild();
}

// The result tells Flush whether to keep the joint queued, not whether it was built: true also
// covers a setup that cannot work, which is warned about once and dropped from the queue.
bool Joint2D::TryBuild(PhysicsWorld& w) {
    if (live_.joint) return true;
    Rigidbody2D* own = GetComponent<Rigidbody2D>();
    Rigidbody2D* other = connectedBody_.get();
    if (!own || other == own) {
        if (!live_.warned)
            Log::Warning("{} on '{}': {}; not built", TypeName(), name(),
                         own ? "connected to its own body" : "needs a Rigidbody2D on the same object");
        live_.warned = true;
        return true;
    }
    // Wait for a connected body whose object is not in the scene yet.
    if (other && (!other->alive() || !other->gameObject()->activeInHierarchy())) return false;
    BodySlot* sa = own->EnsureSlot(w);
    BodySlot* sb = other ? other->EnsureSlot(w) : nullptr;

    Transform* ta = transform();
    Vector3 pa = ta->position();
    Vector2 worldAnchor = ta->TransformPoint(anchor_);
    Frame f;
    f.bodyA = sa->body;
    f.bodyB = sb ? sb->body : w.groundBody();
    f.angleA = ta->rotation();
    // Box2D bodies carry no scale, so the scaled world anchor is taken back by position and angle
    // only. An object at (2, 0) turned 90 degrees, with scale 2 and anchor (1, 0), has its world
    // anchor at (2, 2), which gives localA (2, 0).
    f.localA = (worldAnchor - Vector2{pa.x, pa.y}).Rotated(-f.angleA);
    Transform* tb = other ? other->transform() : nullptr;
    if (autoConfigure_) {
        // Keep the geometry found now for every later rebuild.
        connectedAnchor_ = tb ? Vector2(tb->InverseTransformPoint(worldAnchor)) : worldAnchor;
        autoConfigure_ = false;
    }
    Vector2 worldB = tb ? Vector2(tb->TransformPoint(connectedAnchor_)) : connectedAnchor_;
    Vector3 pb = tb ? tb->position() : Vector3{};
    f.angleB = tb ? tb->rotation() : 0.0f;
    f.localB = (worldB - Vector2{pb.x, pb.y}).Rotated(-f.angleB);

    live_.world = &w;
    live_.joint = Create(*w.b2world(), f);
    if (live_.joint) live_.joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return true;
}

// ---- WheelJoint2D ----------------------------------------------------------------------------

namespace {
void ApplySuspension(b2WheelJoint* j, const JointSuspension2D& s) {
    if (s.frequency > 0.0f) {
        float k, d;
        // Stiffness follows from the masses: a 1 kg body against a static one at 2 Hz gives k = (2
        // * pi * 2)^2, about 158 N/m.
        b2LinearStiffness(k, d, s.frequency, std::max(0.0f, s.dampingRatio), j->GetBodyA(), j->GetBodyB());
        j->SetStiffness(k);
        j->SetDamping(d);
        j->EnableLimit(false);
    } else {
        // No spring: the wheel sits fixed on its axis.
        j->SetStiffness(0.0f);
        j->SetDamping(0.0f);
        j->SetLimits(0.0f, 0.0f);
        j->EnableLimit(true);
    }
}
}  // namespace

b2Joint* WheelJoint2D::Create(b2World& world, const Frame& f) {
    b2WheelJointDef d;
    d.bodyA = f.bodyA;
    d.bodyB = f.bodyB;
    d.localAnchorA = B(f.localA);
    d.localAnchorB = B(f.localB);
    // Box2D wants the axis in body A's frame. A 90 degree suspension on a body tilted by 30 gives
    // 60, so the axis is upright in the world at build time.
    float axis = (suspension_.angle - f.angleA) * Mathf::Deg2Rad;
    d.localAxisA = {std::cos(axis), std::sin(axis)};
    d.enableMotor = useMotor_;
    d.motorSpeed = motor_.motorSpeed * Mathf::Deg2Rad;
    d.maxMotorTorque = std::max(0.0f, motor_.maxMotorTorque);
    d.collideConnected = enableCollision();
    auto* j = static_cast<b2WheelJoint*>(world.CreateJoint(&d));
    ApplySuspension(j, suspension_);
    return j;
}

void WheelJoint2D::RefreshSprings() {
    if (auto* j = static_cast<b2WheelJoint*>(live())) ApplySuspension(j, suspension_);
}

void WheelJoint2D::SetUseMotor(bool v) {
    useMotor_ = v;
    if (auto* j = static_cast<b2WheelJoint*>(live())) j->EnableMotor(v);
}

void WheelJoint2D::SetMotor(JointMotor2D m) {
    motor_ = m;
    if (auto* j = static_cast<b2WheelJoint*>(live())) {
        j->SetMotorSpeed(m.motorSpeed * Mathf::Deg2Rad);
        j->SetMaxMotorTorque(std::max(0.0f, m.maxMotorTorque));
    }
}

// The axis is fixed when the Box2D joint is created, so a new angle needs a rebuild, while
// frequency and damping change in place.
void WheelJoint2D::SetSuspension(JointSuspension2D s) {
    bool axisChanged = s.angle != suspension_.angle;
    suspension_ = s;
    if (axisChanged) {
        Rebuild();
    } else {
        RefreshSprings();
    }
}

float WheelJoint2D::jointSpeed() const {
    auto* j = static_cast<b2WheelJoint*>(live());
    return j ? j->GetJointAngularSpeed() * Mathf::Rad2Deg : 0.0f;
}

float WheelJoint2D::jointTranslation() const {
    auto* j = static_cast<b2WheelJoint*>(live());
    return j ? j->GetJointTranslation() : 0.0f;
}

float WheelJoint2D::jointLinearSpeed() const {
    auto* j = static_cast<b2WheelJoint*>(live());
    return j ? j->GetJointLinearSpeed() : 0.0f;
}

// ---- HingeJoint2D ----------------------------------------------------------------------------

b2Joint* HingeJoint2D::Create(b2World& world, const Frame& f) {
    b2RevoluteJointDef d;
    d.bodyA = f.bodyA;
    d.bodyB = f.bodyB;
    d.localAnchorA = B(f.localA);
    d.localAnchorB = B(f.localB);
    // Makes the build pose read as zero: bodies at 10 and 40 degrees give a reference of 30, and
    // the limits count from there.
    d.referenceAngle = (f.angleB - f.angleA) * Mathf::Deg2Rad;
    d.enableLimit = useLimits_;
    // Swapped limits are put in order, as Box2D needs lower <= upper: min 30 and max -10 become
    // -10 to 30.
    d.lowerAngle = std::min(limits_.min, limits_.max) * Mathf::Deg2Rad;
    d.upperAngle = std::max(limits_.min, limits_.max) * Mathf::Deg2Rad;
    d.enableMotor = useMotor_;
    d.motorSpeed = motor_.motorSpeed * Mathf::Deg2Rad;
    d.maxMotorTorque = std::max(0.0f, motor_.maxMotorTorque);
    d.collideConnected = enableCollision();
    return world.CreateJoint(&d);
}

void HingeJoint2D::SetUseMotor(bool v) {
    useMotor_ = v;
    if (auto* j = static_cast<b2RevoluteJoint*>(live())) j->EnableMotor(v);
}

void HingeJoint2D::SetMotor(JointMotor2D m) {
    motor_ = m;
    if (auto* j = static_cast<b2RevoluteJoint*>(live())) {
        j->SetMotorSpeed(m.motorSpeed * Mathf::Deg2Rad);
        j->SetMaxMotorTorque(std::max(0.0f, m.maxMotorTorque));
    }
}

void HingeJoint2D::SetUseLimits(bool v) {
    useLimits_ = v;
    if (auto* j = static_cast<b2RevoluteJoint*>(live())) j->EnableLimit(v);
}

void HingeJoint2D::SetLimits(JointAngleLimits2D l) {
    limits_ = l;
    if (auto* j = static_cast<b2RevoluteJoint*>(live()))
        j->SetLimits(std::min(l.min, l.max) * Mathf::Deg2Rad, std::max(l.min, l.max) * Mathf::Deg2Rad);
}

float HingeJoint2D::jointAngle() const {
    auto* j = static_cast<b2RevoluteJoint*>(live());
    return j ? j->GetJointAngle() * Mathf::Rad2Deg : 0.0f;
}

float HingeJoint2D::jointSpeed() const {
    auto* j = static_cast<b2RevoluteJoint*>(live());
    return j ? j->GetJointSpeed() * Mathf::Rad2Deg : 0.0f;
}

// ---- FixedJoint2D ----------------------------------------------------------------------------

namespace {
// Zero stiffness and damping is Box2D's rigid weld, so a frequency of 0 or less needs no other
// branch. Only the angle gets springy; the anchor points stay pinned together.
void ApplyWeldSpring(b2WeldJoint* j, float frequency, float ratio) {
    float k = 0.0f, d = 0.0f;
    if (frequency > 0.0f)
        b2AngularStiffness(k, d, frequency, std::max(0.0f, ratio), j->GetBodyA(), j->GetBodyB());
    j->SetStiffness(k);
    j->SetDamping(d);
}
}  // namespace

b2Joint* FixedJoint2D::Create(b2World& world, const Frame& f) {
    b2WeldJointDef d;
    d.bodyA = f.bodyA;
    d.bodyB = f.bodyB;
    d.localAnchorA = B(f.localA);
    d.localAnchorB = B(f.localB);
    d.referenceAngle = (f.angleB - f.angleA) * Mathf::Deg2Rad;
    d.collideConnected = enableCollision();
    auto* j = static_cast<b2WeldJoint*>(world.CreateJoint(&d));
    ApplyWeldSpring(j, frequency_, dampingRatio_);
    return j;
}

void FixedJoint2D::RefreshSprings() {
    if (auto* j = static_cast<b2WeldJoint*>(live())) ApplyWeldSpring(j, frequency_, dampingRatio_);
}

void FixedJoint2D::SetFrequency(float hz) {
    frequency_ = hz;
    RefreshSprings();
}

void FixedJoint2D::SetDampingRatio(float r) {
    dampingRatio_ = r;
    RefreshSprings();
}

}  // namespace rov
