/*
 * Paints the garage's cars, drivers, level views and icons in code and hands them out as named
 * sprites. The sprite functions that take a number clamp it, build a name from it and pass Picture
 * a lambda that draws into a bitmap of fixed size. Car paints and driver colours come from the
 * catalogues, with built-in tables for what these lack. Because Picture identifies a sprite by its
 * name, the name must hold each number that changes the drawing. Coordinates are pixels with y
 * growing downward, and later shapes cover earlier ones.
 */
#include "garage/garage_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "driving/vehicle_catalog.h"
#include "garage/characters.h"
#include "platform/render/art.h"
#include "platform/render/renderer.h"
#include "profile/variables_namespace.h"

namespace rov::garage_art {
// Art tables are one entry per vehicle tile.
constexpr int kVehicles = VariablesNamespace::NUMBEROFVEHICLES;

namespace {

using V = Vector2;

Color Shade(Color c, float k) {
    return {Mathf::Clamp01(c.r * k), Mathf::Clamp01(c.g * k), Mathf::Clamp01(c.b * k), c.a};
}
// Moves each channel the fraction k of its way to white: 0.2 with k = 0.25 becomes 0.2 + 0.8 *
// 0.25 = 0.4. For k from 0 to 1 the result stays in range, so no clamp is needed.
Color Tint(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

Paint Vertical(float top, float bottom, Color a, Color b) {
    return Paint::Linear({0, top}, {0, bottom}, a, b);
}

// Keeps only what lies inside a rounded rectangle.
void MaskRounded(Bitmap& img, float radius) {
    // The mask must start out transparent, since whatever the white shape leaves bare becomes the
    // cut-away part. Multiplying the alpha, instead of replacing it, keeps transparency the
    // picture already had.
    Bitmap mask(img.width(), img.height());
    art::FillRoundedRect(mask, {0, 0, float(img.width()), float(img.height())}, radius, Color::white());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Color c = img.GetPixel(x, y);
            c.a *= mask.GetPixel(x, y).a;
            img.SetPixel(x, y, c);
        }
}

// Alternates outer and inner points 180 / points degrees apart, so the default star has ten
// corners at 36 degree steps. A turn of -90 puts the first tip at the top, because y grows
// downward.
std::vector<V> Star(V c, float outer, float inner, int points = 5, float turn = -90) {
    std::vector<V> p;
    for (int i = 0; i < points * 2; ++i) {
        float a = (turn + i * 180.0f / points) * Mathf::Deg2Rad;
        float r = i % 2 == 0 ? outer : inner;
        p.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return p;
}

// ----------------------------------------------------------------------------------------------
// Vehicles

struct CarShape {
    // Measurements are pixels on the 400 x 250 picture made by Vehicle. wheelY + wheelR is the
    // ground line, 232 to 236 in the table below, and the shadow is placed from it.
    float wheelR;
    float wheelLeft, wheelRight, wheelY;
    std::vector<V> body;
    std::vector<V> window;
    std::vector<std::array<V, 2>> bars;  // roll cage and wings, drawn in the body's dark shade
};

const CarShape& ShapeAt(int index);

// The drawing of a catalogued vehicle's look; tile order for looks it does not know.
const CarShape& Shape(int tile) {
    // The numbers count from 0 while ShapeAt counts from 1, hence the + 1 below: volt is 6 and
    // gives shape 7. Two looks, racer and bolt, share one drawing.
    static const std::pair<const char*, int> looks[] = {{"trekker", 0}, {"buggy", 1},   {"pickup", 2},
                                                        {"rally", 3},   {"monster", 4}, {"racer", 5},
                                                        {"bolt", 5},    {"volt", 6},    {"truck", 7}};
    if (const VehicleSpec* spec = VehicleCatalog::Get().ByTile(tile))
        for (auto [look, index] : looks)
            if (spec->look == look) return ShapeAt(index + 1);
    return ShapeAt(tile);
}

const CarShape& ShapeAt(int tile) {
    // Built on the first call and filled by position: wheel radius, left and right wheel x, wheel
    // y, body, window, bars. Fewer entries than kVehicles would still compile and leave shapes
    // with an empty body, so the table must grow with that constant.
    static const std::array<CarShape, kVehicles> shapes = {{
        // Rover: a tall, boxy off-roader.
        {34,
         110,
         290,
         198,
         {{58, 186}, {58, 140}, {120, 130}, {150, 88}, {262, 88}, {284, 130}, {346, 136}, {350, 186}},
         {{162, 100}, {250, 100}, {268, 130}, {162, 130}},
         {}},
        // Buggy: a low tub under a roll cage.
        {38,
         105,
         295,
         196,
         {{52, 182}, {72, 150}, {330, 150}, {352, 182}},
         {},
         {{{{150, 150}, {176, 92}}},
          {{{176, 92}, {256, 92}}},
          {{{256, 92}, {284, 150}}},
          {{{214, 92}, {214, 150}}}}},
        // Hauler: a pickup with an open bed.
        {32,
         100,
         300,
         200,
         {{44, 186}, {44, 140}, {190, 140}, {206, 94}, {276, 94}, {292, 140}, {356, 142}, {356, 186}},
         {{216, 104}, {266, 104}, {278, 138}, {212, 138}},
         {{{{52, 140}, {52, 118}}}}},
        // Rally: a sleek hatchback.
        {30,
         110,
         290,
         202,
         {{50, 186}, {55, 150}, {130, 140}, {172, 104}, {260, 104}, {302, 140}, {350, 150}, {352, 186}},
         {{182, 114}, {250, 114}, {282, 140}, {156, 140}},
         {}},
        // Monster: a truck on huge wheels.
        {52,
         105,
         295,
         184,
         {{55, 142}, {60, 104}, {130, 100}, {160, 62}, {252, 62}, {276, 100}, {345, 104}, {350, 142}},
         {{170, 72}, {244, 72}, {262, 100}, {170, 100}},
         {{{{120, 142}, {120, 160}}}, {{{280, 142}, {280, 160}}}}},
        // Racer: a flat wedge with a rear wing.
        {28,
         95,
         305,
         204,
         {{40, 190}, {60, 160}, {180, 150}, {216, 124}, {262, 124}, {300, 155}, {366, 165}, {366, 190}},
         {{224, 132}, {256, 132}, {280, 152}, {212, 152}},
         {{{{52, 160}, {52, 120}}}, {{{36, 118}, {86, 118}}}}},
        // Volt: a smooth electric saloon.
        {30,
         110,
         290,
         202,
         {{48, 188}, {52, 150}, {120, 138}, {166, 98}, {256, 96}, {306, 138}, {352, 148}, {354, 188}},
         {{176, 108}, {250, 106}, {286, 138}, {146, 138}},
         {}},
        // Titan: a heavy box truck.
        {38,
         100,
         300,
         198,
         {{44, 176}, {44, 76}, {252, 76}, {252, 118}, {340, 122}, {356, 148}, {356, 176}},
         {{264, 126}, {330, 128}, {344, 148}, {264, 148}},
         {{{{252, 80}, {252, 176}}}}},
    }};
    return shapes[static_cast<size_t>(Mathf::Clamp(tile, 1, kVehicles) - 1)];
}

const std::vector<Color>& BuiltInPaints(int tile);

// The catalogue's paint skins, or built-in ones for a vehicle it lacks.
const std::vector<Color>& Paints(int tile) {
    // Both sources yield a non-empty list, which DrawCar and Vehicle rely on when they clamp a
    // skin to size - 1. A row added to the built-in table needs at least one colour for the same
    // reason.
    if (const VehicleSpec* spec = VehicleCatalog::Get().ByTile(tile))
        if (!spec->skins.empty()) return spec->skins;
    return BuiltInPaints(tile);
}

const std::vector<Color>& BuiltInPaints(int tile) {
    static const std::array<std::vector<Color>, kVehicles> paints = {{
        {Color::RGB(0x3DAA5C)},
        {Color::RGB(0xFD8A24)},
        {Color::RGB(0x3D7BFD)},
        {Color::RGB(0xE8457F), Color::RGB(0x1FBF8F)},
        {Color::RGB(0x7B4FD6)},
        {Color::RGB(0xE23B3B)},
        {Color::RGB(0xF2F4F7), Color::RGB(0xD7263D), Color::RGB(0x2E86DE)},
        {Color::RGB(0xFFC53D)},
    }};
    return paints[static_cast<size_t>(Mathf::Clamp(tile, 1, kVehicles) - 1)];
}

void DrawWheel(Bitmap& img, V c, float r) {
    art::FillCircle(img, c, r, Color::RGB(0x262A33));
    // Twelve tread marks, 30 degrees apart. Lengths and widths are fractions of r, so the same
    // code serves a car's wheel of radius 28 and the grip icon's of 58.
    for (int i = 0; i < 12; ++i) {
        float a = i * 30.0f * Mathf::Deg2Rad;
        V d{std::cos(a), std::sin(a)};
        art::DrawLine(img, c + d * (r * 0.8f), c + d * (r * 0.98f), r * 0.12f, Color::RGB(0x3A404C));
    }
    art::FillCircle(img, c, r * 0.56f,
                    Paint::Radial(c, r * 0.56f, Color::RGB(0xE9EEF5), Color::RGB(0xA9B4C4)));
    art::FillCircle(img, c, r * 0.2f, Color::RGB(0x59657A));
}

// Works from back to front: shadow, bars, body, window, lights, wheels. The bars precede the body
// so that it hides where they join it, and the wheels come last to stand in front of it.
void DrawCar(Bitmap& img, int tile, int skin) {
    const CarShape& s = Shape(tile);
    const auto& paints = Paints(tile);
    Color body = paints[static_cast<size_t>(Mathf::Clamp(skin, 0, int(paints.size()) - 1))];
    art::FillEllipse(img, {200, s.wheelY + s.wheelR - 2}, {170, 9}, Color(0, 0, 0, 0.18f));
    // The bounds place the sill and the lights, so a new shape needs no data for them. The first
    // shape spans x 58 to 350 and y 88 to 186, which puts its headlight at (342, 156).
    Rect b = art::BoundsOfPoints(s.body);
    for (const auto& bar : s.bars) art::DrawLine(img, bar[0], bar[1], 9, Shade(body, 0.6f));
    art::FillPolygon(img, s.body, Vertical(b.y, b.yMax(), Tint(body, 0.25f), Shade(body, 0.82f)));
    // A light line along the top of the body and a darker sill give it some shape.
    art::FillRoundedRect(img, {b.x + 6, b.yMax() - 14, b.width - 12, 8}, 4, Shade(body, 0.62f));
    if (!s.window.empty()) {
        Rect w = art::BoundsOfPoints(s.window);
        art::FillPolygon(img, s.window, Vertical(w.y, w.yMax(), Color::RGB(0xDFF4FF), Color::RGB(0x8FC7EA)));
    }
    // Head and tail lights.
    art::FillCircle(img, {b.xMax() - 8, b.yMax() - 30}, 7, Color::RGB(0xFFF2A8));
    art::FillRoundedRect(img, {b.x - 1, b.yMax() - 36, 8, 12}, 3, Color::RGB(0xFF5A4F));
    DrawWheel(img, {s.wheelLeft, s.wheelY}, s.wheelR);
    DrawWheel(img, {s.wheelRight, s.wheelY}, s.wheelR);
}

// ----------------------------------------------------------------------------------------------
// Drivers

struct Look {
    Color helmet, accent, suit, skin;
};

const Look& BuiltInLook(int n);

// The catalogue's colours for driver n, or built-in ones.
Look LookOf(int n) {
    const auto& defs = CharacterCatalog::Get().characters;
    if (n >= 1 && n <= static_cast<int>(defs.size())) {
        const CharacterLook& l = defs[static_cast<size_t>(n - 1)].look;
        // DrawDriver paints a helmet for every driver, so one without headwear gets the hair
        // colour there.
        return {l.headwear == Headwear::None ? l.hair : l.headwearColor, l.trim, l.shirt, l.skin};
    }
    return BuiltInLook(n);
}

const Look& BuiltInLook(int n) {
    static const std::array<Look, 5> looks = {{
        {Color::RGB(0xE23B3B), Color::white(), Color::RGB(0x26344A), Color::RGB(0xF2C7A5)},
        {Color::RGB(0xFFC53D), Color::RGB(0x26344A), Color::RGB(0x3D7BFD), Color::RGB(0xE8B38E)},
        {Color::RGB(0x1FBF8F), Color::RGB(0xFFC53D), Color::RGB(0x7B4FD6), Color::RGB(0xC98F6B)},
        {Color::RGB(0x3D7BFD), Color::RGB(0xE8457F), Color::RGB(0xFD8A24), Color::RGB(0xF5D2B8)},
        {Color::RGB(0x7B4FD6), Color::RGB(0x1FBF8F), Color::RGB(0x2B2B2B), Color::RGB(0x9C6B4E)},
    }};
    return looks[static_cast<size_t>(Mathf::Clamp(n, 1, 5) - 1)];
}

// The accent stripe runs from y = 42 to 102 and the face starts at 88, so the face has to follow
// it to cover its lower end. The two mouth strokes meet at (128, 162), lower than their outer
// ends, which makes a smile because y grows downward.
void DrawDriver(Bitmap& img, int n) {
    const Look l = LookOf(n);
    art::FillRoundedRect(img, {54, 178, 148, 110}, 56, Vertical(178, 256, Tint(l.suit, 0.2f), l.suit));
    art::FillRoundedRect(img, {112, 164, 32, 24}, 8, Shade(l.skin, 0.9f));
    art::FillCircle(img, {128, 110}, 68, Vertical(42, 178, Tint(l.helmet, 0.3f), Shade(l.helmet, 0.85f)));
    art::FillRoundedRect(img, {120, 42, 16, 60}, 8, l.accent);
    art::FillEllipse(img, {128, 130}, {48, 42}, l.skin);
    art::FillRoundedRect(img, {80, 100, 96, 22}, 11, Color(0.1f, 0.13f, 0.2f, 0.85f));
    art::FillRoundedRect(img, {90, 104, 30, 6}, 3, Color(1, 1, 1, 0.5f));
    art::FillCircle(img, {110, 140}, 5, Color::RGB(0x26344A));
    art::FillCircle(img, {146, 140}, 5, Color::RGB(0x26344A));
    art::DrawLine(img, {114, 156}, {128, 162}, 4, Shade(l.skin, 0.55f));
    art::DrawLine(img, {128, 162}, {142, 156}, 4, Shade(l.skin, 0.55f));
}

// ----------------------------------------------------------------------------------------------
// Levels

struct Scenery {
    Color skyTop, skyBottom, far, nearTop, nearBottom, sun;
    // amp is in pixels and freq in radians per pixel: 0.018 gives a main wave about 349 pixels
    // long, a little over one across a 420 pixel picture.
    float amp, freq;
    bool night, trees, snow;
};

const Scenery& SceneryOf(int n) {
    static const std::array<Scenery, 5> s = {{
        {Color::RGB(0x5FB7FF), Color::RGB(0xCDEBFF), Color::RGB(0x9BD7A0), Color::RGB(0x5DBB4E),
         Color::RGB(0x2F8A3B), Color::RGB(0xFFE27A), 26, 0.018f, false, false, false},
        {Color::RGB(0xFFB15E), Color::RGB(0xFFE3B0), Color::RGB(0xF2C27B), Color::RGB(0xE9A857),
         Color::RGB(0xC07A2E), Color::RGB(0xFFF6D6), 18, 0.012f, false, false, false},
        {Color::RGB(0x86B8F0), Color::RGB(0xE6F2FF), Color::RGB(0xB9CFE6), Color::RGB(0xF7FBFF),
         Color::RGB(0xC5D6EA), Color::RGB(0xFFFFFF), 34, 0.022f, false, false, true},
        {Color::RGB(0x131C3B), Color::RGB(0x3A4B86), Color::RGB(0x22385A), Color::RGB(0x1E5B3A),
         Color::RGB(0x0F3322), Color::RGB(0xF3F0D2), 22, 0.02f, true, true, false},
        {Color::RGB(0x7B4FD6), Color::RGB(0xFF9A6B), Color::RGB(0xC8624A), Color::RGB(0xB4442E),
         Color::RGB(0x7A2A1E), Color::RGB(0xFFD27A), 40, 0.03f, false, false, false},
    }};
    return s[static_cast<size_t>(Mathf::Clamp(n, 1, 5) - 1)];
}

// Returns a closed outline: bottom left corner, the ridge from left to right, bottom right corner.
// The second sine runs 2.3 times as fast, which keeps the ridge from looking regular; together
// they stray at most 1.4 * amp from base.
std::vector<V> Hills(float w, float h, float base, float amp, float freq, float phase) {
    std::vector<V> p{{0, h}};
    auto y = [&](float x) {
        return base + amp * std::sin(x * freq + phase) +
               amp * 0.4f * std::sin(x * freq * 2.3f + phase * 1.7f);
    };
    // Steps of 8 may miss w, so the right edge gets its own point afterwards. At a width of 420
    // the loop ends at 416, and without that point the outline would slope away over the last 4
    // pixels.
    for (float x = 0; x < w; x += 8) p.push_back({x, y(x)});
    p.push_back({w, y(w)});
    p.push_back({w, h});
    return p;
}

// Layers go on from the back: sky, stars, sun, far hills, trees, near hills, snow, road. Base
// heights scale with the bitmap, but the hill amplitude, the sun's radius and the tree spacing are
// fixed pixels, so another picture size changes the composition.
void DrawLevel(Bitmap& img, int n) {
    const Scenery& s = SceneryOf(n);
    const float w = float(img.width()), h = float(img.height());
    art::FillRoundedRect(img, {0, 0, w, h}, 0, Vertical(0, h * 0.7f, s.skyTop, s.skyBottom));
    if (s.night) {
        // Fixed steps folded back by fmod look scattered yet come out the same on each painting.
        // On the 420 x 260 picture star 5 lands at x = 382 and y = 196 - 130 = 66.
        for (int i = 0; i < 24; ++i) {
            float x = std::fmod(i * 73.0f + 17.0f, w), y = std::fmod(i * 37.0f + 11.0f, h * 0.5f);
            art::FillCircle(img, {x, y}, 1.6f + (i % 3) * 0.6f, Color(1, 1, 1, 0.8f));
        }
    }
    art::FillCircle(img, {w * 0.78f, h * 0.24f}, 26, s.sun);
    // A disc in the sky's top colour, shifted right and up, bites into the moon and leaves a
    // crescent.
    if (s.night) art::FillCircle(img, {w * 0.78f + 11, h * 0.24f - 8}, 22, s.skyTop);
    art::FillPolygon(img, Hills(w, h, h * 0.55f, s.amp, s.freq, 1.3f), s.far);
    if (s.trees) {
        for (int i = 0; i < 9; ++i) {
            float x = 20 + i * 48.0f, y = h * 0.66f + std::sin(i * 1.9f) * 8;
            art::FillPolygon(img, {{x, y - 46}, {x + 18, y}, {x - 18, y}}, Color::RGB(0x174A2E));
        }
    }
    auto nearHills = Hills(w, h, h * 0.72f, s.amp * 0.8f, s.freq * 1.2f, 4.0f);
    art::FillPolygon(img, nearHills, Vertical(h * 0.6f, h, s.nearTop, s.nearBottom));
    if (s.snow)
        art::FillPolygon(img, Hills(w, h, h * 0.84f, s.amp * 0.5f, s.freq * 1.7f, 2.0f),
                         Color::RGB(0xDCE8F5));
    // A road line over the near hills.
    std::vector<V> road;
    // The first and last points of the outline are the bottom corners; left in, they would drag
    // the road along the picture's edge. Writing i + 1 < size avoids subtracting from an unsigned
    // size.
    for (size_t i = 1; i + 1 < nearHills.size(); ++i) road.push_back(nearHills[i] + V{0, 10});
    art::StrokePolygon(img, road, 5, Color(1, 1, 1, 0.55f), false);
    // Has to come last: a layer painted after it would fill the corners again.
    MaskRounded(img, 26);
}

// ----------------------------------------------------------------------------------------------
// Icons

void DrawCoin(Bitmap& img, V c, float r) {
    // A darker disc, lower by 6% of r, peeks out below the face as the coin's edge. The coin thus
    // reaches 1.06 * r downward, which callers must leave room for.
    art::FillCircle(img, c + V{0, r * 0.06f}, r, Color::RGB(0xC98200));
    art::FillCircle(
        img, c, r, Paint::Linear({c.x, c.y - r}, {c.x, c.y + r}, Color::RGB(0xFFE37A), Color::RGB(0xF5A900)));
    art::FillRing(img, c, r * 0.72f, r * 0.82f, Color::RGB(0xE39A00));
    art::FillPolygon(img, Star(c, r * 0.5f, r * 0.22f), Color::RGB(0xFFF3C2));
}

void DrawGem(Bitmap& img, V c, float r) {
    std::vector<V> outline{{c.x - r, c.y - r * 0.3f},
                           {c.x - r * 0.55f, c.y - r * 0.8f},
                           {c.x + r * 0.55f, c.y - r * 0.8f},
                           {c.x + r, c.y - r * 0.3f},
                           {c.x, c.y + r * 0.9f}};
    art::FillPolygon(
        img, outline,
        Paint::Linear({c.x, c.y - r}, {c.x, c.y + r}, Color::RGB(0x8AF7FF), Color::RGB(0x1596D8)));
    art::FillPolygon(
        img, {{c.x - r * 0.55f, c.y - r * 0.8f}, {c.x + r * 0.55f, c.y - r * 0.8f}, {c.x, c.y - r * 0.3f}},
        Color::RGB(0xC9FCFF));
    art::FillPolygon(img, {{c.x - r, c.y - r * 0.3f}, {c.x + r, c.y - r * 0.3f}, {c.x, c.y + r * 0.9f}},
                     Color(0.05f, 0.45f, 0.75f, 0.35f));
    art::FillPolygon(
        img, {{c.x - r * 0.35f, c.y - r * 0.3f}, {c.x + r * 0.35f, c.y - r * 0.3f}, {c.x, c.y + r * 0.9f}},
        Color(1, 1, 1, 0.25f));
}

}  // namespace

// With a renderer the painting is deferred, so the size and draw are captured by value. A draw
// callback must likewise own what it uses, since it can run after the function that made it has
// returned; a reference to a local there would dangle.
SpriteRef Picture(const std::string& name, int w, int h, const std::function<void(Bitmap&)>& draw) {
    const std::string key = "garage/" + name;
    if (Renderer* r = Renderer::Current()) {
        // Painted when first shown: pictures of closed panels cost nothing.
        return r->textures().GetLazySprite(key, w, h, [w, h, draw] {
            Bitmap b(w, h);
            draw(b);
            b.BleedEdges();
            return b;
        });
    }
    // No renderer: a named sprite without pixels, one per name.
    static std::map<std::string, SpriteRef> blanks;
    // operator[] inserts a null entry for a new name, and the reference lets the next lines fill
    // it in place. Later calls with that name get the same sprite object.
    auto& s = blanks[key];
    if (!s) {
        s = std::make_shared<Sprite>();
        s->name = key;
    }
    return s;
}

int SkinCount(int tile) {
    return static_cast<int>(Paints(tile).size());
}

SpriteRef Vehicle(int tile, int skin) {
    // Clamping comes before the name is built, so tile 0 shares a picture with tile 1 instead of
    // creating a second one. The skin limit depends on the tile, so the tile has to be settled
    // first.
    tile = Mathf::Clamp(tile, 1, kVehicles);
    skin = Mathf::Clamp(skin, 0, SkinCount(tile) - 1);
    return Picture("vehicle" + std::to_string(tile) + "-" + std::to_string(skin), 400, 250,
                   [=](Bitmap& b) { DrawCar(b, tile, skin); });
}

const std::string& VehicleName(int tile) {
    if (const VehicleSpec* spec = VehicleCatalog::Get().ByTile(tile))
        if (!spec->name.empty()) return spec->name;
    static const std::array<std::string, kVehicles> names = {"Rover",   "Buggy", "Hauler", "Rally",
                                                             "Monster", "Racer", "Volt",   "Titan"};
    return names[static_cast<size_t>(Mathf::Clamp(tile, 1, kVehicles) - 1)];
}

SpriteRef Character(int n) {
    n = Mathf::Clamp(n, 1, 5);
    return Picture("driver" + std::to_string(n), 256, 256, [=](Bitmap& b) { DrawDriver(b, n); });
}

const std::string& CharacterName(int n) {
    const auto& defs = CharacterCatalog::Get().characters;
    // The range test must come first, since it guards both uses of n - 1 as an index. Numbers
    // outside the list go to the built-in names, where they are clamped: 0 gives the first name.
    if (n >= 1 && n <= static_cast<int>(defs.size()) && !defs[static_cast<size_t>(n - 1)].nickname.empty())
        return defs[static_cast<size_t>(n - 1)].nickname;
    static const std::array<std::string, 5> names = {"Radu", "Ana", "Matei", "Ioana", "Victor"};
    return names[static_cast<size_t>(Mathf::Clamp(n, 1, 5) - 1)];
}

SpriteRef LevelPicture(int n) {
    n = Mathf::Clamp(n, 1, 5);
    return Picture("level" + std::to_string(n), 420, 260, [=](Bitmap& b) { DrawLevel(b, n); });
}

Color TileColor(int n) {
    static const std::array<Color, 8> c = {Color::RGB(0x3DAA5C), Color::RGB(0xFD8A24), Color::RGB(0x3D7BFD),
                                           Color::RGB(0xE8457F), Color::RGB(0x7B4FD6), Color::RGB(0xE23B3B),
                                           Color::RGB(0x1FA7C9), Color::RGB(0xE0A21B)};
    // Wraps around where the other tables clamp: 9 gives the first colour again. Raising n to at
    // least 1 keeps the remainder from going negative, which would index far outside the array.
    return c[static_cast<size_t>((std::max(n, 1) - 1) % 8)];
}

SpriteRef Coin() {
    return Picture("coin", 128, 128, [](Bitmap& b) { DrawCoin(b, {64, 62}, 56); });
}

SpriteRef Gem() {
    return Picture("gem", 128, 128, [](Bitmap& b) { DrawGem(b, {64, 68}, 58); });
}

SpriteRef BoostIcon() {
    return Picture("boost", 128, 128, [](Bitmap& b) {
        std::vector<V> bolt{{74, 6}, {26, 72}, {58, 72}, {46, 122}, {102, 50}, {68, 50}, {86, 6}};
        art::FillPolygon(b, bolt,
                         Paint::Linear({0, 6}, {0, 122}, Color::RGB(0xFFE45C), Color::RGB(0xFF7A1A)));
        art::StrokePolygon(b, bolt, 4, Color::RGB(0xE06400));
    });
}

SpriteRef GodIcon() {
    return Picture("god", 128, 128, [](Bitmap& b) {
        std::vector<V> shield{{64, 6}, {112, 24}, {106, 78}, {64, 122}, {22, 78}, {16, 24}};
        art::FillPolygon(b, shield,
                         Paint::Linear({0, 6}, {0, 122}, Color::RGB(0xB58CFF), Color::RGB(0x5B2DB8)));
        art::StrokePolygon(b, shield, 5, Color::RGB(0x4A2399));
        art::FillPolygon(b, Star({64, 62}, 30, 13), Color::RGB(0xFFF3C2));
    });
}

SpriteRef EngineIcon() {
    return Picture("engine", 128, 128, [](Bitmap& b) {
        std::vector<V> gear;
        const int teeth = 10;
        // Four points per tooth, 9 degrees apart: low, high, high, low. The low points of
        // neighbouring teeth form the gap between them. A radius of 60 around 64 stays within 4 to
        // 124, the span of the gradient.
        for (int i = 0; i < teeth * 4; ++i) {
            float a = (i * 360.0f / (teeth * 4)) * Mathf::Deg2Rad;
            float r = (i % 4 == 1 || i % 4 == 2) ? 60.0f : 47.0f;
            gear.push_back({64 + std::cos(a) * r, 64 + std::sin(a) * r});
        }
        art::FillPolygon(b, gear,
                         Paint::Linear({0, 4}, {0, 124}, Color::RGB(0xC3CCD9), Color::RGB(0x6B7A90)));
        art::FillCircle(b, {64, 64}, 22, Color::RGB(0x3A4456));
        art::FillCircle(b, {64, 64}, 10, Color::RGB(0xC3CCD9));
    });
}

SpriteRef FuelIcon() {
    return Picture("fuel", 128, 128, [](Bitmap& b) {
        // One paint for the upper part and the tank, so the shading runs on across both. The tank
        // is painted later and covers the upper part's bottom, from y = 26 to 34.
        Paint red = Paint::Linear({0, 10}, {0, 124}, Color::RGB(0xFF6B5E), Color::RGB(0xC62828));
        art::FillRoundedRect(b, {40, 8, 46, 26}, 9, red);
        art::FillRoundedRect(b, {52, 15, 22, 11}, 4, Color::RGB(0x8E1B1B));
        art::FillRoundedRect(b, {24, 26, 82, 98}, 16, red);
        art::DrawLine(b, {42, 48}, {88, 104}, 7, Color(1, 1, 1, 0.35f));
        art::DrawLine(b, {88, 48}, {42, 104}, 7, Color(1, 1, 1, 0.35f));
    });
}

SpriteRef GripIcon() {
    return Picture("grip", 128, 128, [](Bitmap& b) { DrawWheel(b, {64, 64}, 58); });
}

SpriteRef ColorWheel() {
    return Picture("colorwheel", 128, 128, [](Bitmap& b) {
        const Color colours[] = {Color::RGB(0xE23B3B), Color::RGB(0xFD8A24), Color::RGB(0xFFC53D),
                                 Color::RGB(0x1FBF8F), Color::RGB(0x3D7BFD), Color::RGB(0x7B4FD6)};
        art::FillCircle(b, {64, 64}, 60, Color::white());
        for (int i = 0; i < 6; ++i) {
            std::vector<V> wedge{{64, 64}};
            // Thirteen points 5 degrees apart span 60 degrees; with k <= 12 the last point falls
            // on the first arc point of the next wedge, so no gap shows. The - 90 starts the ring
            // at the top.
            for (int k = 0; k <= 12; ++k) {
                float a = (i * 60.0f + k * 5.0f - 90.0f) * Mathf::Deg2Rad;
                wedge.push_back({64 + std::cos(a) * 54, 64 + std::sin(a) * 54});
            }
            art::FillPolygon(b, wedge, colours[i]);
        }
        art::FillCircle(b, {64, 64}, 22, Color::white());
    });
}

SpriteRef GemPile(int size) {
    size = Mathf::Clamp(size, 0, 5);
    return Picture("gems" + std::to_string(size), 220, 160, [=](Bitmap& b) {
        const int count = size + 1;
        for (int i = 0; i < count; ++i) {
            const int row = i / 3;
            const float col = float(i % 3);
            float x = 110 + (col - (count - 1) / 2.0f) * 58;
            if (count > 3) {
                // Each row centred on the picture; two full rows are staggered half a gem
                // either way, which keeps the outer gems inside the edges.
                const int inRow = row == 0 ? 3 : count - 3;
                x = 110 + (col - (inRow - 1) / 2.0f) * 54;
                // Six gems land at x = 42.5, 96.5, 150.5 below and 69.5, 123.5, 177.5 above. With
                // a radius of 34 the outermost edges are 8.5 and 211.5 on a picture 220 wide.
                if (count == 6) x += row == 0 ? -13.5f : 13.5f;
            }
            DrawGem(b, {x, 108 - float(row) * 44}, 34);
        }
    });
}

SpriteRef CoinPile(int size) {
    size = Mathf::Clamp(size, 0, 5);
    return Picture("coins" + std::to_string(size), 220, 160, [=](Bitmap& b) {
        // Integer division: sizes 0 and 1 give one stack, 2 and 3 two, 4 and 5 three. The height
        // grows by one coin with each size, from 2 to 7.
        const int stacks = 1 + size / 2;
        const int height = 2 + size;
        for (int s = 0; s < stacks; ++s) {
            float x = 110 + (s - (stacks - 1) / 2.0f) * 62;
            // Stacked from the bottom up, so each coin covers part of the one below it. The step
            // of 11 pixels is less than the coin's height of 24, and the tallest stack has its top
            // coin centred at y = 64.
            for (int k = 0; k < height; ++k) {
                V c{x, 130 - k * 11.0f};
                art::FillEllipse(b, c + V{0, 4}, {28, 12}, Color::RGB(0xC98200));
                art::FillEllipse(
                    b, c, {28, 12},
                    Paint::Linear({0, c.y - 12}, {0, c.y + 12}, Color::RGB(0xFFE37A), Color::RGB(0xF5A900)));
            }
        }
        // Kept inside the picture: the widest pile would push it past the right edge.
        DrawCoin(b, {std::min(110 + (stacks - 1) * 31.0f + 26, 220.0f - 32), 54}, 30);
    });
}

}  // namespace rov::garage_art
