// The three planes of a terrain piece: where their vertices land, how textures map onto them,
// and the ground collider along the top strip's front edge.
#include "pieces_fixture.h"

using namespace rov;
using namespace rov::pieces_test;

namespace {

// Turns an offset that starts at a piece's origin by the piece's angle. The expectations add the
// origin after the turn, so they state that the origin is the pivot and stays where it is.
Vector3 Rot(Vector3 v, float angle) {
    return TransformHelpers::RotateVertex(v, angle);
}

// Each case pairs an angle with an origin. The two flat cases separate a wrong translation from a
// wrong rotation, and the two tilted ones cover both signs of the angle.
struct PlaneCase {
    const char* name;
    float angle;
    Vector3 origin;
};

class PlaneGeometry : public PiecesTest, public ::testing::WithParamInterface<PlaneCase> {};

}  // namespace

// One zig-zag piece rises 2 over 5 units; the front hangs 20 below it, the detail band 0.8 below
// its own start, and the top strip lies 1.5 deep behind the front edge.
TEST_P(PlaneGeometry, PlanesStartOnTheirOriginAndKeepTheirShapeWhenRotated) {
    const PlaneCase& c = GetParam();
    Settings s = BaseSettings({ZigZag(c.angle)});
    auto vg = Generator(s);

    MeshPiece front(vg.get(), MeshPlane::Front, &s);
    // The key vertices have to exist before Create shapes the outline from them. The detail and
    // top planes below do not draw their own: they are handed the front's, which is what makes all
    // three outlines agree.
    front.PopulateKeyVerticies(MeshPlane::Front);
    front.Create(c.origin, c.angle);
    ASSERT_EQ(front.KeyTopVerticies.size(), 2u);
    ASSERT_EQ(front.RotatedPlaneVerticies.size(), 12u);  // 6 outline points, lower and upper
    EXPECT_VEC_NEAR(front.TopLeftCorner(), c.origin);
    // The offset is rotated first and then moved to the origin. For flat_elsewhere, with origin
    // (12.5, -3, 0.5), this gives a bottom left of (12.5, -23, 0.5) and a top right of (17.5, -1,
    // 0.5).
    EXPECT_VEC_NEAR(front.BottomLeftCorner(), c.origin + Rot({0, -20, 0}, c.angle));
    EXPECT_VEC_NEAR(front.TopRightCorner(), c.origin + Rot({5, 2, 0}, c.angle));
    EXPECT_VEC_NEAR(front.BottomRightCorner(), c.origin + Rot({5, -18, 0}, c.angle));
    EXPECT_VEC_NEAR(front.StartTopMesh(), c.origin);

    MeshPiece detail(vg.get(), MeshPlane::Detail, &s);
    // DetailPlaneOffset is added to the start unrotated, so it shifts the plane in world axes at
    // any angle. From the origin with angle 0, the detail's top left is (0, 0.1, -0.2) and its
    // bottom left (0, -0.7, -0.2).
    detail.Create(c.origin + s.DetailPlaneOffset, c.angle, front.KeyTopVerticies);
    ASSERT_EQ(detail.RotatedPlaneVerticies.size(), 12u);
    EXPECT_VEC_NEAR(detail.TopLeftCorner(), c.origin + s.DetailPlaneOffset);
    EXPECT_VEC_NEAR(detail.BottomLeftCorner(), c.origin + s.DetailPlaneOffset + Rot({0, -0.8f, 0}, c.angle));
    // Comparing with the front's own corner, not with a computed one, ties the two outlines
    // together: a detail plane that drew new key vertices would drift off the front here.
    EXPECT_VEC_NEAR(detail.TopRightCorner(), front.TopRightCorner() + s.DetailPlaneOffset);

    MeshPiece top(vg.get(), MeshPlane::Top, &s);
    top.Create(front.StartTopMesh(), c.angle, front.KeyTopVerticies);
    ASSERT_EQ(top.RotatedPlaneVerticies.size(), 12u);
    // Vertices come in pairs, and i | 1 rounds an even index up to the odd one after it. Strip
    // vertices 4 and 5 are thus both compared with front vertex 5, an upper outline point; the
    // front's lower vertices play no part.
    for (size_t i = 0; i < top.RotatedPlaneVerticies.size(); ++i) {
        const Vector3 v = top.RotatedPlaneVerticies[i];
        // Even vertices: the front edge, exactly on the front plane's outline; odd: 1.5 behind it.
        const Vector3 edge = front.RotatedPlaneVerticies[i | 1];
        EXPECT_VEC_NEAR(v, edge + Vector3(0, 0, i % 2 ? 1.5f : 0.0f)) << "vertex " << i;
    }
}

// The generator lambda turns each case's name into the test's suffix. GoogleTest accepts only
// unique names made of letters, digits and underscores there, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Planes, PlaneGeometry,
                         ::testing::Values(PlaneCase{"flat_at_origin", 0, {0, 0, 0}},
                                           PlaneCase{"flat_elsewhere", 0, {12.5f, -3, 0.5f}},
                                           PlaneCase{"uphill", 20, {4, 1, 0}},
                                           PlaneCase{"downhill", -35, {-7, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PiecesTest, TrianglesPairUpNeighbouringColumnsOfThePlane) {
    Settings s = BaseSettings({ZigZag()});
    auto vg = Generator(s);
    MeshPiece front(vg.get(), MeshPlane::Front, &s);
    front.PopulateKeyVerticies(MeshPlane::Front);
    front.Create({}, 0);
    ASSERT_TRUE(front.mesh);
    // The reference points into the mesh owned by the front piece, so the piece has to outlive its
    // use. The size is asserted before the loop because the iterator ranges below would otherwise
    // run past the end.
    const std::vector<int>& t = front.mesh->triangles();
    ASSERT_EQ(t.size(), 5u * 6u);  // 5 columns between 6 outline points, two triangles each
    for (int col = 0; col < 5; ++col) {
        const int i = col * 2;
        // Column 1 has i = 2 and must give 2, 3, 5 and 5, 4, 2: lower left, upper left, upper
        // right, then upper right, lower right, lower left. Both triangles run clockwise when x
        // points right and y up, so they face the same way.
        const std::vector<int> want{i, i + 1, i + 3, i + 3, i + 2, i};
        EXPECT_EQ(std::vector<int>(t.begin() + col * 6, t.begin() + col * 6 + 6), want) << "column " << col;
    }
    EXPECT_EQ(front.mesh->uv().size(), front.mesh->vertices().size());
}

// ---- texture mapping ---------------------------------------------------------------------

namespace {

// The expectation is a plain function pointer, so it can capture nothing and sees just the plane's
// vertices and an index. That is why the tiling, texture size and plane heights are written out as
// numbers in the functions below.
struct MappingCase {
    const char* name;
    MeshPlane plane;
    bool follow;
    float rotation;
    bool textured;
    // Expected (u, v) of vertex i of the plane.
    Vector2 (*expect)(const std::vector<Vector3>& vs, size_t i);
};

// Texture 256 x 128 pixels, tiling 2 across and 4 up; without a texture W = H = 1.
Vector2 Planar(const std::vector<Vector3>& vs, size_t i) {
    // Position times tiling divided by texture size, on each axis. The front's first upper vertex
    // lies at (3, 1), which gives u = 3 * 2 / 256 = 0.0234 and v = 1 * 4 / 128 = 0.03125.
    return {vs[i].x * 2 / 256, vs[i].y * 4 / 128};
}
Vector2 PlanarUntextured(const std::vector<Vector3>& vs, size_t i) {
    // With a width and height of 1 the division drops out, so the vertex at (3, 1) gets (6, 4). A
    // material without a texture must still yield finite coordinates.
    return {vs[i].x * 2, vs[i].y * 4};
}
Vector2 FrontFollow(const std::vector<Vector3>& vs, size_t i) {
    // When the texture follows the curve, v no longer depends on the vertex's y. Upper vertices
    // get 1 and lower ones -20 * 4 / 128 = -0.625, from the plane height alone, while u still
    // comes from x.
    return {vs[i].x * 2 / 256, i % 2 ? 1.0f : -20.0f * 4 / 128};
}
Vector2 DetailFollow(const std::vector<Vector3>& vs, size_t i) {
    // The same rule as for the front, with the detail band's height of 0.8: the lower edge gets
    // -0.8 * 4 / 128 = -0.025.
    return {vs[i].x * 2 / 256, i % 2 ? 1.0f : -0.8f * 4 / 128};
}
Vector2 PlanarTurned(const std::vector<Vector3>& vs, size_t i) {
    // The turn is applied to the finished pair, after tiling and division by the texture size, and
    // pivots on (0, 0) in texture space. Turning the position first would differ, because the two
    // axes are scaled differently.
    return Planar(vs, i).Rotated(90);
}
Vector2 TopStrip(const std::vector<Vector3>& vs, size_t i) {
    // The length starts at the first vertex's x, not at 0, and adds the distance between
    // consecutive vertices, so it also counts the zig-zag across the strip. From x = 3, vertex 1
    // lies 1.5 behind vertex 0, giving a length of 4.5 and u = 4.5 * 2 / 256 = 0.0352.
    float length = vs[0].x;
    for (size_t k = 1; k <= i; ++k) length += Vector2::Distance(vs[k], vs[k - 1]);
    return {length * 2 / 256, vs[i].z * 4 / 128};
}

class Mapping : public PiecesTest, public ::testing::WithParamInterface<MappingCase> {};

}  // namespace

TEST_P(Mapping, TextureCoordinatesFollowThePlanesMapping) {
    const MappingCase& c = GetParam();
    Settings s = BaseSettings({ZigZag(15.0f)});
    auto tex = std::make_shared<Texture>();
    tex->width = 256;
    tex->height = 128;
    auto mat = std::make_shared<Material>();
    // The material itself is present in every case; just its texture is left out in the untextured
    // one. That exercises the fallback size rather than a null material.
    if (c.textured) mat->mainTexture = tex;
    s.MainMaterial = s.DetailMaterial = s.TopMaterial = mat;
    s.MainMaterialXTiling = s.DetailMaterialXTiling = s.TopMaterialXTiling = 2;
    s.MainMaterialYTiling = s.DetailMaterialYTiling = s.TopMaterialYTiling = 4;
    s.MainMaterialRotation = s.DetailMaterialRotation = s.TopMaterialRotation = c.rotation;
    // Only the main and detail planes have this switch set. The top strip's case passes follow =
    // true, but its expectation measures length along the strip whatever the other two planes do.
    s.MainPlaneFollowTerrainCurve = s.DetailPlaneFollowTerrainCurve = c.follow;
    s.OriginalStartPoint = {0, 0, 2};  // a start depth other than 0 shows up in the top strip's v
    auto vg = Generator(s);

    MeshPiece front(vg.get(), MeshPlane::Front, &s);
    front.PopulateKeyVerticies(MeshPlane::Front);
    front.Create({3, 1, 2}, 15.0f);
    MeshPiece piece(vg.get(), c.plane, &s);
    if (c.plane == MeshPlane::Front) {
        // For the front cases a second front piece is built from copied key vertices instead of
        // populating them again, so it has the same outline as the first.
        piece.KeyTopVerticies = front.KeyTopVerticies;
        piece.Create({3, 1, 2}, 15.0f);
    } else {
        // The strip starts where the front says its top begins, and the detail band at the shared
        // origin plus its offset, here (3, 1.1, 1.8). Both need the front to have been created
        // first.
        piece.Create(
            c.plane == MeshPlane::Top ? front.StartTopMesh() : Vector3{3, 1, 2} + s.DetailPlaneOffset, 15.0f,
            front.KeyTopVerticies);
    }
    ASSERT_TRUE(piece.mesh);
    const std::vector<Vector3>& vs = piece.RotatedPlaneVerticies;
    const std::vector<Vector2>& uv = piece.mesh->uv();
    ASSERT_EQ(uv.size(), vs.size());
    for (size_t i = 0; i < vs.size(); ++i) {
        const Vector2 want = c.expect(vs, i);
        // A tolerance of 1e-4 in u corresponds to 0.0128 units in x, since 1e-4 * 256 / 2 =
        // 0.0128. A vertex mapped from its neighbour's position, about one unit away, would be
        // caught.
        EXPECT_NEAR(uv[i].x, want.x, 1e-4f) << "u of vertex " << i;
        EXPECT_NEAR(uv[i].y, want.y, 1e-4f) << "v of vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planes, Mapping,
    ::testing::Values(MappingCase{"front_planar", MeshPlane::Front, false, 0, true, Planar},
                      MappingCase{"front_untextured", MeshPlane::Front, false, 0, false, PlanarUntextured},
                      MappingCase{"front_follows_curve", MeshPlane::Front, true, 0, true, FrontFollow},
                      MappingCase{"front_rotated", MeshPlane::Front, false, 90, true, PlanarTurned},
                      MappingCase{"detail_planar", MeshPlane::Detail, false, 0, true, Planar},
                      MappingCase{"detail_follows_curve", MeshPlane::Detail, true, 0, true, DetailFollow},
                      MappingCase{"top_runs_with_length", MeshPlane::Top, true, 0, true, TopStrip}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ground collider -----------------------------------------------------------------------

namespace {
struct ColliderCase {
    const char* name;
    // The strip's depth decides whether its back edge also ends up in the collider. The limit is
    // exclusive: a depth of exactly 0.1 still gives 6 points, and 0.05 gives 12.
    float topPlaneHeight;
    size_t points;  // the 6 front-edge points, or all 12 when the back edge is within 0.1
};
class GroundEdge : public PiecesTest, public ::testing::WithParamInterface<ColliderCase> {};
}  // namespace

TEST_P(GroundEdge, OnlyTheStripsFrontEdgeBecomesColliderPoints) {
    const ColliderCase& c = GetParam();
    Settings s = BaseSettings({ZigZag(10.0f)});
    s.TopPlaneHeight = c.topPlaneHeight;
    auto tm = Manager(s);
    tm->Generate(1.0f);
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), 1u);
    const TerrainPiece& piece = *tm->Pool.TerrainPieces[0];
    ASSERT_TRUE(piece.TopMesh());
    ASSERT_TRUE(piece.TopMesh()->polyCollider);
    const std::vector<Vector2>& pts = piece.TopMesh()->polyCollider->points();
    ASSERT_EQ(pts.size(), c.points);
    // The odd vertices 1, 3, ... 11 of the front are its upper outline, so point k is compared
    // with vertex 2k + 1. For the thin strip the test fixes just the number of points, not their
    // order.
    if (c.points == 6) {
        const auto& front = piece.FrontMesh()->RotatedPlaneVerticies;
        for (size_t k = 0; k < pts.size(); ++k) {
            EXPECT_NEAR(pts[k].x, front[2 * k + 1].x, 1e-5f) << "point " << k;
            EXPECT_NEAR(pts[k].y, front[2 * k + 1].y, 1e-5f) << "point " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, GroundEdge,
                         ::testing::Values(ColliderCase{"deep_strip", 1.5f, 6},
                                           ColliderCase{"exactly_0_1", 0.1f, 6},
                                           ColliderCase{"thinner_than_0_1", 0.05f, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// The collider and renderer flags are independent, and the strip exists as soon as one of them is
// set. All four combinations are listed, so a change to either condition shows up in one of them.
struct TopFlagsCase {
    const char* name;
    bool collider, renderer;
    bool hasTopMesh, hasCollider, hasRenderer;
};
class TopFlags : public PiecesTest, public ::testing::WithParamInterface<TopFlagsCase> {};
}  // namespace

TEST_P(TopFlags, TheStripGetsOnlyWhatTheSettingsAskFor) {
    const TopFlagsCase& c = GetParam();
    Settings s = BaseSettings({ZigZag()});
    s.DrawTopMeshCollider = c.collider;
    s.DrawTopMeshRenderer = c.renderer;
    auto tm = Manager(s);
    tm->Generate(1.0f);
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), 1u);
    MeshPiece* top = tm->Pool.TerrainPieces[0]->TopMesh();
    ASSERT_EQ(top != nullptr, c.hasTopMesh);
    // With both flags off there is no strip object to inspect, so the case ends here. The check on
    // the front's collider below therefore runs for the other three cases.
    if (!top) return;
    EXPECT_EQ(top->MeshObject->GetComponent<EdgeCollider2D>() != nullptr, c.hasCollider);
    EXPECT_EQ(top->MeshObject->GetComponent<MeshRenderer>() != nullptr, c.hasRenderer);
    EXPECT_EQ(tm->Pool.TerrainPieces[0]->FrontMesh()->MeshObject->GetComponent<EdgeCollider2D>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Flags, TopFlags,
                         ::testing::Values(TopFlagsCase{"both", true, true, true, true, true},
                                           TopFlagsCase{"collider_only", true, false, true, true, false},
                                           TopFlagsCase{"renderer_only", false, true, true, false, true},
                                           TopFlagsCase{"neither", false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PiecesTest, GroundUsesTheRunningLevelsMaterialAndIsTaggedGround) {
    auto moon = PhysicsMaterial2D::Create(0.3f, 0.1f, "moon");
    int askedFor = 0;
    // The hook is static and this lambda refers to local variables, so it must not outlive the
    // test body. It is cleared further down, and the fixture's TearDown clears it too if an
    // assertion ends the test early.
    MeshPiece::groundMaterialForLevel = [&](int level) {
        askedFor = level;
        return level == 5 ? moon : nullptr;
    };
    Settings s = BaseSettings({ZigZag()});
    // The level reaches the hook by way of the vertex generator that the helper builds. The hook
    // returns a material for level 5 alone, so a default level of 1 would fail both checks that
    // follow.
    auto tm = Manager(s, 5);
    tm->Generate(1.0f);
    ASSERT_EQ(tm->Pool.TerrainPieces.size(), 1u);
    const TerrainPiece& piece = *tm->Pool.TerrainPieces[0];
    EXPECT_EQ(askedFor, 5);
    EXPECT_EQ(piece.TopMesh()->polyCollider->sharedMaterial(), moon);
    ASSERT_EQ(piece.MeshPieces.size(), 3u);
    for (const auto& m : piece.MeshPieces) {
        EXPECT_EQ(m->MeshObject->name, "MeshPiece");
        EXPECT_EQ(m->MeshObject->tag, "Ground");
        EXPECT_EQ(m->MeshObject->layer, 9);
        EXPECT_EQ(m->MeshObject->transform()->parent(), piece.TerrainObject->transform());
    }

    // Without the game manager's materials the collider keeps the physics default.
    MeshPiece::groundMaterialForLevel = nullptr;
    auto plain = Manager(BaseSettings({ZigZag()}), 5);
    plain->Generate(1.0f);
    EXPECT_EQ(plain->Pool.TerrainPieces[0]->TopMesh()->polyCollider->sharedMaterial(), nullptr);
}

TEST_F(PiecesTest, FrontAndDetailDrawInTheirOrderWithoutChangingASharedMaterial) {
    Settings s = BaseSettings({ZigZag()});
    // Sharing one material makes a stray write visible: if the front or detail plane set its queue
    // on the material itself, the top strip would report the changed value too, and
    // shared->renderQueue would no longer be 0.
    auto shared = std::make_shared<Material>();  // one material on every plane, queue 0
    s.MainMaterial = s.DetailMaterial = s.TopMaterial = shared;
    auto tm = Manager(s);
    tm->Generate(1.0f);
    const TerrainPiece& piece = *tm->Pool.TerrainPieces[0];
    EXPECT_EQ(piece.FrontMesh()->meshRenderer->renderQueue(), RenderQueue::FrontPlane);
    EXPECT_EQ(piece.DetailMesh()->meshRenderer->renderQueue(), RenderQueue::DetailPlane);
    EXPECT_EQ(piece.TopMesh()->meshRenderer->renderQueue(), 0);
    EXPECT_EQ(shared->renderQueue, 0);
    EXPECT_EQ(piece.TopMesh()->meshRenderer->sharedMaterial, shared);
}

TEST_F(PiecesTest, ABallDroppedOnGeneratedGroundComesToRestOnTheEdge) {
    // A rise of 0 puts the low and high key vertices at the same height, which turns the zig-zag
    // into level ground.
    Settings s = BaseSettings({ZigZag(0.0f, 10.0f, 5.0f, 0.0f)}, {0, -2, 0});  // flat ground at y = -2
    auto tm = Manager(s);
    tm->Generate(30.0f);
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->localPosition = {12.3f, 1.0f, 0.0f};
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    // 150 steps of 0.02 seconds are 3 seconds of simulation. The ball's centre has to fall from
    // 1.0 to the ground height plus its radius, -2 + 0.3 = -1.7, and x = 12.3 lies between two
    // outline vertices, so it rests on a segment rather than a point.
    for (int i = 0; i < 150; ++i) engine.Tick(0.02);
    EXPECT_NEAR(ball->transform()->position().y, -1.7f, 0.05f);
    EXPECT_NEAR(ball->transform()->position().x, 12.3f, 0.05f);
}

// The front plane tells the renderer a box it fills without a gap, so whatever the opaque
// ground covers is not drawn behind it. Every point of that box must lie in one of its drawn
// triangles, on flat and turned pieces alike; the see-through planes promise nothing.
TEST_F(PiecesTest, TheFrontsSolidBoxLiesInsideItsTriangles) {
    // Each cross product tells on which side of an edge p lies; p is inside when all three share a
    // sign, whichever way the triangle winds. For (0,0), (0,2), (2,2) and p = (0.5, 1.5) they are
    // -1, -1 and -2. The small eps lets points on a shared edge count.
    auto inside = [](Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
        auto side = [&](Vector2 u, Vector2 v) {
            return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
        };
        const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
        const float eps = 1e-4f;
        return (d1 >= -eps && d2 >= -eps && d3 >= -eps) || (d1 <= eps && d2 <= eps && d3 <= eps);
    };
    // Gently turned pieces (a steep turn of a 20-unit-deep front leaves no box across its width).
    for (float angle : {0.0f, 4.0f, -6.0f}) {
        Settings s = BaseSettings({ZigZag(angle)});
        auto vg = Generator(s);
        MeshPiece front(vg.get(), MeshPlane::Front, &s);
        front.PopulateKeyVerticies(MeshPlane::Front);
        front.Create({3, 1, 0}, angle);
        ASSERT_TRUE(front.mesh);
        const std::optional<Rect> box = front.mesh->solidBox();
        ASSERT_TRUE(box) << "angle " << angle;
        // The minimum size keeps the test from passing on a tiny box, for which the point checks
        // below would prove next to nothing.
        EXPECT_GT(box->width, 1.0f) << "angle " << angle;
        EXPECT_GT(box->height, 10.0f) << "angle " << angle;
        const auto& v = front.mesh->vertices();
        const auto& t = front.mesh->triangles();
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                // The 21 by 21 grid includes the box's corners and edges, where a box that is
                // slightly too large would first stick out of the outline.
                const Vector2 p{box->x + box->width * float(i) / 20, box->y + box->height * float(j) / 20};
                bool found = false;
                for (size_t k = 0; k + 2 < t.size() && !found; k += 3)
                    found = inside(p, Vector2(v[size_t(t[k])]), Vector2(v[size_t(t[k + 1])]),
                                   Vector2(v[size_t(t[k + 2])]));
                EXPECT_TRUE(found) << "angle " << angle << ": (" << p.x << ", " << p.y << ") is not drawn";
            }

        MeshPiece detail(vg.get(), MeshPlane::Detail, &s);
        detail.Create(Vector3{3, 1, 0} + s.DetailPlaneOffset, angle, front.KeyTopVerticies);
        MeshPiece top(vg.get(), MeshPlane::Top, &s);
        top.Create(front.StartTopMesh(), angle, front.KeyTopVerticies);
        ASSERT_TRUE(detail.mesh && top.mesh);
        // An empty optional is required here: a box reported by either of these planes would let
        // the renderer leave out things that should show through them.
        EXPECT_FALSE(detail.mesh->solidBox());
        EXPECT_FALSE(top.mesh->solidBox());
    }
}
