// Contact callbacks: order, repetition, who receives them, triggers, ignored pairs, and safety
// when callbacks destroy or switch off what they touch.
#include <box2d/box2d.h>

#include <algorithm>

#include "physics_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

class ContactsTest : public PhysicsTest {};

// Per-step record of what one receiver saw, so order and repetition can be checked.
struct StepLog {
    std::vector<std::string> events;
    std::vector<int> steps;
};

}  // namespace

TEST_F(ContactsTest, EnterThenStayEveryStepThenExitOnceAfterSeparating) {
    EdgeGround();
    GameObject* box = Box({0, 1.0f});
    std::vector<std::string> log;
    auto* rec = box->AddComponent<ContactLog>();
    rec->id = "box";
    rec->log = &log;

    // Fall and land, then rest a while.
    std::vector<size_t> eventsAtStep;
    int enterStep = -1;
    for (int i = 0; i < 60; ++i) {
        size_t before = log.size();
        Step();
        for (size_t k = before; k < log.size(); ++k)
            if (log[k] == "box.Enter:Ground") enterStep = i;
        eventsAtStep.push_back(log.size() - before);
    }
    ASSERT_GE(enterStep, 0) << "box never landed";
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(log[0], "box.Enter:Ground");
    // Exactly one report per step from the landing on: Enter, then a Stay on every later step.
    for (int i = enterStep; i < 60; ++i) EXPECT_EQ(eventsAtStep[static_cast<size_t>(i)], 1u) << "step " << i;
    EXPECT_EQ(rec->stays, 60 - enterStep - 1);
    EXPECT_EQ(rec->exits, 0);

    // Throw it up: one Exit, then silence while it is in the air.
    box->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
    Step(10);
    EXPECT_EQ(rec->exits, 1);
    EXPECT_EQ(log.back(), "box.Exit:Ground");
    size_t n = log.size();
    Step(5);
    EXPECT_EQ(log.size(), n);
}

TEST_F(ContactsTest, ReachesColliderObjectAndBodyObjectOncePerObject) {
    struct Case {
        const char* name;
        bool colliderOnChild;
    };
    for (Case c : {Case{"collider on the body's object", false}, Case{"collider on a child", true}}) {
        SCOPED_TRACE(c.name);
        EdgeGround();
        GameObject* root = GameObject::Create("Car");
        root->transform()->localPosition = {0, 1};
        root->AddComponent<Rigidbody2D>();
        GameObject* holder = root;
        if (c.colliderOnChild) holder = GameObject::Create("Part", root->transform());
        holder->AddComponent<BoxCollider2D>();
        auto* onRoot = root->AddComponent<ContactLog>();
        auto* onHolder = c.colliderOnChild ? holder->AddComponent<ContactLog>() : onRoot;
        Step(40);
        EXPECT_EQ(onRoot->enters, 1);
        EXPECT_EQ(onHolder->enters, 1);
        // Collider on a child without its own body became part of the root's body.
        EXPECT_EQ(holder->GetComponent<BoxCollider2D>()->attachedRigidbody(),
                  root->GetComponent<Rigidbody2D>());
        DestroyImmediate(root);
        DestroyImmediate(GameObject::Find("Ground"));
    }
}

TEST_F(ContactsTest, CollisionIsDescribedFromEachReceiversSide) {
    GameObject* ground = EdgeGround();
    GameObject* box = Box({0, 2.0f});
    auto* boxRec = box->AddComponent<ContactLog>();
    auto* groundRec = ground->AddComponent<ContactLog>();
    Step(60);
    ASSERT_EQ(boxRec->enters, 1);
    ASSERT_EQ(groundRec->enters, 1);

    const Collision2D& b = boxRec->lastEnter;
    EXPECT_EQ(b.collider, ground->GetComponent<EdgeCollider2D>());
    EXPECT_EQ(b.otherCollider, box->GetComponent<BoxCollider2D>());
    EXPECT_EQ(b.gameObject, ground);
    EXPECT_EQ(b.rigidbody, nullptr);  // plain static ground
    EXPECT_EQ(b.otherRigidbody, box->GetComponent<Rigidbody2D>());
    ASSERT_GT(b.contactCount(), 0);
    EXPECT_NEAR(b.GetContact(0).normal.x, 0.0f, 1e-3);
    EXPECT_NEAR(b.GetContact(0).normal.y, 1.0f, 1e-3);  // from the ground up into the box
    EXPECT_NEAR(b.GetContact(0).point.y, 0.0f, 0.05);
    EXPECT_GT(b.relativeVelocity.y, 3.0f);  // taken before the impact: ground minus a falling box

    const Collision2D& g = groundRec->lastEnter;
    EXPECT_EQ(g.collider, box->GetComponent<BoxCollider2D>());
    EXPECT_EQ(g.gameObject, box);
    EXPECT_EQ(g.rigidbody, box->GetComponent<Rigidbody2D>());
    ASSERT_GT(g.contactCount(), 0);
    EXPECT_NEAR(g.GetContact(0).normal.y, -1.0f, 1e-3);
    EXPECT_LT(g.relativeVelocity.y, -3.0f);
}

TEST_F(ContactsTest, EdgeColliderWithManySegmentsReportsOnePairWhileRolling) {
    // A ball rolling along a line of many short segments touches a new Box2D edge at every
    // vertex; the game must still see one continuous contact with the ground collider.
    GameObject* g = GameObject::Create("Ground");
    std::vector<Vector2> pts;
    for (int i = 0; i <= 200; ++i) pts.push_back({-5.0f + 0.1f * static_cast<float>(i), 0.0f});
    g->AddComponent<EdgeCollider2D>()->SetPoints(pts);
    GameObject* ball = Ball({-4.0f, 0.25f});
    ball->GetComponent<Rigidbody2D>()->SetVelocity({4, 0});
    auto* rec = ball->AddComponent<ContactLog>();
    Step(50);
    EXPECT_GT(ball->transform()->position().x, -2.0f);
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->exits, 0);
}

TEST_F(ContactsTest, TriggerReportsEnterOnceAndExitOnceToBothSidesWithoutStopping) {
    GameObject* coin = GameObject::Create("Coin");
    auto* area = coin->AddComponent<BoxCollider2D>();
    area->SetSize({2, 2});
    area->SetIsTrigger(true);
    auto* coinRec = coin->AddComponent<ContactLog>();
    GameObject* ball = Ball({0, 3});
    auto* ballRec = ball->AddComponent<ContactLog>();
    Step(80);
    EXPECT_EQ(coinRec->triggerEnters, 1);
    EXPECT_EQ(coinRec->triggerExits, 1);
    EXPECT_EQ(ballRec->triggerEnters, 1);
    EXPECT_EQ(ballRec->triggerExits, 1);
    EXPECT_EQ(coinRec->enters + coinRec->stays + ballRec->enters + ballRec->stays, 0);
    EXPECT_LT(ball->transform()->position().y, -2.0f);  // fell straight through

    // A disabled trigger area reports nothing; enabled again, it does.
    area->SetEnabled(false);
    Ball({0, 3}, 0.25f, "Second");
    Step(80);
    EXPECT_EQ(coinRec->triggerEnters, 1);
    area->SetEnabled(true);
    Ball({0, 3}, 0.25f, "Third");
    Step(80);
    EXPECT_EQ(coinRec->triggerEnters, 2);
}

TEST_F(ContactsTest, IgnoreCollisionPassesThroughAndUnignoreRestores) {
    struct Case {
        const char* name;
        bool unignoreBeforeLanding;
        bool landed;
    };
    for (Case c : {Case{"ignored", false, false}, Case{"ignored then restored", true, true}}) {
        SCOPED_TRACE(c.name);
        GameObject* ground = EdgeGround();
        GameObject* box = Box({0, 3});
        auto* rec = box->AddComponent<ContactLog>();
        Step();  // built
        Physics2D::IgnoreCollision(box->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>());
        EXPECT_TRUE(Physics2D::GetIgnoreCollision(ground->GetComponent<Collider2D>(),
                                                  box->GetComponent<Collider2D>()));
        if (c.unignoreBeforeLanding)
            Physics2D::IgnoreCollision(box->GetComponent<Collider2D>(), ground->GetComponent<Collider2D>(),
                                       false);
        Step(60);
        float y = box->transform()->position().y;
        if (c.landed) {
            EXPECT_NEAR(y, 0.5f, 0.05f);
            EXPECT_EQ(rec->enters, 1);
        } else {
            EXPECT_LT(y, -3.0f);
            EXPECT_EQ(rec->enters, 0);
        }
        DestroyImmediate(box);
        DestroyImmediate(ground);
    }
}

TEST_F(ContactsTest, IgnoringATouchingPairEndsItWithOneExit) {
    GameObject* ground = EdgeGround();
    GameObject* box = Box({0, 0.5f});
    auto* rec = box->AddComponent<ContactLog>();
    Step(20);
    ASSERT_EQ(rec->enters, 1);
    Physics2D::IgnoreCollision(ground->GetComponent<Collider2D>(), box->GetComponent<Collider2D>());
    Step(30);
    EXPECT_EQ(rec->exits, 1);
    EXPECT_LT(box->transform()->position().y, -0.5f);
}

namespace {
enum class Reaction { Destroy, DestroyImmediateSelf, DeactivateSelf, DestroyImmediateOther, DestroyCollider };

class Reactor : public Component {
    ROV_COMPONENT(Reactor)
  public:
    Reaction what = Reaction::Destroy;
    int enters = 0, later = 0;
    void OnCollisionEnter2D(Collision2D& c) override {
        ++enters;
        switch (what) {
            case Reaction::Destroy:
                Destroy(gameObject());
                break;
            case Reaction::DestroyImmediateSelf:
                DestroyImmediate(gameObject());
                break;
            case Reaction::DeactivateSelf:
                gameObject()->SetActive(false);
                break;
            case Reaction::DestroyImmediateOther:
                DestroyImmediate(c.gameObject);
                break;
            case Reaction::DestroyCollider:
                DestroyImmediate(c.otherCollider);
                break;
        }
    }
    void OnCollisionStay2D(Collision2D&) override { ++later; }
    void OnCollisionExit2D(Collision2D&) override { ++later; }
};
}  // namespace

TEST_F(ContactsTest, CallbacksMayDestroyOrSwitchOffWhatTheyTouch) {
    struct Case {
        const char* name;
        Reaction what;
        bool boxSurvives;
        bool groundSurvives;
    };
    const Case cases[] = {
        {"Destroy self", Reaction::Destroy, false, true},
        {"DestroyImmediate self", Reaction::DestroyImmediateSelf, false, true},
        {"SetActive(false) self", Reaction::DeactivateSelf, true, true},
        {"DestroyImmediate the ground", Reaction::DestroyImmediateOther, true, false},
        {"DestroyImmediate own collider", Reaction::DestroyCollider, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        GameObject* ground = EdgeGround();
        auto* groundRec = ground->AddComponent<ContactLog>();
        groundRec->id = "ground";
        groundRec->log = &log;
        // The box's reactor runs first on its object, a recorder after it on the same object.
        GameObject* box = Box({0, 1});
        auto* reactor = box->AddComponent<Reactor>();
        reactor->what = c.what;
        Ref<GameObject> boxRef = box;
        Ref<GameObject> groundRef = ground;
        Step(60);
        EXPECT_EQ(static_cast<bool>(boxRef), c.boxSurvives);
        EXPECT_EQ(static_cast<bool>(groundRef), c.groundSurvives);
        if (boxRef) {
            EXPECT_EQ(reactor->enters, 1);
            EXPECT_EQ(reactor->later, 0);
        }
        if (groundRef) {
            // The ground hears at most the one landing, and nothing from a box that is gone.
            EXPECT_LE(groundRec->enters, 1);
            EXPECT_EQ(groundRec->stays, 0);
        }
        if (boxRef) DestroyImmediate(boxRef.get());
        if (groundRef) DestroyImmediate(groundRef.get());
    }
}

namespace {
// Destroys the other box of the pair the first time either of them lands.
class DestroyTwin : public Component {
    ROV_COMPONENT(DestroyTwin)
  public:
    Ref<GameObject> twin;
    int* landings = nullptr;
    void OnCollisionEnter2D(Collision2D&) override {
        ++*landings;
        if (twin) DestroyImmediate(twin.get());
    }
};
}  // namespace

TEST_F(ContactsTest, PendingReportsOfADestroyedColliderAreDropped) {
    GameObject* ground = EdgeGround();
    auto* groundRec = ground->AddComponent<ContactLog>();
    // Two boxes that land in the same step.
    GameObject* a = Box({-2, 1}, {1, 1}, "A");
    GameObject* b = Box({2, 1}, {1, 1}, "B");
    int landings = 0;
    auto* da = a->AddComponent<DestroyTwin>();
    auto* db = b->AddComponent<DestroyTwin>();
    da->twin = b;
    db->twin = a;
    da->landings = db->landings = &landings;
    Step(60);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(groundRec->enters, 1);
    EXPECT_EQ(static_cast<int>(FindObjectsOfType<Rigidbody2D>().size()), 1);
}

TEST_F(ContactsTest, DeactivatedObjectStopsCollidingAndResumesWhenActiveAgain) {
    EdgeGround();
    GameObject* box = Box({0, 0.5f});
    auto* rec = box->AddComponent<ContactLog>();
    Step(10);
    ASSERT_EQ(rec->enters, 1);
    b2Body* body = box->GetComponent<Rigidbody2D>()->body();
    box->SetActive(false);
    EXPECT_FALSE(body->IsEnabled());
    Step(10);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);  // frozen, not falling
    box->SetActive(true);
    Step(10);
    EXPECT_EQ(box->GetComponent<Rigidbody2D>()->body(), body);  // same body, switched back on
    EXPECT_EQ(rec->enters, 2);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
}

namespace {
// Listeners for exactly one report each: the reports pass by components known not to override a
// hook, so each must still get every report of its own kind, landing after landing.
struct OnlyEnter : Component {
    ROV_COMPONENT(OnlyEnter)
    int n = 0;
    void OnCollisionEnter2D(Collision2D&) override { ++n; }
};
struct OnlyStay : Component {
    ROV_COMPONENT(OnlyStay)
    int n = 0;
    void OnCollisionStay2D(Collision2D&) override { ++n; }
};
struct OnlyExit : Component {
    ROV_COMPONENT(OnlyExit)
    int n = 0;
    void OnCollisionExit2D(Collision2D&) override { ++n; }
};
struct OnlyTriggerEnter : Component {
    ROV_COMPONENT(OnlyTriggerEnter)
    int n = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++n; }
};
struct OnlyTriggerExit : Component {
    ROV_COMPONENT(OnlyTriggerExit)
    int n = 0;
    void OnTriggerExit2D(Collider2D&) override { ++n; }
};
}  // namespace

TEST_F(ContactsTest, EachReportReachesTheComponentsThatListenForIt) {
    EdgeGround();
    GameObject* box = Box({0, 1.0f});
    auto* stay = box->AddComponent<OnlyStay>();
    auto* all = box->AddComponent<ContactLog>();
    auto* exit = box->AddComponent<OnlyExit>();
    auto* enter = box->AddComponent<OnlyEnter>();
    auto* trigEnter = box->AddComponent<OnlyTriggerEnter>();
    auto* trigExit = box->AddComponent<OnlyTriggerExit>();
    // Land, rest, get thrown up, land again: every kind of report twice over.
    Step(40);
    for (int bounce = 0; bounce < 2; ++bounce) {
        box->GetComponent<Rigidbody2D>()->SetVelocity({0, 8});
        Step(120);  // up, down and resting again
    }
    EXPECT_EQ(all->enters, 3);
    EXPECT_EQ(all->exits, 2);
    EXPECT_GT(all->stays, 60);
    EXPECT_EQ(enter->n, all->enters);
    EXPECT_EQ(stay->n, all->stays);
    EXPECT_EQ(exit->n, all->exits);
    EXPECT_EQ(trigEnter->n + trigExit->n, 0);

    // Through two trigger areas in a row.
    for (float y : {-3.0f, -6.0f}) {
        GameObject* area = GameObject::Create("Area");
        area->transform()->localPosition = {10, y};
        auto* c = area->AddComponent<BoxCollider2D>();
        c->SetSize({2, 1});
        c->SetIsTrigger(true);
    }
    DestroyImmediate(GameObject::Find("Ground"));
    box->transform()->localPosition = {10, 0};
    Step(90);
    EXPECT_EQ(all->triggerEnters, 2);
    EXPECT_EQ(all->triggerExits, 2);
    EXPECT_EQ(trigEnter->n, 2);
    EXPECT_EQ(trigExit->n, 2);
}
