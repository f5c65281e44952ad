#pragma once
// The vehicles' drawings and the shape they are drawn to: bodies per look and paint, wheels, and a
// dev driver. The level's vehicle templates (content/vehicles.h) and the garage's vehicle tiles
// both use them.
#include <vector>

#include "driving/vehicle_catalog.h"
#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov {

// Where the parts of a vehicle sit, in the body's frame (origin at the centre of its main box).
struct VehicleShape {
    float top = 0;  // top edge of the main box
    float cabinHeight = 0;
    std::vector<Vector2> cabin;  // the cabin's collider outline, counter-clockwise
    Vector2 head;                // the driver's head and the head checker
    float headRadius = 0.16f;
    Vector2 roofCenter, roofSize;  // the cabin checker
    Vector2 seat;                  // DriverHolder
    Vector2 engine, exhaust;
    bool openTop = false;  // the driver sits in the open (cage or frame only)
};
VehicleShape ShapeOf(const VehicleSpec& model);

// The drawings of one vehicle: a body per skin, the default wheel and the one the other skins use.
// Empty while no renderer exists (tests), which leaves the sprite renderers blank.
struct VehicleArt {
    std::vector<SpriteRef> skins;
    SpriteRef wheel, wheelAlt;
};
VehicleArt MakeVehicleArt(const VehicleSpec& model, const VehicleShape& shape);
// A helmeted driver for dev scenes, seat at the sprite's pivot.
SpriteRef MakeTestDriverArt(Color suit, Color helmet);

inline constexpr float kArtPixelsPerUnit = 160.0f;

}  // namespace rov
