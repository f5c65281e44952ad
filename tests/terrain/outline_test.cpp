/*
 * Checks the geometry steps that turn sparse key vertices into a drawable outline. Key points go
 * through a VertexGenerator, which fills each gap with cosine-eased points at its current
 * CalculatedVertexSpacing. Two outlines are then interleaved into a plane, and static helpers
 * shift, rotate or measure the resulting points. Most tests use hand-written keys and set the
 * spacing themselves; one takes both from a generated piece.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/transform_helpers.h"
#include "terrain/vertex_generator.h"
#include "terrain_fixtures.h"

namespace rov {
namespace {

using test::Rule;
using test::SettingsWith;

struct CosineCase {
    float y1, y2, mu, expected;
};

// The blend weight is (1 - cos(mu * pi)) / 2. At mu 0.25 it is about 0.146, so going from 10 to 0
// gives about 8.54. Equal ends must stay flat for any mu.
TEST(TransformHelpers, CosineInterpolate) {
    const CosineCase cases[] = {
        {0, 10, 0.5f, 5},
        {0, 10, 0, 0},
        {0, 10, 1, 10},
        {10, 0, 0.25f, 10.0f - 10.0f * (1.0f - std::sqrt(0.5f)) * 0.5f},  // eased, not linear 7.5
        {-2, 2, 0.5f, 0},
        {3, 3, 0.7f, 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TransformHelpers::CosineInterpolate(c.y1, c.y2, c.mu), c.expected, 1e-5f)
            << c.y1 << " -> " << c.y2 << " at " << c.mu;
}

// Counts of the smoothed outline: each pair gets ceil(ceil(dx) / spacing) sub-steps.
struct CountCase {
    const char* name;
    std::vector<float> keyXs;
    float spacing;
    size_t expected;
};

class SmoothedOutline : public ::testing::TestWithParam<CountCase> {};

// With two or more keys the total is the sum of the sub-steps plus one, because neighbouring pairs
// share a key: gaps of 4 and 6 at spacing 1 give 4 + 6 + 1 = 11. A single key has no pair and
// yields nothing.
TEST_P(SmoothedOutline, Count) {
    const CountCase& c = GetParam();
    VertexGenerator vg(SettingsWith({Rule(TerrainStyle::Repeated, TerrainLength::Infinite, 0, 1, 4, 4, 8)}),
                       1);
    // Set by hand because no piece is generated here, and the generator takes its spacing from a
    // rule only when it generates one.
    vg.CalculatedVertexSpacing = c.spacing;
    std::vector<Vector3> keys;
    for (size_t i = 0; i < c.keyXs.size(); ++i)
        keys.emplace_back(c.keyXs[i], static_cast<float>(i % 2), 0.0f);
    auto all = vg.GenerateCalculatedVertices(keys);
    EXPECT_EQ(all.size(), c.expected);
    if (!all.empty()) {
        EXPECT_EQ(all.front(), keys.front());
        EXPECT_EQ(all.back(), keys.back());
        // Strictly rising x also catches a shared key that is emitted twice, once as the end of
        // one pair and once as the start of the next.
        for (size_t i = 1; i < all.size(); ++i) EXPECT_GT(all[i].x, all[i - 1].x) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothedOutline,
    ::testing::Values(CountCase{"NoKeys", {}, 1, 0}, CountCase{"OneKey", {3}, 1, 0},
                      CountCase{"UnitSpacing", {0, 4}, 1, 5}, CountCase{"TwoPairs", {0, 4, 10}, 1, 11},
                      CountCase{"FractionalGapRoundsUp", {0, 2.5f}, 1, 4},        // ceil(2.5) = 3 sub-steps
                      CountCase{"GapRoundedBeforeDividing", {0, 2.5f}, 0.5f, 7},  // ceil(2.5) / 0.5 = 6
                      CountCase{"SpacingNotDividing", {0, 4}, 0.75f, 7},          // ceil(4 / 0.75) = 6
                      CountCase{"TwoSubSteps", {0, 4}, 3, 3},
                      CountCase{"SpacingWiderThanGap", {0, 4}, 5, 2},   // one sub-step: nothing between
                      CountCase{"BeforeFirstPiece", {0, 4, 8}, 0, 3}),  // no spacing yet: keys only
    [](const auto& info) { return std::string(info.param.name); });

// Over a rise of 8 in four sub-steps the heights are about 0, 1.17, 4, 6.83 and 8: slow near the
// keys, steep in the middle, while x moves by an even 1.
TEST(SmoothedOutlineValues, EvenXsCosineHeightsAndTheStartDepth) {
    VertexGenerator vg(
        SettingsWith({Rule(TerrainStyle::Repeated, TerrainLength::Infinite, 0, 1, 4, 4, 8)}, 2.5f), 1);
    vg.CalculatedVertexSpacing = 1;
    auto all = vg.GenerateCalculatedVertices({{10, 0, 2.5f}, {14, 8, 2.5f}});
    ASSERT_EQ(all.size(), 5u);
    const float ys[] = {0, 8 * (1 - std::sqrt(0.5f)) / 2, 4, 8 * (1 + std::sqrt(0.5f)) / 2, 8};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(all[i].x, 10.0f + static_cast<float>(i));
        EXPECT_NEAR(all[i].y, ys[i], 1e-5f) << i;
        EXPECT_EQ(all[i].z, 2.5f);
    }
}

TEST(SmoothedOutlineValues, PieceOutlineFromGeneratedKeys) {
    // Keys every 4 units at heights 1, 5, 1 with spacing 0.5: 8 sub-steps per pair.
    auto rule = Rule(TerrainStyle::Repeated, TerrainLength::Infinite, 1, 5, 4, 4, 12);
    // Generating the piece copies this value into the generator, so it replaces the builder's
    // default of 1 for the smoothing below.
    rule->CalculatedVertexSpacing = 0.5f;
    VertexGenerator vg(SettingsWith({rule}), 1);
    auto keys = vg.GenerateKeyVerticies(true);
    ASSERT_TRUE(keys);
    auto all = vg.GenerateCalculatedVertices(*keys);
    ASSERT_EQ(all.size(), 17u);
    // Two pairs of 8 sub-steps share the middle key, which gives 17 points and puts that key at
    // index 8.
    EXPECT_EQ(all[8], (*keys)[1]);
    EXPECT_FLOAT_EQ(all[4].y, 3.0f);  // halfway up the first slope
}

// Pairs are taken until either outline runs out, so the third lower vertex, which has no upper
// partner, is left out.
TEST(PlaneVerticies, InterleaveLowerThenUpper) {
    const std::vector<Vector3> lower = {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}};
    const std::vector<Vector3> upper = {{0, 1, 0}, {1, 2, 0}};
    auto plane = VertexGenerator::GetPlaneVerticies(lower, upper);
    const std::vector<Vector3> expected = {lower[0], upper[0], lower[1], upper[1]};
    EXPECT_EQ(plane, expected);
    EXPECT_EQ(VertexGenerator::GetPlaneVerticies({lower[0]}, upper).size(), 2u);  // lower runs out
}

// The shift is new start minus old start, here (10, -1, 5), and applies to every vertex, so (2, 3,
// 0) becomes (12, 2, 5). The last argument chooses between a shifted copy and changing the list
// itself.
TEST(TransformHelpers, MoveStartVertexCopiesOrShiftsInPlace) {
    std::vector<Vector3> v = {{1, 1, 0}, {2, 3, 0}};
    auto copy = TransformHelpers::MoveStartVertex(v, {1, 1, 0}, {11, 0, 5}, true);
    EXPECT_EQ(copy, (std::vector<Vector3>{{11, 0, 5}, {12, 2, 5}}));
    EXPECT_EQ(v[0], (Vector3{1, 1, 0}));  // untouched
    TransformHelpers::MoveStartVertex(v, {1, 1, 0}, {11, 0, 5}, false);
    EXPECT_EQ(v, copy);
}

// For Front and Detail the anchor is index 1: moving (0, 0) to (5, 5) carries the lower vertex
// from (0, -2) to (5, 3). For Top the anchor is index 0, so that lower vertex itself lands on (5,
// 5).
TEST(TransformHelpers, PlaneStartIsFirstUpperVertexExceptForTop) {
    struct Case {
        MeshPlane plane;
        Vector3 expectedFirst;
    };
    // Interleaved: lower (0,-2), upper (0,0), lower (1,-2), upper (1,1).
    const std::vector<Vector3> plane = {{0, -2, 0}, {0, 0, 0}, {1, -2, 0}, {1, 1, 0}};
    for (const Case& c : {Case{MeshPlane::Front, {5, 3, 0}}, Case{MeshPlane::Detail, {5, 3, 0}},
                          Case{MeshPlane::Top, {5, 5, 0}}}) {
        std::vector<Vector3> v = plane;
        auto moved = TransformHelpers::MoveStartVertex(v, {5, 5, 0}, true, c.plane);
        EXPECT_EQ(moved[0], c.expectedFirst) << static_cast<int>(c.plane);
        EXPECT_EQ(moved[c.plane == MeshPlane::Top ? 0 : 1], (Vector3{5, 5, 0}));
    }
    // A lone vertex has no index 1 to anchor on, so the list comes back unchanged.
    std::vector<Vector3> single = {{1, 1, 0}};
    EXPECT_EQ(TransformHelpers::MoveStartVertex(single, {9, 9, 0}, true, MeshPlane::Front), single);
}

TEST(TransformHelpers, RotateAndPointAlongLine) {
    const Vector3 v{1, 0, 3};
    EXPECT_EQ(TransformHelpers::RotateVertex(v, 0), v);
    const Vector3 r = TransformHelpers::RotateVertex(v, 90);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);  // counter-clockwise
    EXPECT_EQ(r.z, 3);
    auto list = TransformHelpers::RotateVertices({{2, 0, 0}, {0, 2, 0}}, -90);
    EXPECT_NEAR(list[0].y, -2, 1e-6f);
    EXPECT_NEAR(list[1].x, 2, 1e-6f);

    // The last argument is a distance, not a fraction. The line is 5 long with direction (0.6,
    // 0.8), so 2.5 units along it adds (1.5, 2).
    const Vector3 p = TransformHelpers::GetPointAlongLine({1, 1, 0}, {4, 5, 0}, 2.5f);
    EXPECT_NEAR(p.x, 2.5f, 1e-6f);
    EXPECT_NEAR(p.y, 3.0f, 1e-6f);
    // Coinciding ends give no direction to normalise; the start point is returned instead.
    EXPECT_EQ(TransformHelpers::GetPointAlongLine({1, 1, 0}, {1, 1, 0}, 2), (Vector3{1, 1, 0}));
}

}  // namespace
}  // namespace rov
