/*
 * Turns collider components into Box2D fixtures and keeps them in step with the enabled state, the
 * owning body, the shape settings and the material. Enabling only queues a collider; Resolve then
 * picks a body, the Rigidbody2D's or a static one of the collider's own, and BuildFixtures has the
 * subclass's BuildShapes feed shapes through a ShapeSink that maps them into that body's frame.
 * Shape setters go through Rebuild, which repeats the build on the same body, while a new material
 * is pushed into the existing fixtures. live_ holds the Box2D side, and its fixtures have to be
 * destroyed before the body slot under them.
 */
#include "platform/physics/collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"

namespace rov {

namespace {

// Positive when b turns counter-clockwise from a: (1,0) and (0,1) give 1, swapped they give -1.
// The convexity, area and triangle tests below rely on this sign.
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

// Shoelace sum, positive for a counter-clockwise outline: the unit square in that order adds up to
// 2 and returns 1, in clockwise order -1.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0.0f;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

// Compares the turn direction at each corner and ignores nearly straight ones. Points that all lie
// on one line therefore pass here; UsablePolygon's area test turns them away.
bool IsConvex(const std::vector<Vector2>& p) {
    float sign = 0.0f;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        float c = Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        if (std::fabs(c) < 1e-9f) continue;
        if (sign == 0.0f)
            sign = c;
        else if ((c > 0) != (sign > 0))
            return false;
    }
    return true;
}

// Box2D merges points closer than half a slop; a polygon must keep three after that.
bool UsablePolygon(const std::vector<Vector2>& p) {
    // The upper limit also protects addPolygon, which copies the points into an array of
    // b2_maxPolygonVertices.
    if (p.size() < 3 || p.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    for (size_t i = 0; i < p.size(); ++i)
        if ((p[(i + 1) % p.size()] - p[i]).magnitude() < b2_linearSlop) return false;
    return std::fabs(SignedArea(p)) > b2_linearSlop * b2_linearSlop;
}

// Expects a, b, c in counter-clockwise order. A point exactly on an edge counts as inside.
bool PointInTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping; false when the outline could not be fully split (self-crossing outlines).
bool Triangulate(std::vector<Vector2> p, std::vector<std::vector<Vector2>>& out) {
    // The ear test and PointInTriangle both read a positive cross product as a left turn, so a
    // clockwise outline is reversed first.
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    // Each pass cuts one corner off, so n points give n - 2 triangles: 5 points take two passes
    // and leave the last triangle for after the loop.
    while (idx.size() > 3) {
        bool clipped = false;
        size_t m = idx.size();
        for (size_t i = 0; i < m; ++i) {
            Vector2 a = p[idx[(i + m - 1) % m]], b = p[idx[i]], c = p[idx[(i + 1) % m]];
            // An inward or straight corner cannot be an ear.
            if (Cross(b - a, c - b) <= 1e-9f) continue;
            bool inside = false;
            // Another remaining point inside the candidate means that cutting it off would cover
            // area outside the outline.
            for (size_t j = 0; j < m && !inside; ++j) {
                size_t k = idx[j];
                if (k == idx[(i + m - 1) % m] || k == idx[i] || k == idx[(i + 1) % m]) continue;
                inside = PointInTriangle(p[k], a, b, c);
            }
            if (inside) continue;
            out.push_back({a, b, c});
            // Only the index list shrinks; p stays as it is, so the remaining indices keep their
            // meaning.
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // No ear was found in a full round, so going on would loop forever. The triangles cut so
        // far stay in out, and the caller builds them.
        if (!clipped) return false;
    }
    out.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return true;
}

b2Vec2 B(Vector2 v) {
    return {v.x, v.y};
}

}  // namespace

// ---- ShapeSink -------------------------------------------------------------------------------

Vector2 Collider2D::ShapeSink::Map(Vector2 local) const {
    // With scale (2,1) and a quarter turn, local (1,0) becomes (2,0), then (0,2), and pos is added
    // last. Scaling has to come first, because it applies along the collider object's own axes.
    Vector2 s{local.x * scale.x, local.y * scale.y};
    return Vector2{s.x * cosR - s.y * sinR, s.x * sinR + s.y * cosR} + pos;
}

// A Box2D radius cannot be stretched into an ellipse, so the larger scale wins: radius 0.5 at
// scale (2,-3) gives 1.5.
float Collider2D::ShapeSink::MapRadius(float r) const {
    return r * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

void Collider2D::ShapeSink::Add(const b2Shape& shape) {
    Collider2D* c = collider;
    b2FixtureDef fd;
    fd.shape = &shape;
    // Triggers and shapes without area add no mass to the body.
    fd.density = (c->def_.isTrigger || !c->hasArea()) ? 0.0f : std::max(0.0f, c->def_.density);
    fd.friction = c->live_.appliedFriction;
    fd.restitution = c->live_.appliedBounce;
    fd.isSensor = c->def_.isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
    // CreateFixture clones the shape, so callers may pass a local variable.
    c->live_.fixtures.push_back(c->live_.attached->body->CreateFixture(&fd));
}

// ---- lifecycle -------------------------------------------------------------------------------

Collider2D::~Collider2D() {
    Teardown();
}

void Collider2D::OnEnable() {
    PhysicsWorld::Get().Queue(this);
}

// A collider's own static body is only switched off and keeps its fixtures, so Resolve can switch
// it back on without a rebuild. On a Rigidbody2D's body, which other colliders may share, just
// this collider's fixtures are removed.
void Collider2D::OnDisable() {
    if (!live_.world) return;
    if (live_.own && live_.attached == live_.own) {
        PhysicsWorld::WakeTouching(live_.own->body);
        live_.own->body->SetEnabled(false);
    } else {
        DestroyFixtures();
    }
}

void Collider2D::OnDestroy() {
    Teardown();
}

// The dying flag makes the second call, from the destructor after OnDestroy, do nothing. It also
// stops Resolve and Requeue from attaching the collider again.
void Collider2D::Teardown() {
    if (live_.dying) return;
    live_.dying = true;
    Detach();
}

void Collider2D::ReleaseBody() {
    if (live_.dying) return;
    Detach();
}

void Collider2D::Detach() {
    PhysicsWorld* w = live_.world;
    // A collider that never reached Resolve has no world pointer but can still be part of ignored
    // pairs, so the world is looked up for ForgetCollider.
    if (!w && ignoreCount > 0) w = PhysicsWorld::Find();
    if (w) w->ForgetCollider(this);
    if (!live_.world) return;
    // Has to run before DestroySlot, since it reaches the body through live_.attached, which may
    // be that same slot.
    DestroyFixtures();
    if (live_.own) {
        live_.world->DestroySlot(live_.own);
        live_.own = nullptr;
    }
    if (live_.registered) live_.world->UnregisterCollider(this);
    live_.registered = false;
    live_.world = nullptr;
}

// Drops the pointers without any Box2D call, so the fixtures and the body are not destroyed here.
void Collider2D::ForgetWorld() {
    live_.world = nullptr;
    live_.attached = live_.own = nullptr;
    live_.fixtures.clear();
    live_.registered = false;
}

void Collider2D::Requeue() {
    if (live_.dying || !alive() || !gameObject()->alive() || !isActiveAndEnabled()) return;
    if (PhysicsWorld* w = live_.world) w->Queue(this);
}

Rigidbody2D* Collider2D::FindBody() const {
    Rigidbody2D* rb = GetComponentInParent<Rigidbody2D>();
    return rb && rb->alive() ? rb : nullptr;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (live_.attached) return live_.attached->rb;
    return FindBody();
}

// Can be called repeatedly: when the right body is already attached it returns before touching any
// fixture. Otherwise it moves the shapes, for instance from the static body to a Rigidbody2D that
// has since appeared above.
void Collider2D::Resolve(PhysicsWorld& w) {
    if (live_.dying) return;
    live_.world = &w;
    if (!live_.registered) {
        w.RegisterCollider(this);
        live_.registered = true;
    }
    Rigidbody2D* rb = FindBody();
    BodySlot* target = nullptr;
    if (rb) {
        target = rb->EnsureSlot(w);
    } else {
        if (!live_.own) {
            b2BodyDef d;
            Vector3 p = transform()->position();
            d.position = w.ToBox({p.x, p.y});
            d.angle = transform()->rotation() * Mathf::Deg2Rad;
            live_.own = w.CreateSlot(d, transform(), nullptr, this);
        }
        target = live_.own;
    }
    // OnDisable left this body switched off, and the transform may have moved since, so the body
    // is placed again before it takes part in collisions.
    if (live_.own && target == live_.own && !live_.own->body->IsEnabled()) {
        PhysicsWorld::TeleportToTransform(live_.own);
        live_.own->body->SetEnabled(true);
    }
    if (live_.attached == target) return;
    DestroyFixtures();
    // The static body is no longer needed. Its fixtures were destroyed just above, so no entry in
    // live_.fixtures points into it.
    if (rb && live_.own) {
        w.DestroySlot(live_.own);
        live_.own = nullptr;
    }
    BuildFixtures(target);
}

void Collider2D::BuildFixtures(BodySlot* slot) {
    // Set before EffectiveValues runs, which takes the fallback material from the attached body.
    live_.attached = slot;
    // Shape points go from this object's local space to the body's frame.
    Transform* ct = transform();
    Transform* bt = slot->transform;
    Vector3 cp = ct->position();
    float cr = ct->rotation();
    Vector3 cs = ct->lossyScale();
    Vector3 bp = bt == ct ? cp : bt->position();
    float br = bt == ct ? cr : bt->rotation();
    ShapeSink sink;
    sink.collider = this;
    sink.scale = {cs.x, cs.y};
    float rel = (cr - br) * Mathf::Deg2Rad;
    sink.cosR = std::cos(rel);
    sink.sinR = std::sin(rel);
    // The world offset is turned back by the body's angle: a body at (10,0) turned 90 degrees with
    // a collider at (10,2) gives (0,2), which becomes (2,0) in the body's frame.
    sink.pos = Vector2{cp.x - bp.x, cp.y - bp.y}.Rotated(-br);
    // ShapeSink::Add copies these two values into each fixture, so they have to be ready before
    // BuildShapes.
    EffectiveValues(live_.appliedFriction, live_.appliedBounce);
    if (slot == live_.own) {
        // A static shape far from its object's origin (a long ground line at world 0) gets a
        // body at its first point, in whole units, so Box2D's contact maths stays on small numbers.
        // Only while the world shifts its origin, so runs without shifting keep Box2D's numbers.
        Vector2 frame;
        PhysicsWorld* w = slot->world;
        if (w && w->originShiftDistance > 0.0f) {
            // With a shift distance of 1000, a first point at (1200.7,-3.2) gives the frame
            // (1200,-4), as floor rounds down for negative numbers too.
            Vector2 ref = sink.Map(shapeReference());
            if (std::fabs(ref.x) > w->originShiftDistance || std::fabs(ref.y) > w->originShiftDistance)
                frame = {std::floor(ref.x), std::floor(ref.y)};
        }
        // The shape points give up exactly what the slot's frame takes on, so the shape keeps its
        // place in the world.
        sink.pos = sink.pos - frame;
        if (!(frame == slot->frame)) {
            slot->frame = frame;
            PhysicsWorld::TeleportToTransform(slot);
        }
    }
    BuildShapes(sink);
    // Box2D recomputes a body's mass from its fixtures when they are added or removed, so the
    // Rigidbody2D has to put its own mass settings back.
    if (slot->rb) slot->rb->ApplyMass();
}

void Collider2D::DestroyFixtures() {
    BodySlot* slot = live_.attached;
    live_.attached = nullptr;
    if (!slot) return;
    if (!live_.fixtures.empty()) PhysicsWorld::WakeTouching(slot->body);
    for (b2Fixture* f : live_.fixtures) slot->body->DestroyFixture(f);
    bool had = !live_.fixtures.empty();
    live_.fixtures.clear();
    if (had && slot->rb) slot->rb->ApplyMass();
}

// Fixtures are reported one at a time; the collider lets go of the body and queues itself again
// only once its list is empty.
void Collider2D::OnFixtureGone(b2Fixture* f) {
    auto it = std::find(live_.fixtures.begin(), live_.fixtures.end(), f);
    if (it != live_.fixtures.end()) live_.fixtures.erase(it);
    if (!live_.fixtures.empty()) return;
    // The body went away under this collider; it finds a new one on the next step.
    live_.attached = nullptr;
    Requeue();
}

void Collider2D::OnBodyGone() {
    // Box2D destroys the fixtures with the body.
    live_.fixtures.clear();
    live_.attached = nullptr;
    Requeue();
}

void Collider2D::Rebuild() {
    // Kept in a local because DestroyFixtures clears live_.attached. With no body attached, the
    // changed setting is simply picked up by the next build.
    BodySlot* slot = live_.attached;
    if (!slot || !live_.world) return;
    DestroyFixtures();
    BuildFixtures(slot);
}

// ---- settings --------------------------------------------------------------------------------

void Collider2D::SetIsTrigger(bool value) {
    if (def_.isTrigger == value) return;
    def_.isTrigger = value;
    Rebuild();
}

void Collider2D::SetDensity(float value) {
    // Written as a negated test so that NaN is caught as well as negative values.
    if (!(value >= 0.0f)) {
        Log::Warning("{} on '{}': density {} is not allowed; using 0", TypeName(), name(), value);
        value = 0.0f;
    }
    def_.density = value;
    Rebuild();
}

void Collider2D::SetOffset(Vector2 value) {
    def_.offset = value;
    Rebuild();
}

void Collider2D::SetSharedMaterial(PhysicsMaterial2DPtr material) {
    def_.material = std::move(material);
    RefreshMaterial();
}

// A material is taken whole: the collider's own one hides both values of the body's, and the
// defaults apply only when neither has one. Negative material values count as 0.
void Collider2D::EffectiveValues(float& friction, float& bounciness) const {
    const PhysicsMaterial2D* m = def_.material.get();
    if (!m) {
        Rigidbody2D* rb = live_.attached ? live_.attached->rb : FindBody();
        if (rb) m = rb->sharedMaterial().get();
    }
    friction = m ? std::max(0.0f, m->friction) : Physics2D::defaultFriction;
    bounciness = m ? std::max(0.0f, m->bounciness) : Physics2D::defaultBounciness;
}

float Collider2D::friction() const {
    float f, b;
    EffectiveValues(f, b);
    return f;
}

float Collider2D::bounciness() const {
    float f, b;
    EffectiveValues(f, b);
    return b;
}

void Collider2D::RefreshMaterial() {
    if (!live_.attached) return;
    float f, b;
    EffectiveValues(f, b);
    // Spares the walk over the contacts when the values in use did not change.
    if (f == live_.appliedFriction && b == live_.appliedBounce) return;
    live_.appliedFriction = f;
    live_.appliedBounce = b;
    for (b2Fixture* fx : live_.fixtures) {
        fx->SetFriction(f);
        fx->SetRestitution(b);
    }
    // Touching contacts keep the mix they were made with unless told.
    auto self = reinterpret_cast<uintptr_t>(this);
    // The list belongs to the whole body, which may carry other colliders, so the user data set in
    // ShapeSink::Add picks out this one's contacts.
    for (b2ContactEdge* ce = live_.attached->body->GetContactList(); ce; ce = ce->next) {
        b2Contact* c = ce->contact;
        if (c->GetFixtureA()->GetUserData().pointer == self ||
            c->GetFixtureB()->GetUserData().pointer == self) {
            c->ResetFriction();
            c->ResetRestitution();
        }
    }
}

// ---- queries ---------------------------------------------------------------------------------

Rect Collider2D::bounds() const {
    if (live_.fixtures.empty()) {
        Vector3 p = transform()->position();
        return {p.x, p.y, 0, 0};
    }
    b2AABB box;
    box.lowerBound.SetZero();
    box.upperBound.SetZero();
    // The first box replaces the zero box instead of joining it; otherwise a shape from (5,5) to
    // (6,6) would report bounds starting at (0,0).
    bool first = true;
    for (b2Fixture* f : live_.fixtures) {
        const b2Shape* s = f->GetShape();
        for (int i = 0; i < s->GetChildCount(); ++i) {
            b2AABB a;
            s->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
            if (first)
                box = a;
            else
                box.Combine(a);
            first = false;
        }
    }
    Vector2 lo = live_.attached->world->FromBox(box.lowerBound);
    Vector2 hi = live_.attached->world->FromBox(box.upperBound);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    for (b2Fixture* f : live_.fixtures)
        if (f->TestPoint(B(worldPoint))) return true;
    return false;
}

bool Collider2D::IsTouching(const Collider2D* other) const {
    PhysicsWorld* w = live_.world;
    if (!w || !other) return false;
    return w->IsTouching(this, other);
}

// ---- shapes ----------------------------------------------------------------------------------

void BoxCollider2D::SetSize(Vector2 s) {
    size_ = s;
    Rebuild();
}

void BoxCollider2D::SetEdgeRadius(float r) {
    edgeRadius_ = std::max(0.0f, r);
    Rebuild();
}

void BoxCollider2D::BuildShapes(ShapeSink& sink) const {
    // The negated test also rejects NaN. SetSize stores any value, so a bad size is reported here,
    // at build time.
    if (!(size_.x > 0.0f && size_.y > 0.0f)) {
        Log::Warning("BoxCollider2D on '{}': size {}x{} is not positive; no shape", name(), size_.x, size_.y);
        return;
    }
    Vector2 h = size_ * 0.5f, o = offset();
    std::vector<Vector2> pts{sink.Map(o + Vector2{-h.x, -h.y}), sink.Map(o + Vector2{h.x, -h.y}),
                             sink.Map(o + Vector2{h.x, h.y}), sink.Map(o + Vector2{-h.x, h.y})};
    if (!UsablePolygon(pts)) {
        Log::Warning("BoxCollider2D on '{}': box is too small at this scale; no shape", name());
        return;
    }
    b2Vec2 v[4];
    for (int i = 0; i < 4; ++i) v[i] = B(pts[static_cast<size_t>(i)]);
    b2PolygonShape poly;
    poly.Set(v, 4);
    // Box2D's thin default skin is kept and the rounding added to it: edge radius 0.1 at scale 2
    // grows the box by 0.2 beyond that skin.
    if (edgeRadius_ > 0.0f) poly.m_radius = b2_polygonRadius + sink.MapRadius(edgeRadius_);
    sink.Add(poly);
}

void CircleCollider2D::SetRadius(float r) {
    radius_ = r;
    Rebuild();
}

void CircleCollider2D::BuildShapes(ShapeSink& sink) const {
    float r = sink.MapRadius(radius_);
    if (!(r > 0.0f)) {
        Log::Warning("CircleCollider2D on '{}': radius {} is not positive; no shape", name(), radius_);
        return;
    }
    b2CircleShape c;
    c.m_p = B(sink.Map(offset()));
    c.m_radius = r;
    sink.Add(c);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 3) {
        Log::Warning("PolygonCollider2D on '{}': {} points are too few; keeping the old outline", name(),
                     points.size());
        return;
    }
    points_ = std::move(points);
    Rebuild();
}

void PolygonCollider2D::BuildShapes(ShapeSink& sink) const {
    std::vector<Vector2> pts;
    pts.reserve(points_.size());
    for (Vector2 p : points_) pts.push_back(sink.Map(offset() + p));
    auto addPolygon = [&](const std::vector<Vector2>& poly) {
        if (!UsablePolygon(poly)) return false;
        b2Vec2 v[b2_maxPolygonVertices];
        for (size_t i = 0; i < poly.size(); ++i) v[i] = B(poly[i]);
        b2PolygonShape shape;
        shape.Set(v, static_cast<int32>(poly.size()));
        sink.Add(shape);
        return true;
    };
    // One fixture is enough for a small convex outline. If addPolygon refuses it, nothing has been
    // added yet and the triangles below are tried instead.
    if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices) && IsConvex(pts) && addPolygon(pts)) return;
    std::vector<std::vector<Vector2>> tris;
    bool whole = pts.size() >= 3 && Triangulate(pts, tris);
    int made = 0;
    // Pieces too thin for Box2D are left out and not counted. This alone gives no warning as long
    // as the split was complete and one piece was built.
    for (auto& t : tris) made += addPolygon(t) ? 1 : 0;
    if (!whole || made == 0)
        Log::Warning(
            "PolygonCollider2D on '{}': outline of {} points is degenerate or self-crossing; {} pieces built",
            name(), points_.size(), made);
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() < 2) {
        Log::Warning("EdgeCollider2D on '{}': {} points are too few; keeping the old line", name(),
                     points.size());
        return;
    }
    points_ = std::move(points);
    Rebuild();
}

void EdgeCollider2D::SetPoints(const Vector2* points, size_t count) {
    if (count < 2) {
        Log::Warning("EdgeCollider2D on '{}': {} points are too few; keeping the old line", name(), count);
        return;
    }
    // Growing by half again, a line of 100 points reserves 150. The points passed in must not lie
    // in this collider's own storage, which is reallocated or overwritten here.
    if (points_.capacity() < count) points_.reserve(count + count / 2);  // room for longer lines later
    points_.assign(points, points + count);
    Rebuild();
}

void EdgeCollider2D::SetEdgeRadius(float r) {
    edgeRadius_ = std::max(0.0f, r);
    Rebuild();
}

void EdgeCollider2D::BuildShapes(ShapeSink& sink) const {
    // The mapped points, in storage kept from build to build: ground lines are rebuilt often.
    thread_local std::vector<b2Vec2> v;
    // The storage still holds the points of the last build on this thread, perhaps another
    // collider's.
    v.clear();
    if (v.capacity() < points_.size()) v.reserve(points_.size() + points_.size() / 2);
    int skipped = 0;
    for (Vector2 p : points_) {
        Vector2 m = sink.Map(offset() + p);
        // Distance is measured from the last point kept, not the last one read: at x = 0, 0.003
        // and 0.006 the second is dropped and the third stays. Box2D's chains do not accept
        // neighbours closer than the slop.
        if (!std::isfinite(m.x) || !std::isfinite(m.y) ||
            (!v.empty() && (m - Vector2{v.back().x, v.back().y}).magnitude() < b2_linearSlop)) {
            ++skipped;
            continue;
        }
        v.push_back(B(m));
    }
    if (v.size() < 2) {
        Log::Warning("EdgeCollider2D on '{}': fewer than 2 usable points of {}; no shape", name(),
                     points_.size());
        return;
    }
    if (skipped > 0)
        Log::Warning("EdgeCollider2D on '{}': skipped {} bad or repeated points", name(), skipped);
    // A Box2D chain is smooth (no bumps where segments join) but solid from one side only, so
    // the line is built twice, once in each direction, back to back.
    size_t n = v.size();
    // The neighbour points Box2D wants beyond each end continue the line straight: (0,0) followed
    // by (1,0) gives (-1,0).
    b2Vec2 before = v[0] + (v[0] - v[1]);
    b2Vec2 after = v[n - 1] + (v[n - 1] - v[n - 2]);
    float radius = edgeRadius_ > 0.0f ? b2_polygonRadius + sink.MapRadius(edgeRadius_) : b2_polygonRadius;
    for (int side = 0; side < 2; ++side) {
        b2ChainShape chain;
        chain.CreateChain(v.data(), static_cast<int32>(n), before, after);
        chain.m_radius = radius;
        sink.Add(chain);
        // CreateChain has copied the points, so they can be turned round for the second side. The
        // end neighbours must swap with them, or each would sit at the wrong end.
        std::reverse(v.begin(), v.end());
        std::swap(before, after);
    }
}

}  // namespace rov
