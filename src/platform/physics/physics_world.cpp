/*
 * Runs the Box2D simulation behind the components and keeps it in step with the transforms.
 * Components queue themselves, and Flush builds bodies first, then colliders, then joints. A fixed
 * step pushes transforms moved by game code into the bodies, steps Box2D, writes awake bodies back
 * and only then reports contacts. During the step the world is locked, so the listener merely
 * records touching pairs. The synced pose in each slot links both directions: code that moves a
 * body or its transform must update it, or the next step takes the difference for a teleport.
 * ToBox and FromBox convert coordinates, because Box2D's origin can shift.
 */
#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/joint2d.h"
#include "platform/physics/rigidbody2d.h"

namespace rov {

namespace {

Collider2D* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

Vector2 V(b2Vec2 v) {
    return {v.x, v.y};
}

// A component that may still receive callbacks: not destroyed, not marked for destruction.
bool Alive(const Component* c) {
    return c && c->alive() && c->gameObject() && c->gameObject()->alive();
}

int Depth(const Transform* t) {
    int d = 0;
    for (t = t->parent(); t; t = t->parent()) ++d;
    return d;
}

// A root's local pose is its world pose, so that case reads the fields and skips the walk up the
// hierarchy.
void ReadPose(const Transform* t, Vector2& pos, float& rot) {
    if (!t->parent()) {
        pos = {t->localPosition.x, t->localPosition.y};
        rot = t->localRotation;
    } else {
        Vector3 p;
        t->GetPositionAndRotation(p, rot);
        pos = {p.x, p.y};
    }
}

// Notes the local poses up a nested transform's parent chain, as they are when syncedPos is read.
void NoteChain(BodySlot* s) {
    // Cleared first, so an early exit leaves chainLinks at 0, which ChainUnchanged takes as
    // unknown and which leads to a fresh look at the pose. A zero underGen likewise makes
    // WriteBack work out underBody again for the new chain.
    s->chainLinks = 0;
    s->chainTooDeep = false;
    s->underGen = 0;
    const Transform* t = s->transform;
    if (!t->parent()) return;
    int n = 0;
    for (const Transform* a = t; a; a = a->parent()) {
        if (n == BodySlot::kChainLinks) {
            s->chainTooDeep = true;
            return;
        }
        s->chain[n++] = {a, a->localPosition, a->localRotation, a->localScale};
    }
    s->chainLinks = n;
}

// True when the chain noted is still the transform's parent chain with the same local poses, so
// its world pose is still syncedPos. Only live transforms are read; noted pointers are compared.
bool ChainUnchanged(const BodySlot* s) {
    if (s->chainLinks == 0) return false;
    const Transform* a = s->transform;
    for (int i = 0; i < s->chainLinks; ++i, a = a->parent()) {
        const BodySlot::ChainLink& l = s->chain[i];
        // The pointer test comes first: it rejects a chain that was reparented or got shorter (a
        // is null by then), and only matching, live transforms are read after it.
        if (a != l.t || !(a->localPosition == l.pos) || a->localRotation != l.rot ||
            !(a->localScale == l.scale))
            return false;
    }
    // An ancestor left over means the former root has been put under a new parent.
    return a == nullptr;
}

// Whether the write-back may have moved the slot's transform: it is one of the transforms written,
// or (as noted) below one. Compares noted pointers only; a slot with nothing noted under a parent
// (a chain too deep to note) counts as moved.
bool UnderWritten(const BodySlot* s, const std::vector<const Transform*>& written) {
    auto isWritten = [&](const Transform* t) {
        for (const Transform* w : written)
            if (w == t) return true;
        return false;
    };
    if (s->chainLinks == 0) return s->chainTooDeep || isWritten(s->transform);
    for (int i = 0; i < s->chainLinks; ++i)
        if (isWritten(s->chain[i].t)) return true;
    return false;
}

}  // namespace

// Contact data captured for one report; normal points from pair side a to side b and the
// relative velocity is b's minus a's.
struct ContactSnapshot {
    std::vector<ContactPoint2D> points;
    Vector2 relativeVelocity;
};

// One touching pair of colliders, however many of their fixtures touch. The Refs can turn null
// when a collider is destroyed; ra and rb keep the plain addresses, used as keys and for
// comparison only, so the record can still be found and removed afterwards.
struct PhysicsWorld::Pair {
    Ref<Collider2D> a, b;
    const Collider2D* ra = nullptr;
    const Collider2D* rb = nullptr;
    std::vector<b2Contact*> contacts;  // Box2D contacts of this collider pair now touching
    bool trigger = false;
    bool reported = false;  // Enter delivered and no Exit yet
    bool stayValid = false;
    ContactSnapshot enter, exit, stay;
};

struct PhysicsWorld::Delivery {
    enum Kind { Enter, Stay, Exit } kind;
    std::shared_ptr<Pair> pair;
    const ContactSnapshot& snap() const {
        return kind == Enter ? pair->enter : kind == Stay ? pair->stay : pair->exit;
    }
};

namespace {
// Fills a snapshot as seen from sideA. Box2D may list the fixtures the other way round, in which
// case normal and velocity are negated: with sideA on fixture B and a Box2D normal of (0, 1), the
// snapshot holds (0, -1).
void Capture(const PhysicsWorld& w, const Collider2D* sideA, b2Contact* c, ContactSnapshot& out,
             bool withPoints) {
    out.points.clear();
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    bool flip = ColliderOf(fa) != sideA;
    // Without contact points, as for sensors or an ended contact, both velocities are taken at the
    // centre of mass of fixture A's body.
    b2Vec2 at = fa->GetBody()->GetWorldCenter();
    if (withPoints && !fa->IsSensor() && !fb->IsSensor()) {
        int n = c->GetManifold()->pointCount;
        if (n > 0) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            Vector2 normal = flip ? -V(wm.normal) : V(wm.normal);
            for (int i = 0; i < n; ++i)
                out.points.push_back({w.FromBox(wm.points[i]), normal, wm.separations[i]});
            at = wm.points[0];
        }
    }
    b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
    b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
    Vector2 rel = V(vb - va);
    out.relativeVelocity = flip ? -rel : rel;
}
}  // namespace

// ---- Box2D callbacks: record only, never call game code ------------------------------------

class PhysicsWorld::Listener : public b2ContactListener {
  public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}
    // Called by Box2D inside the step. Colliders made of several fixtures yield several contacts,
    // and these all join one pair, so game code hears of a single Enter.
    void BeginContact(b2Contact* c) override {
        Collider2D* ca = ColliderOf(c->GetFixtureA());
        Collider2D* cb = ColliderOf(c->GetFixtureB());
        if (!ca || !cb || ca->dying() || cb->dying()) return;
        Pair* p = w_.FindPair(ca, cb);
        if (!p) {
            // Pairs start and end all the time (wheels bouncing): reuse records and their lists.
            std::shared_ptr<Pair> np;
            if (!w_.pairPool_.empty()) {
                np = std::move(w_.pairPool_.back());
                w_.pairPool_.pop_back();
            } else {
                np = std::make_shared<Pair>();
            }
            np->a = ca;
            np->b = cb;
            np->ra = ca;
            np->rb = cb;
            np->trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
            p = np.get();
            if (!w_.indexNodes_.empty()) {  // an index entry of an ended pair, reused
                auto node = std::move(w_.indexNodes_.back());
                w_.indexNodes_.pop_back();
                node.key() = KeyOf(ca, cb);
                node.mapped() = p;
                w_.pairIndex_.insert(std::move(node));
            } else {
                w_.pairIndex_[KeyOf(ca, cb)] = p;
            }
            w_.pairs_.push_back(std::move(np));
        }
        // A pair that lost its last contact and regains one before the next dispatch is still
        // marked reported, so it carries on without an Exit and a second Enter.
        p->contacts.push_back(c);
        // Velocities here are from before the step resolves the impact.
        if (p->contacts.size() == 1 && !p->reported) Capture(w_, p->ra, c, p->enter, true);
    }
    // The record stays even with no contacts left; DispatchContacts decides what to report and
    // removes it. A contact that is not listed, because its pair was forgotten earlier, is passed
    // over.
    void EndContact(b2Contact* c) override {
        Collider2D* ca = ColliderOf(c->GetFixtureA());
        Collider2D* cb = ColliderOf(c->GetFixtureB());
        if (!ca || !cb) return;
        Pair* p = w_.FindPair(ca, cb);
        if (!p) return;
        auto it = std::find(p->contacts.begin(), p->contacts.end(), c);
        if (it == p->contacts.end()) return;
        p->contacts.erase(it);
        if (p->contacts.empty() && p->reported) Capture(w_, p->ra, c, p->exit, false);
    }

  private:
    PhysicsWorld& w_;
};

class PhysicsWorld::Filter : public b2ContactFilter {
  public:
    explicit Filter(PhysicsWorld& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const Collider2D* ca = ColliderOf(a);
        const Collider2D* cb = ColliderOf(b);
        // The two counters spare the lookup for colliders that ignore nobody. Everything else
        // falls through to Box2D's own category, mask and group rules.
        if (ca && cb && ca->ignoreCount > 0 && cb->ignoreCount > 0 && w_.IsIgnored(ca, cb)) return false;
        return b2ContactFilter::ShouldCollide(a, b);
    }

  private:
    PhysicsWorld& w_;
};

// Box2D destroys a body's joints and fixtures together with it and reports them here. Without
// these calls the components would keep pointers to freed objects.
class PhysicsWorld::Destruction : public b2DestructionListener {
  public:
    void SayGoodbye(b2Joint* j) override {
        if (auto* jc = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) jc->OnJointGone();
    }
    void SayGoodbye(b2Fixture* f) override {
        if (Collider2D* c = ColliderOf(f)) c->OnFixtureGone(f);
    }
};

size_t PhysicsWorld::PairKeyHash::operator()(const PairKey& k) const noexcept {
    auto h1 = std::hash<const void*>{}(k.first);
    auto h2 = std::hash<const void*>{}(k.second);
    return h1 ^ (h2 + 0x9e3779b97f4a7c15ULL + (h1 << 6) + (h1 >> 2));
}

// ---- world -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)),
      destruction_(std::make_unique<Destruction>()) {
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    world_->SetDestructionListener(destruction_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (an engine torn down in an unusual order) forget it.
    for (auto& s : slots_)
        if (s->rb) s->rb->ForgetWorld();
    for (Collider2D* c : colliders_) c->ForgetWorld();
    for (auto& r : pendingBodies_)
        if (auto* rb = r.get()) rb->ForgetWorld();
    for (auto& r : pendingColliders_)
        if (auto* c = r.get()) c->ForgetWorld();
    for (auto& r : pendingJoints_)
        if (auto* j = r.get()) j->ForgetWorld();
    // Joints already built have left the pending list, so they are reached through Box2D's own
    // list, which must happen while the world still exists.
    for (b2Joint* j = world_->GetJointList(); j; j = j->GetNext())
        if (auto* jc = reinterpret_cast<Joint2D*>(j->GetUserData().pointer)) jc->ForgetWorld();
    world_->SetContactListener(nullptr);
    world_->SetDestructionListener(nullptr);
    world_->SetContactFilter(nullptr);
    world_.reset();
}

// Looks without creating: null when there is no engine or no world yet, so callers that only ask
// or clean up do not bring a world to life.
PhysicsWorld* PhysicsWorld::Find() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    Engine& e = Engine::Current();
    if (auto* w = e.GetSystem<PhysicsWorld>()) return *w;
    auto w = std::make_unique<PhysicsWorld>();
    PhysicsWorld* raw = w.get();
    e.AdoptSystem(std::move(w));
    return *raw;
}

Vector2 PhysicsWorld::gravity() const {
    return V(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vector2 g) {
    world_->SetGravity({g.x, g.y});
    // Sleeping bodies are not simulated, so without the wake-up a resting box would ignore the new
    // gravity until something disturbed it.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

int PhysicsWorld::touchingPairCount() const {
    int n = 0;
    for (auto& p : pairs_) n += p->reported ? 1 : 0;
    return n;
}

// The slot is marked synced without looking at the body, so def must already describe the
// transform's current pose; PushTeleports would not notice a difference. The body's user data
// points at the slot, whose address stays put because slots_ holds it by unique_ptr.
BodySlot* PhysicsWorld::CreateSlot(const b2BodyDef& def, Transform* t, Rigidbody2D* rb, Collider2D* owner) {
    auto slot = std::make_unique<BodySlot>();
    slot->transform = t;
    slot->rb = rb;
    slot->ownerCollider = owner;
    slot->world = this;
    slot->body = world_->CreateBody(&def);
    slot->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(slot.get());
    MarkSynced(slot.get());
    slot->index = slots_.size();
    if (rb) ++bodyGen_;
    BodySlot* raw = slot.get();
    slots_.push_back(std::move(slot));
    return raw;
}

void PhysicsWorld::DestroySlot(BodySlot* slot) {
    if (!slot) return;
    size_t i = slot->index;
    if (i >= slots_.size() || slots_[i].get() != slot) {
        Log::Error("physics: unknown body slot");
        return;
    }
    // Swap and pop: the last slot fills the gap and takes over its index. Destroying slot 1 of 5
    // moves slot 4 to place 1, so slots_ has no lasting order and an index is good only until the
    // next removal.
    std::unique_ptr<BodySlot> dying = std::move(slots_[i]);
    if (i + 1 != slots_.size()) {
        slots_[i] = std::move(slots_.back());
        slots_[i]->index = i;
    }
    slots_.pop_back();
    if (dying->rb) ++bodyGen_;
    if (dying->rb)
        for (Collider2D* c : colliders_)
            if (c->live_.attached == dying.get()) c->OnBodyGone();
    WakeTouching(dying->body);
    world_->DestroyBody(dying->body);
}

void PhysicsWorld::MarkSynced(BodySlot* slot) {
    ReadPose(slot->transform, slot->syncedPos, slot->syncedRot);
    NoteChain(slot);
}

void PhysicsWorld::TeleportToTransform(BodySlot* slot) {
    WakeTouching(slot->body);
    ReadPose(slot->transform, slot->syncedPos, slot->syncedRot);
    NoteChain(slot);
    slot->body->SetTransform(slot->world->BoxPosition(slot, slot->syncedPos, slot->syncedRot),
                             slot->syncedRot * Mathf::Deg2Rad);
}

// SetTransform does not wake the neighbours, so a box asleep on a platform would hang in the air
// once the platform is moved away. Call this before the move, while the contact list still
// describes the old place.
void PhysicsWorld::WakeTouching(b2Body* body) {
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

void PhysicsWorld::Queue(Rigidbody2D* rb) {
    pendingBodies_.emplace_back(rb);
}
void PhysicsWorld::Queue(Collider2D* c) {
    pendingColliders_.emplace_back(c);
}
void PhysicsWorld::Queue(Joint2D* j) {
    pendingJoints_.emplace_back(j);
}

void PhysicsWorld::RegisterCollider(Collider2D* c) {
    colliders_.push_back(c);
}

void PhysicsWorld::UnregisterCollider(Collider2D* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it == colliders_.end()) return;
    *it = colliders_.back();
    colliders_.pop_back();
}

PhysicsWorld::Pair* PhysicsWorld::FindPair(const Collider2D* a, const Collider2D* b) {
    auto it = pairIndex_.find(KeyOf(a, b));
    return it == pairIndex_.end() ? nullptr : it->second;
}

// Erases in place, so pairs keep the order in which they began and later entries slide down; a
// loop that removes index i must look at i again. The key comes from ra and rb because the Refs
// may be null by now.
void PhysicsWorld::RemovePairAt(size_t i) {
    auto node = pairIndex_.extract(KeyOf(pairs_[i]->ra, pairs_[i]->rb));
    if (!node.empty() && indexNodes_.size() < 256) indexNodes_.push_back(std::move(node));
    std::shared_ptr<Pair> gone = std::move(pairs_[i]);
    pairs_.erase(pairs_.begin() + static_cast<long>(i));
    if (gone.use_count() == 1)
        Recycle(std::move(gone));
    else if (retiring_.size() < 256)
        retiring_.push_back(std::move(gone));  // a report still holds it: recycled after delivery
}

void PhysicsWorld::Recycle(std::shared_ptr<Pair> gone) {
    // Kept for the next pair unless someone still holds it; a record as new, lists emptied.
    if (gone.use_count() == 1 && pairPool_.size() < 256) {
        Pair& p = *gone;
        p.a = nullptr;
        p.b = nullptr;
        p.ra = p.rb = nullptr;
        p.contacts.clear();
        p.trigger = p.reported = p.stayValid = false;
        for (ContactSnapshot* s : {&p.enter, &p.exit, &p.stay}) {
            s->points.clear();
            s->relativeVelocity = {};
        }
        pairPool_.push_back(std::move(gone));
    }
}

// Drops the collider's pairs without queuing an Exit, then its ignore entries. The partner's
// counter goes down with each entry, since ignoreCount must equal the number of entries naming a
// collider for the shortcut in Filter to hold.
void PhysicsWorld::ForgetCollider(Collider2D* c) {
    for (size_t i = 0; i < pairs_.size();) {
        if (pairs_[i]->ra == c || pairs_[i]->rb == c) {
            RemovePairAt(i);
        } else {
            ++i;
        }
    }
    if (c->ignoreCount > 0) {
        for (auto it = ignored_.begin(); it != ignored_.end();) {
            if (it->first.first == c || it->first.second == c) {
                auto* other =
                    const_cast<Collider2D*>(it->first.first == c ? it->first.second : it->first.first);
                other->ignoreCount--;
                it = ignored_.erase(it);
            } else {
                ++it;
            }
        }
        c->ignoreCount = 0;
    }
}

void PhysicsWorld::SetIgnore(Collider2D* a, Collider2D* b, bool ignore) {
    if (!a || !b || a == b) return;
    PairKey k = KeyOf(a, b);
    auto it = ignored_.find(k);
    // Asking for the state already in force changes nothing; counting a repeat would leave
    // ignoreCount above the real number of entries.
    if (ignore == (it != ignored_.end())) return;
    if (ignore) {
        ignored_.emplace(k, 1);
        a->ignoreCount++;
        b->ignoreCount++;
    } else {
        ignored_.erase(it);
        a->ignoreCount--;
        b->ignoreCount--;
    }
    // Existing contacts are re-checked against the filter on the next step.
    for (Collider2D* c : {a, b})
        for (b2Fixture* f : c->fixtures()) f->Refilter();
}

bool PhysicsWorld::IsIgnored(const Collider2D* a, const Collider2D* b) const {
    return ignored_.count(KeyOf(a, b)) != 0;
}

bool PhysicsWorld::IsTouching(const Collider2D* a, const Collider2D* b) const {
    auto it = pairIndex_.find(KeyOf(a, b));
    return it != pairIndex_.end() && it->second->reported && !it->second->contacts.empty();
}

// One static body stands in for the world in joints without a connected body. It is placed at
// world (0, 0), and an origin shift moves it like the other bodies, so points in its local frame
// remain world coordinates.
b2Body* PhysicsWorld::groundBody() {
    if (!ground_) {
        b2BodyDef d;
        d.position = ToBox({0.0f, 0.0f});
        ground_ = world_->CreateBody(&d);
    }
    return ground_;
}

// ---- building --------------------------------------------------------------------------------

void PhysicsWorld::Flush() {
    // Box2D forbids creating bodies and joints while it steps, and building can lead back here,
    // for instance through Joint2D::joint(). In both cases the queues are left to a later call or
    // to the one already running.
    if (flushing_ || world_->IsLocked()) return;
    if (pendingBodies_.empty() && pendingColliders_.empty() && pendingJoints_.empty()) return;
    flushing_ = true;
    // By index: making a body may queue more bodies.
    for (size_t i = 0; i < pendingBodies_.size(); ++i) {  // NOLINT(modernize-loop-convert)
        Rigidbody2D* rb = pendingBodies_[i].get();
        if (Alive(rb) && rb->gameObject()->activeInHierarchy()) rb->EnsureSlot(*this);
    }
    pendingBodies_.clear();
    // Resolving may queue more colliders (a new body takes over colliders below it).
    for (size_t i = 0; i < pendingColliders_.size(); ++i) {  // NOLINT(modernize-loop-convert): the list grows
        Collider2D* c = pendingColliders_[i].get();
        if (Alive(c) && c->isActiveAndEnabled()) c->Resolve(*this);
    }
    pendingColliders_.clear();
    std::vector<Ref<Joint2D>> waiting;
    auto joints = std::move(pendingJoints_);
    pendingJoints_.clear();
    for (auto& r : joints) {
        Joint2D* j = r.get();
        // A joint disabled since it was queued is dropped here; its OnEnable queues it again.
        if (!Alive(j) || !j->isActiveAndEnabled()) continue;
        // False means the connected body is not in the scene yet: the joint goes back into the
        // queue and is tried again on the next Flush.
        if (!j->TryBuild(*this)) waiting.push_back(r);
    }
    for (auto& r : waiting) pendingJoints_.push_back(r);
    flushing_ = false;
}

void PhysicsWorld::SyncTransforms() {
    Flush();
    PushTeleports();
}

// Materials are shared by pointer and give no signal when a field changes, so each built collider
// is asked once per step.
void PhysicsWorld::PollMaterials() {
    for (Collider2D* c : colliders_)
        if (c->built()) c->RefreshMaterial();
}

void PhysicsWorld::PushTeleports() {
    for (auto& sp : slots_) {
        BodySlot* s = sp.get();
        b2Body* b = s->body;
        if (!b->IsEnabled()) continue;
        // Nothing up a nested transform's chain moved: its pose is the one last read.
        if (ChainUnchanged(s)) continue;
        Vector2 p;
        float r;
        ReadPose(s->transform, p, r);
        NoteChain(s);
        // Exact comparison works because WriteBack keeps in syncedPos the values it wrote or read
        // back from the transform, so an untouched object matches bit for bit and only outside
        // changes get through.
        if (p == s->syncedPos && r == s->syncedRot) continue;
        s->syncedPos = p;
        s->syncedRot = r;
        WakeTouching(b);
        b->SetTransform(BoxPosition(s, p, r), r * Mathf::Deg2Rad);
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
    }
}

void PhysicsWorld::PreStepMoves(float dt) {
    // Collects the slots with a pending move. WriteBack walks the same list after the step to
    // restore their velocities, so nothing in between may use scratchSlots_.
    scratchSlots_.clear();
    for (auto& sp : slots_) {
        BodySlot* s = sp.get();
        if (!s->hasMove && !s->hasMoveRot) continue;
        b2Body* b = s->body;
        if (!b->IsEnabled() || b->GetType() == b2_staticBody) {
            // A static body just goes there.
            if (s->hasMove)
                b->SetTransform(BoxPosition(s, s->movePos, b->GetAngle() * Mathf::Rad2Deg), b->GetAngle());
            if (s->hasMoveRot) b->SetTransform(b->GetPosition(), s->moveRot * Mathf::Deg2Rad);
            s->hasMove = s->hasMoveRot = false;
            continue;
        }
        scratchSlots_.push_back(s);
    }
    for (BodySlot* s : scratchSlots_) {
        b2Body* b = s->body;
        // For this one step the body moves at the speed that lands it on the target; it gets
        // its own velocity back afterwards.
        s->keepVel = V(b->GetLinearVelocity());
        s->keepAngVel = b->GetAngularVelocity();
        // Box2D caps how far a body may travel in one step; longer moves jump the rest.
        if (s->hasMove) {
            Vector2 d = s->movePos - FromBox(b->GetPosition());
            // With Box2D's default cap of 2 units the limit is 1.8. A move of 5 units jumps 3.2 at
            // once and travels the last 1.8 during the step, at 90 units per second for dt = 0.02.
            // The factor 0.9 keeps the speed clear of the cap, where Box2D would cut it and the
            // body would miss its target.
            float limit = 0.9f * b2_maxTranslation;
            if (d.magnitude() > limit) {
                Vector2 jump = d - d.normalized() * limit;
                b->SetTransform(b->GetPosition() + b2Vec2(jump.x, jump.y), b->GetAngle());
                d = d.normalized() * limit;
            }
            b->SetLinearVelocity({d.x / dt, d.y / dt});
        }
        if (s->hasMoveRot) {
            float d = s->moveRot * Mathf::Deg2Rad - b->GetAngle();
            // The cap on rotation is a quarter turn, so the limit is 81 degrees: a turn of 200
            // jumps 119 and sweeps 81. copysign gives the jump the right direction for negative
            // turns.
            float limit = 0.9f * b2_maxRotation;
            if (std::fabs(d) > limit) {
                float jump = d - std::copysign(limit, d);
                b->SetTransform(b->GetPosition(), b->GetAngle() + jump);
                d -= jump;
            }
            b->SetAngularVelocity(d / dt);
        }
        b->SetAwake(true);
    }
}

void PhysicsWorld::WriteBack(float /*dt*/) {
    // Bodies moved by MovePosition get their own velocity back.
    for (BodySlot* s : scratchSlots_) {
        s->body->SetLinearVelocity({s->keepVel.x, s->keepVel.y});
        s->body->SetAngularVelocity(s->keepAngVel);
        s->hasMove = s->hasMoveRot = false;
    }
    scratchSlots_.clear();
    bool nested = false;
    for (auto& sp : slots_) {
        BodySlot* s = sp.get();
        b2Body* b = s->body;
        // Only awake, enabled, non-static bodies with a Rigidbody2D drive their transforms; for
        // the rest the transform is left alone.
        if (!s->rb || b->GetType() == b2_staticBody || !b->IsEnabled() || !b->IsAwake()) continue;
        scratchSlots_.push_back(s);
        nested |= s->transform->parent() != nullptr;
    }
    if (!nested) {
        // With no parent involved, local and world pose agree, so the fields are written directly
        // and no sorting is needed. The local z is left as it was.
        for (BodySlot* s : scratchSlots_) {
            Transform* t = s->transform;
            Vector2 p = FromBox(s->body->GetPosition());
            float deg = s->body->GetAngle() * Mathf::Rad2Deg;
            t->localPosition.x = p.x;
            t->localPosition.y = p.y;
            t->localRotation = deg;
            s->syncedPos = p;
            s->syncedRot = deg;
            s->chainLinks = 0;  // a root transform: read directly
            s->underGen = 0;
        }
        scratchSlots_.clear();
        return;
    }
    // Parents before children, so a moving parent does not drag a child off its body. Ties keep
    // the slot order (the sequence number), like a stable sort, without its scratch allocation.
    std::vector<WriteOrder>& order = writeOrder_;
    order.clear();
    for (size_t i = 0; i < scratchSlots_.size(); ++i)
        order.push_back({Depth(scratchSlots_[i]->transform), i, scratchSlots_[i]});
    std::sort(order.begin(), order.end(), [](const WriteOrder& a, const WriteOrder& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.seq < b.seq;
    });
    // World poses are set here, so a child written after its parent ends up on its own body
    // whatever the parent did: the parent at depth 0 moves first, then the child at depth 1 is
    // placed afresh.
    for (auto& [depth, seq, s] : order) {
        Transform* t = s->transform;
        Vector2 p = FromBox(s->body->GetPosition());
        float deg = s->body->GetAngle() * Mathf::Rad2Deg;
        // Box2D knows no z, so the transform's present one is passed back in; SetPosition would
        // otherwise have nothing to keep the depth by.
        float z = t->parent() ? t->position().z : t->localPosition.z;
        t->SetPosition({p.x, p.y, z});
        t->SetRotation(deg);
    }
    // Everything under a moved parent moved too; re-read what the transforms now say (where a
    // chain is as noted, the pose is too). No game code has run since PushTeleports read the pose
    // of every enabled body, so only slots at or under a transform written here can have moved;
    // a disabled body's pose is read afresh when it is enabled again.
    // Bodies are written only to their own transforms, so a slot that is not at or under any body's
    // transform (most: the ground and pickups) is passed by on a flag worked out once per chain.
    writtenScratch_.clear();
    for (BodySlot* s : scratchSlots_) writtenScratch_.push_back(s->transform);
    if (bodyTransformsGen_ != bodyGen_) {
        bodyTransforms_.clear();
        for (auto& sp : slots_)
            if (sp->rb) bodyTransforms_.push_back(sp->transform);
        bodyTransformsGen_ = bodyGen_;
    }
    for (auto& sp : slots_) {
        BodySlot* s = sp.get();
        if (s->underGen != bodyGen_) {
            s->underBody = UnderWritten(s, bodyTransforms_);
            s->underGen = bodyGen_;
        }
        if (s->underBody && UnderWritten(s, writtenScratch_) && !ChainUnchanged(s)) MarkSynced(s);
    }
    scratchSlots_.clear();
}

void PhysicsWorld::OnFixedStep(float dt) {
    if (dt <= 0.0f) return;
    // The order matters. Bodies must exist and transforms be pushed before the origin check reads
    // the anchor's position, and moves are prepared last because they replace velocities for this
    // step only. WriteBack precedes DispatchContacts so that callbacks see the transforms of the
    // finished step.
    Flush();
    PollMaterials();
    PushTeleports();
    MaybeShiftOrigin();
    PreStepMoves(dt);
    const auto stepStart = std::chrono::steady_clock::now();
    world_->Step(dt, velocityIterations, positionIterations);
    stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    WriteBack(dt);
    DispatchContacts();
}

// ---- origin ----------------------------------------------------------------------------------

b2Vec2 PhysicsWorld::ToBox(Vector2 w) const {
    if (originX_ == 0.0 && originY_ == 0.0) return {w.x, w.y};
    // Subtracting in double and rounding afterwards keeps the fraction: with the origin at 100000,
    // world x 100000.5 becomes exactly 0.5.
    return {static_cast<float>(static_cast<double>(w.x) - originX_),
            static_cast<float>(static_cast<double>(w.y) - originY_)};
}

Vector2 PhysicsWorld::FromBox(const b2Vec2& b) const {
    if (originX_ == 0.0 && originY_ == 0.0) return {b.x, b.y};
    return {static_cast<float>(static_cast<double>(b.x) + originX_),
            static_cast<float>(static_cast<double>(b.y) + originY_)};
}

b2Vec2 PhysicsWorld::BoxPosition(const BodySlot* slot, Vector2 pos, float rot) const {
    // The frame is the body's offset from the transform and turns with the pose: an offset of (1,
    // 0) at 90 degrees puts the body one unit above pos.
    if (slot->frame == Vector2{}) return ToBox(pos);
    // The frame offset is added in double so a far-away pose loses nothing before the shift.
    Vector2 f = slot->frame.Rotated(rot);
    return {static_cast<float>(static_cast<double>(pos.x) + f.x - originX_),
            static_cast<float>(static_cast<double>(pos.y) + f.y - originY_)};
}

void PhysicsWorld::SetOriginAnchor(Rigidbody2D* rb) {
    originAnchor_ = rb;
}

void PhysicsWorld::ShiftOriginTo(double toX, double toY) {
    // Rounded down, so -3.2 becomes -4. A target within the present origin's unit then compares
    // equal below and causes no shift.
    toX = std::floor(toX);
    toY = std::floor(toY);
    if (toX == originX_ && toY == originY_) return;
    if (world_->IsLocked()) return;
    // Whole units: every body within 2^24 units of the new origin moves exactly.
    world_->ShiftOrigin({static_cast<float>(toX - originX_), static_cast<float>(toY - originY_)});
    // These must change together with ShiftOrigin: Box2D has subtracted the same amounts from the
    // bodies, and FromBox adds them back, so world positions are unaffected.
    originX_ = toX;
    originY_ = toY;
    ++originShifts_;
}

void PhysicsWorld::MaybeShiftOrigin() {
    if (!(originShiftDistance > 0.0f)) return;
    Rigidbody2D* rb = originAnchor_.get();
    if (!rb || !rb->slot()) return;
    b2Vec2 p = rb->slot()->body->GetPosition();
    if (std::fabs(p.x) <= originShiftDistance && std::fabs(p.y) <= originShiftDistance) return;
    // When a shift happens x always follows the anchor, y only if it is itself out of range. With
    // a distance of 1000, no shift so far and the anchor at (1200.7, 5), the origin goes to (1200,
    // 0) and the anchor sits at (0.7, 5) in Box2D.
    ShiftOriginTo(originX_ + p.x, std::fabs(p.y) > originShiftDistance ? originY_ + p.y : originY_);
}

// ---- contact delivery ------------------------------------------------------------------------

void PhysicsWorld::DispatchContacts() {
    if (pairs_.empty()) return;
    // Decide every report first; callbacks may then change the world freely.
    std::vector<Delivery> out = std::move(deliveries_);
    // The list was moved into a local, so a dispatch started from a callback cannot disturb the
    // one being walked; only its capacity is carried over from step to step.
    out.clear();
    for (size_t i = 0; i < pairs_.size();) {
        const std::shared_ptr<Pair>& sp = pairs_[i];
        Pair& p = *sp;
        bool touching = !p.contacts.empty();
        // One side has been destroyed, so there is nobody to name in a report: the pair goes
        // without an Exit.
        if (!p.a || !p.b) {
            RemovePairAt(i);
            continue;
        }
        if (touching && !p.reported) {
            // Set before delivery, so IsTouching already answers true inside the Enter callbacks.
            p.reported = true;
            p.stayValid = false;
            out.push_back({Delivery::Enter, sp});
        } else if (touching) {
            if (!p.trigger) {
                // While every body of the pair sleeps the contact cannot change.
                bool moving = !p.stayValid;
                for (b2Contact* c : p.contacts)
                    moving = moving || c->GetFixtureA()->GetBody()->IsAwake() ||
                             c->GetFixtureB()->GetBody()->IsAwake();
                // Stay is still delivered while both sides sleep, using the last snapshot; only
                // the capture is saved.
                if (moving) {
                    p.stay.points.clear();
                    thread_local ContactSnapshot one;
                    for (size_t k = 0; k < p.contacts.size(); ++k) {
                        Capture(*this, p.ra, p.contacts[k], one, true);
                        if (k == 0) p.stay.relativeVelocity = one.relativeVelocity;
                        p.stay.points.insert(p.stay.points.end(), one.points.begin(), one.points.end());
                    }
                    p.stayValid = true;
                }
                out.push_back({Delivery::Stay, sp});
            }
        } else {
            // A touch that began and ended without being reported leaves no trace: neither Enter
            // nor Exit goes out.
            if (p.reported) out.push_back({Delivery::Exit, sp});
            RemovePairAt(i);
            continue;
        }
        ++i;
    }
    for (const Delivery& d : out) Deliver(d);
    // Cleared before recycling: the reports hold shared pointers, and Recycle keeps only records
    // with a single owner left.
    out.clear();
    if (deliveries_.capacity() < out.capacity()) deliveries_ = std::move(out);
    // Pairs that ended while their reports were out can be reused now that nobody holds them.
    for (auto& p : retiring_) Recycle(std::move(p));
    retiring_.clear();
}

namespace {

// The components of the collider's object and of its body's object, less those known not to
// override the hook being reported (their bare hook would do nothing).
void CollectReceivers(Collider2D* self, unsigned char hook, std::vector<Ref<Component>>& out) {
    out.clear();
    GameObject* own = self->gameObject();
    for (auto& c : own->components())
        if (!c->KnownNotToOverride(hook)) out.emplace_back(c.get());
    Rigidbody2D* rb = self->attachedRigidbody();
    // The body's object is skipped when it is also the collider's, or its components would be
    // called twice.
    if (rb && rb->gameObject() != own)
        for (auto& c : rb->gameObject()->components())
            if (!c->KnownNotToOverride(hook)) out.emplace_back(c.get());
}

Rigidbody2D* LiveBodyOf(Collider2D* c) {
    Rigidbody2D* rb = c->attachedRigidbody();
    return Alive(rb) ? rb : nullptr;
}

}  // namespace

void PhysicsWorld::Deliver(const Delivery& d) {
    // Scratch buffers are reused unless a callback somehow delivers contacts itself.
    std::vector<Ref<Component>> localReceivers;
    Collision2D localCol;
    bool nested = delivering_;
    delivering_ = true;
    std::vector<Ref<Component>>& receivers = nested ? localReceivers : receivers_;
    Collision2D& col = nested ? localCol : collision_;
    const ContactSnapshot& snap = d.snap();
    bool trigger = d.pair->trigger;
    const unsigned char hook = trigger ? (d.kind == Delivery::Enter  ? Component::kSkipTriggerEnter
                                          : d.kind == Delivery::Exit ? Component::kSkipTriggerExit
                                                                     : 0)
                                       : (d.kind == Delivery::Enter  ? Component::kSkipCollisionEnter
                                          : d.kind == Delivery::Stay ? Component::kSkipCollisionStay
                                                                     : Component::kSkipCollisionExit);
    for (int side = 0; side < 2; ++side) {
        Collider2D* self = side == 0 ? d.pair->a.get() : d.pair->b.get();
        Collider2D* other = side == 0 ? d.pair->b.get() : d.pair->a.get();
        if (!Alive(self) || !Alive(other)) break;
        CollectReceivers(self, hook, receivers);
        if (!trigger) {
            col.collider = other;
            col.otherCollider = self;
            col.rigidbody = LiveBodyOf(other);
            col.otherRigidbody = LiveBodyOf(self);
            col.gameObject = other->gameObject();
            // Snapshots are seen from side a; side b sees the normal and velocity reversed.
            col.relativeVelocity = side == 0 ? snap.relativeVelocity : -snap.relativeVelocity;
            col.contacts.assign(snap.points.begin(), snap.points.end());
            // Normals have to point at the receiver. For a box (side a) resting on the ground
            // (side b) the stored normal from a to b is (0, -1); the box is given (0, 1) and the
            // ground (0, -1).
            for (auto& cp : col.contacts) cp.normal = side == 0 ? -cp.normal : cp.normal;
        }
        bool gone = false;
        for (auto& r : receivers) {
            // Any earlier callback may have destroyed or switched off either side or the receiver.
            if (!Alive(self) || !Alive(other)) {
                gone = true;
                break;
            }
            Component* c = r.get();
            if (!Alive(c) || !c->isActiveAndEnabled()) continue;
            if (trigger) {
                if (d.kind == Delivery::Enter)
                    c->OnTriggerEnter2D(*other);
                else if (d.kind == Delivery::Exit)
                    c->OnTriggerExit2D(*other);
            } else if (d.kind == Delivery::Enter) {
                c->OnCollisionEnter2D(col);
            } else if (d.kind == Delivery::Stay) {
                c->OnCollisionStay2D(col);
            } else {
                c->OnCollisionExit2D(col);
            }
        }
        receivers.clear();
        if (gone) break;
    }
    // Restores the outer state instead of plain false, so after a nested delivery the outer one
    // still counts as running and keeps its buffers to itself.
    delivering_ = nested;
}

// ---- Collision2D / RaycastHit2D --------------------------------------------------------------

Transform* Collision2D::transform() const {
    return gameObject ? gameObject->transform() : nullptr;
}
Transform* RaycastHit2D::transform() const {
    return collider ? collider->transform() : nullptr;
}

// ---- Physics2D -------------------------------------------------------------------------------

Vector2 Physics2D::gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics2D::SetGravity(Vector2 g) {
    PhysicsWorld::Get().SetGravity(g);
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
    if (!a || !b) {
        Log::Warning("IgnoreCollision called with a missing collider; ignored");
        return;
    }
    PhysicsWorld::Get().SetIgnore(a, b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2D* a, const Collider2D* b) {
    PhysicsWorld* w = PhysicsWorld::Find();
    return w && a && b && w->IsIgnored(a, b);
}

void Physics2D::SyncTransforms() {
    PhysicsWorld::Get().SyncTransforms();
}

namespace {
bool Selectable(const Collider2D* c, int layerMask) {
    if (!c || !Alive(c)) return false;
    if (c->isTrigger() && !Physics2D::queriesHitTriggers) return false;
    int layer = c->gameObject()->layer;
    // Layers outside 0 to 31 have no bit in the mask and always match, which also avoids an
    // invalid shift. A mask of 5 selects layers 0 and 2.
    return layer < 0 || layer > 31 || (layerMask & (1 << layer)) != 0;
}
}  // namespace

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    RaycastHit2D hit;
    Vector2 dir = direction.normalized();
    // A zero direction, or a distance that is not positive (NaN included), gives an empty hit,
    // which tests false.
    if (dir == Vector2{} || !(distance > 0.0f)) return hit;
    // An infinite distance is cut to a million units, since Box2D needs a finite end point for the
    // ray.
    distance = std::min(distance, 1e6f);
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncTransforms();
    struct Cb : b2RayCastCallback {
        int mask;
        RaycastHit2D* hit;
        const PhysicsWorld* world;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            Collider2D* c = ColliderOf(f);
            // -1 tells Box2D to pass over this fixture and leave the ray as it is. Returning the
            // fraction shortens the ray to the hit, so later reports can only be as near or nearer
            // and the last one kept is the nearest.
            if (!Selectable(c, mask)) return -1.0f;
            hit->collider = c;
            hit->point = world->FromBox(p);
            hit->normal = V(n);
            hit->fraction = fraction;
            return fraction;  // keep looking for a nearer one
        }
    } cb;
    cb.mask = layerMask;
    cb.hit = &hit;
    cb.world = &w;
    b2Vec2 p1 = w.ToBox(origin);
    b2Vec2 p2 = w.ToBox({origin.x + dir.x * distance, origin.y + dir.y * distance});
    w.b2world()->RayCast(&cb, p1, p2);
    if (hit.collider) {
        hit.distance = hit.fraction * distance;
        hit.rigidbody = hit.collider->attachedRigidbody();
    }
    return hit;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.SyncTransforms();
    struct Cb : b2QueryCallback {
        b2Vec2 p;
        int mask;
        Collider2D* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            // The query reports fixtures whose bounding boxes meet the tiny box, so the exact
            // shape test must follow. Returning false ends the search: with overlapping colliders
            // the first one found wins, in no set order.
            if (Selectable(c, mask) && f->TestPoint(p)) {
                found = c;
                return false;
            }
            return true;
        }
    } cb;
    cb.p = w.ToBox(point);
    cb.mask = layerMask;
    b2AABB box;
    box.lowerBound = {cb.p.x - 0.001f, cb.p.y - 0.001f};
    box.upperBound = {cb.p.x + 0.001f, cb.p.y + 0.001f};
    w.b2world()->QueryAABB(&cb, box);
    return cb.found;
}

}  // namespace rov
