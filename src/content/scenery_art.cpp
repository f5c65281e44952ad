// The scenery's drawings: the props and the roadside events' animals, people and things, each a
// picture standing on its bottom edge. Drawn once on the CPU and cached by name.
#include "content/scenery.h"

#include <cmath>
#include <cstdint>

#include "look/palette.h"
#include "platform/core/random.h"

namespace rov::content {

namespace scenery_art {
namespace {

// Paints each prop and event part on its own Bitmap in pixels, with y growing downwards, so
// heights are subtracted from a base line near the bottom. Later fills cover earlier ones, which
// makes the order of calls the depth order of the picture. Irregular shapes take their jitter from
// a Pcg32 made inside the call, so drawings share no state, but adding or removing one draw shifts
// all the later ones in that picture. Shared helpers supply shading, domes, lit balls and stars,
// and the moon rock is painted over a plain rock.
constexpr float kPi = 3.14159265f;

// Each look draws its jitter from its own seeded generator, so it comes out the same every time.
float Between(Pcg32& seq, float a, float b) {
    return seq.Range(a, b);
}

// A factor below 1 darkens and one above 1 brightens, while alpha is kept. Only the upper end is
// capped: 0.95 at factor 1.1 would be 1.045 and becomes 1. Factors should not be negative.
Color Shade(Color c, float k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

// Points of a bumpy dome standing on `baseY`: the left foot, the arc over the top, the right foot.
std::vector<Vector2> Dome(float cx, float baseY, float rx, float ry, int n, Pcg32& seq, float jitter) {
    // Returns n + 3 points: a foot, n + 1 arc points, a foot. The first and last arc points fall
    // on the feet, so each foot appears twice, and callers that index the outline must allow for
    // that. n must be at least 1 because it divides the angle.
    std::vector<Vector2> pts{{cx - rx, baseY}};
    for (int i = 0; i <= n; ++i) {
        // Runs from 180 degrees down to 0, that is from left to right. With n = 9 the step is 20
        // degrees, so i = 3 lies at 120.
        const float a = kPi - kPi * static_cast<float>(i) / static_cast<float>(n);
        // The end points get no jitter, which keeps the feet on the base line. Bumps go further in
        // than out: a jitter of 0.18 gives factors from 0.82 to 1.072, so a dome needs little
        // spare room around it.
        const float k = i == 0 || i == n ? 1.0f : Between(seq, 1.0f - jitter, 1.0f + jitter * 0.4f);
        pts.push_back({cx + std::cos(a) * rx * k, baseY - std::sin(a) * ry * k});
    }
    pts.push_back({cx + rx, baseY});
    return pts;
}

// The darker disc goes first, shifted down by 12% of the radius, so the lit disc leaves only a
// thin crescent of it showing below. For a radius of 30 the shift is 3.6 pixels.
void Blob(Bitmap& img, Vector2 c, float r, Color light, Color dark) {
    art::FillCircle(img, {c.x, c.y + r * 0.12f}, r, Shade(dark, 0.8f));
    // The light centre sits up and to the left. The farthest rim point is about 1.53 radii from
    // it, so a gradient radius of 1.5 reaches the dark colour just at the lower right edge.
    art::FillCircle(img, c, r, Paint::Radial({c.x - r * 0.35f, c.y - r * 0.4f}, r * 1.5f, light, dark));
}

// Ten points, 36 degrees apart, alternate between the full radius and 45% of it, which gives five
// tips.
void StarShape(Bitmap& img, Vector2 c, float r, const Paint& p) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starting at -90 degrees puts the first tip straight up, since y grows downwards.
        const float a = (-90.0f + i * 36.0f) * kPi / 180.0f;
        const float rr = i % 2 ? r * 0.45f : r;
        pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    art::FillPolygon(img, pts, p);
}

}  // namespace

// Paints trunk, branches and then the crown, so any leaf ball that falls over the wood hides it.
Bitmap Tree(int variant) {
    const int w = 240, h = 300;
    Bitmap img(w, h);
    const float cx = w / 2.0f;
    static const uint32_t kLight[] = {0x86C94A, 0x63B33D, 0xB5C94A};
    static const uint32_t kDark[] = {0x3E7D1E, 0x2C6A1F, 0x6A8A22};
    // Wraps any integer into 0 to 2, including negatives, for which % alone gives a negative
    // index: -1 becomes (-1 + 3) % 3 = 2. The colour tables below rely on this.
    const int v = ((variant % 3) + 3) % 3;
    art::FillPolygon(img,
                     {{cx - 15, h - 2.0f}, {cx + 15, h - 2.0f}, {cx + 8, h * 0.42f}, {cx - 8, h * 0.42f}},
                     Paint::Linear({cx - 15, 0}, {cx + 15, 0}, Color::RGB(0x8A5A33), Color::RGB(0x54341C)));
    art::DrawLine(img, {cx, h * 0.62f}, {cx - 34, h * 0.44f}, 9, Color::RGB(0x6B4426));
    art::DrawLine(img, {cx + 2, h * 0.56f}, {cx + 30, h * 0.4f}, 8, Color::RGB(0x6B4426));
    // The seed depends on the wrapped look, giving 17, 48 and 79, so variants 0 and 3 draw the
    // same tree.
    Pcg32 seq{static_cast<uint32_t>(17 + v * 31)};
    const Color light = Color::RGB(kLight[v]), dark = Color::RGB(kDark[v]);
    const float r = w * 0.2f;
    // The ranges keep the crown inside the bitmap: a centre is at most 57.6 pixels from the middle
    // and a radius at most 52.8, which leaves 9.6 pixels at either side.
    for (int i = 0; i < 7; ++i) {
        const Vector2 c{cx + Between(seq, -w * 0.24f, w * 0.24f),
                        h * 0.34f + Between(seq, -h * 0.14f, h * 0.1f)};
        Blob(img, c, r * Between(seq, 0.8f, 1.1f), light, dark);
    }
    // This ball has a fixed place and size, so the middle of the crown is filled however the seven
    // above it happen to fall.
    Blob(img, {cx, h * 0.24f}, r * 1.05f, light, dark);
    return img;
}

// Looks 0 and 1 share their greens; look 1 adds blossoms, and look 2 has the yellower colours.
Bitmap Bush(int variant) {
    const int w = 150, h = 96;
    Bitmap img(w, h);
    const int v = ((variant % 3) + 3) % 3;
    const Color light = Color::RGB(v == 2 ? 0xA9C14B : 0x7FC24A),
                dark = Color::RGB(v == 2 ? 0x5E7F22 : 0x33731E);
    Pcg32 seq{static_cast<uint32_t>(5 + v * 13)};
    for (int i = 0; i < 6; ++i) {
        // The height of each ball follows from its radius so that it rests on the ground: radius
        // 30 puts the centre at 67 and the lower rim at 97, just past the 96 rows, which flattens
        // the foot. The side inset of 36 exceeds the largest radius, 34.
        const float r = Between(seq, 24, 34);
        Blob(img, {Between(seq, 36, w - 36.0f), h - r * 0.9f - 2}, r, light, dark);
    }
    if (v == 1)
        for (int i = 0; i < 9; ++i) {
            // Blossoms come after the leaves, so they always lie on top. Even ones are pink and
            // odd ones white.
            const Vector2 c{Between(seq, 22, w - 22.0f), Between(seq, 28, h - 20.0f)};
            art::FillCircle(img, c, 4.5f, Color::RGB(i % 2 ? 0xFFFFFF : 0xF283B6));
            art::FillCircle(img, c, 1.8f, Color::RGB(0xFFD23F));
        }
    return img;
}

Bitmap Fence() {
    const int w = 220, h = 90;
    Bitmap img(w, h);
    // The gradient spans the whole bitmap and not each board, so the lower rail comes out darker
    // than the upper one.
    const Paint wood =
        Paint::Linear({0, 0}, {0, static_cast<float>(h)}, Color::RGB(0xC48A52), Color::RGB(0x8A5A2E));
    for (float y : {22.0f, 52.0f}) art::FillRoundedRect(img, {4, y, w - 8.0f, 13}, 4, wood);
    // Posts are painted after the rails and so stand in front of them. They end at h - 2, close to
    // the bottom edge the picture stands on.
    for (float x : {12.0f, 102.0f, 192.0f}) {
        art::FillRoundedRect(img, {x, 6, 16, h - 8.0f}, 4, wood);
        art::StrokeRoundedRect(img, {x, 6, 16, h - 8.0f}, 4, 2, Color(0, 0, 0, 0.35f));
    }
    return img;
}

// The variant picks one of two sizes, 124 by 78 or 170 by 104, as well as the seed. The snow draws
// its jitter after the outline does, so a rock keeps the same silhouette with or without a cap.
Bitmap Rock(int variant, Color light, Color dark, bool snowCap) {
    const int v = ((variant % 2) + 2) % 2;
    const int w = v ? 170 : 124, h = v ? 104 : 78;
    Bitmap img(w, h);
    Pcg32 seq{static_cast<uint32_t>(41 + v * 7)};
    const float cx = w / 2.0f, base = h - 2.0f, rx = w * 0.46f, ry = h * 0.9f;
    // Nine steps give 12 points: 0 and 1 are the left foot, 10 and 11 the right. The facet and the
    // cap below use fixed indices into this list, so changing the step count moves them.
    const auto outline = Dome(cx, base, rx, ry, 9, seq, 0.18f);
    art::FillPolygon(img, outline, Paint::Linear({cx - rx, base - ry}, {cx + rx, base}, light, dark));
    // A lit facet on the upper left.
    art::FillPolygon(img, {outline[2], outline[3], outline[4], {cx - rx * 0.1f, base - ry * 0.45f}},
                     Color(1, 1, 1, 0.18f));
    if (snowCap) {
        std::vector<Vector2> cap;
        // The upper edge of the cap is the outline without its feet, points 2 to 9 from left to
        // right.
        for (size_t i = 2; i + 2 < outline.size(); ++i) cap.push_back(outline[i]);
        // Walks back from point 9 to point 2 to close the cap, lowering each point to between 62%
        // and 76% of its height; one 50 pixels above the base returns at 31 to 38. Stopping at 2
        // also keeps the unsigned index from passing below zero.
        for (size_t i = outline.size() - 3; i >= 2; --i) {
            const Vector2 p = outline[i];
            cap.push_back({p.x, base - (base - p.y) * Between(seq, 0.62f, 0.76f)});
        }
        art::FillPolygon(
            img, cap,
            Paint::Linear({0, base - ry}, {0, base - ry * 0.5f}, Color::RGB(0xFFFFFF), Color::RGB(0xD9E8F5)));
    }
    // The edge line comes last so that neither the facet nor the snow covers it.
    art::StrokePolygon(img, outline, 2.5f, Shade(dark, 0.6f).WithAlpha(0.6f));
    return img;
}

// Look 0 has two low arms, look 1 only a left arm set higher, and look 2 a raised right arm and a
// flower on top.
Bitmap Cactus(int variant) {
    const int w = 160, h = 220;
    Bitmap img(w, h);
    const int v = ((variant % 3) + 3) % 3;
    const float cx = w / 2.0f;
    const Paint green = Paint::Linear({cx - 20, 0}, {cx + 20, 0}, Color::RGB(0x6CBF5A), Color::RGB(0x2F7A3A));
    const Color edge = Color::RGB(0x1F5A2A);
    // A corner radius of half the width turns both ends of the column into half circles.
    auto column = [&](Rect r) {
        art::FillRoundedRect(img, r, r.width / 2, green);
        art::StrokeRoundedRect(img, r, r.width / 2, 2.5f, edge);
    };
    // Arms first so the trunk covers their joints.
    const float leftY = v == 1 ? 70.0f : 96.0f, rightY = v == 2 ? 60.0f : 120.0f;
    // The upright part of the arm spans x 22 to 48. The link after it runs to 72, and the trunk
    // starts at 61, so the trunk hides the last 11 pixels of the link.
    column({cx - 58, leftY, 26, 64});
    art::FillRoundedRect(img, {cx - 58, leftY + 38, 50, 26}, 13, green);
    if (v != 1) {
        // Mirrors the left arm: the link starts at 88, again 11 pixels inside the trunk, which
        // ends at 99.
        column({cx + 32, rightY, 26, 58});
        art::FillRoundedRect(img, {cx + 8, rightY + 32, 50, 26}, 13, green);
    }
    column({cx - 19, 14, 38, h - 16.0f});
    for (float dx : {-8.0f, 0.0f, 8.0f})
        art::DrawLine(img, {cx + dx, 30}, {cx + dx, h - 8.0f}, 2, Color(0, 0, 0, 0.18f));
    if (v == 2) art::FillCircle(img, {cx, 16}, 9, Color::RGB(0xF25C9A));
    return img;
}

// The variant is not wrapped here: each value gives its own seed, and only its parity sets the
// number of stems, 11 for even and 16 for odd.
Bitmap DryBush(int variant) {
    const int w = 140, h = 84;
    Bitmap img(w, h);
    Pcg32 seq{static_cast<uint32_t>(91 + variant * 3)};
    const Vector2 root{w / 2.0f, h - 3.0f};
    const int stems = variant % 2 ? 16 : 11;
    for (int i = 0; i < stems; ++i) {
        // The angle limits keep stems off the ground and inside the picture: the longest at 22
        // degrees reaches about 62 pixels sideways, and the root has 70 on either side.
        const float a = Between(seq, 22, 158) * kPi / 180.0f, len = Between(seq, 34, 74);
        const Vector2 tip{root.x + std::cos(a) * len * 0.9f, root.y - std::sin(a) * len};
        art::DrawLine(img, root, tip, 3.2f, Color::RGB(i % 3 ? 0x9C7A4B : 0x7A5A33));
        // A twig leaves each stem at 60% of its length and rises by 6 to 14 pixels, leaning either
        // way.
        const Vector2 mid = Vector2::Lerp(root, tip, 0.6f);
        art::DrawLine(img, mid, {mid.x + Between(seq, -14, 14), mid.y - Between(seq, 6, 14)}, 2.2f,
                      Color::RGB(0x8A6A3E));
    }
    return img;
}

// The trunk goes first and the tiers follow from the top down, so each lower tier overlaps the one
// above.
Bitmap Pine(int variant, bool snowy) {
    const int w = 176, h = 340;
    Bitmap img(w, h);
    const int v = ((variant % 3) + 3) % 3;
    const float cx = w / 2.0f;
    art::FillRoundedRect(img, {cx - 10, h - 50.0f, 20, 48}, 4, Color::RGB(0x5A3A22));
    const Color light = Color::RGB(snowy ? 0x3F7A62 : 0x2E7D4F),
                dark = Color::RGB(snowy ? 0x1E4A3C : 0x174A2E);
    const int tiers = 4;
    for (int i = 0; i < tiers; ++i) {
        const float top = 8.0f + i * 62.0f, bottom = 108.0f + i * 64.0f;
        // The variant widens a tier by 4 pixels per step, but the cap of 86 keeps it in the
        // bitmap. The lowest tier would be 88, 92 or 96 and is always capped, so the looks differ
        // only in the upper three.
        const float half = std::min(cx - 2, 34.0f + i * 18.0f + v * 4.0f);
        art::FillPolygon(img, {{cx, top}, {cx + half, bottom}, {cx - half, bottom}},
                         Paint::Linear({cx - half, 0}, {cx + half, 0}, light, dark));
        // Snow is painted within the loop so that the next tier can cover part of it. A triangle
        // is half as wide at half its height, so hw meets the slopes exactly: the first tier of
        // look 0 has its snow line at y 58 and a half width of 17.
        if (snowy) {
            // Snow lies on the upper half of each tier with a ragged lower edge.
            const float y = top + (bottom - top) * 0.5f, hw = half * 0.5f;
            art::FillPolygon(img,
                             {{cx, top},
                              {cx + hw, y},
                              {cx + hw * 0.5f, y - 8},
                              {cx + hw * 0.1f, y + 4},
                              {cx - hw * 0.35f, y - 6},
                              {cx - hw, y}},
                             Color::RGB(0xF4F8FC));
            art::FillPolygon(img,
                             {{cx + half, bottom},
                              {cx - half, bottom},
                              {cx - half * 0.8f, bottom - 7},
                              {cx + half * 0.8f, bottom - 7}},
                             Color::RGB(0xE6EEF6));
        }
    }
    return img;
}

// Takes a bare rock and adds craters, reading the size back from the bitmap because Rock chooses
// it from the variant.
Bitmap MoonRock(int variant) {
    Bitmap img = Rock(variant, Color::RGB(0xC9CCD3), Color::RGB(0x6D717C), false);
    // The seed uses the raw variant while Rock folds it to two looks, so 0 and 2 share an outline
    // but have different craters.
    Pcg32 seq{static_cast<uint32_t>(77 + variant)};
    const float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    for (int i = 0; i < 3; ++i) {
        const Vector2 c{Between(seq, w * 0.3f, w * 0.7f), Between(seq, h * 0.45f, h * 0.8f)};
        const float r = Between(seq, 5, 10);
        // The pale disc lies slightly down and to the right, and the darker one over it leaves a
        // light rim on that side.
        art::FillCircle(img, {c.x + 1, c.y + 1.5f}, r, Color(1, 1, 1, 0.25f));
        art::FillCircle(img, c, r, Color(0.2f, 0.2f, 0.25f, 0.45f));
    }
    return img;
}

// The base mound is painted before the pole, which therefore appears to stand in front of it.
Bitmap Flag() {
    const int w = 136, h = 236;
    Bitmap img(w, h);
    art::FillEllipse(img, {24, h - 8.0f}, {22, 7}, Color::RGB(0x8D909A));
    art::DrawLine(img, {22, h - 8.0f}, {22, 10}, 6,
                  Paint::Linear({18, 0}, {26, 0}, Color::RGB(0xE8EAEE), Color::RGB(0x8A8F99)));
    // The cloth begins at x 25, the right edge of a pole 6 pixels wide centred on 22. Moving the
    // pole means moving these points too.
    const std::vector<Vector2> cloth{{25, 14}, {126, 44}, {25, 76}};
    art::FillPolygon(img, cloth,
                     Paint::Linear({25, 14}, {126, 60}, Color::RGB(0xFF9F1C), Color::RGB(0xE63946)));
    StarShape(img, {56, 45}, 14, Color::RGB(0xFFF3B0));
    art::StrokePolygon(img, cloth, 2, Color(0, 0, 0, 0.3f));
    return img;
}

// The legs spread from the hub to three feet and are painted first, so the bowl hides where they
// meet.
Bitmap Dish() {
    const int w = 190, h = 210;
    Bitmap img(w, h);
    const Color metal = Color::RGB(0x9AA1AD);
    const Vector2 hub{95, 100};
    for (float x : {45.0f, 95.0f, 145.0f}) art::DrawLine(img, hub, {x, h - 3.0f}, 6, metal);
    // The bowl: half an ellipse turned towards the sky on the right.
    std::vector<Vector2> bowl;
    // With y growing downwards, a negative angle lifts the right side. The right rim point (78, 0)
    // turns to about (64, -45), which places it near (159, 27) in the picture.
    const float tilt = -35.0f * kPi / 180.0f;
    for (int i = 0; i <= 16; ++i) {
        // The sine is never negative over this half turn, so before tilting the curve hangs below
        // the rim line; closing the polygon draws the straight rim.
        const float a = kPi * static_cast<float>(i) / 16.0f;
        const Vector2 p{std::cos(a) * 78, std::sin(a) * 30};
        bowl.push_back({hub.x + p.x * std::cos(tilt) - p.y * std::sin(tilt),
                        hub.y - 28 + p.x * std::sin(tilt) + p.y * std::cos(tilt)});
    }
    art::FillPolygon(img, bowl,
                     Paint::Linear({20, 40}, {170, 140}, Color::RGB(0xF1F3F6), Color::RGB(0x8A929F)));
    art::StrokePolygon(img, bowl, 2.5f, Color::RGB(0x5C6370));
    // The receiver stands above the tilted rim, and its arm is painted over the bowl so that it
    // seems to rise from inside.
    const Vector2 focus{hub.x + 22, hub.y - 70};
    art::DrawLine(img, {hub.x, hub.y - 20}, focus, 4, Color::RGB(0x5C6370));
    art::FillCircle(img, focus, 7, Color::RGB(0xE63946));
    return img;
}

// The animal faces right. Legs and tail go first so that the body covers their upper ends, and the
// neck comes before the head for the same reason.
Bitmap Camel() {
    const int w = 270, h = 236;
    Bitmap img(w, h);
    const Color light = Color::RGB(0xE0B36A), dark = Color::RGB(0xA8742F);
    // One gradient in picture coordinates serves the body, both humps and the neck, so the
    // overlapping shapes blend without visible seams.
    const Paint fur = Paint::Linear({0, 40}, {0, 160}, light, dark);
    // The test against 120 separates the rear pair of legs from the front pair and leans them 4
    // pixels outwards, the foot at x 70 landing at 66.
    for (float x : {70.0f, 96.0f, 168.0f, 194.0f}) {
        art::DrawLine(img, {x, 125}, {x + (x < 120 ? -4.0f : 4.0f), h - 8.0f}, 13, Shade(dark, 0.92f));
        art::FillEllipse(img, {x + (x < 120 ? -4.0f : 4.0f), h - 6.0f}, {10, 5}, Color::RGB(0x5A3A1C));
    }
    art::DrawLine(img, {50, 100}, {40, 142}, 5, dark);
    art::FillCircle(img, {40, 146}, 6, Color::RGB(0x5A3A1C));
    art::FillEllipse(img, {132, 110}, {84, 40}, fur);
    art::FillCircle(img, {104, 78}, 34, fur);
    art::FillCircle(img, {160, 80}, 29, fur);
    art::FillPolygon(img, {{192, 86}, {218, 104}, {246, 46}, {226, 34}}, fur);
    art::FillEllipse(img, {240, 40}, {24, 14}, light);
    art::FillEllipse(img, {258, 46}, {9, 8}, Shade(light, 0.9f));
    art::FillPolygon(img, {{228, 28}, {232, 16}, {238, 28}}, dark);
    art::FillCircle(img, {244, 35}, 3.2f, look::kArtInk);
    art::DrawLine(img, {256, 50}, {262, 50}, 1.6f, look::kArtInk);
    return img;
}

// Both poses share the bitmap size and the position of the body, so exchanging one picture for the
// other moves only the head, the neck and the feet.
Bitmap Cow(bool startled) {
    const int w = 250, h = 176;
    Bitmap img(w, h);
    const Color white = Color::RGB(0xF7F7F2), grey = Color::RGB(0xC9CCC4), pink = Color::RGB(0xF2A5B5);
    const Paint hide = Paint::Linear({0, 44}, {0, 120}, white, grey);
    for (float x : {62.0f, 84.0f, 156.0f, 178.0f}) {
        // Rear feet slide 10 pixels back and front feet 10 forward while the tops of the legs stay
        // put. The grazing cow stands straight.
        const float splay = startled ? (x < 120 ? -10.0f : 10.0f) : 0.0f;
        art::DrawLine(img, {x, 105}, {x + splay, h - 10.0f}, 12, grey);
        art::FillEllipse(img, {x + splay, h - 7.0f}, {8, 5}, look::kArtInk);
    }
    art::DrawLine(img, {42, 62}, {28, 112}, 4, grey);
    art::FillEllipse(img, {27, 116}, {5, 8}, look::kArtInk);
    art::FillRoundedRect(img, {38, 44, 156, 72}, 32, hide);
    art::FillEllipse(img, {86, 70}, {22, 15}, look::kArtInk);
    art::FillEllipse(img, {146, 88}, {17, 13}, look::kArtInk);
    art::FillEllipse(img, {170, 60}, {11, 9}, look::kArtInk);
    art::FillEllipse(img, {150, 118}, {13, 8}, pink);
    // Horns, muzzle, nostrils and eyes are all placed relative to this point, so moving it carries
    // the whole face along.
    const Vector2 head = startled ? Vector2{218, 40} : Vector2{214, 106};
    // The neck joins two fixed shoulder points to the head, so it stretches to either pose. It is
    // painted before the head, which covers the joint.
    art::FillPolygon(img, {{182, 52}, {192, 100}, {head.x, head.y + 10}, {head.x - 6, head.y - 12}}, hide);
    art::FillPolygon(img, {{head.x - 16, head.y - 14}, {head.x - 22, head.y - 28}, {head.x - 8, head.y - 16}},
                     Color::RGB(0xE9DDBE));
    art::FillPolygon(img, {{head.x + 8, head.y - 16}, {head.x + 16, head.y - 30}, {head.x + 16, head.y - 12}},
                     Color::RGB(0xE9DDBE));
    art::FillEllipse(img, head, {22, 19}, white);
    art::FillEllipse(img, {head.x + 8, head.y + 12}, {15, 10}, pink);
    art::FillCircle(img, {head.x + 3, head.y + 12}, 2.2f, Shade(pink, 0.6f));
    art::FillCircle(img, {head.x + 13, head.y + 12}, 2.2f, Shade(pink, 0.6f));
    // The startled face has round eyes with pupils and a red exclamation mark beside it; the
    // grazing one has only two short lines for lowered lids.
    if (startled) {
        for (float dx : {-8.0f, 8.0f}) {
            art::FillCircle(img, {head.x + dx, head.y - 4}, 6, Color::RGB(0xFFFFFF));
            art::FillCircle(img, {head.x + dx, head.y - 4}, 2.8f, look::kArtInk);
        }
        art::DrawLine(img, {head.x + 32, 4}, {head.x + 29, 22}, 5, Color::RGB(0xE63946));
        art::FillCircle(img, {head.x + 28, 30}, 3, Color::RGB(0xE63946));
    } else {
        for (float dx : {-8.0f, 8.0f})
            art::DrawLine(img, {head.x + dx - 3, head.y - 4}, {head.x + dx + 3, head.y - 4}, 2,
                          look::kArtInk);
    }
    return img;
}

// The sitter is bareheaded here because the hat is a picture of its own.
Bitmap BenchWithSitter() {
    const int w = 236, h = 196;
    Bitmap img(w, h);
    const Color iron = Color::RGB(0x2F3340);
    const Paint wood = Paint::Linear({0, 60}, {0, 140}, Color::RGB(0xC78A4E), Color::RGB(0x8C5A2B));
    for (float x : {34.0f, 200.0f}) {
        art::DrawLine(img, {x, 124}, {x - 6, h - 4.0f}, 6, iron);
        art::DrawLine(img, {x, 124}, {x + 8, h - 4.0f}, 6, iron);
        art::DrawLine(img, {x, 124}, {x, 58}, 6, iron);
    }
    // The back boards go before the sitter, so he hides the part he leans on.
    for (float y : {62.0f, 84.0f}) art::FillRoundedRect(img, {16, y, w - 32.0f, 14}, 4, wood);
    // The sitter: coat, crossed legs, a round face with a grey moustache.
    const Color coat = Color::RGB(0x4E6E9E), trousers = Color::RGB(0x3A3F4B), skin = Color::RGB(0xF1C27D);
    art::FillRoundedRect(img, {96, 58, 52, 70}, 18,
                         Paint::Linear({96, 0}, {148, 0}, Shade(coat, 1.15f), coat));
    art::DrawLine(img, {110, 124}, {162, 120}, 15, trousers);
    art::DrawLine(img, {162, 120}, {164, h - 12.0f}, 13, trousers);
    art::FillEllipse(img, {170, h - 9.0f}, {13, 6}, look::kArtInk);
    art::DrawLine(img, {104, 80}, {140, 100}, 11, Shade(coat, 0.85f));
    art::FillCircle(img, {122, 42}, 20, skin);
    art::FillEllipse(img, {130, 52}, {10, 4}, Color::RGB(0xB8BCC4));
    art::FillCircle(img, {128, 38}, 2.4f, look::kArtInk);
    // The seat boards come after him and cross his coat and thigh, which sets him between the back
    // and the seat.
    for (float y : {106.0f, 128.0f}) art::FillRoundedRect(img, {12, y, w - 24.0f, 14}, 4, wood);
    return img;
}

// The crown is painted over the brim, and the band, 44 pixels wide like the crown, covers the line
// where they meet.
Bitmap Hat() {
    const int w = 72, h = 44;
    Bitmap img(w, h);
    art::FillEllipse(img, {36, 36}, {34, 7}, Color::RGB(0x23252B));
    art::FillEllipse(img, {36, 26}, {22, 19},
                     Paint::Linear({14, 0}, {58, 0}, Color::RGB(0x4A4E58), Color::RGB(0x1C1E23)));
    art::FillRoundedRect(img, {14, 27, 44, 6}, 2, Color::RGB(0xB23A48));
    return img;
}

// Each part has its own bitmap size, so whoever stacks them must allow for that. Any value other
// than 0 or 1 gives the head.
Bitmap SnowBall(int part) {
    const Color snow = Color::RGB(0xFFFFFF), shade = Color::RGB(0xB9CCE0);
    if (part == 0) {
        Bitmap img(90, 90);
        art::FillCircle(img, {45, 45}, 43, Paint::Radial({32, 30}, 64, snow, shade));
        return img;
    }
    if (part == 1) {
        // The extra width makes room for the arms, and the ball stays centred at x 70.
        Bitmap img(140, 72);
        const Color stick = Color::RGB(0x6B4426);
        // The sticks start inside the ball, about 21 pixels from the centre of a radius of 32, so
        // the ball painted afterwards hides their inner ends.
        art::DrawLine(img, {50, 30}, {6, 8}, 4, stick);
        art::DrawLine(img, {16, 14}, {8, 24}, 3, stick);
        art::DrawLine(img, {90, 30}, {134, 10}, 4, stick);
        art::FillCircle(img, {70, 36}, 32, Paint::Radial({60, 26}, 48, snow, shade));
        art::FillRoundedRect(img, {44, 4, 52, 12}, 6, Color::RGB(0xE63946));
        art::FillRoundedRect(img, {76, 8, 12, 30}, 5, Color::RGB(0xC1121F));
        for (float y : {28.0f, 42.0f, 56.0f}) art::FillCircle(img, {70, y}, 3.6f, look::kArtInk);
        return img;
    }
    // The ball reaches up to y 33 and the hat brim covers 28 to 35, so the hat overlaps the head
    // without a gap.
    Bitmap img(72, 82);
    art::FillCircle(img, {36, 57}, 24, Paint::Radial({28, 48}, 36, snow, shade));
    art::FillRoundedRect(img, {22, 8, 28, 24}, 3, Color::RGB(0x23252B));
    art::FillRoundedRect(img, {14, 28, 44, 7}, 3, Color::RGB(0x23252B));
    for (float x : {29.0f, 43.0f}) art::FillCircle(img, {x, 52}, 3, look::kArtInk);
    art::FillPolygon(img, {{38, 58}, {66, 62}, {38, 65}}, Color::RGB(0xF77F00));
    return img;
}

// The glass dome goes first and extends down to y 70, so the hull painted over it from y 36 hides
// its lower part.
Bitmap Saucer() {
    const int w = 230, h = 96;
    Bitmap img(w, h);
    art::FillEllipse(img, {115, 38}, {46, 32}, Color(0.55f, 0.95f, 1.0f, 0.75f));
    art::FillEllipse(img, {104, 26}, {14, 9}, Color(1, 1, 1, 0.55f));
    art::FillEllipse(img, {115, 60}, {110, 24},
                     Paint::Linear({0, 38}, {0, 84}, Color::RGB(0xE3E7ED), Color::RGB(0x6D7482)));
    art::FillEllipse(img, {115, 66}, {70, 10}, Color::RGB(0x4A505C));
    // Seven lights spaced 28 pixels apart run from x 31 to 199, with the fourth at 115, the middle
    // of the hull.
    for (int i = 0; i < 7; ++i)
        art::FillCircle(img, {31.0f + i * 28.0f, 58}, 5, Color::RGB(i % 2 ? 0xFFE066 : 0x7CF2C8));
    return img;
}

// Widens from 54 pixels at the top to 166 at the bottom, while its opacity fades from 0.6 to 0.12.
Bitmap Beam() {
    const int w = 170, h = 270;
    Bitmap img(w, h);
    art::FillPolygon(img, {{58, 0}, {112, 0}, {w - 2.0f, h - 2.0f}, {2, h - 2.0f}},
                     Paint::Linear({0, 0}, {0, static_cast<float>(h)}, Color(1, 1, 0.75f, 0.6f),
                                   Color(1, 1, 0.75f, 0.12f)));
    return img;
}

// The legs come before the body, and the head comes after the body and the antennae, so each joint
// is covered by the larger shape.
Bitmap Alien() {
    const int w = 86, h = 116;
    Bitmap img(w, h);
    const Color skin = Color::RGB(0x8EE06B), dark = Color::RGB(0x3F9A3A);
    art::DrawLine(img, {32, 86}, {28, h - 4.0f}, 8, dark);
    art::DrawLine(img, {54, 86}, {58, h - 4.0f}, 8, dark);
    art::FillEllipse(img, {43, 78}, {18, 22}, Paint::Linear({0, 56}, {0, 100}, skin, dark));
    // The antennae start at y 16, just inside the outline of the head, and the head fill then
    // hides those ends.
    art::DrawLine(img, {30, 16}, {22, 2}, 3, dark);
    art::DrawLine(img, {56, 16}, {64, 2}, 3, dark);
    art::FillCircle(img, {22, 4}, 4, Color::RGB(0xFFE066));
    art::FillCircle(img, {64, 4}, 4, Color::RGB(0xFFE066));
    art::FillEllipse(img, {43, 38}, {30, 26}, Paint::Radial({34, 28}, 40, Shade(skin, 1.1f), dark));
    art::FillEllipse(img, {31, 40}, {9, 12}, look::kArtInk);
    art::FillEllipse(img, {55, 40}, {9, 12}, look::kArtInk);
    art::FillCircle(img, {28, 35}, 2.5f, Color::RGB(0xFFFFFF));
    art::FillCircle(img, {52, 35}, 2.5f, Color::RGB(0xFFFFFF));
    return img;
}

Bitmap Dust() {
    const int w = 170, h = 90;
    Bitmap img(w, h);
    Pcg32 seq{123};
    // The discs are translucent, so the cloud grows denser where they overlap. Centres stay 30
    // pixels from the sides and radii are at most 26, so no disc is cut off at left or right.
    for (int i = 0; i < 9; ++i)
        art::FillCircle(img, {Between(seq, 30, w - 30.0f), Between(seq, 35, h - 22.0f)}, Between(seq, 14, 26),
                        Color(0.86f, 0.76f, 0.58f, 0.55f));
    return img;
}

}  // namespace scenery_art

}  // namespace rov::content
