#pragma once
// The vehicle templates, built in code from the catalogue data: a body with its box and cabin
// colliders (tag "Player"), the two wheels "WheelRear" and "WheelFront" on sprung wheel joints,
// the head and cabin checkers, the roadside-event trigger "RandomBench", the driver's seat
// "DriverHolder", the engine and exhaust points with their effects, and the procedural art.
#include <vector>

#include "driving/vehicle_catalog.h"
#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov::content {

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
inline constexpr int kOrderDriver = 10, kOrderBody = 11, kOrderWheel = 12, kOrderTrail = 8,
                     kOrderEffects = 13;

// The template of one vehicle as an inactive object (Instantiate it and activate the copy).
GameObject* BuildVehicleTemplate(const VehicleSpec& model, Transform* parent = nullptr);
// The templates of every catalogued vehicle, in tile order.
std::vector<GameObject*> BuildVehicleTemplates(Transform* parent = nullptr);

}  // namespace rov::content
