/*
 * Keeps a component's physics settings and its Box2D body in step. Setters store into def_ and
 * then pass the value to the live body if there is one; getters of simulated values prefer the
 * live body and fall back to def_ or the transform. EnsureSlot creates the body from def_ and the
 * transform, while OnEnable only queues the component with PhysicsWorld; body() flushes that queue
 * for callers that can't wait. Angles are degrees here and radians in Box2D, and positions cross
 * over through ToBox and FromBox.
 */
#include "platform/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include "platform/core/log.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/joint2d.h"
#include "platform/physics/physics_world.h"

namespace rov {

namespace {
b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}
// Floor for a chosen mass, applied in SetMass and again in ApplyMass.
constexpr float kMinMass = 0.0001f;
}  // namespace

// Only def_ is carried over. live_ starts empty, so the copy never shares a slot with its source
// and gets its own through EnsureSlot.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o) : Component(o), def_(o.def_) {
    // A copy of a live body starts with the original's current motion.
    if (o.live_.slot) {
        // def_ holds the last speed that was set, not the one the simulation has reached since, so
        // the getters are asked instead.
        def_.velocity = o.velocity();
        def_.angularVelocity = o.angularVelocity();
    }
}

// Does nothing if OnDestroy has already torn the body down, because the slot is null by then.
Rigidbody2D::~Rigidbody2D() {
    Teardown();
}

// Drops both pointers without destroying the slot. Afterwards Teardown returns early and the
// getters answer from def_ and the transform.
void Rigidbody2D::ForgetWorld() {
    live_.slot = nullptr;
    live_.world = nullptr;
}

// Never builds a body, so const getters can call it without side effects.
b2Body* Rigidbody2D::live() const {
    return live_.slot ? live_.slot->body : nullptr;
}

// Can still return null after the flush, or when there is no world, so callers must check.
b2Body* Rigidbody2D::body() {
    if (!live_.slot)
        if (PhysicsWorld* w = PhysicsWorld::Find()) w->Flush();
    return live();
}

// A first enable only queues the body; a later one finds the slot that OnDisable kept and switches
// it back on.
void Rigidbody2D::OnEnable() {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (!live_.slot) {
        w.Queue(this);
        return;
    }
    UpdateEnabled();
}

void Rigidbody2D::OnDisable() {
    if (b2Body* b = live()) {
        // Box2D destroys a body's contacts when it is disabled, so neighbours have to be woken
        // first.
        PhysicsWorld::WakeTouching(b);
        b->SetEnabled(false);
    }
}

void Rigidbody2D::OnDestroy() {
    Teardown();
}

void Rigidbody2D::Teardown() {
    if (!live_.slot || !live_.world) return;
    BodySlot* s = live_.slot;
    PhysicsWorld* w = live_.world;
    // Cleared before the slot is destroyed, so a call that comes back into this component
    // meanwhile sees no body, and a second Teardown stops at the check above.
    live_.slot = nullptr;
    w->DestroySlot(s);
}

void Rigidbody2D::UpdateEnabled() {
    b2Body* b = live();
    if (!b) return;
    bool want = def_.simulated && isActiveAndEnabled();
    // Without this early return, setting simulated to true twice would teleport and wake a body
    // that is already running.
    if (want == b->IsEnabled()) return;
    if (want) {
        // It may have been moved while switched off.
        PhysicsWorld::TeleportToTransform(live_.slot);
        b->SetEnabled(true);
        b->SetAwake(true);
    } else {
        PhysicsWorld::WakeTouching(b);
        b->SetEnabled(false);
    }
}

// Returns the existing slot on repeated calls, so a body is created at most once until Teardown or
// ForgetWorld clears it.
BodySlot* Rigidbody2D::EnsureSlot(PhysicsWorld& w) {
    if (live_.slot) return live_.slot;
    b2BodyDef d;
    d.type = ToB2(def_.type);
    Vector3 p = transform()->position();
    d.position = w.ToBox({p.x, p.y});
    d.angle = transform()->rotation() * Mathf::Deg2Rad;
    d.linearVelocity = {def_.velocity.x, def_.velocity.y};
    d.angularVelocity = def_.angularVelocity * Mathf::Deg2Rad;
    d.linearDamping = def_.drag;
    d.angularDamping = def_.angularDrag;
    d.fixedRotation = def_.freezeRotation;
    d.bullet = def_.detection == CollisionDetectionMode2D::Continuous;
    d.gravityScale = def_.gravityScale;
    d.enabled = def_.simulated && isActiveAndEnabled();
    live_.world = &w;
    live_.slot = w.CreateSlot(d, transform(), this, nullptr);
    // Goes through live(), so it has to follow the assignment of live_.slot.
    ApplyMass();
    // Colliders below that were built before this body existed move onto it.
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>(true))
        if (c->built() && c->attachedSlot() != live_.slot && c->attachedRigidbody() == this) w.Queue(c);
    return live_.slot;
}

// Rebuilds the mass from the fixtures and then lays the chosen mass and centre over it. It must
// run again after anything that makes Box2D recompute the mass.
void Rigidbody2D::ApplyMass() {
    b2Body* b = live();
    if (!b || b->GetType() != b2_dynamicBody) return;
    // Clears the previous override. Without it a second call would take the already chosen mass as
    // the automatic one.
    b->ResetMassData();
    if (!def_.useAutoMass || def_.customCenter) {
        b2MassData md;
        b->GetMassData(&md);
        float autoMass = md.mass;
        // Inertia about the automatic centre, scaled to the chosen mass, moved to the chosen centre.
        float icAuto = md.I - autoMass * b2Dot(md.center, md.center);
        float m = def_.useAutoMass ? autoMass : std::max(def_.mass, kMinMass);
        b2Vec2 c = def_.customCenter ? b2Vec2(def_.center.x, def_.center.y) : md.center;
        // With automatic mass 4, central inertia 2 and chosen mass 10, ic is 2 * 2.5 = 5. A centre
        // at (1, 0) then gives md.I = 5 + 10 * 1 = 15, since Box2D wants inertia about the body's
        // origin.
        float ic = autoMass > 0.0f ? icAuto * (m / autoMass) : 0.0f;
        md.mass = m;
        md.center = c;
        // Box2D treats zero inertia as a body that torque can't turn, which is also the result
        // when rotation is frozen.
        md.I = ic > 1e-9f ? ic + m * b2Dot(c, c) : 0.0f;
        b->SetMassData(&md);
    }
    for (b2JointEdge* je = b->GetJointList(); je; je = je->next)
        if (auto* j = reinterpret_cast<Joint2D*>(je->joint->GetUserData().pointer)) j->RefreshSprings();
}

// ---- settings --------------------------------------------------------------------------------

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    def_.type = type;
    if (b2Body* b = live()) {
        // A change of type makes Box2D recompute the mass from the fixtures, which would lose a
        // chosen mass, hence ApplyMass next.
        b->SetType(ToB2(type));
        ApplyMass();
        b->SetAwake(true);
    }
}

void Rigidbody2D::SetSimulated(bool value) {
    def_.simulated = value;
    UpdateEnabled();
}

Vector2 Rigidbody2D::velocity() const {
    if (b2Body* b = live()) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return def_.velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    def_.velocity = v;
    if (b2Body* b = live()) b->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = live()) return b->GetAngularVelocity() * Mathf::Rad2Deg;
    return def_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    def_.angularVelocity = degreesPerSecond;
    if (b2Body* b = live()) b->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::position() const {
    if (b2Body* b = live()) return live_.slot->world->FromBox(b->GetPosition());
    Vector3 p = transform()->position();
    return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 p) {
    Transform* t = transform();
    t->SetPosition({p.x, p.y, t->position().z});
    if (b2Body* b = live()) {
        // Wakes the neighbours at the old place before the body leaves; bodies asleep on top of it
        // could otherwise stay hanging.
        PhysicsWorld::WakeTouching(b);
        b->SetTransform(live_.slot->world->ToBox(p), b->GetAngle());
        b->SetAwake(true);
        PhysicsWorld::MarkSynced(live_.slot);
    }
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = live()) return b->GetAngle() * Mathf::Rad2Deg;
    return transform()->rotation();
}

void Rigidbody2D::SetRotation(float degrees) {
    transform()->SetRotation(degrees);
    if (b2Body* b = live()) {
        // Turns the body about its origin, not its centre of mass, so position() stays the same.
        b->SetTransform(b->GetPosition(), degrees * Mathf::Deg2Rad);
        b->SetAwake(true);
        PhysicsWorld::MarkSynced(live_.slot);
    }
}

void Rigidbody2D::MovePosition(Vector2 target) {
    // Called for its side effect: a queued body is built now so that the target has a slot to be
    // stored in. Without a slot the move happens at once.
    body();
    if (!live_.slot) {
        SetPosition(target);
        return;
    }
    // Only the latest target is kept, so a second call before the step replaces the first.
    // Rotation has its own flag and can be pending alongside.
    live_.slot->hasMove = true;
    live_.slot->movePos = target;
}

void Rigidbody2D::MoveRotation(float degrees) {
    body();
    if (!live_.slot) {
        SetRotation(degrees);
        return;
    }
    live_.slot->hasMoveRot = true;
    live_.slot->moveRot = degrees;
}

void Rigidbody2D::SetGravityScale(float scale) {
    def_.gravityScale = scale;
    if (b2Body* b = live()) {
        b->SetGravityScale(scale);
        b->SetAwake(true);
    }
}

float Rigidbody2D::mass() const {
    b2Body* b = live();
    // Box2D reports mass 0 for static and kinematic bodies, so the stored setting is returned for
    // those.
    if (b && b->GetType() == b2_dynamicBody) return b->GetMass();
    return def_.mass;
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN fails the test too: 0, -3 and NaN all become kMinMass. The
    // warning appears once per component.
    if (!(mass >= kMinMass)) {
        if (!live_.massWarned)
            Log::Warning("Rigidbody2D on '{}': mass {} is not positive; using {}", name(), mass, kMinMass);
        live_.massWarned = true;
        mass = kMinMass;
    }
    def_.mass = mass;
    ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool value) {
    def_.useAutoMass = value;
    ApplyMass();
}

Vector2 Rigidbody2D::centerOfMass() const {
    if (b2Body* b = live()) return {b->GetLocalCenter().x, b->GetLocalCenter().y};
    return def_.center;
}

void Rigidbody2D::SetCenterOfMass(Vector2 local) {
    def_.customCenter = true;
    def_.center = local;
    ApplyMass();
}

void Rigidbody2D::ResetCenterOfMass() {
    def_.customCenter = false;
    ApplyMass();
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
    if (b2Body* b = live()) return live_.slot->world->FromBox(b->GetWorldCenter());
    // A centre of (1, 0) on an object turned by 90 degrees lies at position + (0, 1).
    return position() + def_.center.Rotated(rotation());
}

float Rigidbody2D::inertia() const {
    b2Body* b = live();
    if (!b || b->GetType() != b2_dynamicBody) return 0.0f;
    b2Vec2 c = b->GetLocalCenter();
    // GetInertia is about the body's origin, so the parallel-axis term comes off again: 15 - 10 *
    // 1 = 5 for the example in ApplyMass.
    return b->GetInertia() - b->GetMass() * b2Dot(c, c);
}

void Rigidbody2D::SetDrag(float value) {
    def_.drag = value;
    if (b2Body* b = live()) b->SetLinearDamping(value);
}

void Rigidbody2D::SetAngularDrag(float value) {
    def_.angularDrag = value;
    if (b2Body* b = live()) b->SetAngularDamping(value);
}

void Rigidbody2D::SetFreezeRotation(bool value) {
    def_.freezeRotation = value;
    if (b2Body* b = live()) {
        // Changing this flag also resets the mass data in Box2D, so ApplyMass must follow.
        b->SetFixedRotation(value);
        ApplyMass();
    }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    def_.detection = mode;
    if (b2Body* b = live()) b->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

// ---- forces ----------------------------------------------------------------------------------

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Uses body() rather than live(), so a force added while the body is still queued is not lost.
    b2Body* b = body();
    if (!b) return;
    // An impulse changes the velocity at once, 10 on a mass of 2 adding 5; a force gathers until
    // the next step.
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulseToCenter({force.x, force.y}, true);
    } else {
        b->ApplyForceToCenter({force.x, force.y}, true);
    }
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPosition, ForceMode2D mode) {
    b2Body* b = body();
    if (!b) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyLinearImpulse({force.x, force.y}, live_.slot->world->ToBox(worldPosition), true);
    } else {
        b->ApplyForce({force.x, force.y}, live_.slot->world->ToBox(worldPosition), true);
    }
}

void Rigidbody2D::AddRelativeForce(Vector2 localForce, ForceMode2D mode) {
    AddForce(localForce.Rotated(rotation()), mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    b2Body* b = body();
    if (!b) return;
    if (mode == ForceMode2D::Impulse) {
        b->ApplyAngularImpulse(torque, true);
    } else {
        b->ApplyTorque(torque, true);
    }
}

Vector2 Rigidbody2D::GetPointVelocity(Vector2 worldPoint) const {
    b2Body* b = live();
    // Without a body the spin is left out and every point gets the stored linear velocity.
    if (!b) return def_.velocity;
    b2Vec2 v = b->GetLinearVelocityFromWorldPoint(live_.slot->world->ToBox(worldPoint));
    return {v.x, v.y};
}

void Rigidbody2D::Sleep() {
    // Putting a Box2D body to sleep also zeroes its velocities and pending forces.
    if (b2Body* b = body()) b->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = body()) b->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const {
    b2Body* b = live();
    // No body counts as not sleeping, so IsAwake is true then.
    return b && !b->IsAwake();
}

}  // namespace rov
