// Pictures drawn in parts: the cut leaves out only what is clear, blits without blending only what
// is solid, and a picture drawn in parts has exactly the pixels of the same picture drawn whole.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/render/texture_parts.h"
#include "platform/ui/offscreen.h"

using namespace rov;

namespace {

uint32_t Argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// Rows are packed without padding, so pixel (x, y) sits at y * w + x. alpha() does no bounds
// check; callers clamp first.
struct Picture {
    int w, h;
    std::vector<uint32_t> px;
    uint8_t alpha(int x, int y) const { return uint8_t(px[size_t(y * w + x)] >> 24); }
};

// Colour changes with x and y, so a part copied from the wrong place shows up as different pixels.
// The uint8_t casts wrap: x = 37 gives 259, stored as 3.
Picture Make(int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    Picture p{w, h, std::vector<uint32_t>(size_t(w * h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.px[size_t(y * w + x)] = Argb(alpha(x, y), uint8_t(x * 7), uint8_t(y * 5), 90);
    return p;
}

// A hill: clear above a wavy outline, a soft edge on it, solid below.
uint8_t Hill(int x, int y, int h) {
    const float top = h * 0.45f + h * 0.25f * std::sin(x * 0.09f) + 3.0f * std::sin(x * 0.7f);
    // How much of pixel row y lies below the outline. With top = 20.5, row 19 gives 0, row 20
    // gives 0.5 and so alpha 128, and row 21 gives 255.
    const float cover = std::clamp(y + 1.0f - top, 0.0f, 1.0f);
    return uint8_t(std::lround(cover * 255.0f));
}

// The properties every cut must have, checked pixel by pixel.
void ExpectSoundCut(const Picture& p, const std::vector<PictureRun>& runs, int margin,
                    const std::string& what) {
    // Maps each pixel to the index of the run that covers it; -1 means the cut left it out. The
    // ASSERT macros below return from this helper alone, so the calling test goes on to its next
    // combination.
    std::vector<int> owner(size_t(p.w * p.h), -1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const PictureRun& r = runs[i];
        // Must come before the loops below, which index owner with the run's coordinates.
        ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= p.w && r.y + r.h <= p.h)
            << what << ": run " << i << " outside the picture";
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                // An overlap would blend a pixel twice: at half alpha the background would keep a
                // quarter of its weight instead of half.
                ASSERT_EQ(owner[size_t(y * p.w + x)], -1) << what << ": runs overlap at " << x << "," << y;
                owner[size_t(y * p.w + x)] = int(i);
            }
    }
    // Tests the square of pixels within margin of (x, y), cut off at the picture's border. Margin
    // 0 looks at the pixel itself, margin 1 at 3x3 pixels, or 2x2 in a corner.
    auto around = [&](int x, int y, const std::function<bool(uint8_t)>& all) {
        for (int yy = std::max(0, y - margin); yy <= std::min(p.h - 1, y + margin); ++yy)
            for (int xx = std::max(0, x - margin); xx <= std::min(p.w - 1, x + margin); ++xx)
                if (!all(p.alpha(xx, yy))) return false;
        return true;
    };
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const int o = owner[size_t(y * p.w + x)];
            // Pixels in a blended run need no check, since blending gives the right result for any
            // alpha. The two claims that can go wrong are "nothing here" and "solid here".
            if (o < 0) {
                ASSERT_TRUE(around(x, y, [](uint8_t a) { return a == 0; }))
                    << what << ": " << x << "," << y << " left out but something shows there";
            } else if (runs[size_t(o)].opaque) {
                ASSERT_TRUE(around(x, y, [](uint8_t a) { return a == 255; }))
                    << what << ": " << x << "," << y << " copied without blending but not solid";
            }
        }
}

TEST(CutByCoverage, LeavesOutOnlyClearAndSkipsBlendingOnlyWhereSolid) {
    struct Case {
        const char* name;
        Picture picture;
    };
    const Case cases[] = {
        {"hill", Make(200, 90, [](int x, int y) { return Hill(x, y, 90); })},
        {"specks", Make(97, 41, [](int x, int y) { return uint8_t((x * 31 + y * 17) % 53 == 0 ? 200 : 0); })},
        {"solid ring", Make(64, 64,
                            [](int x, int y) {
                                const float d = std::hypot(x - 31.5f, y - 31.5f);
                                return uint8_t(d > 12 && d < 28 ? 255 : 0);
                            })},
        {"stripes", Make(120, 33,
                         [](int x, int) {
                             // Stripes 5 pixels wide that repeat every 15: solid at x 0-4, clear
                             // at 5-9, half clear at 10-14. No stripe reaches the minRun of 24, so
                             // the cut has to cope with changes closer together than that.
                             return uint8_t((x / 5) % 3 == 0 ? 255 : (x / 5) % 3 == 1 ? 0 : 128);
                         })},
        {"one pixel", Make(1, 1, [](int, int) { return uint8_t(255); })},
    };
    for (const Case& c : cases)
        for (int margin : {0, 1})
            for (int band : {1, 8, 16})
                for (int minRun : {1, 24}) {
                    const std::string what = std::string(c.name) + " margin " + std::to_string(margin) +
                                             " band " + std::to_string(band) + " min " +
                                             std::to_string(minRun);
                    // Heights such as 41 and 33 are not multiples of 8 or 16, so the last band is
                    // a short one, and the one-pixel picture is smaller than most bands. The width
                    // is passed twice because the rows are packed.
                    auto runs = CutByCoverage(c.picture.px.data(), c.picture.w, c.picture.h, c.picture.w,
                                              margin, band, minRun);
                    ExpectSoundCut(c.picture, runs, margin, what);
                }
}

TEST(CutByCoverage, ClearAndSolidAreasBecomeFewRuns) {
    // Clear above row 16, solid below: nothing but the solid half, as one run.
    const Picture halves = Make(64, 32, [](int, int y) { return uint8_t(y < 16 ? 0 : 255); });
    auto runs = CutByCoverage(halves.px.data(), 64, 32, 64, 0, 8, 24);
    // Row 16 is a border between 8-row bands, so no band is mixed; the two solid bands, 16-23 and
    // 24-31, must come back joined.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].opaque);
    EXPECT_EQ(runs[0].x, 0);
    EXPECT_EQ(runs[0].y, 16);
    EXPECT_EQ(runs[0].w, 64);
    EXPECT_EQ(runs[0].h, 16);

    // A filtered copy reads one texel further: the bands either side of the edge are blended.
    runs = CutByCoverage(halves.px.data(), 64, 32, 64, 1, 8, 24);
    // With margin 1, row 15 touches solid row 16 and row 16 touches clear row 15. Bands 8-15 and
    // 16-23 are therefore both mixed and join into one blended run, while band 0-7 is still
    // dropped and 24-31 is still solid.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[0].opaque);
    EXPECT_EQ(runs[0].y, 8);
    EXPECT_EQ(runs[0].h, 16);
    EXPECT_TRUE(runs[1].opaque);
    EXPECT_EQ(runs[1].y, 24);

    const Picture clear = Make(50, 20, [](int, int) { return uint8_t(0); });
    EXPECT_TRUE(CutByCoverage(clear.px.data(), 50, 20, 50, 1, 8, 24).empty());

    // A hill blends only a strip along its outline.
    const Picture hill = Make(400, 120, [](int x, int y) { return Hill(x, y, 120); });
    // Adds up pixel areas by kind. The outline swings over roughly 66 rows, so blending those rows
    // across the full width would cost about 26400 pixels; staying below 16000 takes runs that
    // follow the outline sideways too.
    int blended = 0, solid = 0;
    for (const PictureRun& r : CutByCoverage(hill.px.data(), 400, 120, 400, 0, 8, 24))
        (r.opaque ? solid : blended) += r.w * r.h;
    EXPECT_LT(blended, 400 * 120 / 3);
    EXPECT_GT(solid, 400 * 120 / 4);
}

// A picture drawn in parts and the same picture drawn whole, each on its own software surface
// over the same busy background.
struct PartsFixture {
    // A texture belongs to the renderer that made it, so both surfaces get their own copy of the
    // same pixels. The surfaces are declared first and so are destroyed after the fixture's
    // texture references.
    test::Offscreen parts{160, 100}, whole{160, 100};
    TextureRef picParts, picWhole, backParts, backWhole;
    PartsFixture() {
        const Picture hill = Make(96, 60, [](int x, int y) { return Hill(x, y, 60); });
        std::vector<uint32_t> rgba, back;
        // Rotates by one byte: 0x80112233 becomes 0x11223380. The unsigned shift drops the old
        // alpha at the top and the second term puts it back at the bottom.
        for (uint32_t p : hill.px) rgba.push_back(p << 8 | p >> 24);  // ARGB -> RGBA
        // The background is opaque and differs from pixel to pixel, so a part left out, shifted or
        // blended wrongly changes the result.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                back.push_back(uint32_t(x * 3) << 24 | uint32_t(y * 2) << 16 | 0x80FFu);
        picParts = parts.g().CreateTexture(96, 60, rgba, "hill");
        picWhole = whole.g().CreateTexture(96, 60, rgba, "hill");
        backParts = parts.g().CreateTexture(160, 100, back, "back");
        backWhole = whole.g().CreateTexture(160, 100, back, "back");
        // The one difference between the two sides.
        picParts->drawInParts = true;
    }
    void Draw(const PixelRect* src, const Rect& dst, Color tint, std::optional<Rect> clip) {
        for (auto* s : {&parts, &whole}) {
            Graphics& g = s->g();
            // The clip is lifted before the background is drawn so that it covers the whole
            // surface and wipes out the previous case; the clip then applies to the picture alone.
            g.SetClip(std::nullopt);
            g.DrawTexture(s == &parts ? *backParts : *backWhole, nullptr, {0, 0, 160, 100});
            g.SetClip(clip);
            g.DrawTexture(s == &parts ? *picParts : *picWhole, src, dst, tint);
            g.SetClip(std::nullopt);
        }
    }
};

TEST(DrawInParts, SamePixelsAsDrawingWhole) {
    struct Case {
        const char* name;
        std::optional<PixelRect> src;
        Rect dst;
        Color tint;
        std::optional<Rect> clip;
        // True when the destination size differs from the source size. A fractional position alone
        // does not count: 96x60 at (20.6, 15.4) is still one to one.
        bool scaled;
    };
    const PixelRect left{0, 10, 50, 45};
    const Case cases[] = {
        {"one to one", {}, {20, 15, 96, 60}, Color::white(), {}, false},
        {"one to one, fractional place", {}, {20.6f, 15.4f, 96, 60}, Color::white(), {}, false},
        {"shrunk", {}, {10, 10, 64.67f, 40.2f}, Color::white(), {}, true},
        {"stretched", {}, {3.5f, 2.25f, 150.4f, 91}, Color::white(), {}, true},
        {"half off the left and top", {}, {-40.3f, -20.7f, 120, 75}, Color::white(), {}, true},
        {"half off the right and bottom", {}, {100.2f, 70.9f, 80, 50}, Color::white(), {}, true},
        {"wholly off", {}, {170, 10, 80, 50}, Color::white(), {}, true},
        {"tinted", {}, {10, 10, 64.67f, 40.2f}, Color(1.0f, 0.5f, 0.25f, 1.0f), {}, true},
        {"faded", {}, {10, 10, 64.67f, 40.2f}, Color(1, 1, 1, 0.5f), {}, true},
        {"clipped", {}, {10, 10, 130, 80}, Color::white(), Rect{30.5f, 20, 50, 33}, true},
        {"clipped and half off", {}, {-20.5f, 30, 130, 80}, Color::white(), Rect{10, 40, 60, 30}, true},
        {"inside the clip", {}, {10, 10, 64.67f, 40.2f}, Color::white(), Rect{5, 5, 100, 60}, true},
        {"part of the picture", left, {5, 5, 75, 67.5f}, Color::white(), {}, true},
        {"back to the first size", {}, {20, 15, 96, 60}, Color::white(), {}, false},
    };
    // One fixture serves the whole table on purpose: scaled copies made for one size are still
    // around when the next size is drawn, and the last case returns to the first size after many
    // others.
    PartsFixture f;
    for (const Case& c : cases) {
        f.Draw(c.src ? &*c.src : nullptr, c.dst, c.tint, c.clip);
        EXPECT_EQ(f.parts.Pixels(), f.whole.Pixels()) << c.name;
        // The table uses more than two scaled sizes, so this holds only if copies for old sizes
        // are dropped.
        EXPECT_LE(f.picParts->scaledCopies(), 2u) << c.name;
        // Unscaled cases get no matching check for zero, because copies from earlier cases may
        // still be held.
        if (c.scaled) {
            EXPECT_GE(f.picParts->scaledCopies(), 1u) << c.name;
        }
    }
}

TEST(DrawInParts, AScaledCopyMadeWhileDrawingIntoATargetLandsThere) {
    PartsFixture f;
    // Both surfaces draw into a target texture, as the frame cache does when it catches up.
    SDL_Texture* targets[2];
    test::Offscreen* surfaces[2] = {&f.parts, &f.whole};
    for (int i = 0; i < 2; ++i) {
        SDL_Renderer* r = surfaces[i]->g().sdl();
        targets[i] = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 160, 100);
        ASSERT_NE(targets[i], nullptr);
        ASSERT_EQ(SDL_SetRenderTarget(r, targets[i]), 0);
    }
    // The background covers the full 160x100 first, so the undefined contents of a new target do
    // not matter. The picture ends at x 82.3 and y 52.8, well inside the clip.
    f.Draw(nullptr, {12.3f, 8.8f, 70, 44}, Color::white(), Rect{0, 0, 140, 90});
    // The fixture is fresh, so a count of one proves that the copy was made during this draw,
    // while the target was bound.
    ASSERT_EQ(f.picParts->scaledCopies(), 1u);
    for (int i = 0; i < 2; ++i) {
        SDL_Renderer* r = surfaces[i]->g().sdl();
        // Making the copy may switch the render target; the caller's target has to be bound again
        // afterwards, or the rest of the drawing would land elsewhere.
        EXPECT_EQ(SDL_GetRenderTarget(r), targets[i]);
        // Back to the surface itself, so that the target's contents can be copied to where
        // Pixels() reads them.
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, targets[i], nullptr, nullptr);
        SDL_DestroyTexture(targets[i]);
    }
    EXPECT_EQ(f.parts.Pixels(), f.whole.Pixels());
}

TEST(DrawInParts, APictureOutlivingItsRendererIsHarmless) {
    TextureRef kept;
    {
        PartsFixture f;
        f.Draw(nullptr, {10, 10, 64.67f, 40.2f}, Color::white(), {});
        ASSERT_EQ(f.picParts->scaledCopies(), 1u);
        // This second reference keeps the texture object alive when the block ends and destroys
        // the fixture with its renderers.
        kept = f.picParts;
    }
    // SDL frees a renderer's textures together with the renderer, so the object must have let go
    // of its handles by now; destroying them again later would touch freed memory.
    EXPECT_EQ(kept->handle, nullptr);
    EXPECT_EQ(kept->scaledCopies(), 0u);
}

}  // namespace
