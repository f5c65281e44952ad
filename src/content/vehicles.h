#pragma once
// The vehicle templates, built in code from the catalogue data: a body with its box and cabin
// colliders (tag "Player"), the two wheels "WheelRear" and "WheelFront" on sprung wheel joints,
// the head and cabin checkers, the roadside-event trigger "RandomBench", the driver's seat
// "DriverHolder", the engine and exhaust points with their effects, and the procedural art.
#include <vector>

#include "driving/vehicle_catalog.h"
#include "garage/vehicle_art.h"
#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov::content {

inline constexpr int kOrderDriver = 10, kOrderBody = 11, kOrderWheel = 12, kOrderTrail = 8,
                     kOrderEffects = 13;

// The template of one vehicle as an inactive object (Instantiate it and activate the copy).
GameObject* BuildVehicleTemplate(const VehicleSpec& model, Transform* parent = nullptr);
// The templates of every catalogued vehicle, in tile order.
std::vector<GameObject*> BuildVehicleTemplates(Transform* parent = nullptr);

}  // namespace rov::content
