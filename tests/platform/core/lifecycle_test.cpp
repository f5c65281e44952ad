#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"

using namespace rov;

namespace {
std::vector<std::string> gEvents;

class Recorder : public Component {
    ROV_COMPONENT(Recorder)
  public:
    std::string id;
    bool spawnInUpdate = false;
    void Awake() override { gEvents.push_back(id + ".Awake"); }
    void OnEnable() override { gEvents.push_back(id + ".OnEnable"); }
    void Start() override { gEvents.push_back(id + ".Start"); }
    void FixedUpdate() override { gEvents.push_back(id + ".FixedUpdate"); }
    void Update() override {
        gEvents.push_back(id + ".Update");
        if (spawnInUpdate) {
            spawnInUpdate = false;
            auto* go = GameObject::Create("spawned");
            go->AddComponent<Recorder>()->id = "S";
        }
    }
    void LateUpdate() override { gEvents.push_back(id + ".LateUpdate"); }
    void OnDisable() override { gEvents.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gEvents.push_back(id + ".OnDestroy"); }
};

std::vector<std::string> Take() {
    auto e = gEvents;
    gEvents.clear();
    return e;
}

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { gEvents.clear(); }
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, FirstFrameRunsHooksInOrder) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->id = "A";
    // AddComponent on an active object wakes it at once (id is set afterwards, so no name).
    EXPECT_EQ(Take(), (std::vector<std::string>{".Awake", ".OnEnable"}));
    engine.Tick(0.02);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    r->id = "A";
    r->spawnInUpdate = true;
    engine.Tick(0.01);  // no fixed step at 0.01
    Take();
    engine.Tick(0.01);  // accumulator reaches 0.02: one fixed step
    auto ev = Take();
    std::vector<std::string> expected{"S.Start",  "A.FixedUpdate", "S.FixedUpdate", "A.Update",
                                      "S.Update", "A.LateUpdate",  "S.LateUpdate"};
    // S was created with id "" then renamed; its Awake/OnEnable happened inside frame 1.
    EXPECT_EQ(ev, expected);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->id = "A";
    engine.Tick(0.02);
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnDisable", "A.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtFrameEndAndRefsGoNull) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child", go->transform());
    auto* r = child->AddComponent<Recorder>();
    r->id = "C";
    Ref<Recorder> ref = r;
    Ref<GameObject> goRef = go;
    engine.Tick(0.02);
    Take();

    struct Killer : Component {
        ROV_COMPONENT(Killer)
        Ref<GameObject> victim;
        void Update() override {
            Destroy(victim.get());
            // Still there until the frame ends.
            EXPECT_TRUE(static_cast<bool>(victim));
        }
    };
    GameObject::Create("k")->AddComponent<Killer>()->victim = go;
    engine.Tick(0.02);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    auto ev = Take();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[ev.size() - 2], "C.OnDisable");
    EXPECT_EQ(ev.back(), "C.OnDestroy");
    EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartWaitsForEnable) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->id = "A";
    r->SetEnabled(false);
    go->SetActive(true);
    engine.Tick(0.02);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake"}));
    r->SetEnabled(true);
    engine.Tick(0.02);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update",
                                                "A.LateUpdate"}));
}

TEST(FixedStepTest, StepCountFollowsScaledTime) {
    struct Case {
        double frame;
        float scale;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.0 / 60, 1.0f, 60, 50},   // 1 s of frames at 60 Hz
        {1.0 / 60, 0.5f, 60, 25},   // half speed
        {1.0 / 60, 0.0f, 60, 0},    // paused: no physics at all
        {0.02, 1.0f, 10, 10},       // one step a frame
        {0.05, 1.0f, 4, 10},        // 2.5 steps a frame, carried over
        {1.0 / 30, 2.0f, 30, 100},  // fast-forward
    };
    for (const auto& c : cases) {
        Engine engine;
        Time::timeScale = c.scale;
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) {
            engine.Tick(c.frame);
            steps += engine.fixedStepsLastFrame();
        }
        EXPECT_EQ(steps, c.expectedSteps) << "frame " << c.frame << " scale " << c.scale;
        if (c.scale == 0.0f) {
            EXPECT_EQ(Time::deltaTime, 0.0f);
            EXPECT_GT(Time::unscaledDeltaTime, 0.0f);
        }
    }
}

TEST(FixedStepTest, DeltaTimeInsideFixedUpdateIsTheFixedStep) {
    Engine engine;
    struct Probe : Component {
        ROV_COMPONENT(Probe)
        float seen = -1;
        void FixedUpdate() override { seen = Time::deltaTime; }
    };
    auto* p = GameObject::Create("p")->AddComponent<Probe>();
    engine.Tick(0.05);
    EXPECT_FLOAT_EQ(p->seen, 0.02f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
}

namespace {
struct Single : Component {
    ROV_COMPONENT(Single)
    static inline Ref<Single> instance;
    void Awake() override {
        if (instance && instance.get() != this) {
            Destroy(gameObject());
            return;
        }
        instance = this;
    }
};
}  // namespace

TEST_F(LifecycleTest, SecondSingletonRemovesItselfAndAddComponentSaysSo) {
    Single::instance = nullptr;
    Single* first = GameObject::Create("first")->AddComponent<Single>();
    ASSERT_NE(first, nullptr);
    // Outside a frame the second one goes at once: the caller gets null, never a dangling pointer.
    EXPECT_EQ(GameObject::Create("second")->AddComponent<Single>(), nullptr);
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    EXPECT_EQ(Single::instance.get(), first);
}

// A pass over the Update hooks sees what earlier hooks switch in the same frame, also for a
// component standing among many idle ones (pooled objects switched off, which the pass skips in
// bulk): switched on, it runs later in that very pass; switched off or destroyed, it does not.
TEST_F(LifecycleTest, APassSeesSwitchesMadeEarlierInIt) {
    struct Switcher : Component {
        ROV_COMPONENT(Switcher)
        std::function<void()> act;
        void Update() override {
            if (act) act();
            act = nullptr;
        }
    };
    struct Case {
        const char* name;
        // How B stands before the frame, and what the first hook does to it.
        std::function<void(Recorder*)> before, during;
        bool runs;
    };
    const Case cases[] = {
        {"object switched on", [](Recorder* b) { b->gameObject()->SetActive(false); },
         [](Recorder* b) { b->gameObject()->SetActive(true); }, true},
        {"component enabled", [](Recorder* b) { b->SetEnabled(false); },
         [](Recorder* b) { b->SetEnabled(true); }, true},
        {"object switched off", [](Recorder*) {}, [](Recorder* b) { b->gameObject()->SetActive(false); },
         false},
        {"component disabled", [](Recorder*) {}, [](Recorder* b) { b->SetEnabled(false); }, false},
        {"off and on again", [](Recorder*) {},
         [](Recorder* b) {
             b->gameObject()->SetActive(false);
             b->gameObject()->SetActive(true);
         },
         true},
        {"destroyed at once", [](Recorder*) {}, [](Recorder* b) { DestroyImmediate(b->gameObject()); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Engine local;
        gEvents.clear();
        auto* a = GameObject::Create("a")->AddComponent<Switcher>();
        // Idle components before and after B, so B sits inside a run the pass skips in bulk.
        auto idle = [](int n) {
            for (int i = 0; i < n; ++i) {
                auto* go = GameObject::Create("idle");
                go->SetActive(false);
                go->AddComponent<Recorder>()->id = "I";
            }
        };
        idle(13);
        auto* b = GameObject::Create("b")->AddComponent<Recorder>();
        b->id = "B";
        idle(21);
        auto* c = GameObject::Create("c")->AddComponent<Recorder>();
        c->id = "C";
        local.Tick(0.02);  // B and C start
        k.before(b);
        local.Tick(0.02);
        gEvents.clear();
        a->act = [&] { k.during(b); };
        local.Tick(0.02);
        std::vector<std::string> updates;
        for (const std::string& e : Take())
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0) updates.push_back(e);
        EXPECT_EQ(updates, k.runs ? (std::vector<std::string>{"B.Update", "C.Update"})
                                  : (std::vector<std::string>{"C.Update"}));
    }
}

// Updates run in attach order however many components come and go between frames (the per-phase
// lists squeeze out the holes the destroyed ones leave once there are many).
TEST_F(LifecycleTest, UpdateOrderHoldsThroughManyDestroysAndNewcomers) {
    std::vector<Recorder*> all;
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i) {
            auto* r = GameObject::Create("r")->AddComponent<Recorder>();
            r->id = std::to_string(all.size());
            all.push_back(r);
        }
    };
    auto updates = [] {
        std::vector<std::string> u;
        for (const std::string& e : Take())
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0)
                u.push_back(e.substr(0, e.size() - 7));
        return u;
    };
    add(200);
    engine.Tick(0.02);
    Take();
    // Keep every fourth; destroy the rest, over two frames, and add newcomers in between.
    std::vector<std::string> want;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 4 == 0)
            want.push_back(all[i]->id);
        else
            Destroy(all[i]->gameObject());
        if (i == 100) engine.Tick(0.02);
    }
    add(3);
    for (size_t i = 200; i < 203; ++i) want.push_back(all[i]->id);
    engine.Tick(0.02);  // the newcomers start; the holes are squeezed out
    Take();
    // One more goes after the squeeze: it, and only it, leaves.
    Destroy(all[4]->gameObject());
    want.erase(want.begin() + 1);
    engine.Tick(0.02);
    EXPECT_EQ(updates(), want);
}
