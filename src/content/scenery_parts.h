#pragma once
// What the carrier table (scenery.cpp) and the roadside event templates (scenery_events.cpp)
// build their objects from. Content's own; nothing outside content includes it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/art.h"

namespace rov::content::scenery_parts {

using Make = std::function<Bitmap()>;

// The animals and the bench are drawn larger than they stand beside a car.
inline constexpr float kCowScale = 0.72f, kBenchScale = 0.8f, kCamelScale = 0.9f;

// The cached scenery sprite "scenery/<name>", standing on its pivot.
SpriteRef Art(const std::string& name, const Make& make, Vector2 pivot = {0.5f, 0.0f});
// `count` looks named name0, name1, ... drawn by make(i).
std::vector<SpriteRef> Looks(const std::string& name, int count, const std::function<Bitmap(int)>& make);
// A child object drawing `sprite` at `at` with sorting order `order`.
GameObject* Child(Transform* parent, const std::string& name, Vector2 at, SpriteRef sprite, int order);
// A new object under `parent`, switched off.
GameObject* SwitchedOff(const std::string& name, Transform* parent);
// The sensor the car's event trigger sets off: tall enough for any car on any hill.
void Sensor(GameObject* go, Vector2 size, Vector2 offset);

}  // namespace rov::content::scenery_parts
