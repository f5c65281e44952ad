/*
 * Draws the level's HUD art into CPU bitmaps and hands pictures to the renderer's texture store as
 * sprites. Each recipe allocates a bitmap and paints it back to front, so the order of the calls
 * decides what covers what. Both dials share one body, tick and hub routine and place everything
 * by angle through DialPoint, while the round button passes its radius to DrawSymbol to scale the
 * symbol. Nothing is kept between calls, so a picture depends only on its arguments and the
 * palette.
 */
#include "look/hud_art.h"

#include <cmath>
#include <vector>

#include "look/palette.h"
#include "platform/render/renderer.h"

namespace rov {

// The recipe is passed on rather than run here, so without a renderer no drawing is done at all.
// As pictures are cached by name, recipes that differ in size, colour or symbol need different
// names.
SpriteRef ArtSprite(const std::string& name, const std::function<Bitmap()>& make, Vector2 pivot,
                    float pixelsPerUnit) {
    Renderer* r = Renderer::Current();
    if (!r) return nullptr;
    return r->textures().GetSprite(name, make, pivot, pixelsPerUnit);
}

namespace hud_art {
namespace {

Vector2 Centre(int size) {
    return {size / 2.0f, size / 2.0f};
}

// The round body every dial shares: a metal rim, a dark face and a soft inner shadow.
void DialBody(Bitmap& img, int size) {
    // Each layer leaves part of the one below in view. At size 200 the rim has radius 97 and the
    // face 88, leaving 9 pixels of metal; the dark ring then covers radius 83 to 88, ending
    // exactly at the face's edge.
    Vector2 c = Centre(size);
    float r = size / 2.0f - 3.0f;
    art::FillCircle(img, c + Vector2{0, 4}, r, Color(0, 0, 0, 0.35f));
    art::FillCircle(img, c, r,
                    Paint::Linear({0, 0}, {0, float(size)}, look::kDialRimLight, look::kDialRimDark));
    art::FillCircle(img, c, r - size * 0.045f,
                    Paint::Radial(c + Vector2{0, -size * 0.18f}, r,
                                  {{0, look::kDialFaceTop}, {1, look::kDialFaceBottom}}));
    art::FillRing(img, c, r - size * 0.07f, r - size * 0.045f, Color(0, 0, 0, 0.35f));
}

// Approximates the arc with straight pieces of about two degrees, and at least two of them. The
// sweep may run either way, as only the step count uses its absolute value: 102 to 82 gives 10
// pieces, each starting at the angle where the last one ended.
void Arc(Bitmap& img, Vector2 c, float radius, float from, float to, float thickness, const Paint& paint) {
    const int steps = std::max(2, int(std::fabs(to - from) / 2.0f));
    for (int i = 0; i < steps; ++i) {
        float a = from + (to - from) * i / steps, b = from + (to - from) * (i + 1) / steps;
        art::DrawLine(img, DialPoint(c, radius, a), DialPoint(c, radius, b), thickness, paint);
    }
}

// Spreads the marks evenly from one end angle to the other, both included. With 9 majors and 1
// minor between, total is 8 * 2 = 16, so 178 to 82 degrees gets 17 marks 6 degrees apart and every
// second one is major. It needs at least 2 majors, because total is a divisor.
void Ticks(Bitmap& img, int size, float from, float to, int majors, int minorsBetween) {
    Vector2 c = Centre(size);
    // The dials compute this same radius for their arcs, so the marks and arcs line up only while
    // the two formulas agree.
    float r = size / 2.0f - size * 0.1f;
    int total = (majors - 1) * (minorsBetween + 1);
    for (int i = 0; i <= total; ++i) {
        float a = from + (to - from) * i / total;
        bool major = i % (minorsBetween + 1) == 0;
        float inner = r - (major ? size * 0.09f : size * 0.05f);
        art::DrawLine(img, DialPoint(c, inner, a), DialPoint(c, r, a), major ? size * 0.022f : size * 0.011f,
                      look::kDialTick);
    }
}

void Hub(Bitmap& img, int size) {
    Vector2 c = Centre(size);
    // The gradient's centre sits 3 pixels up and to the left of the hub's, so the light end of the
    // metal appears off centre, like a reflection.
    art::FillCircle(img, c, size * 0.09f,
                    Paint::Radial(c + Vector2{-3, -3}, size * 0.1f, look::kDialRimLight, look::kDialRimDark));
}

// Scales the channels and keeps the alpha, so a smaller k is darker. Lighter works the other way:
// its k is the share of white mixed in, and 0 leaves the colour alone.
Color Darker(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Color Lighter(Color c, float k) {
    return Color::Lerp(c, Color::white(), k);
}

// Declared early because RoundButton calls it before its definition. Both unnamed namespaces in
// this source are the same one, so the two declarations name one function.
void DrawSymbol(Bitmap& img, Vector2 c, float s, Symbol symbol);

}  // namespace

// The sine is subtracted because bitmap y grows downwards. With centre (100, 100) and radius 50, 0
// degrees gives (150, 100) and 90 degrees gives (100, 50), the top of the dial.
Vector2 DialPoint(Vector2 centre, float radius, float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    return {centre.x + std::cos(a) * radius, centre.y - std::sin(a) * radius};
}

Bitmap RevDial(int size) {
    Bitmap img(size, size);
    DialBody(img, size);
    Vector2 c = Centre(size);
    float r = size / 2.0f - size * 0.1f;
    // The rev limit for a driver at the ceiling is 102 degrees; boost opens 20 more.
    Arc(img, c, r - size * 0.02f, 102.0f, 82.0f, size * 0.05f, look::kRed);
    // A thin pale line just outside the outer ends of the marks. The marks are drawn after both
    // arcs so that they stay visible on the red zone, which begins between the marks at 106 and
    // 100 degrees.
    Arc(img, c, r + size * 0.015f, 178.0f, 82.0f, size * 0.01f, Color(1, 1, 1, 0.35f));
    Ticks(img, size, 178.0f, 82.0f, 9, 1);
    Hub(img, size);
    return img;
}

// The end angle is written as -26 and not 334 because Arc and Ticks interpolate between the plain
// numbers: 207 down to -26 runs clockwise over the top, 233 degrees in all. The orange zone covers
// the last 36 of them. 9 majors with 3 minors between make 32 steps of about 7.3 degrees.
Bitmap SpeedDial(int size) {
    Bitmap img(size, size);
    DialBody(img, size);
    Vector2 c = Centre(size);
    float r = size / 2.0f - size * 0.1f;
    Arc(img, c, r + size * 0.015f, 207.0f, -26.0f, size * 0.01f, Color(1, 1, 1, 0.35f));
    Arc(img, c, r - size * 0.02f, 10.0f, -26.0f, size * 0.045f, Color::RGB(0xFF9F1C));
    Ticks(img, size, 207.0f, -26.0f, 9, 3);
    Hub(img, size);
    return img;
}

Bitmap Needle(int length, int width, int tail, Color color) {
    Bitmap img(length, width);
    float w = float(width), t = float(tail), l = float(length);
    std::vector<Vector2> pts = {{1, w * 0.32f},     {t, w * 0.08f}, {l - 1, w * 0.44f},
                                {l - 1, w * 0.56f}, {t, w * 0.92f}, {1, w * 0.68f}};
    art::FillPolygon(img, pts, Paint::Linear({0, 0}, {0, w}, Lighter(color, 0.25f), Darker(color, 0.75f)));
    return img;
}

Bitmap DialCap(int size) {
    Bitmap img(size, size);
    Vector2 c = Centre(size);
    art::FillCircle(img, c, size / 2.0f - 1,
                    Paint::Radial(c + Vector2{-2, -2}, size / 2.0f, look::kDialRimLight, look::kDialRimDark));
    art::FillCircle(img, c, size * 0.2f, look::kArtInk);
    return img;
}

Bitmap GasPedal(int width, int height) {
    Bitmap img(width, height);
    float w = float(width), h = float(height);
    art::FillRoundedRect(img, {4, 8, w - 8, h - 10}, 26, Color(0, 0, 0, 0.35f));
    // The body has the size of the shadow but sits 6 pixels higher, so the shadow shows only along
    // the bottom. The coloured outline is inset by 2 more pixels and its corner radius drops from
    // 26 to 24, which keeps the corners concentric.
    art::FillRoundedRect(img, {4, 2, w - 8, h - 12}, 26,
                         Paint::Linear({0, 0}, {0, h}, Color::RGB(0x59616E), Color::RGB(0x2A2F38)));
    art::StrokeRoundedRect(img, {6, 4, w - 12, h - 16}, 24, 4, Color::RGB(0x2BD66B));
    // Ridges for grip.
    for (int i = 0; i < 7; ++i) {
        float y = h * 0.16f + i * (h * 0.1f);
        art::DrawLine(img, {w * 0.25f, y}, {w * 0.75f, y}, 7, Color::RGB(0x1D2128));
        art::DrawLine(img, {w * 0.25f, y - 2}, {w * 0.75f, y - 2}, 2, Color(1, 1, 1, 0.18f));
    }
    // An arrow pointing forward.
    art::FillPolygon(img, {{w * 0.5f, h * 0.78f}, {w * 0.66f, h * 0.9f}, {w * 0.34f, h * 0.9f}},
                     Color::RGB(0x2BD66B));
    return img;
}

Bitmap BrakePedal(int width, int height) {
    Bitmap img(width, height);
    float w = float(width), h = float(height);
    art::FillRoundedRect(img, {4, 8, w - 8, h - 10}, 26, Color(0, 0, 0, 0.35f));
    art::FillRoundedRect(img, {4, 2, w - 8, h - 12}, 26,
                         Paint::Linear({0, 0}, {0, h}, Color::RGB(0x59616E), Color::RGB(0x2A2F38)));
    art::StrokeRoundedRect(img, {6, 4, w - 12, h - 16}, 24, 4, Color::RGB(0xF25F5C));
    for (int i = 0; i < 4; ++i) {
        // Four ridges, at 0.22, 0.36, 0.5 and 0.64 of the height, stay clear of the arrow that
        // starts at 0.78. The arrow's tip is at 0.9, below its base, so it points down, opposite
        // to the gas pedal's.
        float y = h * 0.22f + i * (h * 0.14f);
        art::DrawLine(img, {w * 0.2f, y}, {w * 0.8f, y}, 8, Color::RGB(0x1D2128));
        art::DrawLine(img, {w * 0.2f, y - 2}, {w * 0.8f, y - 2}, 2, Color(1, 1, 1, 0.18f));
    }
    art::FillPolygon(img, {{w * 0.5f, h * 0.9f}, {w * 0.64f, h * 0.78f}, {w * 0.36f, h * 0.78f}},
                     Color::RGB(0xF25F5C));
    return img;
}

Bitmap RoundButton(int size, Color face, Symbol symbol) {
    Bitmap img(size, size);
    Vector2 c = Centre(size);
    // The margin of 4 is what the shadow needs: moved down by 4, its lower edge lands exactly on
    // the bitmap's bottom. The face is 5 pixels smaller than the white disc, which leaves the
    // white rim.
    float r = size / 2.0f - 4;
    art::FillCircle(img, c + Vector2{0, 4}, r, Color(0, 0, 0, 0.3f));
    art::FillCircle(img, c, r, Color::white());
    art::FillCircle(img, c, r - 5,
                    Paint::Linear({0, 0}, {0, float(size)}, Lighter(face, 0.25f), Darker(face, 0.8f)));
    // A soft highlight across the top.
    art::FillEllipse(img, c + Vector2{0, -r * 0.45f}, {r * 0.62f, r * 0.3f}, Color(1, 1, 1, 0.16f));
    // Drawn last so that the highlight does not tint the symbol.
    DrawSymbol(img, c, r, symbol);
    return img;
}

namespace {

// Here s is the radius of the button, and offsets are fractions of it, so the symbols scale with
// the button. The switch has no default: a new Symbol value draws nothing until it gets a case.
void DrawSymbol(Bitmap& img, Vector2 c, float s, Symbol symbol) {
    const Color w = Color::white();
    switch (symbol) {
        case Symbol::Boost: {
            // Two forward chevrons.
            for (int i = 0; i < 2; ++i) {
                // Gives -0.17 s and +0.17 s, which keeps the pair centred on the button.
                float dx = (i - 0.5f) * s * 0.34f;
                art::StrokePolygon(img,
                                   {{c.x + dx - s * 0.16f, c.y - s * 0.34f},
                                    {c.x + dx + s * 0.16f, c.y},
                                    {c.x + dx - s * 0.16f, c.y + s * 0.34f}},
                                   s * 0.13f, w, false);
            }
            break;
        }
        case Symbol::God: {
            std::vector<Vector2> shield = {{c.x, c.y - s * 0.5f},
                                           {c.x + s * 0.4f, c.y - s * 0.32f},
                                           {c.x + s * 0.34f, c.y + s * 0.16f},
                                           {c.x, c.y + s * 0.52f},
                                           {c.x - s * 0.34f, c.y + s * 0.16f},
                                           {c.x - s * 0.4f, c.y - s * 0.32f}};
            art::FillPolygon(img, shield, w);
            // This polygon lies wholly right of the centre line and inside the shield, so the
            // right half turns gold within a white border while the left half stays white.
            art::FillPolygon(img,
                             {{c.x, c.y - s * 0.36f},
                              {c.x + s * 0.28f, c.y - s * 0.22f},
                              {c.x + s * 0.23f, c.y + s * 0.12f},
                              {c.x, c.y + s * 0.38f}},
                             Color::RGB(0xFFD166));
            break;
        }
        case Symbol::Pause:
            art::FillRoundedRect(img, {c.x - s * 0.32f, c.y - s * 0.38f, s * 0.22f, s * 0.76f}, s * 0.06f, w);
            art::FillRoundedRect(img, {c.x + s * 0.1f, c.y - s * 0.38f, s * 0.22f, s * 0.76f}, s * 0.06f, w);
            break;
        case Symbol::Play:
            // The tip reaches further from the centre than the flat side, 0.42 against 0.26,
            // because a triangle's weight lies towards its base. Its centroid comes out near -0.03
            // s, so it looks centred.
            art::FillPolygon(img,
                             {{c.x - s * 0.26f, c.y - s * 0.4f},
                              {c.x + s * 0.42f, c.y},
                              {c.x - s * 0.26f, c.y + s * 0.4f}},
                             w);
            break;
        case Symbol::Restart: {
            std::vector<Vector2> arc;
            // Leaves a gap of 80 degrees on the right, from 320 round to 40. The arrowhead is
            // placed at the 40 degree end, so changing the first angle means changing the end
            // point below too.
            for (int a = 40; a <= 320; a += 10) arc.push_back(DialPoint(c, s * 0.36f, float(a)));
            art::StrokePolygon(img, arc, s * 0.13f, w, false);
            Vector2 end = DialPoint(c, s * 0.36f, 40.0f);
            art::FillPolygon(img,
                             {{end.x - s * 0.22f, end.y - s * 0.02f},
                              {end.x + s * 0.1f, end.y - s * 0.26f},
                              {end.x + s * 0.12f, end.y + s * 0.12f}},
                             w);
            break;
        }
        case Symbol::Home:
            art::FillPolygon(img,
                             {{c.x, c.y - s * 0.46f},
                              {c.x + s * 0.46f, c.y - s * 0.04f},
                              {c.x - s * 0.46f, c.y - s * 0.04f}},
                             w);
            // The walls start 0.06 s above the roof's lower edge, so no seam shows between them.
            // The door ends at 0.38 s, level with the foot of the walls.
            art::FillRoundedRect(img, {c.x - s * 0.3f, c.y - s * 0.1f, s * 0.6f, s * 0.48f}, s * 0.04f, w);
            art::FillRoundedRect(img, {c.x - s * 0.09f, c.y + s * 0.1f, s * 0.18f, s * 0.28f}, s * 0.03f,
                                 Color(0, 0, 0, 0.35f));
            break;
        case Symbol::Revive: {
            // A heart.
            art::FillCircle(img, {c.x - s * 0.18f, c.y - s * 0.1f}, s * 0.22f, w);
            art::FillCircle(img, {c.x + s * 0.18f, c.y - s * 0.1f}, s * 0.22f, w);
            // The triangle's upper corners lie almost on the outer edges of the two circles at
            // that height, about 0.385 s from the centre, so the heart's sides run on without a
            // step.
            art::FillPolygon(img,
                             {{c.x - s * 0.39f, c.y - s * 0.02f},
                              {c.x + s * 0.39f, c.y - s * 0.02f},
                              {c.x, c.y + s * 0.42f}},
                             w);
            break;
        }
    }
}

}  // namespace

Bitmap CoinIcon(int size) {
    Bitmap img(size, size);
    Vector2 c = Centre(size);
    float r = size / 2.0f - 2;
    art::FillCircle(img, c, r, Color::RGB(0xB7791F));
    // Moving the bright disc up by one pixel makes the dark rim 2 pixels wide at the top and 4 at
    // the bottom, which gives the coin some thickness.
    art::FillCircle(img, c + Vector2{0, -1}, r - 3,
                    Paint::Linear({0, 0}, {0, float(size)}, Color::RGB(0xFFE27A), Color::RGB(0xF2A93B)));
    art::FillRing(img, c, r * 0.62f, r * 0.72f, Color::RGB(0xD98E04));
    // A star in the middle.
    std::vector<Vector2> star;
    star.reserve(10);
    // Alternates tips and notches every 36 degrees. Even steps use half the radius and odd ones
    // 0.22 of it, and starting at 90 degrees puts a tip at the top. The tips stay inside the ring,
    // which begins at 0.62 of the radius.
    for (int i = 0; i < 10; ++i)
        star.push_back(DialPoint(c, i % 2 ? r * 0.22f : r * 0.5f, 90.0f + i * 36.0f));
    art::FillPolygon(img, star, Color::RGB(0xD98E04));
    return img;
}

Bitmap GemIcon(int size) {
    Bitmap img(size, size);
    float s = float(size);
    std::vector<Vector2> outline = {{s * 0.2f, s * 0.3f},
                                    {s * 0.35f, s * 0.12f},
                                    {s * 0.65f, s * 0.12f},
                                    {s * 0.8f, s * 0.3f},
                                    {s * 0.5f, s * 0.9f}};
    art::FillPolygon(img, outline, Color::RGB(0x0E7C86));
    // Both facets are inset from the dark outline, and the gap between them, from 0.31 to 0.33 of
    // the size, lets it show through as the line between the crown and the lower part.
    art::FillPolygon(
        img, {{s * 0.24f, s * 0.31f}, {s * 0.37f, s * 0.16f}, {s * 0.63f, s * 0.16f}, {s * 0.76f, s * 0.31f}},
        Color::RGB(0x8FF7F0));
    art::FillPolygon(
        img, {{s * 0.24f, s * 0.33f}, {s * 0.76f, s * 0.33f}, {s * 0.5f, s * 0.84f}},
        Paint::Linear({0, s * 0.3f}, {0, s * 0.85f}, Color::RGB(0x3DDAD7), Color::RGB(0x127E8A)));
    art::DrawLine(img, {s * 0.4f, s * 0.33f}, {s * 0.5f, s * 0.82f}, 2, Color(1, 1, 1, 0.45f));
    return img;
}

Bitmap FuelIcon(int size) {
    Bitmap img(size, size);
    float s = float(size);
    art::FillRoundedRect(img, {s * 0.2f, s * 0.22f, s * 0.6f, s * 0.7f}, s * 0.1f, Color::RGB(0x9B1D20));
    art::FillRoundedRect(img, {s * 0.23f, s * 0.24f, s * 0.54f, s * 0.64f}, s * 0.08f,
                         Paint::Linear({0, 0}, {0, s}, Color::RGB(0xFF5A5F), Color::RGB(0xC81D25)));
    // The cap reaches down to 0.24 of the size and the can starts at 0.22, so the overlap joins
    // them.
    art::FillRoundedRect(img, {s * 0.3f, s * 0.08f, s * 0.22f, s * 0.16f}, s * 0.04f, Color::RGB(0x2B2D42));
    art::DrawLine(img, {s * 0.34f, s * 0.42f}, {s * 0.66f, s * 0.74f}, s * 0.07f, Color(1, 1, 1, 0.7f));
    art::DrawLine(img, {s * 0.66f, s * 0.42f}, {s * 0.34f, s * 0.74f}, s * 0.07f, Color(1, 1, 1, 0.7f));
    return img;
}

Bitmap FuelBarTrack(int width, int height) {
    Bitmap img(width, height);
    float w = float(width), h = float(height);
    // Each radius is half the height of its own rectangle, which makes the ends full half circles.
    // For a height of 40 the outer shapes are 38 high with radius 19, and the inner one is 32 high
    // with radius 16. The height must be above 8 for the inner shape to exist.
    art::FillRoundedRect(img, {0, 2, w, h - 2}, h / 2 - 1, Color(0, 0, 0, 0.35f));
    art::FillRoundedRect(img, {0, 0, w, h - 2}, h / 2 - 1, Color::RGB(0x1D2128));
    art::FillRoundedRect(img, {3, 3, w - 6, h - 8}, h / 2 - 4, Color::RGB(0x3A404C));
    return img;
}

Bitmap FuelBarFill(int width, int height) {
    Bitmap img(width, height);
    float w = float(width), h = float(height);
    // The colours are fixed to positions across the full width, red at the left, amber at 35% and
    // green at the right. At a width of 400 the amber is at x = 140.
    Paint p =
        Paint::Linear({0, 0}, {w, 0},
                      {{0, Color::RGB(0xE63946)}, {0.35f, Color::RGB(0xFFB703)}, {1, Color::RGB(0x52D273)}});
    art::FillRoundedRect(img, {0, 0, w, h}, h / 2 - 1, p);
    art::FillRoundedRect(img, {h * 0.3f, h * 0.14f, w - h * 0.6f, h * 0.26f}, h * 0.13f,
                         Color(1, 1, 1, 0.35f));
    return img;
}

Bitmap Panel(int width, int height, Color top, Color bottom, int radius) {
    Bitmap img(width, height);
    float w = float(width), h = float(height);
    art::FillRoundedRect(img, {0, 0, w, h}, float(radius), Paint::Linear({0, 0}, {0, h}, top, bottom));
    // The outline is inset by half its width of 3, and the corner radius shrinks by the same 1.5
    // to follow the panel's corners.
    art::StrokeRoundedRect(img, {1.5f, 1.5f, w - 3, h - 3}, float(radius) - 1.5f, 3, Color(1, 1, 1, 0.25f));
    return img;
}

}  // namespace hud_art
}  // namespace rov
