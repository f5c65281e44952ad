// Roadside events: the appearance roll, one reaction per event to the right key, the kick, the
// flying parts ignoring the car, and the removal once the car is far away.
#include <string>

#include "driving/driver.h"
#include "platform/ui/animator.h"
#include "track/roadside_events.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

// The rows pin the rule down: x is 0.75 times the car's speed, with the sign of v.x, and y is half
// the speed, always upward. For {3, -4} the speed is 5, giving {3.75, 2.5}; scaling v.x alone
// would give 2.25. A car at rest gives no kick.
TEST(Kick, ForwardAndUpByTheCarsSpeed) {
    struct Case {
        Vector2 v, impulse;
    } cases[] = {
        {{10, 0}, {7.5f, 5}},     {{-10, 0}, {-7.5f, 5}},    {{0, 0}, {0, 0}},
        {{3, -4}, {3.75f, 2.5f}}, {{-3, 4}, {-3.75f, 2.5f}},
    };
    for (const auto& c : cases) {
        const Vector2 got = roadside::KickImpulse(c.v);
        EXPECT_NEAR(got.x, c.impulse.x, 1e-5f) << c.v.x << "," << c.v.y;
        EXPECT_NEAR(got.y, c.impulse.y, 1e-5f) << c.v.x << "," << c.v.y;
    }
}

class RoadsideTest : public TrackTest {
  protected:
    // An event object switched off so that its Start roll is driven by hand.
    template <typename T>
    T* Event(const std::string& name, Vector2 at = {0, 0}) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        go->transform()->localPosition = at;
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetIsTrigger(true);
        return go->AddComponent<T>();
    }
    // A key is a bare object without body or collider: the tests hand it straight to React, so
    // matching is tested without the physics.
    GameObject* Key(const std::string& name, const std::string& tag) {
        GameObject* go = GameObject::Create(name);
        go->tag = tag;
        return go;
    }
    // A moving body the car stand-in reports as its own.
    Rigidbody2D* CarBody(Vector2 velocity) {
        GameObject* go = GameObject::Create("CarBody");
        auto* rb = go->AddComponent<Rigidbody2D>();
        // Without gravity the body keeps the velocity it is given, so the direction of a kick
        // depends on that alone.
        rb->SetGravityScale(0);
        go->AddComponent<BoxCollider2D>();
        rb->SetVelocity(velocity);
        // Needs MakeCarStandIn to have run first, as car is dereferenced here.
        car->rb = rb;
        return rb;
    }
    // The part is held in place as a kinematic body until its event fires; `at` is relative to the
    // parent.
    Rigidbody2D* Part(Transform* parent, Vector2 at) {
        GameObject* go = GameObject::Create("Part", parent);
        go->transform()->localPosition = at;
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetIsKinematic(true);
        go->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
        return rb;
    }
};

TEST_F(RoadsideTest, RollHidesUpTo32AndHiddenBenchesSkipTheLookUps) {
    // 32 and 33 stand on either side of the limit, 1 and 100 well inside each range.
    for (int r : {1, 32, 33, 100}) {
        SCOPED_TRACE(r);
        auto* alien = Event<RandomAlienEvent>("Alien");
        auto* bench = Event<RandomFunnyBench>("Bench");
        // Both are switched on before Begin, so an object found off afterwards was hidden by the
        // roll, not left off by Event.
        alien->gameObject()->SetActive(true);
        bench->gameObject()->SetActive(true);
        alien->Begin(r);
        bench->Begin(r);
        EXPECT_EQ(alien->gameObject()->activeSelf(), r > 32);
        EXPECT_EQ(bench->gameObject()->activeSelf(), r > 32);
        EXPECT_TRUE(alien->boxCollider);  // the alien looks up even when hidden
        EXPECT_EQ(static_cast<bool>(bench->boxCollider), r > 32);
    }
}

TEST_F(RoadsideTest, EachEventMatchesOnlyItsOwnKeyAndFiresOnce) {
    // Each key satisfies just one of the two rules: this one has the tag under an unrelated name,
    // the next has the name without the tag.
    GameObject* tagged = Key("Something", "RandomEvent");
    GameObject* named = Key("RandomBench", "Untagged");
    auto* alien = Event<RandomAlienEvent>("Alien");
    auto* camel = Event<RandomCamelEvent>("Camel");
    auto* spawn = Event<RandomFunnySpawn>("Cow");
    auto* bench = Event<RandomFunnyBench>("Bench");
    auto* snow = Event<RandomSnowman>("Snowman");
    for (RoadsideEvent* e : std::initializer_list<RoadsideEvent*>{alien, camel, spawn, bench, snow}) {
        e->gameObject()->SetActive(true);
        // A roll of 50 is above 32, so all five stay visible and have the boxCollider that is
        // checked below.
        e->Begin(50);
    }
    for (RoadsideEvent* e : std::initializer_list<RoadsideEvent*>{alien, camel, spawn}) {
        // The wrong key comes first, to show that a refused key does not use the event up. The
        // right key then fires it once, and the same key is refused the second time.
        EXPECT_FALSE(e->React(named)) << e->TypeName();
        EXPECT_TRUE(e->React(tagged)) << e->TypeName();
        EXPECT_FALSE(e->React(tagged)) << e->TypeName();
        EXPECT_TRUE(e->turned);
        EXPECT_FALSE(e->boxCollider->enabled());
    }
    for (RoadsideEvent* e : std::initializer_list<RoadsideEvent*>{bench, snow}) {
        EXPECT_FALSE(e->React(tagged)) << e->TypeName();
        EXPECT_TRUE(e->React(named)) << e->TypeName();
        EXPECT_FALSE(e->React(named)) << e->TypeName();
        EXPECT_FALSE(e->boxCollider->enabled());
    }
}

TEST_F(RoadsideTest, AnimationStatesOfTheAnimatedEvents) {
    GameObject* tagged = Key("Car", "RandomEvent");
    auto* alien = Event<RandomAlienEvent>("Alien");
    auto* spawn = Event<RandomFunnySpawn>("Cow");
    alien->animator = alien->gameObject()->AddComponent<Animator>();
    // An empty clip is enough, since only the name of the current state is compared.
    alien->animator->AddState("Awake", AnimationClip{});
    spawn->animator = spawn->gameObject()->AddComponent<Animator>();
    spawn->animator->AddState("ObjectHit", AnimationClip{});
    alien->gameObject()->SetActive(true);
    spawn->gameObject()->SetActive(true);
    // No tick runs between React and the checks, so the state has to change within the React call
    // itself.
    alien->React(tagged);
    spawn->React(tagged);
    EXPECT_EQ(alien->animator->currentState(), "Awake");
    EXPECT_EQ(spawn->animator->currentState(), "ObjectHit");
}

TEST_F(RoadsideTest, BenchHatFliesTheCarsWayIgnoresTheCarThenFreezes) {
    MakeCarStandIn();
    CarBody({-8, 0});
    GameObject* carParts = GameObject::Create("CarParts");
    // Four colliders, one more than the hat is expected to ignore: the checks below want the first
    // three ignored and the fourth still solid.
    for (int i = 0; i < 4; ++i) car->colliders.push_back(carParts->AddComponent<CircleCollider2D>());
    GameObject* driverGo = GameObject::Create("DriverStandIn");
    driverGo->SetActive(false);
    Driver* driver = driverGo->AddComponent<Driver>();
    driver->headCollider2D = GameObject::Create("Head")->AddComponent<CircleCollider2D>();
    // The instance is static and outlives the test, so it is set by hand here and cleared at the
    // end.
    Driver::instance = driver;

    auto* bench = Event<RandomFunnyBench>("Bench", {20, 0});
    bench->hat = Part(bench->transform(), {0, 1});
    bench->gameObject()->SetActive(true);
    bench->Begin(50);
    engine->Tick(0.02f);  // the car and the driver are found
    Collider2D* hatCollider = bench->hat->gameObject()->GetComponent<Collider2D>();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Physics2D::GetIgnoreCollision(hatCollider, car->colliders[static_cast<size_t>(i)].get()))
            << i;
    EXPECT_FALSE(Physics2D::GetIgnoreCollision(hatCollider, car->colliders[3].get()));
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(hatCollider, driver->headCollider2D.get()));

    ASSERT_TRUE(bench->React(Key("RandomBench", "Untagged")));
    EXPECT_FALSE(bench->hat->isKinematic());
    engine->Tick(0.02f);
    const Vector2 v = bench->hat->velocity();
    // Only the signs are checked. They agree with the kick rule, which gives {-6, 4} for a car at
    // {-8, 0}.
    EXPECT_LT(v.x, 0.0f);  // backwards, like the car
    EXPECT_GT(v.y, 0.0f);
    // 260 ticks of 0.02 are 5.2 seconds, by which time the hat must have left the simulation.
    for (int i = 0; i < 260; ++i) engine->Tick(0.02f);
    EXPECT_FALSE(bench->hat->simulated());
    Driver::instance = nullptr;
}

TEST_F(RoadsideTest, SnowmanPartsAllFallAndOnlyPartOneIsKicked) {
    MakeCarStandIn();
    CarBody({12, 0});
    auto* snow = Event<RandomSnowman>("Snowman", {20, 0});
    for (int i = 0; i < 3; ++i) {
        // The parts sit at x 0, 2 and 4 and heights 1, 2 and 3. With a radius of 0.2 they do not
        // touch, so the kicked one cannot push the others in the single tick that follows.
        Rigidbody2D* rb = Part(snow->transform(), {static_cast<float>(i) * 2.0f, 1.0f + i});
        rb->SetGravityScale(0);
        snow->rigidbody2Ds.push_back(rb);
        // Both lists are filled in the same order, so an index names the same part in each.
        snow->colliders.push_back(rb->gameObject()->GetComponent<Collider2D>());
    }
    snow->gameObject()->SetActive(true);
    snow->Begin(90);
    // The tag is deliberately not the event one: the snowman goes by the name alone.
    ASSERT_TRUE(snow->React(Key("RandomBench", "Player")));
    engine->Tick(0.02f);
    for (auto& rb : snow->rigidbody2Ds) EXPECT_FALSE(rb->isKinematic());
    EXPECT_GT(snow->rigidbody2Ds[1]->velocity().x, 0.0f);
    EXPECT_NEAR(snow->rigidbody2Ds[0]->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(snow->rigidbody2Ds[2]->velocity().x, 0.0f, 1e-4f);
}

TEST_F(RoadsideTest, FiredEventStaysWhileTheCarIsNearAndGoesOnceItIsFar) {
    MakeCarStandIn({30, 0});
    auto* camel = Event<RandomCamelEvent>("Camel", {0, 0});
    camel->gameObject()->SetActive(true);
    camel->Begin(80);
    // The Ref turns false once the object is destroyed, so it can be tested after the removal,
    // when camel must no longer be used.
    Ref<GameObject> obj = camel->gameObject();
    ASSERT_TRUE(camel->React(Key("Car", "RandomEvent")));
    // 99.9 and 100.1 bracket the removal distance of 100. The car waits 5 seconds just inside it
    // without effect, then the event must go within 0.6 seconds of the car being just outside.
    car->transform()->localPosition = {99.9f, 0, 0};
    for (int i = 0; i < 100; ++i) engine->Tick(0.05f);
    EXPECT_TRUE(obj);
    car->transform()->localPosition = {100.1f, 0, 0};
    for (int i = 0; i < 12; ++i) engine->Tick(0.05f);
    EXPECT_FALSE(obj);
}

TEST_F(RoadsideTest, UnfiredEventIsNeverRemoved) {
    // The car is far beyond the removal distance from the start, and the 2 seconds below are
    // longer than a fired event is given to disappear. What keeps this one is that React was never
    // called.
    MakeCarStandIn({500, 0});
    auto* alien = Event<RandomAlienEvent>("Alien");
    alien->gameObject()->SetActive(true);
    alien->Begin(80);
    Ref<GameObject> obj = alien->gameObject();
    for (int i = 0; i < 40; ++i) engine->Tick(0.05f);
    EXPECT_TRUE(obj);
}

}  // namespace
}  // namespace rov::track_test
