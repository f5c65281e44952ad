#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/random.h"
#include "platform/render/art.h"
#include "render_fixture.h"

using namespace rov;

namespace {
float Alpha(const Bitmap& img, int x, int y) {
    return img.GetPixel(x, y).a;
}
}  // namespace

TEST(Art, PackingRoundTripsAndMatchesTheTextureLayout) {
    EXPECT_EQ(PackRGBA(Color(1, 0, 0, 1)), 0xFF0000FFu);
    EXPECT_EQ(PackRGBA(Color(0, 0.5f, 1, 0)), 0x0080FF00u);
    EXPECT_EQ(PackRGBA(Color(2, -1, 0, 1)), 0xFF0000FFu);  // out-of-range channels clamp
    EXPECT_COLOR(UnpackRGBA(0x336699CCu), Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST(Art, CircleCoversItsInsideNotItsCornersWithSoftEdges) {
    Bitmap img(64, 64);
    art::FillCircle(img, {32, 32}, 20, Color::RGB(0xFF8800));
    EXPECT_FLOAT_EQ(Alpha(img, 32, 32), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(img, 32, 13), 1.0f);  // just inside the top
    EXPECT_FLOAT_EQ(Alpha(img, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(img, 32, 10), 0.0f);  // just outside
    EXPECT_COLOR(img.GetPixel(32, 32), Color::RGB(0xFF8800));
    // Anti-aliased rim: somewhere along the edge coverage is strictly between 0 and 1.
    int partial = 0;
    for (int x = 0; x < 64; ++x) {
        float a = Alpha(img, x, 20);
        partial += a > 0.05f && a < 0.95f;
    }
    EXPECT_GE(partial, 2);
    // Coverage adds up to the disc's area within a pixel or two's worth.
    float sum = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) sum += Alpha(img, x, y);
    EXPECT_NEAR(sum, Mathf::PI * 400, 15);
}

TEST(Art, RingRoundedRectAndPolygonCoverage) {
    Bitmap ring(64, 64);
    art::FillRing(ring, {32, 32}, 10, 20, Color::white());
    EXPECT_FLOAT_EQ(Alpha(ring, 32, 32), 0.0f);  // the hole
    EXPECT_FLOAT_EQ(Alpha(ring, 32, 17), 1.0f);  // in the band
    EXPECT_FLOAT_EQ(Alpha(ring, 2, 2), 0.0f);

    Bitmap rr(100, 60);
    art::FillRoundedRect(rr, {10, 10, 80, 40}, 15, Color::white());
    EXPECT_FLOAT_EQ(Alpha(rr, 50, 30), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(rr, 50, 10), 1.0f);  // middle of the top edge is square
    EXPECT_FLOAT_EQ(Alpha(rr, 10, 10), 0.0f);  // the corner is cut round
    EXPECT_FLOAT_EQ(Alpha(rr, 5, 30), 0.0f);

    Bitmap outline(100, 60);
    art::StrokeRoundedRect(outline, {10, 10, 80, 40}, 10, 4, Color::white());
    EXPECT_FLOAT_EQ(Alpha(outline, 50, 30), 0.0f);  // hollow
    EXPECT_FLOAT_EQ(Alpha(outline, 50, 11), 1.0f);  // the stroke lies inside the rectangle
    EXPECT_FLOAT_EQ(Alpha(outline, 50, 8), 0.0f);

    // A concave arrow: the notch stays empty.
    Bitmap poly(40, 40);
    art::FillPolygon(poly, {{5, 5}, {35, 5}, {35, 35}, {20, 15}, {5, 35}}, Color::white());
    EXPECT_FLOAT_EQ(Alpha(poly, 20, 8), 1.0f);
    EXPECT_FLOAT_EQ(Alpha(poly, 20, 30), 0.0f);
    EXPECT_FLOAT_EQ(Alpha(poly, 7, 25), 1.0f);               // left arm, clear of the notch's edge
    art::FillPolygon(poly, {{1, 1}, {2, 2}}, Color::red());  // too few points: nothing, no crash
}

TEST(Art, GradientsHitTheirEndColours) {
    Color top = Color::RGB(0x87CEEB), bottom = Color::RGB(0x1E3A5F);
    Bitmap lin = art::LinearGradient(4, 50, top, bottom);
    EXPECT_COLOR(lin.GetPixel(0, 0), top);
    EXPECT_COLOR(lin.GetPixel(3, 49), bottom);
    EXPECT_COLOR(lin.GetPixel(2, 24), Color::Lerp(top, bottom, 24.0f / 49));

    Bitmap rad = art::RadialGradient(40, 40, Color::white(), Color::black());
    EXPECT_COLOR(rad.GetPixel(20, 20), Color(0.98f, 0.98f, 0.98f, 1));
    EXPECT_COLOR(rad.GetPixel(0, 20), Color::black());

    // A gradient paint on a shape: colour follows position, coverage follows the shape.
    Bitmap img(20, 20);
    art::FillRoundedRect(img, {0, 0, 20, 20}, 0,
                         Paint::Linear({0, 0}, {20, 0}, Color::red(), Color(0, 0, 1, 1)));
    EXPECT_GT(img.GetPixel(1, 10).r, 0.85f);
    EXPECT_GT(img.GetPixel(18, 10).b, 0.85f);
    // Several stops.
    Paint three =
        Paint::Linear({0, 0}, {10, 0}, {{0, Color::red()}, {0.5f, Color::green()}, {1, Color(0, 0, 1, 1)}});
    EXPECT_COLOR(three.At(5, 0), Color::green());
    EXPECT_COLOR(three.At(-5, 0), Color::red());
    EXPECT_COLOR(three.At(50, 0), Color(0, 0, 1, 1));
}

TEST(Art, ValueNoiseTilesIsSeededAndStaysInRange) {
    const int w = 64, h = 32;
    art::NoiseParams p;
    p.cellsX = 4;
    p.cellsY = 2;
    p.octaves = 3;
    p.seed = 7;
    auto n = art::ValueNoise(w, h, p);
    ASSERT_EQ(n.size(), size_t(w * h));
    float lo = 1, hi = 0;
    for (float v : n) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.2f);  // not flat
    // Seamless: the step across the wrap (last column -> first) is no bigger than steps inside.
    float wrapStep = 0, innerStep = 0;
    for (int y = 0; y < h; ++y) {
        wrapStep = std::max(wrapStep, std::fabs(n[size_t(y * w + w - 1)] - n[size_t(y * w)]));
        for (int x = 1; x < w; ++x)
            innerStep = std::max(innerStep, std::fabs(n[size_t(y * w + x)] - n[size_t(y * w + x - 1)]));
    }
    EXPECT_LE(wrapStep, innerStep * 1.01f);
    float wrapStepY = 0;
    for (int x = 0; x < w; ++x)
        wrapStepY = std::max(wrapStepY, std::fabs(n[size_t((h - 1) * w + x)] - n[size_t(x)]));
    EXPECT_LT(wrapStepY, 0.25f);
    // Deterministic per seed, different across seeds.
    EXPECT_EQ(art::ValueNoise(w, h, p), n);
    p.seed = 8;
    EXPECT_NE(art::ValueNoise(w, h, p), n);
}

TEST(Art, CompositingIsSourceOver) {
    Bitmap dst(4, 4, Color(0, 0, 1, 1));
    Bitmap src(2, 2, Color(1, 0, 0, 0.5f));
    dst.Blit(src, 1, 1);
    EXPECT_COLOR(dst.GetPixel(1, 1), Color(0.5f, 0, 0.5f, 1));
    EXPECT_COLOR(dst.GetPixel(0, 0), Color(0, 0, 1, 1));
    // Onto transparent: the source colour survives at its own alpha.
    Bitmap clear(2, 2);
    clear.Blit(src, 0, 0);
    EXPECT_COLOR(clear.GetPixel(0, 0), Color(1, 0, 0, 0.5f));
    // Off the edge is clipped, not a crash.
    dst.Blit(src, 3, 3);
    dst.Blit(src, -5, 100);
    EXPECT_COLOR(dst.GetPixel(3, 3), Color(0.5f, 0, 0.5f, 1));

    // Scaled and rotated placement: a 10x2 bar turned 90 degrees stands upright.
    Bitmap canvas(20, 20);
    canvas.DrawImage(Bitmap(10, 2, Color::white()), {10, 10}, {1, 1}, 90);
    EXPECT_GT(Alpha(canvas, 10, 6), 0.9f);
    EXPECT_LT(Alpha(canvas, 15, 10), 0.1f);
}

TEST(Art, DropShadowBlurAndScaling) {
    Bitmap square(10, 10, Color::white());
    Bitmap shadowed = square.WithDropShadow({3, 3}, 4, Color(0, 0, 0, 0.5f), 8);
    EXPECT_EQ(shadowed.width(), 26);
    EXPECT_COLOR(shadowed.GetPixel(12, 12), Color::white());  // the shape itself on top
    EXPECT_GT(Alpha(shadowed, 20, 20), 0.05f);                // shadow beyond the shape's corner
    EXPECT_LT(shadowed.GetPixel(20, 20).r, 0.1f);             // and dark
    EXPECT_FLOAT_EQ(Alpha(shadowed, 0, 0), 0.0f);

    Bitmap half = Bitmap(8, 8, Color(1, 1, 1, 1)).Scaled(4, 4);
    EXPECT_COLOR(half.GetPixel(2, 2), Color::white());
    Bitmap checker(2, 1);
    checker.SetPixel(0, 0, Color::white());
    checker.SetPixel(1, 0, Color::black());
    EXPECT_COLOR(checker.Scaled(1, 1).GetPixel(0, 0), Color(0.5f, 0.5f, 0.5f, 1));  // box-filtered
}

TEST(Art, BleedingGivesTransparentPixelsNeighbourColours) {
    Bitmap img(5, 1);
    img.SetPixel(2, 0, Color(1, 0.5f, 0, 1));
    img.BleedEdges();
    EXPECT_COLOR(img.GetPixel(1, 0), Color(1, 0.5f, 0, 0));  // colour without coverage
    EXPECT_COLOR(img.GetPixel(0, 0), Color(1, 0.5f, 0, 0));
    EXPECT_COLOR(img.GetPixel(2, 0), Color(1, 0.5f, 0, 1));
}

TEST(Art, PanelHasShadowPaddingAndRoundCorners) {
    art::PanelStyle style;
    style.fill = Color::RGB(0xFFCC00);
    style.outlineWidth = 3;
    style.shadowBlur = 6;
    int pad = -1;
    Bitmap p = art::Panel(100, 50, style, &pad);
    EXPECT_GT(pad, 0);
    EXPECT_EQ(p.width(), 100 + 2 * pad);
    EXPECT_COLOR(p.GetPixel(pad + 50, pad + 25), Color::RGB(0xFFCC00));
    EXPECT_COLOR(p.GetPixel(pad + 50, pad + 1), style.outline);
}

namespace {
// Every pixel measured against every edge: the definition the scanline fill must reproduce.
void ReferencePolygon(Bitmap& img, const std::vector<Vector2>& pts, const Paint& paint) {
    auto segment = [](Vector2 p, Vector2 a, Vector2 b) {
        Vector2 ab = b - a, ap = p - a;
        float len2 = ab.sqrMagnitude();
        float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(ap, ab) / len2) : 0.0f;
        return (ap - ab * t).magnitude();
    };
    auto winding = [&](Vector2 p) {
        int w = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
            float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y) {
                if (b.y > p.y && cross > 0) ++w;
            } else if (b.y <= p.y && cross < 0) {
                --w;
            }
        }
        return w;
    };
    Rect b = art::BoundsOfPoints(pts);
    art::FillDistance(
        img,
        [&](float x, float y) {
            float d = 1e30f;
            for (size_t i = 0; i < pts.size(); ++i)
                d = std::min(d, segment({x, y}, pts[i], pts[(i + 1) % pts.size()]));
            return winding({x, y}) != 0 ? -d : d;
        },
        paint, int(std::floor(b.x)) - 1, int(std::floor(b.y)) - 1, int(std::ceil(b.xMax())) + 1,
        int(std::ceil(b.yMax())) + 1);
}
}  // namespace

TEST(Art, ScanlinePolygonFillMatchesThePerPixelDistanceFill) {
    Random::InitState(11);
    std::vector<std::vector<Vector2>> shapes = {
        {{5, 5}, {35, 5}, {35, 35}, {20, 15}, {5, 35}},             // concave arrow
        {{10.5f, 2}, {30, 20.5f}, {10.5f, 39}},                     // vertices on pixel centres
        {{2, 20}, {20, 2}, {38, 20}, {20, 38}, {2, 20}, {20, 20}},  // self-touching
        {{-10, 5}, {50, 8}, {45, 60}, {0, 30}},                     // clipped by the image
        {{5, 10}, {35, 10}, {35, 10.3f}, {5, 10.3f}},               // thinner than a pixel
        {{20, 2}, {24, 36}, {3, 14}, {37, 14}, {16, 36}},           // star: overlapping winding
    };
    for (int r = 0; r < 12; ++r) {  // random concave outlines
        std::vector<Vector2> p;
        int n = Random::Range(3, 14);
        for (int i = 0; i < n; ++i) p.push_back({Random::Range(-2.0f, 42.0f), Random::Range(-2.0f, 42.0f)});
        shapes.push_back(p);
    }
    Paint gradient = Paint::Linear({0, 0}, {40, 40}, Color(1, 0, 0, 0.8f), Color(0, 0, 1, 1));
    for (size_t s = 0; s < shapes.size(); ++s) {
        SCOPED_TRACE(s);
        for (const Paint& paint : {Paint(Color::white()), gradient}) {
            Bitmap fast(40, 40, Color(0.2f, 0.6f, 0.2f, 0.5f)), slow = fast;
            art::FillPolygon(fast, shapes[s], paint);
            ReferencePolygon(slow, shapes[s], paint);
            EXPECT_EQ(fast.pixels(), slow.pixels());
        }
    }
}
