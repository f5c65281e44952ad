// Level start: scenery, the car's start position and gravity, the driver in its seat; and the
// in-level counters.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/text.h"
#include "profile/catalogue.h"
#include "profile/vehicle.h"
#include "track/collectibles_manager.h"
#include "track/in_game_collectibles.h"
#include "track/level_generator.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

// Five level, two vehicle and two character templates, switched off as the game manager keeps them.
class Templates : public CatalogueObjects {
  public:
    // The accessors hand out references to these lists, so a Templates object has to stay alive
    // while a generator is spawning from it.
    std::vector<Ref<GameObject>> vehicles, characters, levels;
    const std::vector<Ref<GameObject>>& VehicleObjects() const override { return vehicles; }
    const std::vector<Ref<GameObject>>& CharacterObjects() const override { return characters; }
    const std::vector<Ref<GameObject>>& LevelObjects() const override { return levels; }

    Templates() {
        for (int l = 1; l <= 5; ++l) levels.push_back(Off("Scenery" + std::to_string(l)));
        for (int v = 1; v <= 2; ++v) {
            GameObject* car = Off("Vehicle" + std::to_string(v));
            car->AddComponent<Rigidbody2D>();
            car->AddComponent<BoxCollider2D>();
            GameObject* seat = GameObject::Create("DriverHolder", car->transform());
            // An offset and tilted seat makes the driver test meaningful: a driver left at the
            // car's origin or unrotated would not match it.
            seat->transform()->localPosition = {0.3f, 0.6f, 0};
            seat->transform()->localRotation = 4.0f;
            car->AddComponent<Vehicle>()->driverHolder = seat->transform();
            vehicles.push_back(car);
        }
        for (int c = 1; c <= 2; ++c) characters.push_back(Off("Character" + std::to_string(c)));
    }
    // Templates stay inactive, so a spawned copy has to be switched on by the generator; the
    // gravity test checks this on the car.
    static GameObject* Off(const std::string& name) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        return go;
    }
};

class LevelStartTest : public TrackTest {
  protected:
    LevelGenerator* MakeGenerator(Vector3 at = {0, 2, 0}) {
        GameObject* go = GameObject::Create("LevelGenerator");
        go->SetActive(false);  // Start is driven by hand below
        go->transform()->localPosition = at;
        return go->AddComponent<LevelGenerator>();
    }
};

TEST_F(LevelStartTest, GravityByLevel) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        Templates t;
        LevelGenerator* g = MakeGenerator();
        // The numbers after the templates pick the level, the vehicle and the character, counted
        // from 1: here the second car with the first driver.
        g->Spawn(t, level, 2, 1);
        ASSERT_TRUE(g->vehicle);
        auto* rb = g->vehicle->GetComponent<Rigidbody2D>();
        EXPECT_FLOAT_EQ(rb->gravityScale(), level == 5 ? 0.65f : 1.0f);
        // Searching backwards from position 0 tests for a prefix, so the spawned object may carry
        // a suffix after the template's name.
        EXPECT_EQ(g->scenery->name.rfind("Scenery" + std::to_string(level), 0), 0u);
        // The scenery has to land on the generator's own position, which MakeGenerator sets to a
        // height of 2 by default.
        EXPECT_EQ(g->scenery->transform()->position(), Vector3(0, 2, 0));
        EXPECT_TRUE(g->vehicle->activeSelf());
    }
}

TEST_F(LevelStartTest, StartXStaysWithinTheBoundsAndYIsFixed) {
    Templates t;
    LevelGenerator* g = MakeGenerator();
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 300; ++i) {
        g->Spawn(t, 1, 1, 1);
        const Vector3 p = g->vehicle->transform()->position();
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        EXPECT_FLOAT_EQ(p.y, -8.6f);
        EXPECT_FLOAT_EQ(p.z, 0.1f);
        // Destroyed at once, so 300 cars don't pile up in the scene. The driver sits beneath the
        // car and may have gone with it, which is why its handle is tested first.
        DestroyImmediate(g->vehicle.get());
        if (g->character) DestroyImmediate(g->character.get());
    }
    EXPECT_GE(lo, -2.0f);
    EXPECT_LE(hi, 8.0f);
    // Each of these end zones is a fifth of the 10-unit range, so with an even draw the chance
    // that 300 tries all miss one is negligible.
    EXPECT_LT(lo, 0.0f);  // the draw covers the range, not a fixed spot
    EXPECT_GT(hi, 6.0f);
}

TEST_F(LevelStartTest, DriverSitsInTheSeatUnderDriverHolder) {
    Templates t;
    LevelGenerator* g = MakeGenerator();
    g->Spawn(t, 3, 2, 2);
    ASSERT_TRUE(g->character);
    Transform* seat = g->driverTransform.get();
    ASSERT_NE(seat, nullptr);
    // The seat must belong to the spawned car. A reference still pointing at the template's seat
    // would fail here.
    EXPECT_TRUE(seat->IsChildOf(g->vehicle->transform()));
    EXPECT_EQ(g->character->transform()->parent(), seat);
    EXPECT_EQ(g->character->transform()->parent()->gameObject()->name, "DriverHolder");
    EXPECT_NEAR(g->character->transform()->position().x, seat->position().x, 1e-4f);
    EXPECT_NEAR(g->character->transform()->position().y, seat->position().y, 1e-4f);
    EXPECT_NEAR(g->character->transform()->rotation(), seat->rotation(), 1e-4f);
    EXPECT_EQ(g->character->name.rfind("Character2", 0), 0u);
}

TEST_F(LevelStartTest, MissingTemplatesAreRefusedWithOneLine) {
    Templates t;
    LevelGenerator* g = MakeGenerator();
    LogCapture log;
    g->Spawn(t, 9, 1, 1);  // no such level: the car still comes
    EXPECT_FALSE(g->scenery);
    EXPECT_TRUE(g->vehicle);
    EXPECT_EQ(log.Count("no level template"), 1);
    // A fresh generator, because the first one already holds a car and its handle could not show
    // that this call made none.
    LevelGenerator* h = MakeGenerator();
    h->Spawn(t, 1, 3, 1);  // no such vehicle: no car, no driver
    EXPECT_FALSE(h->vehicle);
    EXPECT_FALSE(h->character);
    EXPECT_EQ(log.Count("no vehicle template"), 1);
}

// ---- in-level counters ----------------------------------------------------------------------

class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, since the pointer from getenv may become invalid
        // once the variable is changed. If it was unset, old_ stays empty and the destructor
        // unsets it again.
        if (const char* v = std::getenv(name)) old_ = v;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

class CountersTest : public TrackTest {
  protected:
    InGameCollectiblesManager* m = nullptr;
    Text *coins = nullptr, *gems = nullptr, *god = nullptr, *boosts = nullptr;
    void MakeCounters() {
        GameObject* go = GameObject::Create("Counters");
        coins = GameObject::Create("C", go->transform())->AddComponent<Text>();
        gems = GameObject::Create("G", go->transform())->AddComponent<Text>();
        god = GameObject::Create("T", go->transform())->AddComponent<Text>();
        boosts = GameObject::Create("B", go->transform())->AddComponent<Text>();
        m = go->AddComponent<InGameCollectiblesManager>();
        // The labels are wired up before the first tick, so the component finds them in place when
        // it updates.
        m->CoinTextMain = coins;
        m->GemTextMain = gems;
        m->GodTextMain = god;
        m->BoostTextMain = boosts;
    }
};

TEST_F(CountersTest, StartValuesUntilTheProfileAppearsThenLive) {
    // Set before the counters exist, so whenever the component reads the locale it finds this one.
    // The guard restores the old value at the end of the test.
    EnvVar all("LC_ALL", "ro_RO.UTF-8");
    MakeCounters();
    engine->Tick(0.02f);
    // Without a profile the labels show plain start values: the time has a point and no unit,
    // whatever the locale says.
    EXPECT_EQ(coins->text, "0");
    EXPECT_EQ(god->text, "0.00");
    MakeProfile();
    // Coins, gems, boosts and god time. The negative boost count is deliberate, as the label must
    // show 0 instead.
    SetBalances(1234567, 999, -3, 3.0f);
    engine->Tick(0.02f);
    engine->Tick(0.02f);
    EXPECT_EQ(coins->text, "1 234 567");
    EXPECT_EQ(gems->text, "999");
    EXPECT_EQ(boosts->text, "0");
    // The decimal mark follows the locale, here a comma, and the unit appears once live values are
    // shown.
    EXPECT_EQ(god->text, "3,00s");
    // A later change has to reach the label within a single tick: 1 234 567 plus 1000 gives 1 235
    // 567.
    player->CreditCoins(1000);
    engine->Tick(0.02f);
    EXPECT_EQ(coins->text, "1 235 567");
}

TEST_F(CountersTest, GodTimeUsesThePointCulture) {
    EnvVar all("LC_ALL", "en_US.UTF-8");
    // Here the profile exists before the counters, the reverse of the test above, so the labels
    // must pick up a profile that is already there.
    MakeProfile();
    SetBalances(1000, 0, 10, 5.0f);
    MakeCounters();
    engine->Tick(0.02f);
    engine->Tick(0.02f);
    // Thousands are still separated by a space under the English locale; only the decimal mark of
    // the time changes.
    EXPECT_EQ(coins->text, "1 000");
    EXPECT_EQ(gems->text, "0");
    EXPECT_EQ(boosts->text, "10");
    EXPECT_EQ(god->text, "5.00s");
}

}  // namespace
}  // namespace rov::track_test
