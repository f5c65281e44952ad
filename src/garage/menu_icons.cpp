/*
 * Paints the round icons of the menu row and returns them as sprites. MenuIcon builds a name from
 * symbol, colour and size and hands it to Picture with a paint callback. The callback lays down a
 * shadow disc, a shaded face disc and then the symbol, in that order because later shapes cover
 * earlier ones. DrawSymbol uses one set of grid numbers, with y growing downwards, and the factor
 * s turns them into pixels for any size.
 */
#include "garage/menu_icons.h"

#include <cmath>
#include <string>

#include "garage/garage_art.h"
#include "look/palette.h"
#include "platform/render/art.h"

namespace rov::garage_art {
namespace {

// Scales the three colour channels and leaves alpha alone, so an opaque face stays opaque. Nothing
// is clamped, so f belongs in 0..1.
Color Darker(Color c, float f) {
    return Color(c.r * f, c.g * f, c.b * f, c.a);
}

// The symbols are drawn on a 128 x 128 grid and scaled to the picture.
void DrawSymbol(Bitmap& img, MenuSymbol symbol, Color face, float s) {
    // P scales points only. Radii, line widths and rectangles have to be multiplied by s where
    // they are written, or they would fit only at size 128.
    auto P = [s](float x, float y) { return Vector2{x * s, y * s}; };
    switch (symbol) {
        case MenuSymbol::Daily: {
            // A gift: box, lid, ribbon and bow.
            art::FillRoundedRect(img, {34 * s, 60 * s, 60 * s, 40 * s}, 5 * s, look::kWhite);
            art::FillRoundedRect(img, {29 * s, 46 * s, 70 * s, 18 * s}, 5 * s, look::kWhite);
            // Shapes in the face colour painted over white read as cut-outs, which is why they
            // come after the white ones.
            art::FillPolygon(img, {P(59, 46), P(69, 46), P(69, 100), P(59, 100)}, face);
            // The lid reaches down to 64 and the box starts at 60; this band from 58 to 62 parts
            // them visually.
            art::FillPolygon(img, {P(29, 58), P(99, 58), P(99, 62), P(29, 62)}, face);
            art::FillEllipse(img, P(52, 38), {11 * s, 8 * s}, look::kWhite);
            art::FillEllipse(img, P(76, 38), {11 * s, 8 * s}, look::kWhite);
            art::FillCircle(img, P(64, 42), 6 * s, face);
            break;
        }
        case MenuSymbol::Leaderboard: {
            // A podium: the winner's step in the middle.
            art::FillRoundedRect(img, {26 * s, 66 * s, 26 * s, 34 * s}, 4 * s, look::kWhite);
            // The three steps share a floor at y = 100 (here 46 + 54), and neighbours overlap by
            // one unit so no seam shows between them.
            art::FillRoundedRect(img, {51 * s, 46 * s, 26 * s, 54 * s}, 4 * s, look::kWhite);
            art::FillRoundedRect(img, {76 * s, 76 * s, 26 * s, 24 * s}, 4 * s, look::kWhite);
            // A star with outer and inner corners in turn; its lowest points at 45 stay just above
            // the winner's step at 46.
            art::FillPolygon(img,
                             {P(64, 22), P(68, 31), P(77, 31), P(70, 36), P(73, 45), P(64, 40), P(55, 45),
                              P(58, 36), P(51, 31), P(60, 31)},
                             look::kWhite);
            break;
        }
        case MenuSymbol::Share: {
            // Three linked dots.
            art::DrawLine(img, P(44, 64), P(84, 40), 7 * s, look::kWhite);
            art::DrawLine(img, P(44, 64), P(84, 88), 7 * s, look::kWhite);
            art::FillCircle(img, P(44, 64), 13 * s, look::kWhite);
            art::FillCircle(img, P(84, 40), 13 * s, look::kWhite);
            art::FillCircle(img, P(84, 88), 13 * s, look::kWhite);
            break;
        }
        case MenuSymbol::Privacy: {
            // A padlock.
            art::FillRing(img, P(64, 52), 13 * s, 22 * s, look::kWhite);
            // Covers the ring from y = 56 down, so only its upper arch remains as the shackle.
            art::FillRoundedRect(img, {36 * s, 56 * s, 56 * s, 44 * s}, 8 * s, look::kWhite);
            art::FillCircle(img, P(64, 74), 6 * s, face);
            art::FillPolygon(img, {P(61, 76), P(67, 76), P(68, 88), P(60, 88)}, face);
            break;
        }
        case MenuSymbol::Language: {
            // A globe: rim, equator, meridian ellipse.
            art::FillRing(img, P(64, 64), 30 * s, 37 * s, look::kWhite);
            art::FillEllipse(img, P(64, 64), {14 * s, 33 * s}, look::kWhite);
            // Hollows the white ellipse into an outline. It has to precede the lines below, which
            // it would otherwise erase in the middle.
            art::FillEllipse(img, P(64, 64), {9 * s, 29 * s}, face);
            art::DrawLine(img, P(28, 64), P(100, 64), 6 * s, look::kWhite);
            art::DrawLine(img, P(34, 46), P(94, 46), 5 * s, look::kWhite);
            art::DrawLine(img, P(34, 82), P(94, 82), 5 * s, look::kWhite);
            break;
        }
        case MenuSymbol::EyeOpen:
        case MenuSymbol::EyeShut: {
            art::FillEllipse(img, P(64, 64), {38 * s, 22 * s}, look::kWhite);
            art::FillCircle(img, P(64, 64), 15 * s, face);
            art::FillCircle(img, P(64, 64), 8 * s, look::kWhite);
            if (symbol == MenuSymbol::EyeShut) {
                // The wider face-coloured stroke goes first and leaves a margin of 3 units on each
                // side of the white slash, which would otherwise merge with the white of the eye.
                art::DrawLine(img, P(32, 96), P(96, 32), 12 * s, face);
                art::DrawLine(img, P(34, 94), P(94, 34), 6 * s, look::kWhite);
            }
            break;
        }
        case MenuSymbol::Account: {
            // A head and shoulders.
            art::FillCircle(img, P(64, 50), 18 * s, look::kWhite);
            art::FillEllipse(img, P(64, 98), {28 * s, 20 * s}, look::kWhite);
            break;
        }
    }
}

}  // namespace

SpriteRef MenuIcon(MenuSymbol symbol, Color face, int size) {
    // The name holds every input that changes the drawing, because it identifies the cached
    // picture. A new parameter that affects the look must be added here too.
    const std::string name = "menu." + std::to_string(static_cast<int>(symbol)) + "." +
                             std::to_string(PackRGBA(face)) + "." + std::to_string(size);
    return Picture(name, size, size, [symbol, face, size](Bitmap& img) {
        const float s = float(size) / 128.0f;
        // At size 64, s is 0.5 and the radius 30 pixels. The shadow, centred 4 units lower, just
        // reaches the bottom edge: 68 + 60 = 128.
        const float r = 60 * s;
        art::FillCircle(img, {64 * s, 68 * s}, r, Color(0.08f, 0.12f, 0.22f, 0.25f));
        art::FillCircle(img, {64 * s, 64 * s}, r,
                        Paint::Linear({0, 4 * s}, {0, 124 * s}, face, Darker(face, 0.78f)));
        DrawSymbol(img, symbol, face, s);
    });
}

}  // namespace rov::garage_art
