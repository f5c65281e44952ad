// Pieces joined end to end, corner pieces where the slope changes, the top-edge list, clean-up.
#include <algorithm>
#include <limits>

#include "pieces_fixture.h"

using namespace rov;
using namespace rov::pieces_test;

namespace {

// Objects already marked for destruction are skipped, so the count is right even before the engine
// has removed them. Names must match exactly.
int CountObjectsNamed(const std::string& name) {
    int n = 0;
    for (GameObject* go : Engine::Current().AllObjects())
        if (go && !go->markedForDestroy() && go->name == name) ++n;
    return n;
}

// Looks at every rotated vertex, not just the top corners, because on a tilted piece a lower
// corner can stick out further. With no vertices the result stays at infinity.
float MinX(const MeshPiece& m) {
    float x = std::numeric_limits<float>::infinity();
    for (const Vector3& v : m.RotatedPlaneVerticies) x = std::min(x, v.x);
    return x;
}
float MaxX(const MeshPiece& m) {
    float x = -std::numeric_limits<float>::infinity();
    for (const Vector3& v : m.RotatedPlaneVerticies) x = std::max(x, v.x);
    return x;
}

}  // namespace

TEST_F(PiecesTest, GenerateAppendsJoinedPiecesUntilTheFarEndReachesTheTarget) {
    Settings s = BaseSettings({ZigZag()}, {-3, 4, 0});
    auto tm = Manager(s);
    // Before anything is built the far end reads 0, not the start x of -3.
    EXPECT_EQ(tm->GetFarthestX(), 0.0f);
    EXPECT_EQ(tm->GetLastTerrainPiece(), nullptr);
    tm->Generate(20.0f);
    // A reference to the live list, so the size checks at the end of the test see pieces added by
    // later calls.
    const auto& pieces = tm->Pool.TerrainPieces;
    // Each piece spans 5 units from x = -3: ends at 2, 7, 12, 17, 22.
    ASSERT_EQ(pieces.size(), 5u);
    // The fourth piece ends at 17, short of the target, so a fifth is built whole and overshoots
    // to 22. Pieces aren't trimmed to the requested x.
    EXPECT_NEAR(tm->GetFarthestX(), 22.0f, 1e-4f);
    EXPECT_EQ(tm->GetLastTerrainPiece(), pieces.back());
    EXPECT_VEC_NEAR(pieces[0]->FrontMesh()->TopLeftCorner(), s.OriginalStartPoint);
    for (size_t i = 1; i < pieces.size(); ++i)
        EXPECT_VEC_NEAR(pieces[i]->FrontMesh()->TopLeftCorner(), pieces[i - 1]->NextTerrainOrigin())
            << "piece " << i;
    // The zig-zag carries over: pieces alternately rise and fall by 2.
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Measured from a piece's own top-left corner to the origin it offers the next one. An
        // even index must climb by 2 and an odd one drop by 2, which fails if the pattern restarts
        // with each piece.
        const float rise = pieces[i]->NextTerrainOrigin().y - pieces[i]->FrontMesh()->TopLeftCorner().y;
        EXPECT_NEAR(rise, i % 2 ? -2.0f : 2.0f, 1e-4f) << "piece " << i;
    }

    // A target the terrain already reaches builds nothing.
    tm->Generate(22.0f);
    EXPECT_EQ(pieces.size(), 5u);
    // Just past the present end of 22, so exactly one more piece is needed.
    tm->Generate(22.01f);
    EXPECT_EQ(pieces.size(), 6u);
}

namespace {
// Angles of the first and second rule. Equal angles must join directly; different ones must put a
// bridge piece between them.
struct CornerCase {
    const char* name;
    float angleA, angleB;
};
class Corner : public PiecesTest, public ::testing::WithParamInterface<CornerCase> {};
}  // namespace

// A first rule ends after one piece and the second takes over with its own angle.
TEST_P(Corner, AnAngleChangeInsertsABridgeAndShiftsTheNewPieceClear) {
    const CornerCase& c = GetParam();
    Settings s = BaseSettings({FixedZigZag(7.0f, c.angleA), ZigZag(c.angleB)}, {1, 2, 0});
    auto tm = Manager(s);
    tm->Generate(25.0f);
    const auto& pieces = tm->Pool.TerrainPieces;
    const bool corner = c.angleA != c.angleB;
    // With a corner the list starts with first piece, bridge, shifted piece and follower, so index
    // 3 must exist. Without one there is no bridge and index 2 is enough.
    ASSERT_GE(pieces.size(), corner ? 4u : 3u);
    // Only the hand-over bends the ground; the second rule's own pieces follow on directly.
    int corners = 0;
    // The bridge has angle 0, so it stands out only when the second rule is sloped. For 0 to 10
    // the count is 1; for -8 to 0 the bridge matches the second angle and the count is 0.
    for (size_t i = 1; i < pieces.size(); ++i) corners += pieces[i]->TerrainAngle != c.angleB ? 1 : 0;
    EXPECT_EQ(corners, corner && c.angleB != 0.0f ? 1 : 0);
    const TerrainPiece& a = *pieces[0];
    // The bridge, when there is one, takes index 1 and pushes the second rule's first piece to
    // index 2.
    const TerrainPiece& b = *pieces[corner ? 2 : 1];
    // The shift must carry on into the following piece: it has to start from the moved end of b,
    // not from where b was first laid out.
    EXPECT_VEC_NEAR(pieces[corner ? 3 : 2]->FrontMesh()->TopLeftCorner(), b.NextTerrainOrigin());
    EXPECT_EQ(a.TerrainAngle, c.angleA);
    EXPECT_EQ(b.TerrainAngle, c.angleB);

    if (!corner) {
        EXPECT_VEC_NEAR(b.FrontMesh()->TopLeftCorner(), a.NextTerrainOrigin());
        return;
    }
    const TerrainPiece& bridge = *pieces[1];
    // The bridge isn't rotated as a whole. Its slope comes from its vertices, which are placed
    // directly on the neighbours' corners.
    EXPECT_EQ(bridge.TerrainAngle, 0.0f);
    ASSERT_TRUE(bridge.TerrainObject);
    EXPECT_EQ(bridge.TerrainObject->name, "TerrainPiece");
    const MeshPiece& af = *a.FrontMesh();
    const MeshPiece& bf = *b.FrontMesh();
    // Moved right only, so that exactly the corner width separates the two pieces' extents.
    EXPECT_NEAR(bf.TopLeftCorner().y, af.TopRightCorner().y, 1e-4f);
    EXPECT_GT(bf.TopLeftCorner().x, af.TopRightCorner().x);
    // The gap is measured between the full extents, since lower corners of tilted pieces can reach
    // past the top ones. Spacing only the top corners could leave the front faces overlapping.
    EXPECT_NEAR(MinX(bf), MaxX(af) + s.CornerMeshWidth, 1e-4f);
    // Every plane of the new piece moved together.
    EXPECT_VEC_NEAR(b.TopMesh()->BottomLeftCorner(), bf.TopLeftCorner());
    // The detail plane keeps its configured offset from the front plane, so its corner is compared
    // with that offset added.
    EXPECT_VEC_NEAR(b.DetailMesh()->TopLeftCorner(), bf.TopLeftCorner() + s.DetailPlaneOffset);

    // The bridge's front quad joins the facing corners; its strip joins the two top edges.
    const MeshPiece& cf = *bridge.FrontMesh();
    // Vertices come in pairs, bottom before top: 0 and 1 lie on the left piece's right side, 2 and
    // 3 on the right piece's left side.
    ASSERT_EQ(cf.RotatedPlaneVerticies.size(), 4u);
    EXPECT_VEC_NEAR(cf.RotatedPlaneVerticies[0], af.BottomRightCorner());
    EXPECT_VEC_NEAR(cf.RotatedPlaneVerticies[1], af.TopRightCorner());
    EXPECT_VEC_NEAR(cf.RotatedPlaneVerticies[2], bf.BottomLeftCorner());
    EXPECT_VEC_NEAR(cf.RotatedPlaneVerticies[3], bf.TopLeftCorner());
    ASSERT_TRUE(bridge.DetailMesh());
    EXPECT_VEC_NEAR(bridge.DetailMesh()->TopLeftCorner(), a.DetailMesh()->TopRightCorner());
    EXPECT_VEC_NEAR(bridge.DetailMesh()->TopRightCorner(), b.DetailMesh()->TopLeftCorner());
    ASSERT_TRUE(bridge.TopMesh() && bridge.TopMesh()->polyCollider);
    const auto& pts = bridge.TopMesh()->polyCollider->points();
    // The collider is just the line between the two top corners. Its ends must meet the
    // neighbours' edges, or there would be a step or a hole in the surface at the corner.
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_VEC_NEAR(Vector3(pts[0]), Vector3(Vector2(af.TopRightCorner())));
    EXPECT_VEC_NEAR(Vector3(pts[1]), Vector3(Vector2(bf.TopLeftCorner())));
    EXPECT_NEAR(bridge.TopMesh()->RotatedPlaneVerticies[1].z, s.OriginalStartPoint.z + s.TopPlaneHeight,
                1e-5f);
    // The bridge ends where the shifted piece begins, so the rule that each piece starts at its
    // predecessor's next origin also holds across a corner.
    EXPECT_VEC_NEAR(bridge.NextTerrainOrigin(), bf.TopLeftCorner());
}

INSTANTIATE_TEST_SUITE_P(Angles, Corner,
                         ::testing::Values(CornerCase{"same_flat", 0, 0}, CornerCase{"same_slope", 6, 6},
                                           CornerCase{"flat_to_up", 0, 10},
                                           CornerCase{"flat_to_down", 0, -10},
                                           CornerCase{"up_to_down", 12, -5},
                                           CornerCase{"down_to_flat", -8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PiecesTest, TopEdgeListRunsLeftToRightThroughEveryPieceAndCorner) {
    // Three short rules with different angles force hand-overs within the 40 units, so bridge
    // vertices have to be woven into the list too.
    Settings s = BaseSettings({FixedZigZag(7.0f, 0.0f), FixedZigZag(7.0f, -10.0f), FixedZigZag(7.0f, 8.0f)});
    auto tm = Manager(s);
    tm->Generate(40.0f);
    size_t expected = 0;
    // Half of a front mesh's vertices lie on the top edge, so a four-vertex bridge adds 2. Points
    // shared by neighbouring pieces aren't merged and are counted once for each piece.
    for (const auto& p : tm->Pool.TerrainPieces) expected += p->FrontMesh()->RotatedPlaneVerticies.size() / 2;
    ASSERT_EQ(tm->AllFrontTopVerticies.size(), expected);
    EXPECT_GT(tm->Pool.TerrainPieces.size(), 6u);  // pieces and the corners between them
    EXPECT_VEC_NEAR(tm->AllFrontTopVerticies.front(), s.OriginalStartPoint);
    EXPECT_VEC_NEAR(tm->AllFrontTopVerticies.back(), tm->GetLastTerrainPiece()->NextTerrainOrigin());
    // The order is non-decreasing, not strictly rising, because a join appears as the end of one
    // piece and the start of the next. The small slack absorbs rounding.
    for (size_t i = 1; i < tm->AllFrontTopVerticies.size(); ++i)
        EXPECT_GE(tm->AllFrontTopVerticies[i].x, tm->AllFrontTopVerticies[i - 1].x - 1e-5f) << "vertex " << i;
}

namespace {
struct EmptyCase {
    const char* name;
    int level;
    TerrainStyle style;
    float meshLength;  // shorter than the 5-unit spacing: a single key vertex
};
class NoKeyVertices : public PiecesTest, public ::testing::WithParamInterface<EmptyCase> {};
}  // namespace

TEST_P(NoKeyVertices, PiecesWithFewerThanTwoKeyVerticesMakeNoObjectsAndStopTheCall) {
    const EmptyCase& c = GetParam();
    auto rule = ZigZag(0.0f, c.meshLength);
    // Replaces the style that ZigZag set, so the same rule helper serves the random and the
    // repeated cases.
    rule->SelectedTerrainStyle = c.style;
    Settings s = BaseSettings({rule});
    auto tm = Manager(s, c.level);
    // The target is far out of reach, so the test also proves that the call returns when a piece
    // comes out empty instead of trying for ever.
    tm->Generate(100.0f);
    EXPECT_TRUE(tm->Pool.TerrainPieces.empty());
    EXPECT_EQ(tm->GetFarthestX(), 0.0f);
    EXPECT_TRUE(tm->AllFrontTopVerticies.empty());
    EXPECT_EQ(CountObjectsNamed("TerrainPiece"), 0);
    EXPECT_EQ(CountObjectsNamed("MeshPiece"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoKeyVertices,
                         ::testing::Values(EmptyCase{"random_rule_level_0", 0, TerrainStyle::Random, 10.0f},
                                           EmptyCase{"random_rule_level_6", 6, TerrainStyle::Random, 10.0f},
                                           EmptyCase{"piece_shorter_than_a_step", 1, TerrainStyle::Repeated,
                                                     3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PiecesTest, AFixedRuleEndingMidPieceHandsOverWithoutAGap) {
    // The first rule ends after 12 units of a 20-unit piece: that piece is cut short, the next one
    // belongs to the second rule and starts where the short one ended.
    auto first = FixedZigZag(12.0f, 0.0f, 20.0f);
    // Both rules have angle 0, so no bridge appears and the loop below can expect neighbouring
    // pieces to touch directly.
    auto second = ZigZag(0.0f, 10.0f, 5.0f, 0.5f);
    Settings s = BaseSettings({first, second});
    auto tm = Manager(s);
    tm->Generate(30.0f);
    const auto& pieces = tm->Pool.TerrainPieces;
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->FrontMesh()->KeyTopVerticies.size(), 3u);  // 5, 10, 15; then 15 > 12 ends it
    // Compared by pointer: the generator must have moved on to this very rule object.
    EXPECT_EQ(tm->VertexGen->CurrentTerrainRule, second);
    for (size_t i = 1; i < pieces.size(); ++i)
        EXPECT_VEC_NEAR(pieces[i]->FrontMesh()->TopLeftCorner(), pieces[i - 1]->NextTerrainOrigin())
            << "piece " << i;
}

namespace {
struct CleanupCase {
    const char* name;
    float x;
    size_t remaining;  // of the four pieces ending at 5, 10, 15 and 20
};
class Cleanup : public PiecesTest, public ::testing::WithParamInterface<CleanupCase> {};
}  // namespace

TEST_P(Cleanup, RemovesExactlyThePiecesEndingLeftOfX) {
    const CleanupCase& c = GetParam();
    // Created before the manager, which is given this name and is expected to attach its own
    // object underneath.
    GameObject* displayer = GameObject::Create("Displayer");
    Settings s = BaseSettings({ZigZag()});
    s.ParentObjectName = "Displayer";
    auto tm = Manager(s);
    tm->Generate(20.0f);
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), 4u);
    // These handles turn false once their object is destroyed, which lets the test tell a parked
    // piece from a destroyed one after the clean-up.
    std::vector<Ref<GameObject>> objects;
    for (const auto& p : tm->Pool.TerrainPieces) objects.emplace_back(p->TerrainObject);
    Ref<GameObject> managerObject = tm->TerrainObject;
    ASSERT_TRUE(managerObject);
    EXPECT_EQ(managerObject->transform()->parent(), displayer->transform());

    std::vector<std::vector<Ref<GameObject>>> meshes;
    for (const auto& p : tm->Pool.TerrainPieces) {
        meshes.emplace_back();
        for (const auto& m : p->MeshPieces) meshes.back().emplace_back(m->MeshObject);
    }

    tm->Cleanup(c.x);
    // A tick of zero length gives pending destruction a chance to finish before the handles are
    // read.
    engine.Tick(0.0);
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), c.remaining);
    const size_t removed = 4 - c.remaining;
    // Removed pieces are parked only while some terrain remains. For x = 5.01 one piece is parked;
    // for x = 20.01 all four are removed and the count is 0.
    EXPECT_EQ(tm->ParkedPieceCount(), c.remaining > 0 ? removed : 0u);
    for (size_t i = 0; i < objects.size(); ++i) {
        // Removed pieces are parked under the manager object: kept, with nothing shown.
        EXPECT_EQ(bool(objects[i]), c.remaining > 0) << "piece " << i;
        for (const Ref<GameObject>& m : meshes[i]) {
            ASSERT_TRUE(bool(m) || c.remaining == 0) << "piece " << i;
            if (m) {
                // Pieces leave from the left end, so the original indices below the removed count
                // are hidden and the rest stay visible.
                EXPECT_EQ(m->activeInHierarchy(), i >= removed) << "piece " << i;
            }
        }
    }
    // The survivors move to the front of the list in their old order and keep their objects: with
    // one piece removed, entry 0 is now the former piece 1.
    for (size_t i = 0; i < c.remaining; ++i)
        EXPECT_EQ(tm->Pool.TerrainPieces[i]->TerrainObject, objects[removed + i]);
    // The manager object goes with the last piece, and the parked ones with it.
    EXPECT_EQ(bool(managerObject), c.remaining > 0);
    EXPECT_TRUE(bool(GameObject::Find("Displayer")));

    // The next pieces are built in the parked ones.
    if (c.remaining == 0 || removed == 0) return;
    // Asks for as many new pieces as were removed. With three removed the target is 35, so pieces
    // ending at 25, 30 and 35 join the one ending at 20.
    tm->Generate(20.0f + 5.0f * static_cast<float>(removed));
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), 4u);
    EXPECT_EQ(tm->ParkedPieceCount(), 0u);
    for (size_t i = c.remaining; i < 4; ++i) {
        const TerrainPiece& p = *tm->Pool.TerrainPieces[i];
        // Any of the parked objects will do, so the search covers all removed ones and doesn't fix
        // the order of reuse.
        EXPECT_NE(std::find(objects.begin(), objects.begin() + static_cast<long>(removed), p.TerrainObject),
                  objects.begin() + static_cast<long>(removed))
            << "piece " << i;
        // List positions have shifted by the removed count. With three removed, entry 1 starts at
        // 5 * (1 + 3) = 20, the end of the surviving piece.
        EXPECT_NEAR(p.FrontMesh()->TopLeftCorner().x, 5.0f * static_cast<float>(i + removed), 1e-4f);
        for (const auto& m : p.MeshPieces) EXPECT_TRUE(m->MeshObject->activeInHierarchy());
    }
}

// The limit is strict: a piece ending exactly at x stays. So 5 keeps all four while 5.01 drops the
// first, and 20 keeps the last while 20.01 clears everything.
INSTANTIATE_TEST_SUITE_P(Bounds, Cleanup,
                         ::testing::Values(CleanupCase{"left_of_everything", -100.0f, 4},
                                           CleanupCase{"at_first_end", 5.0f, 4},
                                           CleanupCase{"just_past_first_end", 5.01f, 3},
                                           CleanupCase{"at_last_end", 20.0f, 1},
                                           CleanupCase{"past_everything", 20.01f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PiecesTest, GenerationAfterTheTerrainWasClearedMakesANewManagerObject) {
    auto tm = Manager(BaseSettings({ZigZag()}));
    tm->Generate(10.0f);
    tm->Cleanup(1000.0f);
    engine.Tick(0.0);
    EXPECT_EQ(CountObjectsNamed(TerrainManager::managerName), 0);
    tm->Generate(10.0f);
    ASSERT_FALSE(tm->Pool.TerrainPieces.empty());
    ASSERT_TRUE(tm->TerrainObject);
    // Exactly one proves that a fresh manager object was made and shared, not one for each new
    // piece.
    EXPECT_EQ(CountObjectsNamed(TerrainManager::managerName), 1);
    for (const auto& p : tm->Pool.TerrainPieces)
        EXPECT_EQ(p->TerrainObject->transform()->parent(), tm->TerrainObject->transform());
}

TEST_F(PiecesTest, RulesThatNeverAdvanceRightStopWithOneLogLine) {
    LogCapture log;
    auto tm = Manager(BaseSettings({ZigZag(170.0f)}));  // pieces run back to the left
    tm->Generate(50.0f);
    // The repeated call checks that the warning isn't logged again: the count below covers both
    // calls.
    tm->Generate(50.0f);
    EXPECT_LE(tm->Pool.TerrainPieces.size(), 4u);
    EXPECT_EQ(log.Count("stopped advancing"), 1);
}

TEST_F(PiecesTest, RemoveTerrainObjectEditorDestroysTheNamedManagerObject) {
    auto tm = Manager(BaseSettings({ZigZag()}));
    tm->Generate(10.0f);
    // The handle is taken while the piece still exists, so its state afterwards shows whether the
    // piece went with the manager object.
    Ref<GameObject> piece = tm->Pool.TerrainPieces[0]->TerrainObject;
    tm->RemoveTerrainObjectEditor();
    engine.Tick(0.0);
    EXPECT_EQ(CountObjectsNamed(TerrainManager::managerName), 0);
    EXPECT_FALSE(piece);  // pieces live under it
}
