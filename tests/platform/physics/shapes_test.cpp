// Collider shapes, run-time shape changes, scene queries and refused input.
#include "physics_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {
// Adds nothing to PhysicsTest but a suite name; gtest builds a new fixture, and so a new Engine,
// for each test.
class ShapesTest : public PhysicsTest {};
}  // namespace

TEST_F(ShapesTest, ConcavePolygonIsSplitAndKeepsItsNotch) {
    // An L: the notch at the top right must stay empty.
    GameObject* go = GameObject::Create("L");
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    Step();
    // Box2D polygons are convex, so an L needs at least two pieces.
    EXPECT_GT(poly->shapeCount(), 1);
    struct Case {
        Vector2 p;
        bool inside;
    };
    // (1.5, 1.5) lies within the L's 2 by 2 bounding box but in the notch, so a collider that
    // tested only its box would fail here.
    for (Case c : {Case{{0.5f, 0.5f}, true}, Case{{1.5f, 0.5f}, true}, Case{{0.5f, 1.5f}, true},
                   Case{{1.5f, 1.5f}, false}, Case{{3, 3}, false}}) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(poly->OverlapPoint(c.p), c.inside);
        EXPECT_EQ(Physics2D::OverlapPoint(c.p) == poly, c.inside);
    }
    Rect b = poly->bounds();
    EXPECT_NEAR(b.x, 0.0f, 0.02f);
    EXPECT_NEAR(b.xMax(), 2.0f, 0.02f);
}

TEST_F(ShapesTest, ShapesFollowScaleOffsetAndChildPlacement) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->localPosition = {10, 5};
    car->transform()->localScale = {2, 2, 1};
    // Without gravity the body stays put during Step, so the expected centre below is exact.
    car->AddComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    GameObject* part = GameObject::Create("Part", car->transform());
    part->transform()->localPosition = {1, 0};  // 2 units right at this scale
    auto* circle = part->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.25f);
    // Scale applies to placement, offset and radius alike: x = 10 + 2 * 1, y = 5 + 2 * 0.5, radius
    // = 2 * 0.25. The top is then at 6.5, between the two probes.
    circle->SetOffset({0, 0.5f});
    Step();
    // Centre at (12, 6), radius 0.5.
    EXPECT_TRUE(circle->OverlapPoint({12, 6.45f}));
    EXPECT_FALSE(circle->OverlapPoint({12, 6.6f}));
    // The part has no Rigidbody2D of its own, so its circle must join the parent's body rather
    // than make a second one.
    EXPECT_EQ(circle->attachedRigidbody(), car->GetComponent<Rigidbody2D>());
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1);
}

TEST_F(ShapesTest, EdgePointsSetAtRunTimeMoveTheGround) {
    GameObject* ground = EdgeGround(0.0f);
    GameObject* box = Box({0, 0.5f});
    Step(40);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    // Sleep is the precondition: a sleeping body is not simulated, so the box falls only if
    // changing the line wakes it.
    EXPECT_TRUE(box->GetComponent<Rigidbody2D>()->IsSleeping());
    // Terrain regenerates its line lower down; the resting box must notice and fall onto it.
    ground->GetComponent<EdgeCollider2D>()->SetPoints({{-50, -3}, {0, -3.5f}, {50, -3}});
    Step(80);
    // The new line dips to -3.5 at x = 0 with a slope of 0.01. The box's corners at x = -0.5 and
    // 0.5 meet it at -3.495, which puts the centre near -3.
    EXPECT_NEAR(box->transform()->position().y, -3.0f, 0.1f);
}

TEST_F(ShapesTest, RaycastFindsTheNearestColliderAndCanSkipTriggers) {
    EdgeGround(0.0f);
    GameObject* sensor = GameObject::Create("Sensor");
    sensor->transform()->localPosition = {0, 3};
    auto* area = sensor->AddComponent<BoxCollider2D>();
    area->SetIsTrigger(true);
    GameObject* box = Box({5, 1}, {1, 1});
    box->GetComponent<Rigidbody2D>()->SetIsKinematic(true);

    // No Step has run yet, so queries must already see colliders that were just set up.
    RaycastHit2D down = Physics2D::Raycast({0, 10}, {0, -1});
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider, area);
    Physics2D::queriesHitTriggers = false;
    down = Physics2D::Raycast({0, 10}, {0, -1});
    // The flag is static and outlives this test. It is restored before the next ASSERT, which
    // would return early on failure and leave it false for later tests.
    Physics2D::queriesHitTriggers = true;
    ASSERT_TRUE(down);
    EXPECT_EQ(down.collider->gameObject()->name, "Ground");
    EXPECT_NEAR(down.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(down.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(down.normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(down.rigidbody, nullptr);

    RaycastHit2D side = Physics2D::Raycast({0, 1}, {1, 0}, 20.0f);
    ASSERT_TRUE(side);
    EXPECT_EQ(side.collider, box->GetComponent<Collider2D>());
    EXPECT_EQ(side.rigidbody, box->GetComponent<Rigidbody2D>());
    // The box is 1 wide and centred on x = 5, so its left face is at 4.5.
    EXPECT_NEAR(side.point.x, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics2D::Raycast({0, 1}, {1, 0}, 3.0f));  // too short
    EXPECT_FALSE(Physics2D::Raycast({0, 1}, {0, 0}));        // no direction
}

TEST_F(ShapesTest, BadShapeSettingsAreRefusedWithOneLogLine) {
    struct Case {
        const char* name;
        void (*apply)(GameObject*);
        const char* logged;
        int shapes;  // fixtures left on the object's collider
    };
    const Case cases[] = {
        {"edge with one point keeps its line",
         [](GameObject* g) {
             // Refused points leave the default line in place; its single segment counts as 2
             // fixtures because edges are two-sided.
             g->AddComponent<EdgeCollider2D>()->SetPoints({{1, 1}});
         },
         "too few", 2},
        {"polygon with two points keeps its outline",
         [](GameObject* g) {
             g->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}});
         },
         "too few", 1},
        {"box of zero width has no shape",
         [](GameObject* g) {
             // Unlike a refused point list, a bad size leaves the collider with no shape at all.
             g->AddComponent<BoxCollider2D>()->SetSize({0, 1});
         },
         "not positive", 0},
        {"circle of negative radius has no shape",
         [](GameObject* g) { g->AddComponent<CircleCollider2D>()->SetRadius(-1); }, "not positive", 0},
        {"edge of repeated points has no shape",
         [](GameObject* g) {
             // Two points pass the count check, but as duplicates they leave one distinct point
             // and no segment, hence the different message.
             g->AddComponent<EdgeCollider2D>()->SetPoints({{1, 1}, {1, 1}});
         },
         "fewer than 2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        GameObject* g = GameObject::Create("Bad");
        c.apply(g);
        Step();
        // The count spans both the setter and the Step, so a refusal logged again while stepping
        // would fail.
        EXPECT_EQ(logs.Count(c.logged), 1);
        EXPECT_EQ(g->GetComponent<Collider2D>()->shapeCount(), c.shapes);
        // Removed at once, so the next case steps without this object.
        DestroyImmediate(g);
    }
    LogCapture logs;
    auto* rb = Box({0, 0})->GetComponent<Rigidbody2D>();
    rb->SetMass(-2.0f);
    EXPECT_EQ(logs.Count("not positive"), 1);
    // Only the sign is checked: whatever mass is kept, the refused -2 must not reach the body.
    EXPECT_GT(rb->mass(), 0.0f);
}
