// Rigidbody2D: units, gravity, body types, teleports, templates, materials and fast bodies.
#include <box2d/box2d.h>

#include <cmath>

#include "physics_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

class BodyTest : public PhysicsTest {
  protected:
    // A free body in zero gravity, no damping.
    Rigidbody2D* Floating(Vector2 pos = {0, 0}) {
        GameObject* b = Box(pos);
        auto* rb = b->GetComponent<Rigidbody2D>();
        rb->SetGravityScale(0.0f);
        rb->SetAngularDrag(0.0f);
        rb->body();  // built now, so its mass and inertia can be read
        return rb;
    }
};

}  // namespace

TEST_F(BodyTest, SpinningIsReportedInDegreesAndNeverWrapped) {
    struct Case {
        float degreesPerSecond;
        float expected;  // after 2.5 s
    };
    for (Case c : {Case{360.0f, 900.0f}, Case{-360.0f, -900.0f}}) {
        SCOPED_TRACE(c.degreesPerSecond);
        Rigidbody2D* rb = Floating();
        rb->SetAngularVelocity(c.degreesPerSecond);
        Step(125);
        EXPECT_NEAR(rb->angularVelocity(), c.degreesPerSecond, 0.01f);
        EXPECT_NEAR(rb->rotation(), c.expected, 0.5f);
        EXPECT_NEAR(rb->transform()->rotation(), c.expected, 0.5f);
        EXPECT_NEAR(rb->transform()->eulerAnglesZ(), 180.0f, 0.5f);
        // The game folds the angle back itself after counting a flip.
        rb->SetRotation(std::fmod(rb->rotation(), 360.0f));
        EXPECT_NEAR(rb->rotation(), c.expected > 0 ? 180.0f : -180.0f, 0.5f);
        EXPECT_NEAR(rb->transform()->rotation(), rb->rotation(), 1e-3f);
        DestroyImmediate(rb->gameObject());
    }
}

TEST_F(BodyTest, AngularVelocityIsDegreesPerSecondOnTopOfRadians) {
    Rigidbody2D* rb = Floating();
    rb->SetAngularVelocity(90.0f);
    EXPECT_NEAR(rb->body()->GetAngularVelocity(), Mathf::PI / 2, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity(), 90.0f, 1e-3f);
    Step(50);  // one second
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.1f);
}

TEST_F(BodyTest, TorqueTurnsTheRightWayByTheRightAmount) {
    struct Case {
        const char* name;
        ForceMode2D mode;
        float torque;
    };
    const Case cases[] = {{"force ccw", ForceMode2D::Force, 5.0f},
                          {"force cw", ForceMode2D::Force, -5.0f},
                          {"impulse ccw", ForceMode2D::Impulse, 0.2f},
                          {"impulse cw", ForceMode2D::Impulse, -0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody2D* rb = Floating();
        float inertia = rb->inertia();
        ASSERT_GT(inertia, 0.0f);
        rb->AddTorque(c.torque, c.mode);
        Step();
        // A torque acts over one step; an impulse all at once.
        float radPerSec = c.mode == ForceMode2D::Impulse ? c.torque / inertia : c.torque * 0.02f / inertia;
        EXPECT_NEAR(rb->angularVelocity(), radPerSec * Mathf::Rad2Deg,
                    0.01f * std::fabs(radPerSec * Mathf::Rad2Deg));
        DestroyImmediate(rb->gameObject());
    }
}

TEST_F(BodyTest, MassIsSetDirectlyAndImpulsesFollowIt) {
    Rigidbody2D* rb = Floating();
    rb->SetMass(4.0f);
    rb->AddForce({8, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->mass(), 4.0f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    // A bigger collider does not make it heavier while mass is set by hand.
    rb->GetComponent<BoxCollider2D>()->SetSize({3, 3});
    EXPECT_NEAR(rb->mass(), 4.0f, 1e-5f);
    rb->SetUseAutoMass(true);
    EXPECT_NEAR(rb->mass(), 9.0f, 1e-4f);  // density 1 x area 9
}

TEST_F(BodyTest, GravityScaleSetsHowFastABodyFalls) {
    struct Case {
        float scale;
        float drop;  // after 1 s of 0.02 s steps under -9.81
    };
    for (Case c : {Case{0.0f, 0.0f}, Case{1.0f, 5.0f}, Case{2.0f, 10.0f}}) {
        SCOPED_TRACE(c.scale);
        GameObject* b = Box({0, 100});
        b->GetComponent<Rigidbody2D>()->SetGravityScale(c.scale);
        Step(50);
        EXPECT_NEAR(100.0f - b->transform()->position().y, c.drop, 0.1f);
        DestroyImmediate(b);
    }
    EXPECT_NEAR(Physics2D::gravity().y, -9.81f, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyIgnoresGravityAndMovesExactlyWhereTold) {
    GameObject* b = Box({0, 5});
    auto* rb = b->GetComponent<Rigidbody2D>();
    rb->SetIsKinematic(true);
    rb->SetVelocity({1, 0});
    Step(50);
    EXPECT_NEAR(b->transform()->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(b->transform()->position().y, 5.0f, 1e-5f);

    rb->SetVelocity({0, 0});
    rb->MovePosition({3, 6});
    Step();
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 6.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 1e-6f);  // the move does not leave it drifting
    Step(5);
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-4f);

    // Switching back to dynamic lets it fall again.
    rb->SetIsKinematic(false);
    Step(10);
    EXPECT_LT(b->transform()->position().y, 5.9f);
}

TEST_F(BodyTest, MovingTransformsTeleportBodiesAndStaticGround) {
    EdgeGround(0.0f, -5.0f, 5.0f);
    GameObject* box = Box({0, 0.5f});
    Step(20);
    // Game code puts the body somewhere else through its transform.
    box->transform()->localPosition = {30, 0.5f};
    box->transform()->localRotation = 45.0f;
    Step();
    auto* rb = box->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(rb->position().x, 30.0f, 1e-3f);
    EXPECT_NEAR(rb->rotation(), 45.0f, 1.0f);
    // Ground without a body of its own follows its transform too: moved under the box, it holds it.
    GameObject::Find("Ground")->transform()->localPosition = {30, -0.5f};
    Step(80);  // long enough for the box to fall asleep there
    EXPECT_GT(box->transform()->position().y, -0.6f);
    EXPECT_LT(box->transform()->position().y, 0.5f);
    EXPECT_TRUE(box->GetComponent<Rigidbody2D>()->IsSleeping());
    // Moved away, the box falls (it is woken: Box2D alone would leave it hanging).
    GameObject::Find("Ground")->transform()->localPosition = {0, -0.5f};
    Step(30);
    EXPECT_LT(box->transform()->position().y, -1.0f);
}

TEST_F(BodyTest, GroundFollowsAMoveAnywhereUpItsParentChain) {
    // A ground line two levels down, like a terrain piece under its track; the world skips
    // re-reading a nested pose while nothing up the chain changed, so every kind of change must
    // still reach the body.
    struct Case {
        const char* name;
        void (*change)(Transform* top, Transform* mid, Transform* ground, Transform* other);
    };
    const Case cases[] = {
        {"top moves",
         [](Transform* top, Transform*, Transform*, Transform*) { top->localPosition.y += 2.5f; }},
        {"middle turns",
         [](Transform*, Transform* mid, Transform*, Transform*) { mid->localRotation = 10.0f; }},
        {"middle scales",
         [](Transform*, Transform* mid, Transform*, Transform*) { mid->localScale.y = -3.0f; }},
        {"ground moves",
         [](Transform*, Transform*, Transform* g, Transform*) { g->localPosition.y = -1.25f; }},
        {"re-parented",
         [](Transform*, Transform*, Transform* g, Transform* other) { g->SetParent(other, false); }},
        {"unparented",
         [](Transform*, Transform*, Transform* g, Transform*) { g->SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* top = GameObject::Create("Top");
        top->transform()->localPosition = {0, 1};
        GameObject* mid = GameObject::Create("Mid", top->transform());
        mid->transform()->localPosition = {0, 0.5f};
        GameObject* other = GameObject::Create("Other");
        other->transform()->localPosition = {0, -4};
        GameObject* ground = GameObject::Create("Ground", mid->transform());
        ground->transform()->localPosition = {0, 0.25f};
        ground->AddComponent<EdgeCollider2D>()->SetPoints({{-20, 0}, {20, 0}});
        Step(3);
        c.change(top->transform(), mid->transform(), ground->transform(), other->transform());
        Step();
        // Where the line crosses x = 0 now, from the transforms alone.
        Vector3 a = ground->transform()->TransformPoint({-20, 0, 0});
        Vector3 b = ground->transform()->TransformPoint({20, 0, 0});
        float want = a.y + (b.y - a.y) * (0.0f - a.x) / (b.x - a.x);
        RaycastHit2D hit = Physics2D::Raycast({0, 20}, {0, -1}, 40.0f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.point.y, want, 1e-3f);
        // And a second step with nothing changed keeps it there.
        Step();
        EXPECT_NEAR(Physics2D::Raycast({0, 20}, {0, -1}, 40.0f).point.y, want, 1e-3f);
        for (GameObject* g : {ground, top, other}) DestroyImmediate(g);
    }
}

TEST_F(BodyTest, InactiveTemplateHoldsNoBodyAndEachCopyBuildsItsOwn) {
    GameObject* tpl = GameObject::Create("Crate");
    tpl->SetActive(false);
    tpl->AddComponent<Rigidbody2D>()->SetGravityScale(0.5f);
    tpl->AddComponent<BoxCollider2D>();
    Step(3);
    auto* tplRb = tpl->GetComponent<Rigidbody2D>();
    EXPECT_EQ(tplRb->body(), nullptr);
    EXPECT_EQ(tpl->GetComponent<BoxCollider2D>()->shapeCount(), 0);

    GameObject* a = Instantiate(tpl, Vector3{1, 2}, 0.0f);
    GameObject* b = Instantiate(tpl, Vector3{5, 2}, 0.0f);
    a->SetActive(true);
    b->SetActive(true);
    b2Body* ba = a->GetComponent<Rigidbody2D>()->body();
    b2Body* bb = b->GetComponent<Rigidbody2D>()->body();
    ASSERT_NE(ba, nullptr);
    ASSERT_NE(bb, nullptr);
    EXPECT_NE(ba, bb);
    EXPECT_EQ(tplRb->body(), nullptr);
    EXPECT_NEAR(ba->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(ba->GetGravityScale(), 0.5f, 1e-6f);
    EXPECT_EQ(a->GetComponent<BoxCollider2D>()->shapeCount(), 1);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 2);
    // Destroying a copy removes its body and nothing else.
    DestroyImmediate(a);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1);
}

TEST_F(BodyTest, ChangingASharedMaterialAtRunTimeChangesSliding) {
    struct Case {
        const char* name;
        bool onBody;  // material set on the Rigidbody2D instead of the collider
    };
    for (Case c : {Case{"material on the collider", false}, Case{"material on the body", true}}) {
        SCOPED_TRACE(c.name);
        EdgeGround();
        auto ice = PhysicsMaterial2D::Create(0.0f, 0.0f, "Ice");
        GameObject* ground = GameObject::Find("Ground");
        ground->GetComponent<Collider2D>()->SetSharedMaterial(PhysicsMaterial2D::Create(1.0f, 0.0f));
        GameObject* box = Box({0, 0.25f}, {2, 0.5f});  // low and wide: slides, never tips
        auto* rb = box->GetComponent<Rigidbody2D>();
        if (c.onBody)
            rb->SetSharedMaterial(ice);
        else
            box->GetComponent<Collider2D>()->SetSharedMaterial(ice);
        Step(5);
        rb->SetVelocity({5, 0});
        Step(25);
        EXPECT_NEAR(rb->velocity().x, 5.0f, 0.05f);  // frictionless: keeps sliding
        // Grip goes up on the shared object while the contact already exists.
        ice->friction = 0.5f;
        Step(70);  // mixed friction 0.5 stops 5 units/s in about 1 s
        EXPECT_NEAR(rb->velocity().x, 0.0f, 0.05f);
        EXPECT_NEAR(box->GetComponent<Collider2D>()->friction(), 0.5f, 1e-6f);
        DestroyImmediate(box);
        DestroyImmediate(ground);
    }
}

TEST_F(BodyTest, FastBodiesDoNotTunnel) {
    // Against static ground every body is swept.
    EdgeGround(0.0f);
    GameObject* ball = Ball({0, 10}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->SetVelocity({0, -90});
    Step(20);
    EXPECT_GT(ball->transform()->position().y, -0.05f);

    // Against another moving body only a continuous one is.
    struct Case {
        CollisionDetectionMode2D mode;
        bool stopped;
    };
    for (Case c : {Case{CollisionDetectionMode2D::Discrete, false},
                   Case{CollisionDetectionMode2D::Continuous, true}}) {
        SCOPED_TRACE(c.stopped ? "continuous" : "discrete");
        GameObject* plank = Box({20, 20}, {4, 0.05f}, "Plank");
        auto* prb = plank->GetComponent<Rigidbody2D>();
        prb->SetGravityScale(0.0f);
        prb->SetMass(1000.0f);
        GameObject* bullet = Ball({20, 23}, 0.1f, "Bullet");
        auto* brb = bullet->GetComponent<Rigidbody2D>();
        brb->SetGravityScale(0.0f);
        brb->SetCollisionDetectionMode(c.mode);
        brb->SetVelocity({0, -90});
        Step(5);
        if (c.stopped) {
            EXPECT_GT(bullet->transform()->position().y, plank->transform()->position().y);
        } else {
            EXPECT_LT(bullet->transform()->position().y, plank->transform()->position().y - 1.0f);
        }
        DestroyImmediate(plank);
        DestroyImmediate(bullet);
    }
}

TEST_F(BodyTest, NotSimulatedBodyFreezesAndSleepWakeWork) {
    GameObject* b = Box({0, 5});
    auto* rb = b->GetComponent<Rigidbody2D>();
    Step(5);
    float y = rb->position().y;
    rb->SetSimulated(false);
    Step(20);
    EXPECT_EQ(rb->position().y, y);
    rb->SetSimulated(true);
    Step(5);
    EXPECT_LT(rb->position().y, y);

    rb->SetGravityScale(0.0f);
    rb->SetVelocity({0, 0});
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}
