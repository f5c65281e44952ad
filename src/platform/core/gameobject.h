#pragma once
// GameObject, Transform and Component: the scene graph the whole game is built from.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace rov {

class GameObject;
class Component;
struct Collision2D;
class Collider2D;

// Position, rotation (degrees about z, counter-clockwise) and scale, relative to the parent.
class Transform : public Object {
  public:
    Vector3 localPosition{};
    float localRotation = 0.0f;
    Vector3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const { return parent_; }
    Transform* root();
    // Keeps the world position, rotation and scale by default, like re-parenting in an editor.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "a/b/c"; inactive children are found too.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;

    Vector3 position() const;
    void SetPosition(Vector3 world);
    // World rotation in degrees, the plain sum along the parent chain (not wrapped).
    float rotation() const;
    void SetRotation(float worldDegrees);
    // World rotation wrapped into [0, 360), as an editor shows it.
    float eulerAnglesZ() const { return Mathf::Repeat(rotation(), 360.0f); }
    float localEulerAnglesZ() const { return Mathf::Repeat(localRotation, 360.0f); }
    Vector3 lossyScale() const;
    // World position and rotation from one walk up the parent chain (what position() and
    // rotation() return, in one go).
    void GetPositionAndRotation(Vector3& worldPosition, float& worldDegrees) const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector2 TransformDirection(Vector2 local) const { return local.Rotated(rotation()); }
    Vector2 right() const { return Vector2::right().Rotated(rotation()); }
    Vector2 up() const { return Vector2::up().Rotated(rotation()); }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    void Rotate(float degrees) { localRotation += degrees; }

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

// Base of every game and engine component. Copy-constructible: Instantiate clones components,
// so a component holds its set-up as plain fields and Refs.
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_), skipHooks_(o.skipHooks_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;

    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const { return tag() == t; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Hooks, called by the engine. Awake and OnEnable run when the object first becomes active;
    // Start before its first Update; OnDestroy only for components that were awake.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The bare per-frame hooks note that the class does not override them, so the engine's
    // per-phase lists leave the component out from then on.
    virtual void FixedUpdate() { skipHooks_ |= kSkipFixedUpdate; }
    virtual void Update() { skipHooks_ |= kSkipUpdate; }
    virtual void LateUpdate() { skipHooks_ |= kSkipLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The bare contact hooks note it the same way, so contact reports pass such components by.
    virtual void OnCollisionEnter2D(Collision2D&) { skipHooks_ |= kSkipCollisionEnter; }
    virtual void OnCollisionStay2D(Collision2D&) { skipHooks_ |= kSkipCollisionStay; }
    virtual void OnCollisionExit2D(Collision2D&) { skipHooks_ |= kSkipCollisionExit; }
    virtual void OnTriggerEnter2D(Collider2D&) { skipHooks_ |= kSkipTriggerEnter; }
    virtual void OnTriggerExit2D(Collider2D&) { skipHooks_ |= kSkipTriggerExit; }
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

    // Hooks a class may be known not to override (its bare hook has run once on this component).
    static constexpr unsigned char kSkipFixedUpdate = 1, kSkipUpdate = 2, kSkipLateUpdate = 4;
    static constexpr unsigned char kSkipCollisionEnter = 8, kSkipCollisionStay = 16, kSkipCollisionExit = 32,
                                   kSkipTriggerEnter = 64, kSkipTriggerExit = 128;
    bool KnownNotToOverride(unsigned char hooks) const { return (skipHooks_ & hooks) == hooks; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Starts a routine at once (it runs to its first wait); it stops with the object.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    // Calls `fn` after `seconds` of scaled time; `name` lets CancelInvoke/IsInvoking find it.
    void Invoke(std::function<void()> fn, float seconds, std::string name = {});
    void InvokeRepeating(std::function<void()> fn, float seconds, float repeatRate, std::string name = {});
    void CancelInvoke();
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;
    unsigned char skipHooks_ = 0;
    // Where the component stands in the engine's per-phase lists (none: not listed).
    static constexpr std::uint32_t kNotListed = 0xffffffffu;
    std::uint32_t phasePos_[3] = {kNotListed, kNotListed, kNotListed};
};

// Declares Clone and TypeName for a component class.
#define ROV_COMPONENT(T)                                       \
  public:                                                      \
    std::unique_ptr<::rov::Component> Clone() const override { \
        return std::make_unique<T>(*this);                     \
    }                                                          \
    const char* TypeName() const override {                    \
        return #T;                                             \
    }

class GameObject : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    // A new active object in the active scene (or under `parent`).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    bool CompareTag(const std::string& t) const { return tag == t; }
    int scene() const { return scene_; }

    // Null when the new component's Awake destroyed it at once (a second singleton outside a
    // frame), so a caller never holds a dangling pointer.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        std::shared_ptr<ObjectLife> life = raw->life();
        Attach(std::move(c));
        return life->target ? raw : nullptr;
    }
    Component* AddComponentCopy(const Component& original);
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->markedForDestroy()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->markedForDestroy()) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first active object with this name (any loaded scene), or null.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  private:
    friend class Engine;
    friend class Transform;
    GameObject();
    void Attach(std::unique_ptr<Component> c);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : transform_.children())
            child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    int scene_ = 0;
};

template <typename T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool inc) const {
    return owner_->GetComponentInChildren<T>(inc);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}

// Copies a template hierarchy. Refs inside the copy that pointed into the original now point
// at the matching copies; Refs to anything outside stay as they were. The copy keeps the
// original's active state and wakes up if it is active where it lands.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Vector3 position, float rotation,
                        Transform* parent = nullptr);
// Marks an object or component for destruction at the end of the frame (after `delay` seconds
// of scaled time when given).
void Destroy(Object* object, float delay = 0.0f);
// Destroys at once; for tools and tests outside the frame loop.
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);

// The first component of type T on an active object, in creation order.
template <typename T>
T* FindObjectOfType(bool includeInactive = false);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace rov

#include "platform/core/engine.h"

namespace rov {
template <typename T>
T* FindObjectOfType(bool includeInactive) {
    for (Component* c : Engine::Current().AllComponents()) {
        if (!c || c->markedForDestroy()) continue;
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->gameObject()->activeInHierarchy()))
            return t;
    }
    return nullptr;
}
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : Engine::Current().AllComponents()) {
        if (!c || c->markedForDestroy()) continue;
        if (auto* t = dynamic_cast<T*>(c); t && (includeInactive || c->gameObject()->activeInHierarchy()))
            out.push_back(t);
    }
    return out;
}
}  // namespace rov
