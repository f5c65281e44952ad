/*
 * Implements the transform tree, the component calls that forward to the engine, and the copying
 * and destroying of objects. World poses are not cached: they are computed from local values up
 * the parent chain on demand, so changing a parent moves its children with no further work.
 * Activation and enabling are worked out here, but Engine::Current() is told of the changes and
 * acts on them. Instantiate builds an inactive copy, remaps its references, places it and only
 * then restores the active states.
 */
#include "platform/core/gameobject.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace rov {

// ---- Transform -------------------------------------------------------------------------------

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Counts a transform as a child of itself, which also makes SetParent refuse to parent a transform
// to itself. A null other gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Refuses a parent from its own subtree, since a cycle would make every walk up the chain endless.
// World values and the active state are read before relinking because they depend on the old
// parent.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Warning("cannot parent '{}' under its own child '{}'", owner_->name, newParent->owner_->name);
        return;
    }
    bool wasActive = owner_->activeInHierarchy();
    Vector3 wp = position();
    float wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        // The object joins its new parent's scene; detaching to no parent leaves scene_ as it was.
        owner_->scene_ = parent_->owner_->scene_;
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides the old world scale by the new parent's: a world scale of 3 under a parent of 2
        // becomes a local 1.5. On an axis where the parent's scale is 0 the world value is stored
        // as it is, avoiding a division by zero.
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                      ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    bool nowActive = owner_->activeInHierarchy();
    // Moving under an inactive parent, or out of one, changes the effective state without touching
    // activeSelf_, so the engine has to be told here.
    if (wasActive != nowActive) Engine::Current().OnActivationChanged(owner_, nowActive);
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    // Takes one path part per round: "a/b" looks for "a" among the children, then, with start at
    // 2, for "b" among the children of "a". A missing part sets cur to null and ends the search.
    // Among children of the same name the first wins, and those marked for destruction are passed
    // over.
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (!c->owner_->markedForDestroy() && c->owner_->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts positions after the transform has been taken out: moving A to 1 in A, B, C
// gives B, A, C. Values out of range are clamped, which is how SetAsLastSibling can pass the full
// size. Roots have no sibling list and are left alone.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

namespace {

// A transform's world position, rotation and scale. Built top-down, one step per level, with the
// very arithmetic of the recursive definitions (parent's TransformPoint of the local position,
// parent's rotation plus the local one, parent's scale times the local one), so the results are
// the same bits; the recursive form paid a rotation per level per level.
struct WorldPose {
    Vector3 position;
    float rotation;
    Vector3 scale;
};

// Where `local` lands under a parent with world pose `q`.
Vector3 Place(const WorldPose& q, Vector3 local) {
    // Scale first, then rotate, then offset. Under a parent at (10, 0), turned 90 degrees and
    // scaled by 2, local (1, 0) becomes (2, 0), then (0, 2), and lands at about (10, 2).
    Vector2 scaled{local.x * q.scale.x, local.y * q.scale.y};
    Vector2 r = scaled.Rotated(q.rotation);
    return {q.position.x + r.x, q.position.y + r.y, q.position.z + local.z * q.scale.z};
}

// Recurses to the root first, then applies one level on each return, so the cost and the stack
// depth grow with the depth of the tree.
WorldPose PoseOf(const Transform* t) {
    if (!t->parent()) return {t->localPosition, t->localRotation, t->localScale};
    WorldPose q = PoseOf(t->parent());
    return {Place(q, t->localPosition),
            q.rotation + t->localRotation,
            {q.scale.x * t->localScale.x, q.scale.y * t->localScale.y, q.scale.z * t->localScale.z}};
}

}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Place(PoseOf(this), local);
}

// Undoes Place in reverse order: subtract the position, rotate back, divide by the scale. An axis
// with zero world scale cannot be inverted and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    WorldPose q = PoseOf(this);
    Vector3 p = q.position;
    Vector2 d = Vector2{world.x - p.x, world.y - p.y}.Rotated(-q.rotation);
    Vector3 s = q.scale;
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? (world.z - p.z) / s.z : 0};
}

// Uses the parent's pose only, since a transform's own rotation and scale do not move its origin.
Vector3 Transform::position() const {
    return parent_ ? Place(PoseOf(parent_), localPosition) : localPosition;
}

void Transform::GetPositionAndRotation(Vector3& worldPosition, float& worldDegrees) const {
    if (!parent_) {
        worldPosition = localPosition;
        worldDegrees = localRotation;
        return;
    }
    WorldPose q = PoseOf(parent_);
    worldPosition = Place(q, localPosition);
    worldDegrees = q.rotation + localRotation;
}

void Transform::SetPosition(Vector3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Transform::rotation() const {
    return parent_ ? parent_->rotation() + localRotation : localRotation;
}

// The result is not wrapped: a world angle of 10 under a parent at 350 stores -340.
void Transform::SetRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

// Multiplies the scales axis by axis and ignores rotation, matching PoseOf.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale;
    Vector3 p = parent_->lossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

// ---- Component -------------------------------------------------------------------------------

Transform* Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name;
}
const std::string& Component::tag() const {
    return owner_->tag;
}

// Before the component is attached there is no owner, so only the flag is stored; the engine hears
// of later changes, and not of calls that change nothing.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (owner_) Engine::Current().OnEnabledChanged(this, value);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return Engine::Current().StartRoutine(this, std::move(routine));
}
void Component::StopCoroutine(RoutineHandle handle) {
    Engine::Current().StopRoutine(handle);
}
void Component::StopAllCoroutines() {
    Engine::Current().StopRoutinesOf(this);
}
void Component::Invoke(std::function<void()> fn, float seconds, std::string name) {
    // The -1 in the repeat slot sets a single call apart from InvokeRepeating, which passes a
    // positive interval.
    Engine::Current().AddInvoke(this, std::move(fn), seconds, -1.0f, std::move(name));
}
void Component::InvokeRepeating(std::function<void()> fn, float seconds, float repeatRate, std::string name) {
    // The floor keeps a zero or negative interval from reaching the engine.
    Engine::Current().AddInvoke(this, std::move(fn), seconds, std::max(repeatRate, 0.0001f), std::move(name));
}
void Component::CancelInvoke() {
    Engine::Current().CancelInvokes(this, nullptr);
}
void Component::CancelInvoke(const std::string& name) {
    Engine::Current().CancelInvokes(this, &name);
}
bool Component::IsInvoking(const std::string& name) const {
    return Engine::Current().IsInvoking(this, name);
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject() {
    transform_.owner_ = this;
}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return Engine::Current().NewGameObject(name, parent);
}

// One inactive ancestor is enough to make the whole subtree below it inactive.
bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

// Reports only a change of the effective state. Switching a child on under an inactive parent just
// records activeSelf_; the parent's own activation takes effect on it later.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    if (was != now) Engine::Current().OnActivationChanged(this, now);
}

// The owner is set and the component stored before the engine is told, so code run from that call
// can already reach the object and its other components.
void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::Current().OnComponentAttached(raw);
}

// Component's copy constructor takes over enabled_ and skipHooks_ but not the owner, awake,
// started or list state, so the clone enters Attach as a fresh component.
Component* GameObject::AddComponentCopy(const Component& original) {
    auto c = original.Clone();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

GameObject* GameObject::Find(const std::string& name) {
    // Entries in the engine's list can be null, so each is checked before use.
    for (GameObject* go : Engine::Current().AllObjects())
        if (go && !go->markedForDestroy() && go->name == name && go->activeInHierarchy()) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    for (GameObject* go : Engine::Current().AllObjects())
        if (go && !go->markedForDestroy() && go->tag == tag && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::Current().AllObjects())
        if (go && !go->markedForDestroy() && go->tag == tag && go->activeInHierarchy()) out.push_back(go);
    return out;
}

// ---- Instantiate / Destroy -------------------------------------------------------------------

namespace {
// Copies one object and its components, then recurses into its children, recording old-to-new
// pairs in scope. Objects and components marked for destruction are left out.
GameObject* CopyTree(const GameObject* src, Transform* parent, RefRemapScope& scope,
                     std::vector<GameObject*>& made) {
    Engine& e = Engine::Current();
    GameObject* dst = e.NewGameObject(src->name, nullptr);
    // Start inactive so no component wakes before every Ref has been remapped.
    dst->SetActive(false);
    dst->tag = src->tag;
    dst->layer = src->layer;
    auto* dt = dst->transform();
    const auto* st = src->transform();
    // Parents without keeping the world pose, because the local values copied next are meant
    // relative to the new parent.
    if (parent) dt->SetParent(parent, false);
    dt->localPosition = st->localPosition;
    dt->localRotation = st->localRotation;
    dt->localScale = st->localScale;
    scope.Map(const_cast<GameObject*>(src), dst);
    scope.Map(const_cast<Transform*>(st), dt);
    for (auto& c : src->components()) {
        if (c->markedForDestroy()) continue;
        Component* copy = dst->AddComponentCopy(*c);
        scope.Map(c.get(), copy);
    }
    // Recorded before the recursion, which gives made its parent-first order; InstantiateImpl
    // pairs it by index with its own walk.
    made.push_back(dst);
    for (Transform* child : st->children())
        if (!child->gameObject()->markedForDestroy()) CopyTree(child->gameObject(), dt, scope, made);
    return dst;
}
}  // namespace

namespace {
GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vector3* position,
                            const float* rotation) {
    if (!original) {
        Log::Error("Instantiate called with no original");
        return nullptr;
    }
    std::vector<GameObject*> made;
    GameObject* root;
    {
        RefRemapScope scope;
        root = CopyTree(original, parent, scope, made);
        // Runs after the whole tree is copied, since a Ref may point at an object that is copied
        // later than its holder.
        scope.Apply();
    }
    // Position and rotation are world values, set while the copy is still inactive so that
    // components wake at the final place.
    if (position) root->transform()->SetPosition(*position);
    if (rotation) root->transform()->SetRotation(*rotation);
    // made[] mirrors a pre-order walk of the original; restore each active state, the root
    // last, so the whole copy wakes in one go and parents before children.
    std::vector<const GameObject*> sources;
    // Must skip the same children as CopyTree, or sources and made would fall out of step and
    // states would go to the wrong objects.
    std::function<void(const GameObject*)> walk = [&](const GameObject* g) {
        sources.push_back(g);
        for (Transform* c : g->transform()->children())
            if (!c->gameObject()->markedForDestroy()) walk(c->gameObject());
    };
    walk(original);
    // With four objects this visits 3, 2, 1 and leaves index 0 to the next line; with one it does
    // nothing. As the root is still inactive, none of these calls changes an effective state or
    // reaches the engine.
    for (size_t i = made.size(); i-- > 1;) made[i]->SetActive(sources[i]->activeSelf());
    root->SetActive(original->activeSelf());
    return root;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, float rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

void Destroy(Object* object, float delay) {
    if (object) Engine::Current().MarkForDestroy(object, delay);
}
void DestroyImmediate(Object* object) {
    if (object) Engine::Current().DestroyNow(object);
}

// Applies to the root because a child cannot outlive the hierarchy it hangs in; the warning tells
// the caller that more than the given object is kept.
void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Transform* root = object->transform()->root();
    if (root != object->transform())
        Log::Warning("DontDestroyOnLoad on '{}' keeps its whole hierarchy from '{}'", object->name,
                     root->gameObject()->name);
    Engine::Current().SetSceneOf(root->gameObject(), 0);
}

}  // namespace rov
