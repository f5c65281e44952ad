#pragma once
// Pictures of the garage: vehicle, driver and level tiles, currency and part icons, drawn once
// with the art toolkit and cached by name. Without a renderer (tests, tools) each picture is a
// named sprite without pixels, so code that picks pictures still works.
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/render/graphics.h"

namespace rov {

class Bitmap;

namespace garage_art {

// The cached picture `name`, drawn by `draw` on a clear w x h bitmap the first time.
SpriteRef Picture(const std::string& name, int w, int h, const std::function<void(Bitmap&)>& draw);

// Paint schemes per vehicle tile (1..8); a vehicle with more than one has skins.
int SkinCount(int tile);
SpriteRef Vehicle(int tile, int skin);
const std::string& VehicleName(int tile);
SpriteRef Character(int number);
const std::string& CharacterName(int number);
SpriteRef LevelPicture(int number);
// The tile colour of vehicle tile / driver / level n.
Color TileColor(int n);

SpriteRef Coin();
SpriteRef Gem();
SpriteRef BoostIcon();
SpriteRef GodIcon();
SpriteRef EngineIcon();
SpriteRef FuelIcon();
SpriteRef GripIcon();
SpriteRef ColorWheel();
SpriteRef GemPile(int size);  // 0..5, more gems the larger
SpriteRef CoinPile(int size);

}  // namespace garage_art
}  // namespace rov
