#pragma once
// Roadside scenery the level files place along the track: props (trees, bushes, cacti, rocks,
// snowy pines, moon rocks, flags, dishes) and the carriers of the roadside events (a grazing cow,
// a bench whose sitter loses his hat, a camel, a snowman, an alien under its saucer). Art is drawn
// once with the art toolkit and cached; without a renderer (tests) the sprites are null and only
// the objects and their behaviour are built.
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/art.h"
#include "platform/ui/animator.h"
#include "track/track_builder.h"

namespace rov::content {

// Props are drawn behind the ground, standing on the far side of the road strip, so their feet
// hide behind it whatever the slope; the snowman and the flying hat are drawn in front of it.
inline constexpr int kOrderSceneryBack = -20;
inline constexpr int kOrderEventBack = -18;  // the event in front of the props around it
inline constexpr int kOrderSceneryFront = -5;
inline constexpr int kOrderFlyingPart = 6;
// How far above the ground point a back prop's foot stands (the road strip hides it).
inline constexpr float kBackPropLift = 0.25f;
// Scenery art resolution.
inline constexpr float kSceneryPixelsPerUnit = 64.0f;

namespace scenery_art {
// Each look is a picture standing on its bottom edge, centred. `variant` picks among looks.
Bitmap Tree(int variant);
Bitmap Bush(int variant);
Bitmap Fence();
Bitmap Rock(int variant, Color light, Color dark, bool snowCap);
Bitmap Cactus(int variant);
Bitmap DryBush(int variant);
Bitmap Pine(int variant, bool snowy);
Bitmap MoonRock(int variant);
Bitmap Flag();
Bitmap Dish();
Bitmap Camel();
Bitmap Cow(bool startled);
Bitmap BenchWithSitter();
Bitmap Hat();
Bitmap SnowBall(int part);  // 0 base, 1 middle with arms and buttons, 2 head with a hat
Bitmap Saucer();
Bitmap Beam();
Bitmap Alien();
Bitmap Dust();
}  // namespace scenery_art

// The carriers a level file may name besides the pickups.
const std::vector<std::string>& SceneryCarrierNames();
bool IsSceneryCarrier(const std::string& name);
// Carriers that bring a roadside event rather than a prop.
bool IsEventCarrier(const std::string& name);

// The named carrier template, switched off, under `parent`: a pickup carrier ("CoinParent",
// "FuelParent", "BoostParent", "GodModeParent", "GemParent") or a scenery carrier. An event
// carrier's event template is kept beside it under `parent`, switched off. Null for unknown names.
GameObject* BuildCarrier(const std::string& name, Transform* parent);
// BuildCarrier and IsSceneryCarrier, for the track builder.
CarrierCatalog LevelCarriers();

// The props around a level's start, for the level's scenery template: they stand on the flat
// stretch the car starts on, whose ground lies at height `groundY`, between x = -16 and 26.
void AddStartScenery(int levelID, Transform* parent, float groundY);

// The event objects on their own (switched off), for the event carriers and for tests.
GameObject* BuildCowEvent(Transform* parent);
GameObject* BuildBenchEvent(Transform* parent);
GameObject* BuildCamelEvent(Transform* parent);
GameObject* BuildSnowmanEvent(Transform* parent);
GameObject* BuildAlienEvent(Transform* parent);

}  // namespace rov::content
