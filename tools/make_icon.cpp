// Draws the desktop icon with the engine's own art routines and writes it as a PNG:
//   rovanta-make-icon OUT.png [SIZE]
// A red car on a green hill under a sky, on a rounded tile. Run at build time by the install
// rules, so no image file is kept in the repository.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/art.h"

namespace {
using rov::Bitmap;
using rov::Color;
using rov::Paint;
using rov::Rect;
using rov::Vector2;
namespace art = rov::art;

// The hill's top edge at x (0..1 of the icon), as a fraction of the height from the top.
float HillTop(float x) {
    return 0.70f - 0.10f * std::sin((x - 0.15f) * 3.3f);
}

Bitmap DrawIcon(int size) {
    const float s = static_cast<float>(size);
    Bitmap tile(size, size);
    const float margin = s * 0.04f, radius = s * 0.2f;
    const Rect box{margin, margin, s - 2 * margin, s - 2 * margin};

    // Everything is drawn on a full square, then cut to the rounded tile through a mask.
    Bitmap scene = art::LinearGradient(size, size, Color::RGB(0x3FA9F5), Color::RGB(0xBFE6FF));
    art::FillCircle(scene, {s * 0.76f, s * 0.26f}, s * 0.11f, Color::RGB(0xFFD23F));

    std::vector<Vector2> hill;
    for (int i = 0; i <= 32; ++i) {
        float x = static_cast<float>(i) / 32;
        hill.push_back({x * s, HillTop(x) * s});
    }
    hill.push_back({s, s});
    hill.push_back({0, s});
    art::FillPolygon(scene, hill,
                     Paint::Linear({0, s * 0.55f}, {0, s}, Color::RGB(0x5CC93B), Color::RGB(0x2E8B2E)));

    // The car stands with both wheels on the hill, tilted to the line between them.
    const float wheelR = 0.075f, cx = 0.46f, halfBase = 0.16f;
    auto wheelCentre = [&](float x) { return Vector2{x * s, (HillTop(x) - wheelR * 0.92f) * s}; };
    const Vector2 rear = wheelCentre(cx - halfBase), front = wheelCentre(cx + halfBase);
    const float angle = std::atan2(front.y - rear.y, front.x - rear.x);
    const float ca = std::cos(angle), sa = std::sin(angle);
    const Vector2 mid{(rear.x + front.x) / 2, (rear.y + front.y) / 2};
    auto place = [&](float u, float v) {  // u along the car, v up from the road, in icon units
        v -= wheelR;
        return Vector2{mid.x + (u * ca + v * sa) * s, mid.y + (u * sa - v * ca) * s};
    };
    std::vector<Vector2> body = {place(-0.26f, 0.07f), place(0.26f, 0.07f), place(0.27f, 0.15f),
                                 place(0.12f, 0.17f),  place(0.05f, 0.27f), place(-0.14f, 0.27f),
                                 place(-0.20f, 0.17f), place(-0.27f, 0.16f)};
    art::FillPolygon(scene, body, Color::RGB(0xE8392E));
    art::StrokePolygon(scene, body, s * 0.012f, Color::RGB(0x7A1A14));
    std::vector<Vector2> window = {place(-0.11f, 0.18f), place(0.07f, 0.18f), place(0.02f, 0.245f),
                                   place(-0.10f, 0.245f)};
    art::FillPolygon(scene, window, Color::RGB(0xD8F1FF));
    for (Vector2 c : {rear, front}) {
        art::FillCircle(scene, c, wheelR * s, Color::RGB(0x222222));
        art::FillCircle(scene, c, wheelR * s * 0.45f, Color::RGB(0xC8C8C8));
    }

    Bitmap mask(size, size);
    art::FillRoundedRect(mask, box, radius, Color::white());
    for (size_t i = 0; i < tile.pixels().size(); ++i) {
        Color c = rov::UnpackRGBA(scene.pixels()[i]);
        c.a *= rov::UnpackRGBA(mask.pixels()[i]).a;
        tile.pixels()[i] = rov::PackRGBA(c);
    }
    art::StrokeRoundedRect(tile, box, radius, s * 0.015f, Color::RGB(0x1D3B57, 0.6f));
    return tile;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: rovanta-make-icon OUT.png [SIZE]\n");
        return 2;
    }
    int size = argc == 3 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "rovanta-make-icon: SIZE is 16 to 1024 pixels\n");
        return 2;
    }
    Bitmap icon = DrawIcon(size);
    // 0xRRGGBBAA words are what SDL calls RGBA8888.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels().data(), size, size, 32, size * 4,
                                                              SDL_PIXELFORMAT_RGBA8888);
    if (!surface || IMG_SavePNG(surface, argv[1]) != 0) {
        std::fprintf(stderr, "rovanta-make-icon: cannot write %s: %s\n", argv[1], SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return 1;
    }
    SDL_FreeSurface(surface);
    return 0;
}
