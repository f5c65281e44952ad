/*
 * Drives a game world frame by frame and decides when component callbacks run and when memory is
 * freed. A new component goes into componentList_ and unlisted_, is awakened and enabled once its
 * object is active, waits in pendingStart_ for its Start, and is then picked up by the per-phase
 * lists that Tick runs. Callbacks may create, switch off or destroy things at any point, so
 * destruction during a frame is queued, and removal from the component lists leaves nulls to
 * squeeze out later. Code that must outlast a callback holds a shared ObjectLife, whose null
 * target means the object is gone.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace rov {
namespace {
// Head of a chain of engines linked through previous_. Each constructor puts itself in front and
// each destructor restores its predecessor, so nested engines must be destroyed in reverse order
// of creation.
Engine* gCurrent = nullptr;
}

// Entries live on the heap and are flagged as stopped instead of erased on the spot, because the
// request to stop may come from a routine that RunRoutines is stepping.
struct Engine::RoutineEntry {
    unsigned long long id;
    Component* owner;
    std::shared_ptr<ObjectLife> ownerLife;
    Routine routine;
    bool stopped = false;
};

// A call waiting for its due time. `at` is compared with the scaled clock time_, and a `repeat` of
// zero or less makes it a one-shot.
struct Engine::InvokeEntry {
    Component* owner;
    std::shared_ptr<ObjectLife> ownerLife;
    std::function<void()> fn;
    double at;
    float repeat;
    std::string name;
    bool cancelled = false;
};

Engine::Engine() : previous_(gCurrent) {
    gCurrent = this;
    Time::Reset();
}

// The order matters here. inFrame_ is cleared so that objects destroyed from OnDestroy go at once,
// as no later queue pass will run. Owned systems outlive the objects, and gCurrent is restored
// last, so teardown callbacks can still reach both.
Engine::~Engine() {
    // Tear the world down with the usual callbacks so components can release what they hold.
    inFrame_ = false;
    // Destroying a root frees its children, which are later in the snapshot: check each is alive.
    std::vector<std::pair<GameObject*, std::shared_ptr<ObjectLife>>> all;
    for (auto* go : objectList_)
        if (go) all.emplace_back(go, go->life());
    for (auto& [go, life] : all)
        if (life->target && !go->transform()->parent()) DestroyNow(go);
    routines_.clear();
    invokes_.clear();
    objects_.clear();
    ownedSystems_.clear();
    gCurrent = previous_;
}

// For callers that can't go on without an engine: the process ends if there is none. TryCurrent
// returns null instead.
Engine& Engine::Current() {
    if (!gCurrent) {
        Log::Error("no engine is running");
        std::terminate();
    }
    return *gCurrent;
}
Engine* Engine::TryCurrent() {
    return gCurrent;
}

// Adding the same system twice has no effect. The list doesn't own its entries, and its order is
// both the call order within a frame and the search order of GetSystem.
void Engine::AddSystem(System* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}
void Engine::RemoveSystem(System* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}
void Engine::AdoptSystem(std::unique_ptr<System> system) {
    // Registered before the move, since get() would return null afterwards.
    AddSystem(system.get());
    ownedSystems_.push_back(std::move(system));
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Engine::NewGameObject(const std::string& name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = go.get();
    raw->name = name;
    // Starts in the active scene, whatever scene the parent is in. SetSceneOf moves a whole
    // subtree to another one.
    raw->scene_ = activeScene_;
    objects_.push_back(std::move(go));
    // objects_ owns, while this raw list may hold nulls until Compact runs, so readers must check
    // each entry.
    objectList_.push_back(raw);
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

void Engine::SetSceneOf(GameObject* root, int sceneHandle) {
    std::function<void(GameObject*)> set = [&](GameObject* g) {
        g->scene_ = sceneHandle;
        for (Transform* c : g->transform()->children()) set(c->gameObject());
    };
    set(root);
}

// The component is listed before any callback runs, so if Awake destroys it, DestroyComponent
// finds the entries and nulls them. On an inactive object nothing is called yet:
// OnActivationChanged delivers Awake and OnEnable later.
void Engine::OnComponentAttached(Component* c) {
    componentList_.push_back(c);
    unlisted_.push_back(c);  // joins the per-phase lists before the next pass
    if (c->owner_->activeInHierarchy()) {
        std::shared_ptr<ObjectLife> life = c->life();
        Awaken(c);
        // Awake may have destroyed its own object at once (a second singleton, outside a frame).
        if (!life->target) return;
        if (c->enabled_ && !c->markedForDestroy()) Enable(c);
    }
}

// The flag is set before the call, so a callback that leads back here can't awaken the component
// twice. It also decides whether OnDestroy is delivered at the end.
void Engine::Awaken(Component* c) {
    if (c->awake_) return;
    c->awake_ = true;
    c->Awake();
}

// enableDelivered_ keeps OnEnable and OnDisable strictly alternating, whichever of the object or
// the component was switched.
void Engine::Enable(Component* c) {
    if (c->enableDelivered_) return;
    c->enableDelivered_ = true;
    NoteRunnable(c);
    c->OnEnable();
    // Enabling, disabling and enabling again before the first Start queues the component twice.
    // RunPendingStarts skips the second entry because started_ is set by then.
    if (!c->started_) pendingStart_.push_back(c);
}

void Engine::Disable(Component* c) {
    if (!c->enableDelivered_) return;
    c->enableDelivered_ = false;
    NoteRunnable(c);
    c->OnDisable();
}

bool Engine::Runs(const Component* c) {
    return c->enableDelivered_ && c->started_ && !c->markedForDestroy();
}

// Must follow each change to a flag that Runs reads, or a pass would skip a live component. Before
// a component is listed there is no byte to write; UpdatePhaseLists computes the first value
// itself.
void Engine::NoteRunnable(Component* c) {
    const unsigned char on = Runs(c);
    for (int p = 0; p < 3; ++p)
        if (c->phasePos_[p] != Component::kNotListed) phaseOn_[p][c->phasePos_[p]] = on;
}

void Engine::OnActivationChanged(GameObject* go, bool nowActive) {
    // Callbacks may switch other objects on or off (nesting this call): each depth has its own
    // scratch lists, kept from call to call so toggling objects allocates nothing.
    if (activationScratch_.size() <= activationDepth_)
        activationScratch_.push_back(std::make_unique<ActivationScratch>());
    // This reference stays good when a nested call grows the vector, because the vector holds
    // pointers to the scratch blocks and not the blocks themselves.
    ActivationScratch& scratch = *activationScratch_[activationDepth_];
    ++activationDepth_;
    // A destructor does the cleanup so that the depth is restored on each way out, including an
    // exception from a callback.
    struct Leave {
        Engine& e;
        ActivationScratch& s;
        ~Leave() {
            s.tree.clear();  // lets go of the lives held
            s.comps.clear();
            s.stack.clear();
            --e.activationDepth_;
        }
    } leave{*this, scratch};
    // Snapshot the subtree first (depth first, parents before children, children in order):
    // callbacks may re-parent or create objects.
    auto& tree = scratch.tree;
    auto& stack = scratch.stack;
    stack.push_back(go);
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // A child switched off by itself is skipped with its whole subtree, since a change above
        // it doesn't alter whether it is active.
        if (g->markedForDestroy() || (g != go && !g->activeSelf_)) continue;
        tree.emplace_back(g, g->life());
        const auto& kids = g->transform()->children();
        // Pushed in reverse so that the stack hands them back in order: for children A, B it
        // pushes B then A, and pops A first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    for (auto& [g, goLife] : tree) {
        if (!goLife->target) continue;
        // Callbacks may destroy components (or the whole object) at once: hold their lives.
        auto& comps = scratch.comps;
        comps.clear();
        for (auto& c : g->components_) comps.emplace_back(c.get(), c->life());
        for (auto& [c, life] : comps) {
            if (!life->target || c->markedForDestroy()) continue;
            if (nowActive) {
                if (!g->activeInHierarchy()) break;  // a callback turned it off again
                // Awake depends on the object being active and not on enabled_, so a disabled
                // component is awakened here too but gets no OnEnable.
                Awaken(c);
                if (life->target && c->enabled_) Enable(c);
            } else {
                Disable(c);
                // Switching the object off ends its routines for good; switching it on again
                // doesn't resume them.
                StopRoutinesOf(c);
            }
        }
    }
}

// Unlike switching the object off, disabling a single component leaves its routines running. On an
// inactive object nothing is delivered, as OnActivationChanged reads enabled_ when the object
// comes on.
void Engine::OnEnabledChanged(Component* c, bool nowEnabled) {
    if (!c->owner_->activeInHierarchy() || c->markedForDestroy()) return;
    if (nowEnabled) {
        Awaken(c);
        Enable(c);
    } else {
        Disable(c);
    }
}

// Takes one of three paths: a positive delay is parked in delayedDestroy_, a call outside a frame
// destroys at once, and a call inside a frame marks the object and queues it for the end. A null
// or already destroyed object is ignored.
void Engine::MarkForDestroy(Object* object, float delay) {
    if (!object || !object->life()->target) return;
    if (delay > 0.0f) {
        // The deadline is in scaled time: at time_ 10 a delay of 2.5 falls due at 12.5, and a time
        // scale of zero holds it back. The object isn't marked until then.
        delayedDestroy_.push_back({object->life(), time_ + delay});
        return;
    }
    if (object->markedForDestroy_) return;
    if (!inFrame_) {
        DestroyNow(object);
        return;
    }
    object->markedForDestroy_ = true;
    // Clears the run bytes now, so the rest of this frame's passes skip the component.
    if (auto* c = dynamic_cast<Component*>(object)) NoteRunnable(c);
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        std::function<void(GameObject*)> mark = [&](GameObject* g) {
            g->markedForDestroy_ = true;
            for (Transform* c : g->transform()->children()) mark(c->gameObject());
        };
        mark(go);
    }
    // For a game object just the root is queued, although the whole subtree was marked, because
    // destroying the root takes the children with it.
    destroyQueue_.push_back(object);
}

// Frees at once, so the caller must not use the pointer afterwards.
void Engine::DestroyNow(Object* object) {
    if (!object || !object->life()->target) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectTree(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        DestroyComponent(c, false);
    } else if (auto* t = dynamic_cast<Transform*>(object)) {
        DestroyObjectTree(t->gameObject());
    }
}

// With objectGoing set, the component stays in its object's own list and is freed along with the
// object. Otherwise it is erased from that list at the end, which frees it, so nothing may touch
// `c` after that.
void Engine::DestroyComponent(Component* c, bool objectGoing) {
    GameObject* go = c->owner_;
    if (go->activeInHierarchy() || c->enableDelivered_) Disable(c);
    StopRoutinesOf(c);
    CancelInvokes(c, nullptr);
    // OnDestroy pairs with Awake: a component whose object was never active gets neither.
    if (c->awake_) c->OnDestroy();
    auto it = std::find(componentList_.begin(), componentList_.end(), c);
    // Nulled instead of erased, because loops such as ForEachComponent go by index and would skip
    // an entry if the list shifted.
    if (it != componentList_.end()) *it = nullptr;
    // A phase pass may be under way: leave a hole rather than a dangling pointer.
    for (int p = 0; p < 3; ++p) {
        const std::uint32_t at = c->phasePos_[p];
        if (at == Component::kNotListed) continue;
        Unlist(p, at);
    }
    std::replace(unlisted_.begin(), unlisted_.end(), c, static_cast<Component*>(nullptr));
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
    needsCompact_ = true;
    if (!objectGoing) {
        auto& v = go->components_;
        auto pos = std::find_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; });
        if (pos != v.end()) v.erase(pos);
    }
}

// Works on a copy of the children, because each child removes itself from the parent's children_
// while being torn down.
void Engine::DestroyObjectTree(GameObject* go) {
    // Children first, as their parent still exists while they are torn down.
    for (Transform* child : std::vector<Transform*>(go->transform()->children()))
        DestroyObjectTree(child->gameObject());
    go->markedForDestroy_ = true;
    std::vector<Component*> comps;
    for (auto& c : go->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->life()->target) continue;
        DestroyComponent(c, true);
    }
    if (Transform* p = go->transform()->parent()) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), go->transform()), s.end());
        go->transform()->parent_ = nullptr;
    }
    auto it = std::find(objectList_.begin(), objectList_.end(), go);
    if (it != objectList_.end()) *it = nullptr;
    needsCompact_ = true;
    auto own = std::find_if(objects_.begin(), objects_.end(), [go](auto& p) { return p.get() == go; });
    if (own != objects_.end()) {
        // Taken out of objects_ before it is deleted, so code reached from the destructor sees a
        // list that no longer contains it.
        std::unique_ptr<GameObject> dying = std::move(*own);
        objects_.erase(own);
        dying.reset();
    }
}

void Engine::ProcessDestroyQueue() {
    for (size_t i = 0; i < delayedDestroy_.size();) {
        // The index moves on just for entries that stay, as an erase shifts the next one into
        // place. The small tolerance absorbs rounding in the summed clock: a deadline of 1.0
        // counts as reached at 0.9999999999.
        auto& d = delayedDestroy_[i];
        if (!d.life->target) {
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
        } else if (time_ >= d.at - 1e-9) {
            Object* o = d.life->target;
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
            o->markedForDestroy_ = false;  // let MarkForDestroy queue it now (and note it again)
            bool wasFrame = inFrame_;
            // Makes MarkForDestroy take its queueing path, so the object is handled by the loop
            // below.
            inFrame_ = true;
            MarkForDestroy(o, 0);
            inFrame_ = wasFrame;
        } else {
            ++i;
        }
    }
    // Destroying may queue more (OnDestroy destroying others): loop until quiet.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Object* o : queue) {
            // A queued object may already have gone with its parent.
            bool exists = false;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                exists = std::find(objectList_.begin(), objectList_.end(), go) != objectList_.end();
                if (exists) DestroyObjectTree(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                exists = std::find(componentList_.begin(), componentList_.end(), c) != componentList_.end();
                if (exists) DestroyComponent(c, false);
            }
        }
    }
}

// Iterates over a snapshot and looks each pointer up in the live list first, since an earlier
// teardown may have removed it. Children go with their root, whatever scene handle they carry, and
// systems are told once the objects are gone.
void Engine::DestroySceneObjects(int sceneHandle) {
    for (auto* go : std::vector<GameObject*>(objectList_)) {
        if (!go) continue;
        if (std::find(objectList_.begin(), objectList_.end(), go) == objectList_.end()) continue;
        if (go->scene_ == sceneHandle && !go->transform()->parent()) DestroyObjectTree(go);
    }
    for (auto* s : systems_) s->OnSceneUnloaded();
    Compact();
}

// Must not run while a loop is indexing these lists, as entries shift down. Tick calls it after
// its last pass. The phase lists count and squeeze their own holes in UpdatePhaseLists.
void Engine::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    objectList_.erase(std::remove(objectList_.begin(), objectList_.end(), nullptr), objectList_.end());
    componentList_.erase(std::remove(componentList_.begin(), componentList_.end(), nullptr),
                         componentList_.end());
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr),
                        pendingStart_.end());
}

// ---- routines and delayed calls --------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner->owner_->activeInHierarchy()) {
        Log::Warning("routine not started: '{}' is inactive", owner->owner_->name);
        return {};
    }
    // The entry is listed before its first step, so a routine that stops its owner's routines
    // during that step also stops itself.
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = owner;
    e->ownerLife = owner->life();
    e->routine = std::move(routine);
    // Stays valid if the first step starts more routines and routines_ reallocates, since the
    // entry itself doesn't move.
    RoutineEntry* raw = e.get();
    routines_.push_back(std::move(e));
    // Runs at once up to its first wait.
    try {
        Routine::Step(raw->routine.handle());
    } catch (const std::exception& ex) {
        Log::Error("routine on '{}' failed: {}", owner->owner_->name, ex.what());
        raw->stopped = true;
    }
    if (raw->routine.done()) raw->stopped = true;
    return {raw->id};
}

// Just sets a flag: a step under way continues to its next wait, and RunRoutines frees the entry
// at the end of its pass. An unknown id does nothing.
void Engine::StopRoutine(RoutineHandle h) {
    for (auto& r : routines_)
        if (r->id == h.id) r->stopped = true;
}

void Engine::StopRoutinesOf(const Component* owner) {
    for (auto& r : routines_)
        if (r->owner == owner) r->stopped = true;
}

size_t Engine::runningRoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_) n += !r->stopped;
    return n;
}

// The size is read afresh each time round, so a routine started during the pass gets its first
// step in StartRoutine and is visited here in the same frame as well.
void Engine::RunRoutines() {
    // By index: a step may start routines, which are appended.
    for (size_t i = 0; i < routines_.size(); ++i) {  // NOLINT(modernize-loop-convert)
        RoutineEntry* r = routines_[i].get();
        if (r->stopped || !r->ownerLife->target) continue;
        // Skipped but kept, so the routine can go on if its object is active in a later pass.
        if (!r->owner->owner_->activeInHierarchy()) continue;
        try {
            if (Routine::Step(r->routine.handle())) r->stopped = true;
        } catch (const std::exception& ex) {
            Log::Error("routine on '{}' failed: {}", r->owner->owner_->name, ex.what());
            r->stopped = true;
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->stopped || !r->ownerLife->target; }),
                    routines_.end());
}

// A negative delay counts as zero. At time_ 4.0, a delay of 1.5 with a repeat of 2 falls due at
// 5.5, 7.5, 9.5 and so on.
void Engine::AddInvoke(Component* owner, std::function<void()> fn, float delay, float repeat,
                       std::string name) {
    auto e = std::make_unique<InvokeEntry>();
    e->owner = owner;
    e->ownerLife = owner->life();
    e->fn = std::move(fn);
    e->at = time_ + std::max(0.0f, delay);
    e->repeat = repeat;
    e->name = std::move(name);
    invokes_.push_back(std::move(e));
}

// A null name cancels all of the owner's calls. Cancelled entries stay listed until RunInvokes
// frees them, which is why IsInvoking checks the flag.
void Engine::CancelInvokes(const Component* owner, const std::string* name) {
    for (auto& i : invokes_)
        if (i->owner == owner && (!name || i->name == *name)) i->cancelled = true;
}

bool Engine::IsInvoking(const Component* owner, const std::string& name) const {
    for (auto& i : invokes_)
        if (!i->cancelled && i->owner == owner && i->name == name) return true;
    return false;
}

void Engine::RunInvokes() {
    // Calls due this frame, in due order; new ones wait for a later frame.
    size_t n = invokes_.size();
    std::vector<InvokeEntry*>& due = dueScratch_;
    due.clear();
    for (size_t i = 0; i < n; ++i) {
        auto* e = invokes_[i].get();
        if (!e->cancelled && e->ownerLife->target && time_ >= e->at - 1e-9) due.push_back(e);
    }
    // The stable sort keeps calls with equal due times in the order they were added.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->at < b->at; });
    for (auto* e : due) {
        // Checked again because an earlier call in this batch may have cancelled this one or
        // destroyed its owner.
        if (e->cancelled || !e->ownerLife->target) continue;
        if (e->repeat > 0) {
            // Counts from the due time and not from now, so lateness doesn't add up. Each entry
            // runs at most once per pass, so a short repeat catches up over later frames.
            // Rescheduling comes before the call, which lets the call cancel its own repeat.
            e->at += e->repeat;
        } else {
            e->cancelled = true;
        }
        // Entries are only freed below, so the call may cancel its own entry safely.
        e->fn();
    }
    due.clear();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](auto& e) { return e->cancelled || !e->ownerLife->target; }),
                   invokes_.end());
}

// ---- the frame ------------------------------------------------------------------------------

void Engine::RunPendingStarts() {
    // Start may enable further components, which queue themselves anew, so batches are taken until
    // none is left and those start in this pass too.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : batch) {
            if (!c || c->started_ || c->markedForDestroy()) continue;
            // Dropped from the queue here; Enable puts it back because started_ is still false.
            if (!c->enableDelivered_) continue;  // waits until enabled again
            c->started_ = true;
            // Comes before Start so that the byte is already on, and a Start that disables its own
            // component can turn it off again.
            NoteRunnable(c);
            c->Start();
        }
    }
}

template <typename Fn>
void Engine::ForEachComponent(const Fn& fn, bool requireStarted) {
    // The count is fixed up front, so components attached by a callback aren't visited. Indexing
    // stays valid if the list reallocates.
    size_t n = componentList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = componentList_[i];
        if (!c || c->markedForDestroy() || !c->enableDelivered_) continue;
        if (requireStarted && !c->started_) continue;
        fn(c);
    }
}

namespace {
constexpr unsigned char kPhaseBits[3] = {Component::kSkipFixedUpdate, Component::kSkipUpdate,
                                         Component::kSkipLateUpdate};
}

// Resetting phasePos_ stops NoteRunnable from writing to a slot this component no longer holds.
// Other entries keep their positions.
void Engine::Unlist(int phase, std::uint32_t at) {
    Component*& entry = phases_[phase][at];
    if (entry) entry->phasePos_[phase] = Component::kNotListed;
    entry = nullptr;
    phaseOn_[phase][at] = 0;
    ++phaseHoles_[phase];
}

void Engine::UpdatePhaseLists() {
    // Components attached since the last pass go to the end, which keeps attach order.
    for (Component* c : unlisted_) {
        if (!c) continue;
        for (int p = 0; p < 3; ++p) {
            if (c->skipHooks_ & kPhaseBits[p]) continue;
            c->phasePos_[p] = static_cast<std::uint32_t>(phases_[p].size());
            phases_[p].push_back(c);
            // The value is computed here because changes made while the component was unlisted
            // left no trace in the bytes.
            phaseOn_[p].push_back(Runs(c));
        }
    }
    unlisted_.clear();
    // Holes left by destroyed components (and by classes found not to override the hook) are
    // squeezed out once they are half the list; never under a pass.
    for (int p = 0; p < 3; ++p) {
        auto& list = phases_[p];
        auto& on = phaseOn_[p];
        // Squeezing needs at least 64 holes that make up half the list or more: with 200 entries,
        // 90 holes stay (180 is below 200) and 100 are removed.
        if (phaseHoles_[p] < 64 || phaseHoles_[p] * 2 < list.size()) continue;
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[kept] = list[i];
            // The list, its bytes and each phasePos_ must move together, or NoteRunnable would
            // switch the wrong component.
            on[kept] = on[i];
            list[kept]->phasePos_[p] = static_cast<std::uint32_t>(kept);
            ++kept;
        }
        list.resize(kept);
        on.resize(kept);
        phaseHoles_[p] = 0;
    }
}

void Engine::RunPhase(int phase) {
    UpdatePhaseLists();
    const unsigned char bit = kPhaseBits[phase];
    // Components attached during the pass wait for the next one (they have not started yet).
    auto& list = phases_[phase];
    const unsigned char* on = phaseOn_[phase].data();  // not resized during a pass
    const size_t n = list.size();
    // The bytes are read live, so a component disabled by an earlier hook in this pass is skipped.
    for (size_t i = 0; i < n; ++i) {
        // The bytes first: idle components are skipped without reading them, eight at a time.
        if (!on[i]) {
            // memcpy allows an unaligned load, and the bound on i keeps it inside the array. With
            // the first set byte at 18, a scan from 0 jumps to 16, then passes 16 and 17 singly
            // and stops at 18.
            std::uint64_t eight;
            while (i + 8 <= n && (std::memcpy(&eight, on + i, 8), eight == 0)) i += 8;
            if (i >= n || !on[i]) continue;
        }
        Component* c = list[i];
        if (!c || c->markedForDestroy() || !c->enableDelivered_ || !c->started_) continue;
        switch (phase) {
            case 0:
                c->FixedUpdate();
                break;
            case 1:
                c->Update();
                break;
            default:
                c->LateUpdate();
                break;
        }
        // The bare hook ran: this class does not override it, so it leaves the list. `c` may be
        // gone by now only if it destroyed itself at once, so read from the list.
        if (list[i] && (list[i]->skipHooks_ & bit)) Unlist(phase, static_cast<std::uint32_t>(i));
    }
}

// Takes a plain function pointer, so the lambdas can't capture; `arg` carries the step length to
// those that need it.
void Engine::RunSystems(void (*call)(System*, float), float arg) {
    // A snapshot: systems may come and go while they run. Reuses its storage from frame to frame.
    if (runningSystems_) {
        // A nested call gets its own copy, because the outer one is still iterating over
        // systemsScratch_.
        std::vector<System*> copy(systems_);
        for (System* s : copy) call(s, arg);
        return;
    }
    runningSystems_ = true;
    systemsScratch_.assign(systems_.begin(), systems_.end());
    for (System* s : systemsScratch_) call(s, arg);
    runningSystems_ = false;
}

// Inside a frame the work waits until destruction and compaction are done; outside a frame it runs
// before this returns.
void Engine::RequestAtFrameEnd(std::function<void()> fn) {
    if (!inFrame_) {
        fn();
        return;
    }
    frameEnd_.push_back(std::move(fn));
}

void Engine::Tick(double unscaledSeconds) {
    inFrame_ = true;
    // Limits how far one frame can move the world: with a maximum of 0.1, a two-second stall
    // advances 0.1 and a negative input advances nothing.
    double dt = std::clamp(unscaledSeconds, 0.0, static_cast<double>(Time::maximumDeltaTime));
    double scale = std::max(0.0f, Time::timeScale);
    double sdt = dt * scale;
    unscaledTime_ += dt;
    time_ += sdt;
    Time::unscaledDeltaTime = static_cast<float>(dt);
    Time::deltaTime = static_cast<float>(sdt);
    // The sums are kept in double and narrowed to float just for publishing, so small steps aren't
    // lost as the totals grow.
    Time::unscaledTime = static_cast<float>(unscaledTime_);
    Time::realtimeSinceStartup = static_cast<float>(unscaledTime_);
    Time::time = static_cast<float>(time_);
    Time::frameCount++;

    RunSystems([](System* s, float) { s->OnFrameStart(); }, 0.0f);
    RunPendingStarts();

    // Unspent time carries over: with a fixed step of 0.02, a frame of 0.05 runs two steps and
    // keeps 0.01, and another 0.05 then makes 0.06 and runs three. The tolerance in the loop lets
    // a sum that rounding left just short still count.
    accumulator_ += sdt;
    fixedStepsLastFrame_ = 0;
    const double fixed = Time::fixedDeltaTime;
    while (fixed > 0 && accumulator_ >= fixed - 1e-7) {
        accumulator_ -= fixed;
        fixedTime_ += fixed;
        Time::inFixedTimeStep = true;
        // Hooks in a fixed step see the fixed length as deltaTime; the frame's own value is put
        // back after the loop.
        Time::deltaTime = static_cast<float>(fixed);
        Time::fixedTime = static_cast<float>(fixedTime_);
        RunPhase(0);
        RunSystems([](System* s, float step) { s->OnFixedStep(step); }, static_cast<float>(fixed));
        Time::inFixedTimeStep = false;
        ++fixedStepsLastFrame_;
        // Components created in this step are started before the next one, so they can take part
        // in it.
        RunPendingStarts();
    }
    // The tolerance can take the last step slightly early and leave a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;
    Time::deltaTime = static_cast<float>(sdt);

    RunPendingStarts();
    RunPhase(1);
    RunRoutines();
    RunInvokes();
    RunPhase(2);
    RunSystems([](System* s, float) { s->OnLateFrame(); }, 0.0f);
    // Runs after the late systems, so objects queued for destruction during the frame still exist
    // while those systems work.
    ProcessDestroyQueue();
    Compact();
    // Cleared before the deferred work, so objects it destroys go at once and further requests run
    // directly.
    inFrame_ = false;
    while (!frameEnd_.empty()) {
        auto work = std::move(frameEnd_);
        frameEnd_.clear();
        for (auto& fn : work) fn();
    }
}

// Passing false includes enabled components that haven't had their Start yet; the focus and quit
// broadcasts do the same.
void Engine::BroadcastPause(bool paused) {
    ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); }, false);
}
void Engine::BroadcastFocus(bool focused) {
    ForEachComponent([focused](Component* c) { c->OnApplicationFocus(focused); }, false);
}
void Engine::BroadcastQuit() {
    ForEachComponent([](Component* c) { c->OnApplicationQuit(); }, false);
}

}  // namespace rov
