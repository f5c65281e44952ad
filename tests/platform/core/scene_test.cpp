/*
 * Covers the object model: lookup, transforms, copying of templates and scene loading. Each test
 * builds its own Engine first and creates objects inside it, but the scene registry and the static
 * members of the test components outlive an engine, so tests that use them reset them at the
 * start. Transforms are checked twice, once with rounded hand-made numbers and once bit for bit
 * against a plain recursive definition. The scene tests rely on the difference between a load
 * asked for inside a frame and one asked for outside.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/core/singleton.h"

using namespace rov;

namespace {
// Carries a plain value, a reference to an object and a reference to a component, so a copy can be
// checked for all three.
struct Marker : Component {
    ROV_COMPONENT(Marker)
    int value = 0;
    Ref<GameObject> target;
    Ref<Marker> peer;
};
struct Counter : Component {
    ROV_COMPONENT(Counter)
    static inline int awakes = 0;
    // Counts across all instances and tests, so a test sets it to zero before relying on it.
    void Awake() override { ++awakes; }
};
}  // namespace

TEST(LookupTest, FindSkipsInactiveAndDestroyed) {
    Engine engine;
    auto* a = GameObject::Create("Same");
    a->tag = "Player";
    auto* b = GameObject::Create("Hidden");
    b->SetActive(false);
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child", parent->transform());
    // The child stays active itself; only its parent is switched off below.
    child->AddComponent<Marker>()->value = 7;
    parent->SetActive(false);

    EXPECT_EQ(GameObject::Find("Same"), a);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Child"), nullptr);                      // inactive through its parent
    EXPECT_EQ(parent->transform()->Find("Child"), child->transform());  // but reachable by path
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr);
    // Passing true includes inactive objects, here and in GetComponentInChildren.
    EXPECT_EQ(FindObjectOfType<Marker>(true)->value, 7);
    EXPECT_EQ(parent->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(parent->GetComponentInChildren<Marker>(true), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(GameObject::Find("Child"), child);
    // The search starts at the object itself: the parent has no Marker, and the 7 is the child's
    // own.
    EXPECT_EQ(child->GetComponentInParent<Marker>()->value, 7);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
}

TEST(TransformTest, WorldAndLocalConversions) {
    Engine engine;
    auto* p = GameObject::Create("p");
    p->transform()->localPosition = {10, 0, 0};
    p->transform()->localRotation = 90;
    p->transform()->localScale = {2, 2, 1};
    auto* c = GameObject::Create("c", p->transform());
    c->transform()->localPosition = {1, 0, 0};
    // The local offset (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and added to the
    // parent's (10, 0), giving (10, 2).
    Vector3 w = c->transform()->position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    c->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(c->transform()->position().x, 0, 1e-5);
    EXPECT_NEAR(c->transform()->position().y, 0, 1e-5);
    c->transform()->SetRotation(-30);
    // The parent contributes 90, so a world angle of -30 needs -120 locally. The Euler form
    // reports the same angle as 330.
    EXPECT_NEAR(c->transform()->localRotation, -120, 1e-4);
    EXPECT_NEAR(c->transform()->eulerAnglesZ(), 330, 1e-4);
    // Re-parenting keeps the world pose.
    c->transform()->SetParent(nullptr);
    EXPECT_NEAR(c->transform()->position().x, 0, 1e-4);
    EXPECT_NEAR(c->transform()->rotation(), -30, 1e-4);
    // The parent's scale of 2 moves into the child's own scale, which was 1, so its size in the
    // world is unchanged.
    EXPECT_NEAR(c->transform()->localScale.x, 2, 1e-5);
}

// The parent-chain maths written out level by level, as the transform first defined it. Runs
// replay from seeds, so the world pose must stay these very bits, not merely close to them.
namespace reference {
// Multiplies from the root down, axis by axis. Float products depend on grouping in their last
// bits, so the order of the operations is part of the definition.
Vector3 Scale(const Transform* t) {
    if (!t->parent()) return t->localScale;
    Vector3 p = Scale(t->parent());
    return {p.x * t->localScale.x, p.y * t->localScale.y, p.z * t->localScale.z};
}
// Sums from the root down without wrapping, so angles past 360 stay as they are.
float Rotation(const Transform* t) {
    return t->parent() ? Rotation(t->parent()) + t->localRotation : t->localRotation;
}
// Declared ahead because Position and Point call each other. The recursion ends because Position
// hands Point the parent, one level nearer the root, and a root returns its local position.
Vector3 Position(const Transform* t);
// Scales, then rotates, then moves. Rotation is in the plane, so z is only scaled and shifted.
Vector3 Point(const Transform* t, Vector3 local) {
    Vector3 s = Scale(t);
    Vector2 r = Vector2{local.x * s.x, local.y * s.y}.Rotated(Rotation(t));
    Vector3 p = Position(t);
    return {p.x + r.x, p.y + r.y, p.z + local.z * s.z};
}
Vector3 Position(const Transform* t) {
    return t->parent() ? Point(t->parent(), t->localPosition) : t->localPosition;
}
}  // namespace reference

TEST(TransformTest, DeepChainsGiveTheSameBitsAsTheLevelByLevelDefinition) {
    Engine engine;
    struct Level {
        Vector3 pos;
        float rot;
        Vector3 scale;
    };
    // Large and tiny offsets, a mirrored axis, uneven scales and angles beyond a full turn make a
    // changed order of operations likely to show in the last bits.
    const Level levels[] = {
        {{1234.567f, -89.01f, 3}, 17.3f, {1, 1, 1}}, {{0.1f, 0.2f, -1}, -73.9f, {1.7f, 0.6f, 1}},
        {{-5.5f, 2.25f, 0.5f}, 400.1f, {-1, 1, 2}},  {{0.003f, 1e-4f, 0}, 0.7f, {0.25f, 3, 1}},
        {{77, -12.5f, 1}, -181, {1, 1, 1}},          {{1e-3f, 9.9f, 0}, 33.3f, {2, 2, 0.5f}}};
    Transform* parent = nullptr;
    for (const Level& l : levels) {
        GameObject* g = GameObject::Create("level", parent);
        Transform* t = g->transform();
        t->localPosition = l.pos;
        t->localRotation = l.rot;
        t->localScale = l.scale;
        // The next level hangs under this one, so the checks run at depths 0 to 5.
        parent = t;

        SCOPED_TRACE(testing::Message() << "depth " << &l - levels);
        Vector3 want = reference::Position(t), got = t->position();
        // Compared exactly on purpose; a tolerance would let a regrouped formula pass.
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
        Vector3 both;
        float deg;
        // The combined getter must agree with the separate definitions, so that callers may use
        // either without changing a replay.
        t->GetPositionAndRotation(both, deg);
        EXPECT_EQ(both.x, want.x);
        EXPECT_EQ(both.y, want.y);
        EXPECT_EQ(deg, reference::Rotation(t));
        const Vector3 local{0.37f, -2.5f, 1.25f};
        Vector3 wp = reference::Point(t, local), gp = t->TransformPoint(local);
        EXPECT_EQ(gp.x, wp.x);
        EXPECT_EQ(gp.y, wp.y);
        EXPECT_EQ(gp.z, wp.z);
        // And back: the inverse reads the same pose.
        Vector3 p = reference::Position(t), sc = reference::Scale(t);
        // Undoes the steps in reverse: subtract the position, turn back, divide by the scale. The
        // division counts too, since multiplying by a reciprocal can round differently.
        Vector2 d = Vector2{wp.x - p.x, wp.y - p.y}.Rotated(-reference::Rotation(t));
        // Compared with the reference inverse rather than with local, because rounding means the
        // round trip need not return the starting point exactly.
        Vector3 inv = t->InverseTransformPoint(wp);
        EXPECT_EQ(inv.x, d.x / sc.x);
        EXPECT_EQ(inv.y, d.y / sc.y);
        EXPECT_EQ(inv.z, (wp.z - p.z) / sc.z);
    }
}

TEST(InstantiateTest, InternalRefsPointAtCopiesExternalOnesStay) {
    Engine engine;
    auto* outside = GameObject::Create("Outside");
    auto* tmpl = GameObject::Create("Car");
    auto* wheel = GameObject::Create("Wheel", tmpl->transform());
    auto* hidden = GameObject::Create("Hidden", tmpl->transform());
    hidden->SetActive(false);
    auto* root = tmpl->AddComponent<Marker>();
    auto* wm = wheel->AddComponent<Marker>();
    // The two markers refer to each other within the template, and wm also points outside it. The
    // copy has to redirect the inner references and leave the outer one alone.
    root->target = wheel;
    root->peer = wm;
    wm->target = outside;
    wm->peer = root;
    wm->value = 3;
    tmpl->AddComponent<Counter>();
    tmpl->SetActive(false);  // templates are inactive
    // Reset after the template is built, so that only the Awake calls of the copy are counted.
    Counter::awakes = 0;

    GameObject* copy = Instantiate(tmpl, Vector3{5, 1, 0}, 0.0f);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());  // keeps the template's state
    // The copy is inactive, so Awake waits until SetActive(true) below.
    EXPECT_EQ(Counter::awakes, 0);
    copy->SetActive(true);
    EXPECT_EQ(Counter::awakes, 1);

    auto* cWheel = copy->transform()->Find("Wheel")->gameObject();
    auto* cRoot = copy->GetComponent<Marker>();
    auto* cWm = cWheel->GetComponent<Marker>();
    EXPECT_EQ(cRoot->target.get(), cWheel);
    EXPECT_EQ(cRoot->peer.get(), cWm);
    EXPECT_EQ(cWm->peer.get(), cRoot);
    EXPECT_EQ(cWm->target.get(), outside);
    EXPECT_EQ(cWm->value, 3);
    EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->activeSelf());
    EXPECT_NEAR(copy->transform()->position().x, 5, 1e-6);
    // The template is untouched.
    EXPECT_EQ(root->target.get(), wheel);
}

TEST(SceneTest, LoadReplacesObjectsButKeepsDontDestroyOnLoad) {
    Engine engine;
    // Scenes registered by an earlier test would otherwise still be there.
    SceneManager::ClearRegistry();
    int builds = 0;
    SceneManager::Register(0, "start", [&] {
        ++builds;
        GameObject::Create("StartThing");
        auto* keeper = GameObject::Create("Keeper");
        GameObject::Create("KeeperChild", keeper->transform());
        DontDestroyOnLoad(keeper);
    });
    SceneManager::Register(1, "menu", [&] { GameObject::Create("MenuThing"); });

    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    // Held as a Ref so that the checks after each load can ask whether the object still exists.
    Ref<GameObject> keeper = GameObject::Find("Keeper");
    ASSERT_TRUE(keeper);

    // A load requested inside a frame happens at the frame's end.
    struct Loader : Component {
        ROV_COMPONENT(Loader)
        int target = 1;
        // The old scene must still be whole after the request, because the rest of the frame goes
        // on using it.
        void Update() override {
            SceneManager::LoadScene(target);
            EXPECT_NE(GameObject::Find("StartThing"), nullptr);
        }
    };
    // The loader belongs to the scene being replaced, so it disappears with it and does not ask
    // for another load in later frames.
    GameObject::Create("loader")->AddComponent<Loader>();
    engine.Tick(0.02);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "menu");
    EXPECT_EQ(GameObject::Find("StartThing"), nullptr);
    EXPECT_EQ(GameObject::Find("loader"), nullptr);
    EXPECT_NE(GameObject::Find("MenuThing"), nullptr);
    EXPECT_TRUE(keeper);
    EXPECT_NE(GameObject::Find("KeeperChild"), nullptr);

    // Outside a frame the load is finished when the call returns, so no tick is needed here.
    ASSERT_TRUE(SceneManager::LoadScene("menu"));  // reload by name
    EXPECT_TRUE(keeper);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 0u);
    // An index or name that was not registered is reported by the return value.
    EXPECT_FALSE(SceneManager::LoadScene(9));
    EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
    auto op = SceneManager::LoadSceneAsync(1);
    EXPECT_TRUE(op.isDone());
    // The start scene was built once; neither the menu loads nor the failed ones ran its builder
    // again.
    EXPECT_EQ(builds, 1);
}

namespace {
// A copy gets false from KeepSingleInstance and leaves Awake before doing any set-up, so setUps
// counts only the instances that took the post.
struct OneManager : Component {
    ROV_COMPONENT(OneManager)
    static inline Ref<OneManager> instance;
    static inline int setUps = 0;
    void Awake() override {
        if (!KeepSingleInstance(this)) return;
        ++setUps;
    }
};
}  // namespace

TEST(SceneTest, ASingleInstanceManagerSurvivesLoadsAndItsCopiesRemoveThemselves) {
    Engine engine;
    SceneManager::ClearRegistry();
    // Statics last longer than the engine, so a leftover instance could make the first manager
    // here look like a copy.
    OneManager::instance = nullptr;
    OneManager::setUps = 0;
    // Every load of the scene builds the manager again, as a start-up scene does.
    SceneManager::Register(0, "start", [] { GameObject::Create("Manager")->AddComponent<OneManager>(); });
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Ref<OneManager> first = OneManager::instance;
    ASSERT_TRUE(first);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    // The tick lets the removal of the second manager take effect before the objects are counted.
    engine.Tick(0.02);
    EXPECT_EQ(OneManager::instance.get(), first.get()) << "the first keeps the post";
    EXPECT_TRUE(first) << "kept across the load";
    EXPECT_EQ(OneManager::setUps, 1) << "the copy stopped before setting anything up";
    EXPECT_EQ(FindObjectsOfType<OneManager>().size(), 1u);
    // Once it is gone, the next one takes over.
    Destroy(first->gameObject());
    engine.Tick(0.02);
    OneManager::instance = nullptr;
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_TRUE(OneManager::instance);
    EXPECT_NE(OneManager::instance.get(), first.get());
    // One set-up for the first manager and one for its successor; the copy in between added none.
    EXPECT_EQ(OneManager::setUps, 2);
    SceneManager::ClearRegistry();
}
