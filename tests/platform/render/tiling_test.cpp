/*
 * Checks SplitIntoTextureTiles, which cuts triangles whose UVs run past one texture tile into
 * pieces that each stay within 0 to 1. The table-driven test compares total area and UVs for whole
 * quads, including negative and reversed ranges. The other two look at the seam between
 * neighbouring triangles, at indices out of range and at clamping instead of repeating.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/graphics.h"

using namespace rov;

namespace {
// Sums unsigned triangle areas, so winding does not matter and overlapping pieces add up instead
// of cancelling. A gap lowers the total and an overlap raises it.
float Area(const std::vector<RawVertex>& v, const std::vector<int>& idx) {
    float a = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const auto &p = v[size_t(idx[i])].position, &q = v[size_t(idx[i + 1])].position,
                   &r = v[size_t(idx[i + 2])].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
}

struct SplitCase {
    const char* name;
    float u0, v0, u1, v1;  // UV range across a 100x100 pixel quad
    // Two triangles per tile touched is the natural count: a 3x2 range touches 6 tiles and gives
    // 12. It is a lower bound, so a finer split passes as well.
    size_t minTriangles;
};
class Split : public ::testing::TestWithParam<SplitCase> {};
}  // namespace

TEST_P(Split, PiecesCoverTheQuadOnceWithUVsInsideOneTile) {
    const SplitCase& c = GetParam();
    Color8 white{255, 255, 255, 255};
    RawVertex quad[4] = {{{0, 0}, white, {c.u0, c.v0}},
                         {{100, 0}, white, {c.u1, c.v0}},
                         {{100, 100}, white, {c.u1, c.v1}},
                         {{0, 100}, white, {c.u0, c.v1}}};
    int idx[6] = {0, 1, 2, 2, 3, 0};
    std::vector<RawVertex> out;
    std::vector<int> outIdx;
    SplitIntoTextureTiles(quad, 4, idx, 6, out, outIdx);
    EXPECT_NEAR(Area(out, outIdx), 10000.0f, 1.0f);
    EXPECT_GE(outIdx.size() / 3, c.minTriangles);
    for (size_t t = 0; t + 2 < outIdx.size(); t += 3) {
        // The UVs are averaged over the triangle because a corner on a tile border may rightly be
        // 0 or 1. The centre lies inside the tile, where the wrapped value is unambiguous.
        float su = 0, sv = 0;
        for (int k = 0; k < 3; ++k) {
            const RawVertex& v = out[size_t(outIdx[t + k])];
            ASSERT_GE(v.tex_coord.x, 0.0f);
            ASSERT_LE(v.tex_coord.x, 1.0f);
            ASSERT_GE(v.tex_coord.y, 0.0f);
            ASSERT_LE(v.tex_coord.y, 1.0f);
            su += v.tex_coord.x;
            sv += v.tex_coord.y;
        }
        // The wrapped UV of each piece must still match its position on the quad.
        float px = 0, py = 0;
        for (int k = 0; k < 3; ++k) {
            px += out[size_t(outIdx[t + k])].position.x / 3;
            py += out[size_t(outIdx[t + k])].position.y / 3;
        }
        // UV is linear in position, so the centre's UV follows from its place on the quad. In the
        // "negative" case px = 10 gives u = -1.3, and u - floor(u) = -1.3 + 2 = 0.7; truncating
        // instead would give -0.3.
        float u = c.u0 + (c.u1 - c.u0) * px / 100, v = c.v0 + (c.v1 - c.v0) * py / 100;
        EXPECT_NEAR(su / 3, u - std::floor(u), 1e-3f);
        EXPECT_NEAR(sv / 3, v - std::floor(v), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Split,
                         ::testing::Values(SplitCase{"inside_one_tile", 0, 0, 1, 1, 2},
                                           SplitCase{"three_by_two", 0, 0, 3, 2, 12},
                                           SplitCase{"offset_fraction", 0.25f, 0.5f, 2.25f, 1.5f, 8},
                                           SplitCase{"negative", -1.5f, -0.5f, 0.5f, 0.5f, 8},
                                           SplitCase{"reversed", 2, 1, 0, 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitTiles, SharedEdgesAreCutAtIdenticalPoints) {
    // Two triangles sharing the diagonal, listed in opposite directions: every cut point on the
    // diagonal must appear bit-identically in both, or the rasteriser can open a crack.
    Color8 w{255, 255, 255, 255};
    RawVertex v[4] = {
        {{0, 0}, w, {0, 0}}, {{97, 0}, w, {3.3f, 0}}, {{97, 61}, w, {3.3f, 2.7f}}, {{0, 61}, w, {0, 2.7f}}};
    int idx[6] = {0, 1, 2, 2, 3, 0};
    std::vector<RawVertex> a, b;
    std::vector<int> ia, ib;
    // Each triangle is split in its own call, so nothing can be shared between the results except
    // through equal arithmetic.
    SplitIntoTextureTiles(v, 4, idx, 3, a, ia);
    SplitIntoTextureTiles(v, 4, idx + 3, 3, b, ib);
    // The tolerance merely picks out the vertices near the diagonal; the comparison below uses
    // exact equality.
    auto onDiagonal = [](const RawVertex& p) {
        return std::fabs(p.position.y * 97 - p.position.x * 61) < 1e-2f;
    };
    int shared = 0;
    for (auto& p : a) {
        if (!onDiagonal(p)) continue;
        bool found = false;
        for (auto& q : b) found |= (q.position.x == p.position.x && q.position.y == p.position.y);
        EXPECT_TRUE(found) << p.position.x << "," << p.position.y;
        ++shared;
    }
    // Guards against a test that finds nothing to compare. The diagonal crosses u = 1, 2, 3 and v
    // = 1, 2, which makes five cuts besides its two ends.
    EXPECT_GT(shared, 4);
}

TEST(SplitTiles, BadIndicesAreDroppedAndClampPinsToTheEdge) {
    Color8 w{255, 255, 255, 255};
    RawVertex v[3] = {{{0, 0}, w, {0, 0}}, {{30, 0}, w, {3, 0}}, {{0, 10}, w, {0, 1}}};
    int bad[3] = {0, 1, 7};
    std::vector<RawVertex> out;
    std::vector<int> idx;
    // Index 7 is past the three vertices, so the whole triangle goes, not just that corner.
    SplitIntoTextureTiles(v, 3, bad, 3, out, idx);
    EXPECT_TRUE(idx.empty());
    int good[3] = {0, 1, 2};
    SplitIntoTextureTiles(v, 3, good, 3, out, idx, /*repeat=*/false);
    for (int i : idx) {
        const RawVertex& p = out[size_t(i)];
        // U runs from 0 to 3 over 30 pixels, so the first tile ends at x = 10; the extra half
        // pixel keeps border vertices out of the check.
        if (p.position.x > 10.5f) {
            EXPECT_NEAR(p.tex_coord.x, 1.0f, 1e-3f);  // past the first tile: the edge texel
        }
    }
}
