// Track streaming: when the displayer builds and trims terrain, from the camera's view edges.
#include <algorithm>
#include <memory>

#include "content/pickups.h"
#include "content/scenery.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "terrain/level_terrain.h"
#include "terrain/prefab_rule.h"
#include "terrain/terrain_piece.h"
#include "track/placement.h"
#include "track/terrain_displayer.h"
#include "track/track_builder.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

// Flat-ish ground in pieces of exactly 10 units: far ends land on start + 10 n.
std::shared_ptr<TerrainRule> Zig(TerrainLength length = TerrainLength::Infinite, float ruleLength = 0.0f) {
    auto r = std::make_shared<TerrainRule>();
    r->SelectedTerrainStyle = TerrainStyle::Repeated;
    r->SelectedTerrainLength = length;
    r->RuleLength = ruleLength;
    r->MinimumKeyVertexHeight = 0.0f;
    r->MaximumKeyVertexHeight = 1.0f;
    r->MinimumKeyVertexSpacing = r->MaximumKeyVertexSpacing = 5.0f;
    r->CalculatedVertexSpacing = 1.0f;
    r->MeshLength = 10.0f;
    r->AllowedPrefabs.push_back({"Coins", 0, true});
    return r;
}

class StreamingTest : public TrackTest {
  protected:
    Camera* cam = nullptr;
    TerrainDisplayer* td = nullptr;

    // A square 10 x 10 view: its right edge lies exactly 5 right of the camera.
    void MakeCamera(float rightEdge) {
        GameObject* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<Camera>();
        cam->orthographicSize = 5.0f;
        cam->SetTargetSize(1000, 1000);
        SetRight(rightEdge);
    }
    void SetRight(float rightEdge) { cam->transform()->localPosition = {rightEdge - 5.0f, 0, -10}; }

    void MakeDisplayer(float startX, TerrainRuleList rules,
                       std::vector<std::shared_ptr<PrefabRule>> prefabs = {}) {
        GameObject* go = GameObject::Create("Terrain");
        go->transform()->localPosition = {startX, -5, 0};
        td = go->AddComponent<TerrainDisplayer>();
        td->Rules = std::move(rules);
        td->PrefabRules = std::move(prefabs);
        td->Setup();
        ASSERT_NE(td->terrainManager, nullptr);
    }
    float Far() const { return td->terrainManager->GetFarthestX(); }
    size_t Pieces() const { return td->terrainManager->Pool.TerrainPieces.size(); }
};

struct ThresholdCase {
    float start;  // the terrain's first point
    float farAfterFirst;
    bool buildsAgain;  // with the view's right edge then at 100
};

TEST_F(StreamingTest, BuildsOnlyWhenTheLeadPassesTheFarEnd) {
    for (ThresholdCase c : {ThresholdCase{-0.1f, 139.9f, true}, ThresholdCase{0.0f, 140.0f, false}}) {
        SCOPED_TRACE(c.start);
        engine.reset();
        engine = std::make_unique<Engine>();
        // A first pass that needs ground up to 2 short of the wanted far end: pieces end at
        // start + 5 n, so it stops exactly there.
        MakeCamera(c.farAfterFirst - TerrainDisplayer::kLead - 2.0f);
        MakeDisplayer(c.start, {Zig()});
        td->GenerateTerrain(TerrainDisplayer::kLead);
        ASSERT_NEAR(Far(), c.farAfterFirst, 1e-3f);
        const size_t before = Pieces();
        SetRight(100.0f);
        td->GenerateTerrain(TerrainDisplayer::kLead);
        if (c.buildsAgain) {
            EXPECT_GE(Far(), 140.0f);
        } else {
            // Nothing built, and so nothing trimmed either, though the view moved on.
            EXPECT_EQ(Far(), c.farAfterFirst);
            EXPECT_EQ(Pieces(), before);
        }
    }
}

TEST_F(StreamingTest, StandingViewBuildsAndDiscardsNothingAfterTheFirstPass) {
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig()});
    engine->Tick(0.02f);  // first frame: the first pass
    const float far = Far();
    const size_t pieces = Pieces();
    EXPECT_GE(far, 45.0f);
    EXPECT_LT(far, 55.0f);  // never more than one piece beyond the lead
    for (int i = 0; i < 100; ++i) engine->Tick(0.02f);
    EXPECT_EQ(Far(), far);
    EXPECT_EQ(Pieces(), pieces);
}

TEST_F(StreamingTest, PassesNeverOverlapAndComeBackAfterTheInterval) {
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig()});
    engine->Tick(0.02f);
    EXPECT_TRUE(td->extensionRunning);
    const float far = Far();
    // Moving the view within the interval builds nothing yet; once it is over, the next pass does.
    SetRight(60.0f);
    engine->Tick(0.05f);
    EXPECT_EQ(Far(), far);
    for (int i = 0; i < 15; ++i) engine->Tick(0.02f);
    EXPECT_GE(Far(), 100.0f);
}

TEST_F(StreamingTest, DrivingRightKeepsTheLiveTerrainBounded) {
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig()});
    float widest = 0.0f;
    for (float right = 5.0f; right < 1500.0f; right += 3.0f) {
        SetRight(right);
        engine->Tick(0.05f);
        const auto& pieces = td->terrainManager->Pool.TerrainPieces;
        ASSERT_FALSE(pieces.empty());
        widest = std::max(widest, Far() - pieces.front()->NextTerrainOrigin().x);
        const float beginX = right - 10.0f;
        ASSERT_GE(Far(), right) << right;
        // Everything left is within the trim lead (plus the piece being trimmed and one pass late).
        for (const auto& p : td->terrainManager->Pool.TerrainPieces)
            ASSERT_GE(p->NextTerrainOrigin().x, beginX - TerrainDisplayer::kLead - 15.0f) << right;
    }
    // View width 10 plus 40 on each side, plus how far the view moves between two passes
    // (15 here) and a piece at each end.
    EXPECT_LE(widest, 10.0f + 80.0f + 15.0f + 10.0f);
    EXPECT_GE(widest, 80.0f);
}

// Once enough pieces have fallen behind, streaming builds every new piece in a parked one: no
// terrain object or ground collider is made or destroyed any more, and each rebuilt piece's
// ground line lies where its vertices are.
TEST_F(StreamingTest, AfterWarmUpPassesReuseParkedPiecesAndTheirGroundLines) {
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig()});
    auto terrainObjects = [] {
        std::vector<Ref<GameObject>> out;
        for (GameObject* go : Engine::Current().AllObjects())
            if (go && (go->name == "TerrainPiece" || go->name == "MeshPiece")) out.emplace_back(go);
        return out;
    };
    // The view moves 10 units (two pieces) from one pass to the next (a pass every fifth
    // frame), so every pass has the same work: once the first pieces are parked, they suffice.
    float right = 5.0f;
    auto drive = [&](float to) {
        for (; right < to; right += 2.0f) {
            SetRight(right);
            engine->Tick(0.0625);  // exact in binary: the wait after a pass is always 4 frames
        }
    };
    drive(400.0f);
    ASSERT_GT(td->terrainManager->ParkedPieceCount(), 0u);
    const std::vector<Ref<GameObject>> warm = terrainObjects();
    std::vector<const EdgeCollider2D*> lines;  // every ground line, live or parked
    for (const Ref<GameObject>& o : warm)
        if (const auto* c = o->GetComponent<EdgeCollider2D>()) lines.push_back(c);
    const int bodies = PhysicsWorld::Get().bodyCount();

    const float farBefore = Far();
    drive(1200.0f);
    ASSERT_GT(Far(), farBefore + 700.0f);  // the whole live stretch was replaced many times over
    const std::vector<Ref<GameObject>> later = terrainObjects();
    EXPECT_EQ(later.size(), warm.size());
    for (const Ref<GameObject>& o : warm) EXPECT_TRUE(bool(o)) << "a terrain object was destroyed";
    for (const Ref<GameObject>& o : later)
        EXPECT_NE(std::find(warm.begin(), warm.end(), o), warm.end()) << "a new terrain object was made";
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), bodies);

    // Live pieces show and collide, with lines of the parked pieces; the parked ones do neither.
    for (const auto& p : td->terrainManager->Pool.TerrainPieces) {
        for (const auto& m : p->MeshPieces) EXPECT_TRUE(m->MeshObject->activeInHierarchy());
        EXPECT_NE(std::find(lines.begin(), lines.end(), p->TopMesh()->polyCollider.get()), lines.end());
    }
    size_t shown = 0;
    for (const Ref<GameObject>& o : later) shown += o->name == "MeshPiece" && o->activeInHierarchy();
    EXPECT_EQ(shown, 3 * Pieces());
    engine->Tick(0.0625);  // the last pass's lines are built on the next physics step
    const MeshPiece* front = td->terrainManager->Pool.TerrainPieces.back()->FrontMesh();
    ASSERT_NE(front, nullptr);
    const std::vector<Vector3>& v = front->RotatedPlaneVerticies;
    const Vector3 top = v[v.size() / 2 | 1];  // an upper vertex inside the piece
    const RaycastHit2D hit = Physics2D::Raycast({top.x, top.y + 5.0f}, {0, -1}, 20.0f);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->name, "MeshPiece");
    EXPECT_NEAR(hit.point.y, top.y, 0.02f);
}

TEST_F(StreamingTest, EndedTerrainIsTrimmedWithoutLead) {
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig(TerrainLength::Fixed, 60.0f)});
    td->terrainManager->VertexGen->LoopRules = false;
    for (float right = 5.0f; right < 120.0f; right += 5.0f) {
        SetRight(right);
        td->GenerateTerrain(TerrainDisplayer::kLead);
    }
    ASSERT_EQ(td->terrainManager->VertexGen->CurrentTerrainRule, nullptr);
    const float end = Far();
    EXPECT_LE(end, 80.0f);
    // The view's left edge past the last piece's far end: everything goes, no lead kept.
    SetRight(end + 10.5f);
    td->GenerateTerrain(TerrainDisplayer::kLead);
    EXPECT_EQ(Pieces(), 0u);
}

TEST_F(StreamingTest, SetupPassesItsFieldsButForcesTheDetailOffset) {
    GameObject* go = GameObject::Create("Level Terrain");
    go->transform()->localPosition = {3, -7, 0};
    td = go->AddComponent<TerrainDisplayer>();
    EXPECT_EQ(td->terrainManager, nullptr);  // no rules yet: nothing made
    td->Rules = {Zig()};
    td->DetailPlaneOffset = {5, 5, 5};
    td->TopPlaneHeight = 2.25f;
    td->MainMaterialXTiling = 3.0f;
    td->CornerMeshWidth = 0.4f;
    td->DetailPlaneFollowTerrainCurve = true;
    const Settings s = td->MakeSettings();
    EXPECT_EQ(s.DetailPlaneOffset, Vector3(0.0f, 0.1f, -0.2f));
    EXPECT_EQ(s.OriginalStartPoint, Vector3(3, -7, 0));
    EXPECT_EQ(s.ParentObjectName, "Level Terrain");
    EXPECT_EQ(s.terrainDisplayer.get(), td);
    EXPECT_EQ(s.TopPlaneHeight, 2.25f);
    EXPECT_EQ(s.MainMaterialXTiling, 3.0f);
    EXPECT_EQ(s.CornerMeshWidth, 0.4f);
    EXPECT_TRUE(s.DetailPlaneFollowTerrainCurve);
    EXPECT_EQ(s.Rules.front(), td->Rules.front());  // shared, not copied
}

TEST_F(StreamingTest, WithoutRulesNothingIsBuilt) {
    MakeCamera(5.0f);
    GameObject* go = GameObject::Create("Terrain");
    td = go->AddComponent<TerrainDisplayer>();
    td->Setup();
    for (int i = 0; i < 20; ++i) engine->Tick(0.05f);
    EXPECT_EQ(td->terrainManager, nullptr);
    EXPECT_EQ(GameObject::Find(TerrainManager::managerName), nullptr);
}

TEST_F(StreamingTest, CleanupResetsPlacementProgress) {
    MakeCamera(5.0f);
    auto rule = std::make_shared<PrefabRule>();
    rule->CurrentLocation = {50, 1, 0};
    rule->LastPrefabLocation = {40, 1, 0};
    MakeDisplayer(0.0f, {Zig()}, {rule});
    EXPECT_EQ(rule->CurrentLocation, Vector3{});
    EXPECT_EQ(rule->LastPrefabLocation, Vector3{});
}

TEST_F(StreamingTest, FuelCarriersFollowTheLocationMasterAndTheGaugeTarget) {
    MakeProfile();
    MakeCarStandIn();
    auto saved = PrefabRule::locationMasterFactory;
    InstallPrefabLocationMaster();
    auto rule = std::make_shared<PrefabRule>();
    PrefabRule::locationMasterFactory = saved;
    GameObject* tmpl = content::BuildFuelCarrier();
    rule->PrefabToClone = tmpl;
    rule->MinRepeatDistance = rule->MaxRepeatDistance = 1.0f;  // not read for fuel carriers
    rule->MinSlope = -90.0f;
    rule->MaxSlope = 90.0f;
    MakeCamera(5.0f);
    MakeDisplayer(0.0f, {Zig()}, {rule});
    for (float right = 5.0f; right < 700.0f; right += 5.0f) {
        SetRight(right);
        engine->Tick(0.25f);
    }
    auto* pm = td->prefabManager.get();
    EXPECT_GE(pm->Pool.CountOf("FuelParent"), 1);
    EXPECT_LE(pm->Pool.SpawnedCount("FuelParent"), 1);  // about 175 apart, view plus 80 wide
    ASSERT_NE(car->fuelTransform.get(), nullptr);
    EXPECT_GT(car->fuelTransform->position().x, 400.0f);
}

}  // namespace
}  // namespace rov::track_test

namespace rov::track_test {
namespace {

class LevelTrackTest : public StreamingTest {};

// Every level streams its file's placement: pickups, props and its roadside event, with the
// first can within a new car's tank and what is placed at once bounded by the live stretch.
TEST_F(LevelTrackTest, EveryLevelPlacesItsPickupsSceneryAndEvent) {
    struct Case {
        int level;
        const char* prop;
        const char* event;  // the event carrier and the event object it sets down
        const char* eventObject;
    } cases[] = {
        {1, "TreeParent", "CowEvent", "Cow"},
        {2, "CactusParent", "CamelEvent", "Camel"},
        {3, "SnowPineParent", "SnowmanEvent", "Snowman"},
        {4, "PineParent", "BenchEvent", "Bench"},
        {5, "MoonRockParent", "AlienEvent", "Alien"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (!engine) engine = std::make_unique<Engine>();
        MakeProfile();
        selector->levelID = c.level;
        MakeCarStandIn();
        auto saved = PrefabRule::locationMasterFactory;
        MakeCamera(5.0f);
        LogCapture log;
        td = BuildLevelTrack(c.level, content::LevelCarriers());
        PrefabRule::locationMasterFactory = saved;
        EXPECT_EQ(log.Count("refused"), 0);
        ASSERT_NE(td->terrainManager, nullptr);
        std::string error;
        auto def = LevelDefinition::Read(c.level, content::IsSceneryCarrier, &error);
        ASSERT_TRUE(def) << error;
        const LevelPlacement* placement = &def->placement;
        ASSERT_EQ(td->PrefabRules.size(), placement->rules.size());
        for (size_t i = 0; i < placement->rules.size(); ++i)
            EXPECT_EQ(td->PrefabRules[i]->PrefabToClone->name, placement->rules[i].Template) << i;

        float firstCan = -1.0f;
        int mostPlaced = 0, events = 0;
        for (float right = 5.0f; right < 2400.0f; right += 4.0f) {
            SetRight(right);
            engine->Tick(0.1f);
            if (firstCan < 0.0f && car->fuelTransform) firstCan = car->fuelTransform->position().x;
            int placed = 0;
            for (const auto& q : td->prefabManager->Pool.Prefabs) {
                placed += q.IsSpawned ? 1 : 0;
                if (q.IsSpawned && q.PrefabType == c.event && q.Prefab->transform()->Find(c.eventObject))
                    ++events;
            }
            mostPlaced = std::max(mostPlaced, placed);
        }
        auto& pool = td->prefabManager->Pool;
        for (const char* kind : {"CoinParent", "FuelParent", c.prop, c.event})
            EXPECT_GT(pool.CountOf(kind), 0) << kind;
        EXPECT_GT(events, 0) << "no " << c.eventObject << " was set down";
        // The first can about 175 past the start of the ground, well within a new car's tank.
        EXPECT_GT(firstCan, 100.0f);
        EXPECT_LT(firstCan, 260.0f);
        EXPECT_LT(mostPlaced, 90);
        // The templates themselves stay switched off.
        Transform* templates = td->transform()->Find("CarrierTemplates");
        ASSERT_NE(templates, nullptr);
        for (Transform* t : templates->children())
            EXPECT_FALSE(t->gameObject()->activeSelf()) << t->gameObject()->name;
        td = nullptr;
        engine.reset();
        CarController::instance = nullptr;
    }
}

}  // namespace
}  // namespace rov::track_test
