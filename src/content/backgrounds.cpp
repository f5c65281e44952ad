/*
 * Paints the scenery of a level into bitmaps and assembles them as UI images under one canvas.
 * BuildBackground turns the level into a theme, and the theme selects both a Palette and the
 * drawing branches of the picture functions. Each picture function goes to ArtSprite as a callback
 * under a key that holds the theme number, and BuildLayer sets the resulting sprite side by side
 * in a strip that a BackgroundParallax moves. Layer outlines and shapes must repeat exactly over
 * kLayerPeriod, or seams show between tiles. Random details come from fixed seeds, so a theme gets
 * the same picture each time it is painted.
 */
#include "content/backgrounds.h"

#include <cmath>
#include <functional>
#include <string>

#include "driving/camera_controller.h"
#include "look/hud_art.h"
#include "platform/core/core.h"
#include "platform/ui/factory.h"
#include "profile/variables_namespace.h"

namespace rov::content {

// The view transform goes unused because the canvas draws in screen space. The canvas is looked up
// on this same object, and a missing or disabled one draws nothing.
void BackdropPass::DrawWorld(Graphics& g, const ViewTransform&) {
    if (auto* canvas = GetComponent<BackdropCanvas>(); canvas && canvas->enabled()) canvas->DrawScreen(g);
}

// The cast relies on level numbers matching the enum values, so level 3 becomes Snow. A number
// that is no level gives Meadow, and a value without an enumerator would take the default branches
// below, which are Meadow's too.
BackdropTheme ThemeForLevel(int levelID) {
    if (!IsLevelID(levelID)) return BackdropTheme::Meadow;
    return static_cast<BackdropTheme>(levelID);
}

namespace {

// PaletteOf fills these fields by position, so a field added or moved here has to be added or
// moved in each of its five lists.
struct Palette {
    Color skyTop, skyBottom;
    Color farTop, farBottom, farCap;
    Color nearTop, nearBottom, detail;
    Color cloud;
    Color sun;
    bool stars;
};

// Two entries steer the drawing as well as colour it: a cloud colour with alpha 0 leaves the cloud
// layer blank, and the last flag turns the stars on.
Palette PaletteOf(BackdropTheme t) {
    switch (t) {
        case BackdropTheme::Desert:
            return {Color::RGB(0xF39C5A),
                    Color::RGB(0xFFE3B0),
                    Color::RGB(0xC9774A),
                    Color::RGB(0xE3A46E),
                    Color::RGB(0xB5603A),
                    Color::RGB(0xE9B872),
                    Color::RGB(0xD49A52),
                    Color::RGB(0x4F8A4B),
                    Color(1, 0.97f, 0.9f, 0.75f),
                    Color::RGB(0xFFF1B8),
                    false};
        case BackdropTheme::Snow:
            return {Color::RGB(0x8EC5F2),
                    Color::RGB(0xEAF5FF),
                    Color::RGB(0x9DB4CF),
                    Color::RGB(0xC7D8EA),
                    Color::RGB(0xFFFFFF),
                    Color::RGB(0xDDE9F4),
                    Color::RGB(0xC5D6E6),
                    Color::RGB(0x2F5D50),
                    Color(1, 1, 1, 0.85f),
                    Color::RGB(0xFFFBE6),
                    false};
        case BackdropTheme::Mountains:
            return {Color::RGB(0x3B2C6B),
                    Color::RGB(0xF59A6A),
                    Color::RGB(0x54467E),
                    Color::RGB(0x7C5E8C),
                    Color::RGB(0xE9A2A0),
                    Color::RGB(0x3C3F58),
                    Color::RGB(0x2A2C40),
                    Color::RGB(0x1E2A2A),
                    Color(1, 0.82f, 0.78f, 0.55f),
                    Color::RGB(0xFFD29A),
                    true};
        case BackdropTheme::Moon:
            return {Color::RGB(0x05070F),
                    Color::RGB(0x1C2140),
                    Color::RGB(0x4A4E62),
                    Color::RGB(0x6C7086),
                    Color::RGB(0x8D91A6),
                    Color::RGB(0x8A8EA2),
                    Color::RGB(0x70748A),
                    Color::RGB(0x5A5E72),
                    Color(1, 1, 1, 0.0f),
                    Color::RGB(0x5EA3F2),
                    true};
        case BackdropTheme::Meadow:
        default:
            return {Color::RGB(0x4F9DEB),
                    Color::RGB(0xCDEBFF),
                    Color::RGB(0x86A9D1),
                    Color::RGB(0xAFC8E3),
                    Color::RGB(0xE9F2FB),
                    Color::RGB(0x6FBF55),
                    Color::RGB(0x4E9A3E),
                    Color::RGB(0x2F7A36),
                    Color(1, 1, 1, 0.92f),
                    Color::RGB(0xFFF4C2),
                    false};
    }
}

constexpr float kTau = 6.28318530718f;

// A sum of sines whose periods divide the tile, so the outline runs on seamlessly into the next.
float Waves(float x, float width, std::initializer_list<std::pair<int, float>> terms, float phase) {
    float v = 0;
    int i = 0;
    // A whole number k gives k full cycles per tile, so the value at x = width equals the one at x
    // = 0. Each term's phase is shifted further to keep the crests apart: a phase of 0.8 gives
    // 0.8, 1.36 and 1.92 for the first three terms.
    for (auto [k, a] : terms) v += a * std::sin(kTau * k * x / width + phase * (1.0f + 0.7f * i++));
    return v;
}

// Fills below the outline `top(x)` (pixels from the top), shading from `upper` at the outline's
// highest point to `lower` at the bottom, with a one-pixel soft edge.
void FillUnder(Bitmap& img, const std::function<float(float)>& top, Color upper, Color lower) {
    const int w = img.width(), h = img.height();
    for (int x = 0; x < w; ++x) {
        const float t = top(x + 0.5f);
        // Starts one row above the outline, and at row 0 when the outline lies above the picture.
        // With t = 10.3, row 9 has no cover and is skipped, row 10 gets 0.7 and row 11 onward is
        // full.
        for (int y = std::max(0, int(std::floor(t)) - 1); y < h; ++y) {
            float cover = Mathf::Clamp01(y + 1.0f - t);
            if (cover <= 0) continue;
            // The shade follows the row within the whole picture, not the depth below the outline,
            // so equal rows match in colour across hills and valleys.
            img.BlendPixel(x, y, Color::Lerp(upper, lower, float(y) / float(h)), cover);
        }
    }
}

// Draws a shape at x and again one tile to each side, so shapes on the seam wrap round.
void Wrapped(int width, const std::function<void(float dx)>& draw) {
    // On a 960 tile, a shape at x = 950 reaching 40 to each side ends at 990. The copy shifted by
    // -960 sits at -10 and paints the missing 30 pixels at the left edge. The callback runs three
    // times, so random values must be drawn before the call or the copies would differ.
    for (float dx : {-float(width), 0.0f, float(width)}) draw(dx);
}

// Draws one piece of scenery standing on `base`. Rows count downward, so negative offsets go up,
// and every measure scales with `size`.
void Tree(Bitmap& img, BackdropTheme theme, Vector2 base, float size, const Palette& p) {
    switch (theme) {
        case BackdropTheme::Desert: {
            // A cactus with two arms.
            const Color c = p.detail;
            art::DrawLine(img, base, base + Vector2{0, -size}, size * 0.22f, c);
            art::DrawLine(img, base + Vector2{0, -size * 0.45f}, base + Vector2{-size * 0.3f, -size * 0.45f},
                          size * 0.16f, c);
            art::DrawLine(img, base + Vector2{-size * 0.3f, -size * 0.45f},
                          base + Vector2{-size * 0.3f, -size * 0.8f}, size * 0.16f, c);
            art::DrawLine(img, base + Vector2{0, -size * 0.6f}, base + Vector2{size * 0.28f, -size * 0.6f},
                          size * 0.16f, c);
            art::DrawLine(img, base + Vector2{size * 0.28f, -size * 0.6f},
                          base + Vector2{size * 0.28f, -size * 0.9f}, size * 0.16f, c);
            break;
        }
        case BackdropTheme::Snow:
        case BackdropTheme::Mountains: {
            // A pine, snowy in the north.
            art::DrawLine(img, base, base + Vector2{0, -size * 0.3f}, size * 0.12f, Color::RGB(0x4A3426));
            for (int i = 0; i < 3; ++i) {
                // Tiers start at 0.2, 0.45 and 0.7 of the size and each is 0.42 tall, so they
                // overlap and the tip ends at 1.12 times the size. Half widths shrink from 0.42 to
                // 0.32 to 0.22.
                float y = base.y - size * (0.2f + i * 0.25f), half = size * (0.42f - i * 0.1f);
                art::FillPolygon(img, {{base.x - half, y}, {base.x + half, y}, {base.x, y - size * 0.42f}},
                                 p.detail);
                // The white tip starts 0.27 / 0.42, about 64%, of the way up its tier. The tier
                // has narrowed to about 0.357 of its base there, so a tip of 0.35 stays just
                // inside the green.
                if (theme == BackdropTheme::Snow)
                    art::FillPolygon(img,
                                     {{base.x - half * 0.35f, y - size * 0.27f},
                                      {base.x + half * 0.35f, y - size * 0.27f},
                                      {base.x, y - size * 0.42f}},
                                     Color::RGB(0xF4F8FC));
            }
            break;
        }
        case BackdropTheme::Moon:
            // A low boulder, with a faint highlight up and to the left of its middle.
            art::FillEllipse(img, base + Vector2{0, -size * 0.2f}, {size * 0.5f, size * 0.28f}, p.detail);
            art::FillEllipse(img, base + Vector2{-size * 0.1f, -size * 0.3f}, {size * 0.2f, size * 0.08f},
                             Color(1, 1, 1, 0.12f));
            break;
        case BackdropTheme::Meadow:
        default:
            art::DrawLine(img, base, base + Vector2{0, -size * 0.45f}, size * 0.14f, Color::RGB(0x5B3B24));
            art::FillCircle(img, base + Vector2{0, -size * 0.7f}, size * 0.36f, p.detail);
            art::FillCircle(img, base + Vector2{-size * 0.12f, -size * 0.8f}, size * 0.16f,
                            Color(1, 1, 1, 0.12f));
            break;
    }
}

}  // namespace

// The gradient fills the whole picture and the stars go over it. They are kept to the upper part
// of the sky: on a height of 540 the Moon's reach row 432 and the Mountains' row 243.
Bitmap SkyPicture(BackdropTheme theme, int width, int height) {
    const Palette p = PaletteOf(theme);
    Bitmap img = art::LinearGradient(width, height, p.skyTop, p.skyBottom);
    if (p.stars) {
        // The fixed seed keeps the stars in place from run to run. Each star takes four random
        // values in turn, so an extra draw in the loop would move all the later ones.
        Pcg32 rng(41 + static_cast<uint64_t>(theme));
        const int count = theme == BackdropTheme::Moon ? 140 : 50;
        for (int i = 0; i < count; ++i) {
            Vector2 at{rng.Range(0.0f, float(width)),
                       rng.Range(0.0f, height * (theme == BackdropTheme::Moon ? 0.8f : 0.45f))};
            float r = rng.Range(0.6f, 1.8f);
            art::FillCircle(img, at, r, Color(1, 1, 1, rng.Range(0.4f, 0.95f)));
        }
    }
    return img;
}

// The sun, or the Earth seen from the moon: a square picture of its own so it stays round when
// the sky stretches to the screen's shape.
Bitmap SunPicture(BackdropTheme theme, int side) {
    const Palette p = PaletteOf(theme);
    Bitmap img(side, side);
    const Vector2 sun{side * 0.5f, side * 0.5f};
    // The widest glow below has radius 2.2 * r, which is exactly half the side, so it just touches
    // the edges: side 256 gives r of about 58.2 and a glow of 128.
    const float r = side / 4.4f;
    if (theme == BackdropTheme::Moon) {
        art::FillCircle(img, sun, r,
                        Paint::Radial(sun + Vector2{-r * 0.3f, -r * 0.3f}, r * 1.2f, Color::RGB(0x7EC8FF),
                                      Color::RGB(0x1F5FB0)));
        art::FillEllipse(img, sun + Vector2{-r * 0.2f, -r * 0.1f}, {r * 0.45f, r * 0.3f},
                         Color::RGB(0x4FA35A));
        art::FillEllipse(img, sun + Vector2{r * 0.35f, r * 0.35f}, {r * 0.25f, r * 0.18f},
                         Color::RGB(0x4FA35A));
        art::FillEllipse(img, sun + Vector2{0, -r * 0.6f}, {r * 0.5f, r * 0.12f}, Color(1, 1, 1, 0.6f));
    } else {
        // Glows go from widest to narrowest with the disc last, so the solid disc ends up on top.
        art::FillCircle(img, sun, r * 2.2f, Color(p.sun.r, p.sun.g, p.sun.b, 0.18f));
        art::FillCircle(img, sun, r * 1.5f, Color(p.sun.r, p.sun.g, p.sun.b, 0.28f));
        art::FillCircle(img, sun, r, p.sun);
    }
    return img;
}

// Each theme only chooses an outline function. One shared fill then paints the ground under it,
// and caps or craters are added over that fill.
Bitmap FarLayerPicture(BackdropTheme theme) {
    const Palette p = PaletteOf(theme);
    const int w = kLayerPeriod, h = 420;
    Bitmap img(w, h);
    const float fw = float(w);
    std::function<float(float)> top;
    switch (theme) {
        case BackdropTheme::Desert:
            // Mesas: flat tops cut from a slow wave.
            top = [fw](float x) {
                float v = Waves(x, fw, {{2, 1.0f}, {3, 0.6f}, {7, 0.15f}}, 0.8f);
                // Clamping is what makes the flats: waves above 0.75 all give row 217.5 and those
                // below -0.2 all give row 322, with slopes only in between.
                return 300.0f - 110.0f * Mathf::Clamp(v, -0.2f, 0.75f);
            };
            break;
        case BackdropTheme::Snow:
        case BackdropTheme::Mountains:
            // Ridges: sharp peaks, each a tent of its own height and width, wrapped round the tile.
            top = [fw, theme](float x) {
                // The outline is asked for one column at a time, so the generator restarts from
                // its seed on each call to get the same seven peaks. A generator kept between
                // calls would give each column different mountains.
                Pcg32 rng(theme == BackdropTheme::Snow ? 17 : 29);
                float v = 0;
                for (int i = 0; i < 7; ++i) {
                    // One peak falls in each seventh of the tile, about 137 pixels, which spreads
                    // them out while leaving their spacing uneven.
                    const float at = (i + rng.Range(0.2f, 0.8f)) * fw / 7.0f;
                    const float height = rng.Range(120.0f, 250.0f), half = rng.Range(90.0f, 170.0f);
                    float d = std::fabs(x - at);
                    // Distance is taken the short way round the tile: from x = 950 to a peak at 40
                    // it is 50, not 910, so a slope carries on over the seam.
                    d = std::min(d, fw - d);
                    v = std::max(v, height * (1.0f - d / half));
                }
                v += 6.0f * Waves(x, fw, {{23, 1.0f}, {37, 0.6f}}, 0.4f);
                // Ground between peaks keeps a height of at least 20, so the outline never drops
                // below row 360 and the layer has no gaps.
                return 380.0f - std::max(v, 20.0f);
            };
            break;
        case BackdropTheme::Moon:
            top = [fw](float x) {
                // The amplitudes add up to 1.6, so the outline stays within 64 pixels of row 330,
                // inside the 420-row picture.
                return 330.0f - 40.0f * Waves(x, fw, {{2, 1.0f}, {5, 0.4f}, {9, 0.2f}}, 2.2f);
            };
            break;
        case BackdropTheme::Meadow:
        default:
            top = [fw](float x) {
                // The amplitudes add up to 1.55, so the outline stays between rows 110.5 and
                // 389.5.
                return 250.0f - 90.0f * Waves(x, fw, {{1, 0.8f}, {3, 0.5f}, {4, 0.25f}}, 0.2f);
            };
            break;
    }
    FillUnder(img, top, p.farTop, p.farBottom);
    if (theme == BackdropTheme::Snow || theme == BackdropTheme::Mountains) {
        // Caps on the high ground, with a ragged lower edge.
        const float line = theme == BackdropTheme::Snow ? 250.0f : 215.0f;
        // The snow line wavers by up to 14 pixels, in 12 and 31 whole cycles so that it meets
        // itself at the seam. For Snow it lies between rows 236 and 264; a column whose outline is
        // at row 300 gets no cap, since its inner loop is empty.
        for (int x = 0; x < w; ++x) {
            const float t = top(x + 0.5f);
            const float edge =
                line + 9.0f * std::sin(kTau * 12.0f * x / fw) + 5.0f * std::sin(kTau * 31.0f * x / fw);
            for (int y = std::max(0, int(t)); y < std::min(h, int(edge)); ++y)
                img.BlendPixel(x, y, p.farCap, Mathf::Clamp01(y + 1.0f - t) * 0.92f);
        }
    }
    if (theme == BackdropTheme::Moon) {
        Pcg32 rng(7);
        for (int i = 0; i < 9; ++i) {
            // Position and size are drawn outside Wrapped, so the three copies of a crater agree.
            // Each is a dark ellipse with a smaller pale one set slightly higher inside it.
            float cx = rng.Range(0.0f, fw), cy = rng.Range(350.0f, 410.0f), rx = rng.Range(20.0f, 60.0f);
            Wrapped(w, [&](float dx) {
                art::FillEllipse(img, {cx + dx, cy}, {rx, rx * 0.25f}, Color(0, 0, 0, 0.22f));
                art::FillEllipse(img, {cx + dx, cy - rx * 0.06f}, {rx * 0.85f, rx * 0.16f},
                                 Color(1, 1, 1, 0.06f));
            });
        }
    }
    return img;
}

// The same outline function places the trees and fills the hill, so the two can't drift apart.
Bitmap NearLayerPicture(BackdropTheme theme) {
    const Palette p = PaletteOf(theme);
    const int w = kLayerPeriod, h = 340;
    Bitmap img(w, h);
    const float fw = float(w);
    auto top = [fw, theme](float x) {
        float base = theme == BackdropTheme::Moon ? 230.0f : 190.0f;
        // The theme number is part of the phase, which gives each theme its own run of hills. They
        // stay within 72 pixels of the base row.
        return base - 60.0f * Waves(x, fw, {{2, 0.7f}, {5, 0.35f}, {8, 0.15f}}, 1.0f + float(theme));
    };
    // Trees and rocks stand on the outline, drawn first so the hill's edge covers their feet.
    Pcg32 rng(100 + static_cast<uint64_t>(theme));
    const int count = theme == BackdropTheme::Moon ? 7 : 14;
    for (int i = 0; i < count; ++i) {
        // Each piece gets its own slot, 960 / 14 or about 69 pixels wide, and a random place
        // inside it, which avoids both bunching and an even row.
        float x = (i + rng.Range(0.1f, 0.9f)) * fw / count;
        float size = rng.Range(46.0f, 84.0f);
        // The height is read at x rather than x + dx: the outline repeats with the tile, so the
        // copies stand equally high. Feet go 6 pixels under the outline for the fill to cover.
        Wrapped(w, [&](float dx) { Tree(img, theme, {x + dx, top(x) + 6}, size, p); });
    }
    FillUnder(img, top, p.nearTop, p.nearBottom);
    return img;
}

Bitmap CloudLayerPicture(BackdropTheme theme) {
    const Palette p = PaletteOf(theme);
    const int w = kLayerPeriod, h = 260;
    Bitmap img(w, h);
    // The Moon's cloud colour has alpha 0. The clear bitmap still has full size, so BuildLayer
    // treats this layer like the others.
    if (p.cloud.a <= 0.0f) return img;
    Pcg32 rng(300 + static_cast<uint64_t>(theme));
    for (int i = 0; i < 4; ++i) {
        // One cloud per quarter of the tile. The row range leaves room for the largest scale,
        // 1.25: the top puff reaches 54 * 1.25 above the centre, row 2.5 at worst, and the base 38
        // * 1.25 below it, row 237.5 of 260.
        float cx = (i + rng.Range(0.2f, 0.8f)) * w / 4.0f, cy = rng.Range(70.0f, 190.0f);
        float s = rng.Range(0.7f, 1.25f);
        Wrapped(w, [&](float dx) {
            Vector2 c{cx + dx, cy};
            art::FillEllipse(img, c + Vector2{0, 16 * s}, {92 * s, 22 * s}, p.cloud);
            art::FillCircle(img, c + Vector2{-40 * s, 4 * s}, 30 * s, p.cloud);
            art::FillCircle(img, c + Vector2{0, -12 * s}, 42 * s, p.cloud);
            art::FillCircle(img, c + Vector2{44 * s, 2 * s}, 32 * s, p.cloud);
        });
    }
    return img;
}

namespace {

// `height` has to equal the height of the bitmap that `make` paints, or the picture is stretched
// in its tile. `y` is the strip's offset from the canvas's bottom anchor.
struct LayerDef {
    const char* name;
    float y;
    int height;
    float parallax;
    std::function<Bitmap()> make;
};

// Builds one scrolling strip: a parent rectangle that moves and kLayerTiles images that share a
// single sprite.
void BuildLayer(Transform* canvas, const LayerDef& def, const std::string& key) {
    RectTransform* layer = ui::MakeRect(canvas, def.name, ui::kBottom, {0, def.y},
                                        {float(kLayerPeriod * kLayerTiles), float(def.height)});
    SpriteRef sprite = ArtSprite(key, def.make);
    // Most of a layer is clear sky above its outline or solid ground below it.
    if (sprite && sprite->texture) sprite->texture->drawInParts = true;
    for (int i = 0; i < kLayerTiles; ++i) {
        // Tiles are placed 960 apart but are 961 wide, and this overlap of one unit hides hairline
        // gaps between them while the strip scrolls.
        Image* tile = ui::MakeImage(layer->transform(), std::string(def.name) + "Tile" + std::to_string(i),
                                    Color::white(), ui::kBottomLeft, {float(i * kLayerPeriod), 0},
                                    {float(kLayerPeriod) + 1.0f, float(def.height)});
        tile->sprite = sprite;
        tile->raycastTarget = false;
        // Without a picture (no renderer) the layer stays invisible instead of a white block.
        if (!sprite) tile->color = Color::clear();
    }
    auto* parallax = layer->gameObject()->AddComponent<BackgroundParallax>();
    parallax->parallaxEffect = def.parallax;
    // The limit is exactly one repeat, so a strip that wraps shows the same picture as before the
    // jump.
    parallax->positiveLimit = float(kLayerPeriod);
}

}  // namespace

// Children are created from back to front: sky with its sun, far range, clouds, ground strip, near
// hills. Keep that order when adding a layer.
GameObject* BuildBackground(int levelID) {
    const BackdropTheme theme = ThemeForLevel(levelID);
    // Level 3 gives the prefix "backdrop.3.", and the sky is then requested as "backdrop.3.sky".
    // The theme number keeps one theme's pictures from being requested under another's name.
    const std::string key = "backdrop." + std::to_string(static_cast<int>(theme)) + ".";
    GameObject* go = GameObject::Create("Background");
    go->AddComponent<RectTransform>();
    go->AddComponent<BackdropCanvas>()->sortingOrder = -100;
    // Has to sit on the same object as the canvas, because DrawWorld looks for it there.
    go->AddComponent<BackdropPass>();

    Transform* root = go->transform();
    RectTransform* skyRect = ui::MakeStretched(root, "Sky");
    Image* sky = skyRect->gameObject()->AddComponent<Image>();
    sky->sprite = ArtSprite(key + "sky", [theme] { return SkyPicture(theme, 960, 540); });
    sky->raycastTarget = false;
    // Without a picture the sky falls back to a flat colour, while the sun and the layers turn
    // clear so that this colour shows through.
    if (!sky->sprite) sky->color = PaletteOf(theme).skyBottom;
    // Hung from the sky's right part at a fixed size, so it is round on every screen shape.
    {
        // Undoes the side / 4.4 in SunPicture: the image is 427.68 units wide, so the disc's
        // radius comes to 97.2, 9% of a height of 1080.
        const float side = 1080 * 0.09f * 4.4f;
        const float y = theme == BackdropTheme::Mountains ? 0.38f : 0.78f;
        Image* sun =
            ui::MakeImage(skyRect->transform(), "Sun", Color::white(), {0.78f, y}, {0, 0}, {side, side});
        // A centred pivot puts the middle of the sun, not a corner or side, on the anchor point.
        ui::RectOf(sun->gameObject())->pivot = {0.5f, 0.5f};
        sun->sprite = ArtSprite(key + "sun", [theme] { return SunPicture(theme, 256); });
        if (sun->sprite && sun->sprite->texture) sun->sprite->texture->drawInParts = true;
        sun->raycastTarget = false;
        if (!sun->sprite) sun->color = Color::clear();
    }

    // The values are name, offset, height, parallax and painter. Heights 420, 260 and 340 repeat
    // the `h` in the matching picture functions and must change with them.
    BuildLayer(root, {"BackgroundFar", 250, 420, 4.0f, [theme] { return FarLayerPicture(theme); }},
               key + "far");
    BuildLayer(root, {"BackgroundClouds", 640, 260, 2.0f, [theme] { return CloudLayerPicture(theme); }},
               key + "clouds");
    // Below the near hills the ground colour runs on to the bottom of the screen.
    Image* under =
        ui::MakeImage(root, "BackgroundUnder", PaletteOf(theme).nearBottom, ui::kBottom, {0, 0}, {6000, 130});
    under->raycastTarget = false;
    // This strip begins at 110 while the ground below it reaches up to 130, so the two overlap by
    // 20 units. The ground has the colour that the hills fade to at their lower edge, which hides
    // the join.
    BuildLayer(root, {"BackgroundNear", 110, 340, 14.0f, [theme] { return NearLayerPicture(theme); }},
               key + "near");
    return go;
}

}  // namespace rov::content
