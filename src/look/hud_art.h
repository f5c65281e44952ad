#pragma once
// Procedural art of the level: the HUD's gauges, pedals and icons. Pictures are drawn on the CPU
// once and cached as textures by name; without a renderer (tests) no sprite is made and the
// widgets fall back to their plain colours.
#include <functional>
#include <string>

#include "platform/render/art.h"
#include "platform/render/graphics.h"

namespace rov {

// A cached sprite of the picture `make` draws, or null when no renderer exists.
SpriteRef ArtSprite(const std::string& name, const std::function<Bitmap()>& make,
                    Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);

namespace hud_art {

// Point on a dial at a world angle (degrees counter-clockwise from the right) in bitmap pixels.
Vector2 DialPoint(Vector2 centre, float radius, float degrees);

// The rev counter: a quarter dial from 178 degrees (rest) up to 82 (past the boost limit),
// with its red zone from 102 on.
Bitmap RevDial(int size);
// The speedometer: a dial from 207 degrees (stopped) round to -26 (top speed).
Bitmap SpeedDial(int size);
// A tapered needle pointing right; its pivot sits `tail` pixels from the left end.
Bitmap Needle(int length, int width, int tail, Color color);
Bitmap DialCap(int size);

Bitmap GasPedal(int width, int height);
Bitmap BrakePedal(int width, int height);
// A round button face with a soft rim and the given symbol drawn on it.
enum class Symbol { Boost, God, Pause, Play, Restart, Home, Revive };
Bitmap RoundButton(int size, Color face, Symbol symbol);

Bitmap CoinIcon(int size);
Bitmap GemIcon(int size);
Bitmap FuelIcon(int size);
Bitmap FuelBarTrack(int width, int height);
Bitmap FuelBarFill(int width, int height);
Bitmap Panel(int width, int height, Color top, Color bottom, int radius);

}  // namespace hud_art
}  // namespace rov
