// Scenery carriers: every name a level file may use builds its carrier, props stand on their
// feet, an event carrier sets down a fresh event at every placement, and the car's trigger sets
// the placed events off through the physics.
#include <set>
#include <string>

#include "content/scenery.h"
#include "platform/render/sprite_renderer.h"
#include "terrain/prefab_pool.h"
#include "track/roadside_events.h"
#include "track/scenery_carrier.h"
#include "track/track_builder.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

class SceneryTest : public TrackTest {
  protected:
    // The car's roadside trigger, as the vehicles carry it: a dynamic body with a sensor box.
    GameObject* CarTrigger(Vector2 at) {
        GameObject* go = GameObject::Create("RandomBench");
        go->tag = "RandomEvent";
        go->transform()->localPosition = {at.x, at.y, 0};
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize({3, 1.5f});
        box->SetIsTrigger(true);
        return go;
    }
    static RoadsideEvent* EventOf(GameObject* carrier) {
        for (Transform* t : carrier->transform()->children())
            if (auto* e = t->gameObject()->GetComponent<RoadsideEvent>()) return e;
        return nullptr;
    }
};

TEST_F(SceneryTest, EveryCarrierNameBuildsASwitchedOffCarrier) {
    Transform* holder = GameObject::Create("Holder")->transform();
    std::vector<std::string> names = content::SceneryCarrierNames();
    for (const char* pickup : {"CoinParent", "FuelParent", "BoostParent", "GodModeParent", "GemParent"})
        names.push_back(pickup);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        GameObject* c = content::BuildCarrier(name, holder);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, name);
        EXPECT_FALSE(c->activeSelf());
        // Exactly one listener, so the pool notifies the carrier once per placement.
        ASSERT_NE(c->GetComponentInChildren<PrefabSpawnListener>(true), nullptr);
        if (placement::IsPickupCarrier(name)) continue;
        auto* sc = c->GetComponent<SceneryCarrier>();
        ASSERT_NE(sc, nullptr);
        if (content::IsEventCarrier(name)) {
            // The event waits beside the carrier, switched off, with its sensor.
            ASSERT_TRUE(sc->eventTemplate);
            EXPECT_FALSE(sc->eventTemplate->activeSelf());
            EXPECT_NE(sc->eventTemplate->transform()->parent(), c->transform());
            EXPECT_NE(sc->eventTemplate->GetComponent<RoadsideEvent>(), nullptr);
            auto* box = sc->eventTemplate->GetComponent<BoxCollider2D>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger());
        } else {
            EXPECT_TRUE(sc->prop);
            EXPECT_FALSE(sc->eventTemplate);
        }
    }
    EXPECT_EQ(content::BuildCarrier("Palm", holder), nullptr);
    EXPECT_FALSE(content::IsSceneryCarrier("CoinParent"));
    EXPECT_TRUE(content::IsEventCarrier("CamelEvent"));
    EXPECT_FALSE(content::IsEventCarrier("TreeParent"));
}

TEST_F(SceneryTest, EachPlacementSetsDownOneFreshEvent) {
    Transform* holder = GameObject::Create("Holder")->transform();
    GameObject* tmpl = content::BuildCarrier("CamelEvent", holder);
    PrefabPool pool;
    Ref<GameObject> previous;
    for (int placement = 0; placement < 4; ++placement) {
        SCOPED_TRACE(placement);
        GameObject* c = pool.Add(tmpl, {100.0f * placement, 2, 0}, 0, "CamelEvent", false);
        engine->Tick(0.02f);  // a new copy starts; the event it sets down starts and rolls
        engine->Tick(0.02f);
        EXPECT_EQ(pool.CountOf("CamelEvent"), 1);  // the carrier itself is recycled
        ASSERT_EQ(c->transform()->children().size(), 1u);
        RoadsideEvent* ev = EventOf(c);
        ASSERT_NE(ev, nullptr);
        EXPECT_TRUE(ev->boxCollider) << "the event has not started";
        EXPECT_FALSE(ev->turned);
        EXPECT_NEAR(ev->transform()->position().x, 100.0f * placement, 1e-4f);
        EXPECT_FALSE(previous) << "the fired event of the last placement is still there";
        previous = ev->gameObject();
        // Fire it, as the car would, then recycle the carrier.
        ev->React(CarTrigger({0, 0}));
        EXPECT_TRUE(ev->turned);
        pool.Remove(c);
    }
}

TEST_F(SceneryTest, PropsTakeALookScaleAndMirrorWithinTheirRange) {
    Transform* holder = GameObject::Create("Holder")->transform();
    GameObject* tmpl = content::BuildCarrier("TreeParent", holder);
    auto* sc = tmpl->GetComponent<SceneryCarrier>();
    ASSERT_NE(sc, nullptr);
    PrefabPool pool;
    std::set<bool> flips;
    for (int i = 0; i < 24; ++i) {
        GameObject* c = pool.Add(tmpl, {10.0f * i, 0, 0}, 0, "TreeParent", false);
        engine->Tick(0.02f);
        auto* prop = c->GetComponent<SceneryCarrier>()->prop.get();
        ASSERT_NE(prop, nullptr);
        const float s = prop->transform()->localScale.x;
        EXPECT_GE(s, sc->minScale);
        EXPECT_LE(s, sc->maxScale);
        flips.insert(prop->flipX);
        pool.Remove(c);
    }
    EXPECT_EQ(flips.size(), 2u);
}

// The car's trigger box sets off each placed event through the physics, whatever its look.
TEST_F(SceneryTest, TheCarsTriggerSetsOffPlacedEvents) {
    struct Case {
        const char* carrier;
    } cases[] = {{"CowEvent"}, {"BenchEvent"}, {"CamelEvent"}, {"SnowmanEvent"}, {"AlienEvent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carrier);
        Transform* holder = GameObject::Create("Holder")->transform();
        GameObject* tmpl = content::BuildCarrier(c.carrier, holder);
        PrefabPool pool;
        GameObject* carrier = pool.Add(tmpl, {20, 0, 0}, 0, c.carrier, false);
        engine->Tick(0.02f);
        engine->Tick(0.02f);
        RoadsideEvent* ev = EventOf(carrier);
        ASSERT_NE(ev, nullptr);
        // Force it on whatever it rolled, then drive the trigger through it.
        ev->gameObject()->SetActive(true);
        GameObject* trigger = CarTrigger({10, 1});
        trigger->GetComponent<Rigidbody2D>()->SetVelocity({20, 0});
        for (int i = 0; i < 60 && !ev->turned; ++i) engine->Tick(0.02f);
        EXPECT_TRUE(ev->turned);
        if (auto* snowman = dynamic_cast<RandomSnowman*>(ev)) {
            for (auto& rb : snowman->rigidbody2Ds) EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
        }
        if (auto* bench = dynamic_cast<RandomFunnyBench*>(ev)) {
            EXPECT_EQ(bench->hat->bodyType(), RigidbodyType2D::Dynamic);
        }
        Destroy(trigger);
        Destroy(holder->gameObject());
        engine->Tick(0.02f);
    }
}

TEST(SceneryArt, PropsStandOnTheirBottomEdge) {
    using namespace content::scenery_art;
    struct Case {
        const char* name;
        Bitmap img;
    } cases[] = {
        {"tree", Tree(0)},
        {"tree2", Tree(2)},
        {"bush", Bush(1)},
        {"fence", Fence()},
        {"cactus", Cactus(1)},
        {"drybush", DryBush(0)},
        {"pine", Pine(1, false)},
        {"snowpine", Pine(2, true)},
        {"moonrock", MoonRock(1)},
        {"flag", Flag()},
        {"dish", Dish()},
        {"camel", Camel()},
        {"cow", Cow(false)},
        {"bench", BenchWithSitter()},
        {"rock", Rock(1, Color::RGB(0xAAAAAA), Color::RGB(0x555555), true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap& img = c.img;
        ASSERT_FALSE(img.empty());
        // Something solid within the bottom 8 rows (the foot), nothing in the top-left corner.
        bool foot = false;
        for (int y = img.height() - 8; y < img.height() && !foot; ++y)
            for (int x = 0; x < img.width() && !foot; ++x) foot = img.GetPixel(x, y).a > 0.9f;
        EXPECT_TRUE(foot) << "floats above its foot";
        EXPECT_LT(img.GetPixel(0, 0).a, 0.01f);
    }
}

}  // namespace
}  // namespace rov::track_test
