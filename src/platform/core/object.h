#pragma once
// Base of everything that lives in a scene, and Ref<T>: a handle that reads as null once its
// target is destroyed. Game code keeps Refs across frames, never raw pointers.
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace rov {

class Object;

// Shared between an object and every handle to it; cleared when the object dies.
struct ObjectLife {
    Object* target = nullptr;
};

class Object {
  public:
    Object() : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}
    // A copy is a new object: it gets its own life, never the original's.
    Object(const Object&) : life_(std::make_shared<ObjectLife>(ObjectLife{this})) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, each keeps its own life
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->target = nullptr; }

    const std::shared_ptr<ObjectLife>& life() const { return life_; }
    // True until Destroy takes effect (or the object is already marked for destruction).
    bool alive() const { return life_->target != nullptr && !markedForDestroy_; }
    bool markedForDestroy() const { return markedForDestroy_; }

  protected:
    friend class Engine;
    bool markedForDestroy_ = false;

  private:
    std::shared_ptr<ObjectLife> life_;
};

class RefBase;

// While Instantiate copies a hierarchy, every Ref copied inside it is recorded so it can be
// pointed at the copy of its target afterwards.
class RefRemapScope {
  public:
    RefRemapScope();
    ~RefRemapScope();
    RefRemapScope(const RefRemapScope&) = delete;
    RefRemapScope& operator=(const RefRemapScope&) = delete;
    void Map(Object* original, Object* copy) { map_[original] = copy; }
    // Points every recorded Ref whose target was copied at that copy.
    void Apply();
    static RefRemapScope* Current();

  private:
    friend class RefBase;
    std::unordered_map<Object*, Object*> map_;
    std::unordered_set<RefBase*> refs_;
    RefRemapScope* previous_;
};

class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(Object* o) { Reset(o); }
    RefBase(const RefBase& o) : obj_(o.obj_), life_(o.life_) { Track(); }
    RefBase& operator=(const RefBase& o) {  // NOLINT(bugprone-unhandled-self-assignment): harmless on self
        obj_ = o.obj_;
        life_ = o.life_;
        Track();
        return *this;
    }
    ~RefBase() { Untrack(); }

    Object* object() const { return (life_ && life_->target && obj_) ? obj_ : nullptr; }
    void Reset(Object* o) {
        obj_ = o;
        life_ = o ? o->life() : nullptr;
    }

  private:
    friend class RefRemapScope;
    void Track();
    void Untrack();
    Object* obj_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

template <typename T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}             // NOLINT
    Ref(T* p) : RefBase(Upcast(p)) {}  // NOLINT: handles are made from pointers freely
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : RefBase(o) {}  // NOLINT
    Ref& operator=(T* p) {
        Reset(Upcast(p));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

  private:
    static Object* Upcast(T* p) { return p; }
};

}  // namespace rov
