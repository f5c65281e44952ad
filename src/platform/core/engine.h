#pragma once
// The engine: owns every object, runs the frame loop and the scene switches.
// Per frame: clock, frame-start systems, fixed steps (FixedUpdate, then physics and contacts),
// Start for new components, Update, routines, delayed calls, LateUpdate, late systems
// (drawing), end-of-frame destruction, then a requested scene load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"

namespace rov {

class GameObject;
class Component;
class Object;

// Engine-level subsystems (physics world, renderer, service dispatch) hook into the frame here.
class System {
  public:
    virtual ~System() = default;
    virtual void OnFrameStart() {}
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnLateFrame() {}
    virtual void OnSceneUnloaded() {}
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    // Runs one frame that took `unscaledSeconds` of real (or injected) time.
    void Tick(double unscaledSeconds);
    bool inFrame() const { return inFrame_; }
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }

    void AddSystem(System* system);
    void RemoveSystem(System* system);
    template <typename T>
    T* GetSystem() const {
        for (auto* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    // Systems the engine owns and deletes with itself.
    void AdoptSystem(std::unique_ptr<System> system);

    // Object registry.
    GameObject* NewGameObject(const std::string& name, class Transform* parent);
    const std::vector<GameObject*>& AllObjects() const { return objectList_; }
    const std::vector<Component*>& AllComponents() const { return componentList_; }
    void MarkForDestroy(Object* object, float delay);
    void DestroyNow(Object* object);

    // Lifecycle, used by GameObject and Component.
    void OnComponentAttached(Component* c);
    void OnActivationChanged(GameObject* go, bool nowActive);
    void OnEnabledChanged(Component* c, bool nowEnabled);

    // Routines and delayed calls.
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* owner);
    void AddInvoke(Component* owner, std::function<void()> fn, float delay, float repeat, std::string name);
    void CancelInvokes(const Component* owner, const std::string* name);
    bool IsInvoking(const Component* owner, const std::string& name) const;
    size_t runningRoutineCount() const;

    // Scenes: 0 is the scene that objects outside any loaded scene live in (kept across loads).
    int activeSceneHandle() const { return activeScene_; }
    void SetActiveSceneHandle(int h) { activeScene_ = h; }
    int NewSceneHandle() { return ++lastSceneHandle_; }
    void DestroySceneObjects(int sceneHandle);
    void SetSceneOf(GameObject* root, int sceneHandle);
    void RequestAtFrameEnd(std::function<void()> fn);

    // Application events, to every component on an active object.
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();

  private:
    struct RoutineEntry;
    struct InvokeEntry;
    void RunPendingStarts();
    template <typename Fn>
    void ForEachComponent(const Fn& fn, bool requireStarted);
    // Runs one per-frame hook (0 FixedUpdate, 1 Update, 2 LateUpdate) on the components that
    // override it, in attach order.
    void RunPhase(int phase);
    // Lists the components attached since the last pass and squeezes out holes; never under a pass.
    void UpdatePhaseLists();
    // Takes the entry at `at` out of a phase list, leaving a hole (a pass may be under way).
    void Unlist(int phase, std::uint32_t at);
    void RunSystems(void (*call)(System*, float), float arg);
    void RunRoutines();
    void RunInvokes();
    void ProcessDestroyQueue();
    void DestroyObjectTree(GameObject* go);
    void DestroyComponent(Component* c, bool objectGoing);
    void Awaken(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    // Whether the component's per-frame hooks run: enabled, started, not going.
    static bool Runs(const Component* c);
    // Brings the component's bytes in phaseOn_ up to date with its flags.
    void NoteRunnable(Component* c);
    void Compact();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> objectList_;
    std::vector<Component*> componentList_;
    std::vector<Component*> pendingStart_;
    std::vector<Object*> destroyQueue_;
    struct DelayedDestroy {
        std::shared_ptr<struct ObjectLife> life;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::vector<std::function<void()>> frameEnd_;
    std::vector<System*> systems_;
    std::vector<System*> systemsScratch_;
    std::vector<Component*> phases_[3];
    // Beside each phase list, one byte per entry: enabled, started and not going, i.e. its hook
    // runs. Most listed components sit idle (pooled objects switched off), so a pass reads these
    // bytes, eight at a time, and only touches the components that run.
    std::vector<unsigned char> phaseOn_[3];
    size_t phaseHoles_[3] = {0, 0, 0};
    std::vector<Component*> unlisted_;  // attached, not in the phase lists yet
    bool runningSystems_ = false;
    std::vector<InvokeEntry*> dueScratch_;
    struct ActivationScratch {
        std::vector<std::pair<GameObject*, std::shared_ptr<struct ObjectLife>>> tree;
        std::vector<std::pair<Component*, std::shared_ptr<struct ObjectLife>>> comps;
        std::vector<GameObject*> stack;
    };
    std::vector<std::unique_ptr<ActivationScratch>> activationScratch_;
    size_t activationDepth_ = 0;
    std::vector<std::unique_ptr<System>> ownedSystems_;
    double accumulator_ = 0, time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    unsigned long long nextRoutineId_ = 1;
    int activeScene_ = 0, lastSceneHandle_ = 0;
    int fixedStepsLastFrame_ = 0;
    bool inFrame_ = false;
    bool needsCompact_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace rov
