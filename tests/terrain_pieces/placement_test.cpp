// Placing template copies along the terrain: distances, groups, limits and recycling.
#include <fmt/format.h>

#include <algorithm>

#include "pieces_fixture.h"

using namespace rov;
using namespace rov::pieces_test;

namespace {

// Counts the spawn calls that reach a copy. Tests read the count to tell a missing refresh from a
// doubled one.
class SpawnCounter : public PrefabSpawnListener {
    ROV_COMPONENT(SpawnCounter)
  public:
    int spawns = 0;
    void OnPrefabSpawn() override { ++spawns; }
};

// Hands out the same distance for all three kinds of carrier and counts the requests in one shared
// counter. This makes placements exact and shows how often the placement code asks.
class FixedDistances : public PrefabLocationSource {
  public:
    explicit FixedDistances(float d) : d_(d) {}
    // The comma operator raises the counter first and then returns the distance, so a request is
    // counted even when nothing is placed with it.
    float NextFuelDistance() override { return ++calls, d_; }
    float NextBoostDistance() override { return ++calls, d_; }
    float NextGodModeDistance() override { return ++calls, d_; }
    int calls = 0;

  private:
    float d_;
};

// Flat ground at y = -5 from x = 0, one vertex per unit; terrain rule 0 allows the listed
// placement rules.
class Placement : public PiecesTest {
  protected:
    // An inactive template named `name` whose child carries a spawn counter.
    GameObject* Template(const std::string& name) {
        GameObject* t = GameObject::Create(name);
        // The counter sits on a child, not on the template's root, so a spawn call has to reach
        // descendants to be counted.
        GameObject::Create("Contents", t->transform())->AddComponent<SpawnCounter>();
        t->SetActive(false);
        return t;
    }
    // Equal minimum and maximum values take the chance out of repeat distance, group size and
    // spacing. Tests whose distances come from elsewhere, such as a location master, pass a repeat
    // of 0.
    std::shared_ptr<PrefabRule> Rule(GameObject* tmpl, float repeat, int group = 1, float spacing = 0.0f) {
        auto r = std::make_shared<PrefabRule>();
        r->PrefabToClone = tmpl;
        r->MinRepeatDistance = r->MaxRepeatDistance = repeat;
        r->MinGroupSize = r->MaxGroupSize = group;
        r->MinGroupSpacing = r->MaxGroupSpacing = spacing;
        return r;
    }
    // The numbers in allowed are positions in the rules list. The terrain rule is kept as a member
    // and shared with the settings, so a test can change what it allows after the managers are
    // built. The settings have to be complete before either manager is created from them.
    void Build(std::vector<std::shared_ptr<PrefabRule>> rules, std::vector<int> allowed) {
        terrainRule = Allowing(ZigZag(0.0f, 10.0f, 5.0f, 0.0f), std::move(allowed));
        settings = BaseSettings({terrainRule}, {0, -5, 0});
        settings.PrefabRules = std::move(rules);
        tm = Manager(settings);
        pm = std::make_unique<PrefabManager>(settings);
    }
    // The terrain must grow first, because placement walks the vertices that exist at the time of
    // the call. Repeated calls with larger x continue from where each rule last stood.
    void Extend(float x) {
        tm->Generate(x);
        pm->PlacePrefabs(*tm);
    }
    std::vector<float> PlacedX(const std::string& type) const {
        std::vector<float> xs;
        // Parked copies stay in the pool, so they are filtered out by IsSpawned. Sorting is needed
        // because a recycled copy keeps its early slot: after a reuse the pool may hold x = 40
        // ahead of x = 30.
        for (const auto& e : pm->Pool.Prefabs)
            if (e.PrefabType == type && e.IsSpawned) xs.push_back(e.Prefab->transform()->position().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    static int Spawns(const PrefabPool::PrefabQueue& e) {
        // The argument true includes inactive objects in the search, so the counter is also found
        // while its copy is parked.
        return e.Prefab->GetComponentInChildren<SpawnCounter>(true)->spawns;
    }

    std::shared_ptr<TerrainRule> terrainRule;
    Settings settings;
    std::unique_ptr<TerrainManager> tm;
    std::unique_ptr<PrefabManager> pm;
};

::testing::AssertionResult SameXs(const std::vector<float>& got, const std::vector<float>& want) {
    // The sizes are compared first, which keeps the loop's indexing into both lists in range. A
    // failure prints both lists in full, since one missing placement usually shifts the ones after
    // it.
    bool ok = got.size() == want.size();
    for (size_t i = 0; ok && i < got.size(); ++i) ok = std::fabs(got[i] - want[i]) < 1e-3f;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got [" << fmt::format("{}", fmt::join(got, ", ")) << "] want ["
                                         << fmt::format("{}", fmt::join(want, ", ")) << "]";
}

}  // namespace

TEST_F(PiecesTest, FindLocationAlongTerrainWalksTheTopEdge) {
    auto tm = Manager(BaseSettings({ZigZag()}));
    // The generated outline is replaced by a hand-made one with a single 45 degree slope between x
    // = 10 and x = 20. The terrain manager is also linked by hand, as no PlacePrefabs call happens
    // here.
    tm->AllFrontTopVerticies = {{0, 0, 0}, {10, 0, 0}, {20, 10, 0}, {30, 10, 0}};
    PrefabManager pm(tm->settings);
    pm.terrainManager = tm.get();
    // On the 45 degree slope, 5 units of travel give 5 / sqrt(2) = 3.54 in both x and y. Asking
    // for 15 therefore yields about (13.54, 3.54): the remainder after the vertex at 10 is
    // measured along the ground, not along x.
    const float d = 5.0f / std::sqrt(2.0f);
    struct {
        float at;
        Vector3 want;
    } cases[] = {
        {10, {10, 0, 0}},      // a vertex at exactly that x
        {5, {5, 0, 0}},        // flat segment
        {15, {10 + d, d, 0}},  // 5 along the slope: x falls short of 15
        {30, {30, 10, 0}},     // the last vertex itself
        {-1, {}},              // before the terrain
        {30.5f, {}},           // past its end
    };
    for (const auto& c : cases) EXPECT_VEC_NEAR(pm.FindLocationAlongTerrain(c.at), c.want) << "at " << c.at;
    // The angle is 0 even though the outline above contains a slope; the slope limits tested
    // further down depend on this.
    EXPECT_EQ(pm.FindSlopeAngle(), 0.0f);
}

TEST_F(Placement, AGroupReachingPastTheTerrainWaitsUntilTheTerrainGrows) {
    GameObject* coins = Template("CoinParent");
    auto rule = Rule(coins, 10.0f, 3, 4.0f);  // groups of 10, 14, 18 then 28, 32, 36 ...
    Build({rule}, {0});
    // The first group would need x = 18 for its third copy, and the terrain ends near 15. The
    // group is held back as a whole, although its first two places at 10 and 14 already exist.
    Extend(15.0f);
    EXPECT_TRUE(PlacedX("CoinParent").empty());
    EXPECT_NEAR(rule->LastPrefabLocation.x, 0.0f, 1e-5f);  // not moved by the waiting group

    Extend(40.0f);
    EXPECT_TRUE(SameXs(PlacedX("CoinParent"), {10, 14, 18, 28, 32, 36}));
    // The next group counts from the last copy of the previous one: 18 + 10 = 28. After the copy
    // at 36 the following group would start at 46, beyond the terrain, so six copies are placed.
    EXPECT_NEAR(rule->LastPrefabLocation.x, 36.0f, 1e-4f);
    for (const auto& e : pm->Pool.Prefabs) {
        EXPECT_NEAR(e.Prefab->transform()->position().y, -5.0f, 1e-4f);
        EXPECT_EQ(e.Prefab->name, "CoinParent");
        EXPECT_TRUE(e.Prefab->activeSelf());
        EXPECT_EQ(e.Prefab->transform()->parent(), pm->PrefabManagerObject->transform());
    }
    // Walking the same terrain again places nothing twice.
    pm->PlacePrefabs(*tm);
    EXPECT_EQ(pm->Pool.Prefabs.size(), 6u);
}

TEST_F(Placement, ARuleTheTerrainDoesNotAllowStillAdvancesPastTheSkippedPlaces) {
    GameObject* coins = Template("CoinParent");
    auto rule = Rule(coins, 10.0f);
    Build({rule}, {});  // the terrain rule allows nothing yet
    Extend(40.0f);
    EXPECT_TRUE(pm->Pool.Prefabs.empty());
    // The rule has stepped through 10, 20, 30 and 40 without placing anything. Without that
    // advance, allowing it later would fill in places the player may already have passed.
    EXPECT_NEAR(rule->LastPrefabLocation.x, 40.0f, 1e-4f);

    terrainRule->AllowedPrefabs.push_back({"Coins", 0, true});
    Extend(60.0f);
    EXPECT_TRUE(SameXs(PlacedX("CoinParent"), {50, 60}));
}

TEST_F(Placement, OnlyTheAllowedIndexCountsAndADisallowedEntryDoesNot) {
    GameObject* coins = Template("CoinParent");
    GameObject* bush = Template("Bush");
    Random::InitState(7);
    Build({Rule(coins, 10.0f), Rule(bush, 0.0f)}, {1});
    // This entry names the coin rule's index but is switched off, so it must count the same as no
    // entry. The text in an entry does not select anything here: the index does.
    terrainRule->AllowedPrefabs.push_back({"Coins", 0, false});
    Extend(1000.0f);
    EXPECT_TRUE(PlacedX("CoinParent").empty());
    EXPECT_FALSE(PlacedX("Bush").empty());
}

namespace {
struct SlopeCase {
    const char* name;
    // Both ends of the range are inclusive, as the case 0 to 0 shows by placing. The range -30 to
    // -0.5 misses 0 and places nothing.
    float minSlope, maxSlope;
    bool places;
};
class Slopes : public Placement, public ::testing::WithParamInterface<SlopeCase> {};
}  // namespace

TEST_P(Slopes, GroundAnglesAreAlwaysZeroSoOnlyRangesHoldingZeroPlace) {
    const SlopeCase& c = GetParam();
    auto rule = Rule(Template("CoinParent"), 10.0f);
    rule->MinSlope = c.minSlope;
    rule->MaxSlope = c.maxSlope;
    Build({rule}, {0});
    Extend(40.0f);
    EXPECT_EQ(PlacedX("CoinParent").size(), c.places ? 4u : 0u);
    // The position advances to 40 whether or not the slope fits, so a rejected place is skipped
    // and not retried at the next vertex.
    EXPECT_NEAR(rule->LastPrefabLocation.x, 40.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, Slopes,
                         ::testing::Values(SlopeCase{"zero_only", 0, 0, true},
                                           SlopeCase{"around_zero", -10, 10, true},
                                           SlopeCase{"uphill_only", 1, 30, false},
                                           SlopeCase{"downhill_only", -30, -0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Each limit has its own switch, and the distances matter only when it is on. In the last case a
// minimum of 30 and a maximum of 20 would exclude everything if they were read.
struct LimitCase {
    const char* name;
    bool useMin;
    float min;
    bool useMax;
    float max;
    std::vector<float> placed;
};
class Limits : public Placement, public ::testing::WithParamInterface<LimitCase> {};
}  // namespace

TEST_P(Limits, MinAndMaxDistanceBoundWhereCopiesGo) {
    const LimitCase& c = GetParam();
    auto rule = Rule(Template("CoinParent"), 10.0f);
    rule->UseMinDistance = c.useMin;
    rule->MinDistance = c.min;
    rule->UseMaxDistance = c.useMax;
    rule->MaxDistance = c.max;
    Build({rule}, {0});
    Extend(50.0f);
    // Limits filter the places but do not shift them. With a minimum of 15 the first copy lands on
    // 20, not on 15 or 25, because the rule still counts in tens from the start.
    EXPECT_TRUE(SameXs(PlacedX("CoinParent"), c.placed));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, Limits,
    ::testing::Values(LimitCase{"none", false, 0, false, 0, {10, 20, 30, 40, 50}},
                      LimitCase{"min_inclusive", true, 30, false, 0, {30, 40, 50}},
                      LimitCase{"max_inclusive", false, 0, true, 20, {10, 20}},
                      LimitCase{"both", true, 15, true, 45, {20, 30, 40}},
                      LimitCase{"limits_off_are_ignored", false, 30, false, 20, {10, 20, 30, 40, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, DecorationsRepeatEvery350To500Units) {
    Random::InitState(12345);
    Build({Rule(Template("Rock"), 0.0f)}, {0});
    Extend(4000.0f);
    const std::vector<float> xs = PlacedX("Rock");
    // Even at the largest spacing of 500, 4000 units hold about 8 copies, so requiring 7 leaves
    // room for the end of the terrain.
    ASSERT_GE(xs.size(), 7u);
    float lo = 1e9f, hi = 0.0f, previous = 0.0f;  // the first one counts from the terrain's start
    for (float x : xs) {
        lo = std::min(lo, x - previous);
        hi = std::max(hi, x - previous);
        previous = x;
    }
    EXPECT_GE(lo, 350.0f - 1e-3f);
    EXPECT_LE(hi, 500.0f + 1e-3f);  // placed at last + d exactly, not at the vertex where it fell due
    // A fresh distance is drawn at every vertex until one is reached, so spacings crowd towards
    // 350; they still vary.
    EXPECT_GT(hi - lo, 1.0f);
}

TEST_F(Placement, CoinRowsUseTheirOwnRepeatRange) {
    Random::InitState(99);
    auto rule = Rule(Template("CoinParent"), 0.0f);
    rule->MinRepeatDistance = 20.0f;
    rule->MaxRepeatDistance = 30.0f;
    Build({rule}, {0});
    Extend(1000.0f);
    const std::vector<float> xs = PlacedX("CoinParent");
    // At most 30 units apart, 1000 units hold at least 33 copies; asking for 30 leaves some slack
    // and makes sure the loop below has gaps to check.
    ASSERT_GE(xs.size(), 30u);
    for (size_t i = 1; i < xs.size(); ++i) {
        EXPECT_GE(xs[i] - xs[i - 1], 20.0f - 1e-3f);
        EXPECT_LE(xs[i] - xs[i - 1], 30.0f + 1e-3f);
    }
}

TEST_F(Placement, CarriersWithALocationMasterDrawADistanceAtEveryVertex) {
    auto fuel = std::make_shared<FixedDistances>(25.0f);
    // The factory returns the same source on each call, so its counter covers all requests. The
    // lambda refers to a local variable, and the fixture clears the static factory in TearDown.
    PrefabRule::locationMasterFactory = [&] { return fuel; };
    Build({Rule(Template("FuelParent"), 0.0f)}, {0});
    Extend(80.0f);
    EXPECT_TRUE(SameXs(PlacedX("FuelParent"), {25, 50, 75}));
    // One request per vertex, including the many where nothing falls due. Asking only after a
    // placement would give far fewer calls.
    EXPECT_EQ(fuel->calls, static_cast<int>(tm->AllFrontTopVerticies.size()));
}

TEST_F(Placement, CarriersWithoutALocationMasterPlaceNothingAndSaySoOnce) {
    LogCapture log;
    Build({Rule(Template("BoostParent"), 0.0f), Rule(Template("CoinParent"), 10.0f)}, {0, 1});
    // Two passes over the terrain reach the missing location master at many vertices, yet the
    // message may appear once in total. The coin rule comes second in the list and still places at
    // 10, 20, ... 90.
    Extend(60.0f);
    Extend(90.0f);
    EXPECT_TRUE(PlacedX("BoostParent").empty());
    EXPECT_EQ(PlacedX("CoinParent").size(), 9u);  // later rules still run
    EXPECT_EQ(log.Count("no location master"), 1);
}

TEST_F(Placement, ARuleWithoutATemplateEndsTheRulesForThatVertex) {
    auto empty = std::make_shared<PrefabRule>();
    // The rule without a template sits between two valid ones: the coin rule before it runs at
    // each vertex, while the bush rule after it is not reached. The order of the list is therefore
    // significant.
    Build({Rule(Template("CoinParent"), 10.0f), empty, Rule(Template("Bush"), 0.0f)}, {0, 1, 2});
    Extend(2000.0f);
    EXPECT_FALSE(PlacedX("CoinParent").empty());
    EXPECT_TRUE(PlacedX("Bush").empty());
}

TEST_F(Placement, OffsetMovesEachCopyInItsOwnAxes) {
    auto rule = Rule(Template("CoinParent"), 10.0f);
    rule->Offset = {0.5f, 1.5f, 0.25f};
    Build({rule}, {0});
    Extend(20.0f);
    ASSERT_EQ(pm->Pool.Prefabs.size(), 2u);
    // The ground point (10, -5, 0) plus the offset gives (10.5, -3.5, 0.25). The ground is flat,
    // so the copy's own axes match the world's here.
    EXPECT_VEC_NEAR(pm->Pool.Prefabs[0].Prefab->transform()->position(), Vector3(10.5f, -3.5f, 0.25f));
}

TEST_F(Placement, CleanupParksCopiesBehindTheLineAndReuseIsByTypeInListOrder) {
    auto coins = Rule(Template("CoinParent"), 10.0f);
    auto fuel = std::make_shared<FixedDistances>(15.0f);
    PrefabRule::locationMasterFactory = [&] { return fuel; };
    auto cans = Rule(Template("FuelParent"), 0.0f);
    Build({coins, cans}, {0, 1});
    Extend(30.0f);  // coins at 10, 20, 30; fuel at 15, 30
    ASSERT_EQ(pm->Pool.CountOf("CoinParent"), 3);
    ASSERT_EQ(pm->Pool.CountOf("FuelParent"), 2);
    // The raw pointer stays usable because Cleanup deactivates copies and keeps the objects. It
    // identifies the coin placed at 10, the first in the pool, which should be the first one
    // reused.
    GameObject* firstCoin = pm->Pool.Prefabs[0].Prefab.get();

    pm->Cleanup(25.0f);  // strictly left of 25: coins 10 and 20, fuel 15
    EXPECT_EQ(pm->Pool.SpawnedCount("CoinParent"), 1);
    EXPECT_EQ(pm->Pool.SpawnedCount("FuelParent"), 1);
    EXPECT_FALSE(firstCoin->activeSelf());
    EXPECT_TRUE(firstCoin->alive());  // parked, never destroyed

    Extend(45.0f);  // coin at 40 reuses the first parked coin; fuel at 45 reuses the parked can
    EXPECT_EQ(pm->Pool.CountOf("CoinParent"), 3);
    EXPECT_EQ(pm->Pool.CountOf("FuelParent"), 2);
    EXPECT_TRUE(firstCoin->activeSelf());
    EXPECT_NEAR(firstCoin->transform()->position().x, 40.0f, 1e-4f);
    EXPECT_TRUE(SameXs(PlacedX("CoinParent"), {30, 40}));
    EXPECT_TRUE(SameXs(PlacedX("FuelParent"), {30, 45}));

    Extend(60.0f);  // the coin at 50 takes the last parked copy, the one at 60 needs a new one
    EXPECT_EQ(pm->Pool.CountOf("CoinParent"), 4);
    EXPECT_TRUE(SameXs(PlacedX("CoinParent"), {30, 40, 50, 60}));
}

TEST_F(Placement, EveryPlacementNewOrRecycledGetsExactlyOneSpawnCall) {
    Build({Rule(Template("CoinParent"), 10.0f)}, {0});
    Extend(12.0f);
    ASSERT_EQ(pm->Pool.Prefabs.size(), 1u);
    const auto& entry = pm->Pool.Prefabs[0];
    ASSERT_TRUE(entry.PrefabMaster);
    EXPECT_EQ(Spawns(entry), 0);  // a new copy refreshes itself when it starts
    engine.Tick(0.02);
    EXPECT_EQ(Spawns(entry), 1);

    pm->Cleanup(100.0f);
    engine.Tick(0.02);
    // The copy at 10 was parked, and 20 is the one place that falls due before 22, so this makes a
    // single placement that takes the parked copy. The count must rise before the next tick.
    Extend(22.0f);  // recycled: refreshed by the pool at once
    EXPECT_EQ(Spawns(entry), 2);
    engine.Tick(0.02);
    engine.Tick(0.02);
    EXPECT_EQ(Spawns(entry), 2);
    EXPECT_EQ(pm->Pool.Prefabs.size(), 1u);
}

TEST_F(Placement, ACopyRecycledBeforeItEverStartedIsRefreshedOnce) {
    Build({Rule(Template("CoinParent"), 10.0f)}, {0});
    Extend(12.0f);
    pm->Cleanup(100.0f);  // parked within the frame it was made in
    Extend(22.0f);
    ASSERT_EQ(pm->Pool.Prefabs.size(), 1u);
    // Two causes for a refresh meet here, the copy's first start and its reuse by the pool, and
    // together they may produce one call. The second tick would reveal a late extra one.
    engine.Tick(0.02);
    engine.Tick(0.02);
    EXPECT_EQ(Spawns(pm->Pool.Prefabs[0]), 1);
}

TEST_F(Placement, CopiesDestroyedElsewhereAreDroppedAndReplaced) {
    Build({Rule(Template("CoinParent"), 10.0f)}, {0});
    Extend(12.0f);
    pm->Cleanup(100.0f);
    // The copy is destroyed while parked, so its pool entry now points at a dead object. The next
    // placement has to drop that entry and create a new copy; the pool ends with one entry at x =
    // 20, not two.
    DestroyImmediate(pm->Pool.Prefabs[0].Prefab.get());
    Extend(22.0f);
    ASSERT_EQ(pm->Pool.Prefabs.size(), 1u);
    EXPECT_NEAR(pm->Pool.Prefabs[0].Prefab->transform()->position().x, 20.0f, 1e-4f);
}

TEST_F(PiecesTest, ManagerObjectsSitUnderTheDisplayersObject) {
    GameObject* displayer = GameObject::Create("Level Terrain");
    Settings s = BaseSettings({ZigZag()});
    // The parent is looked up by name, so the name has to be in the settings before the two
    // managers are built from them.
    s.ParentObjectName = displayer->name;
    auto tm = Manager(s);
    PrefabManager pm(s);
    tm->Generate(10.0f);
    pm.PlacePrefabs(*tm);
    ASSERT_TRUE(tm->TerrainObject && pm.PrefabManagerObject);
    EXPECT_EQ(tm->TerrainObject->name, "Terrain Manager");
    EXPECT_EQ(pm.PrefabManagerObject->name, "Prefab Manager");
    EXPECT_EQ(tm->TerrainObject->transform()->parent(), displayer->transform());
    EXPECT_EQ(pm.PrefabManagerObject->transform()->parent(), displayer->transform());
    for (const auto& p : tm->Pool.TerrainPieces)
        EXPECT_EQ(p->TerrainObject->transform()->parent(), tm->TerrainObject->transform());

    pm.RemovePrefabObjectEditor();
    // A tick of zero length runs a frame without advancing time, which lets a removal that waits
    // for the end of the frame take effect before the lookup by name.
    engine.Tick(0.0);
    EXPECT_EQ(GameObject::Find("Prefab Manager"), nullptr);
}
