#pragma once
// The pickup carriers the placement rules copy along the track: a coin, a fuel can, a boost
// charge, a god-mode orb and a gem, each on a carrier whose root re-arms it when placed. The art
// is drawn once and cached; without a renderer (tests) the sprites are null and only the
// behaviour is built.
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/art.h"
#include "platform/render/graphics.h"
#include "platform/ui/animator.h"

namespace rov::content {

namespace pickup_art {
// A coin face with its value on it; 50 bronze, 100 silver, 250 gold, 1000 gold with a rim of
// stars. Other values draw as 50.
Bitmap CoinFace(int size, int value);
// A jerrycan (gas) or a battery pack (electric).
Bitmap FuelCan(int size, bool electric);
Bitmap GemStone(int size);
Bitmap BoostCharge(int size);
Bitmap GodOrb(int size);
}  // namespace pickup_art

// The coin values whose faces exist, in face order.
inline constexpr int kCoinFaceValues[4] = {50, 100, 250, 1000};
// The four coin face sprites in face order (nulls without a renderer).
std::vector<SpriteRef> CoinFaceSprites();

// "Awake": visible at full size after a short pop. Collection states: a quick rise and shrink,
// then the object is hidden (the animator switches it off at the end).
AnimationClip PickupAwakeClip();
AnimationClip PickupCollectClip();

// Carrier templates, switched off (placement makes live copies). Names match what the placement
// rules key on: "CoinParent", "FuelParent", "BoostParent", "GodModeParent"; the gem carrier is
// "GemParent". The pickup itself is the carrier's child "Pickup".
GameObject* BuildCoinCarrier(Transform* parent = nullptr);
GameObject* BuildFuelCarrier(Transform* parent = nullptr);
GameObject* BuildBoostCarrier(Transform* parent = nullptr);
GameObject* BuildGodModeCarrier(Transform* parent = nullptr);
GameObject* BuildGemCarrier(Transform* parent = nullptr);

// Height of the pickup above the carrier's ground point.
inline constexpr float kPickupLift = 0.9f;
inline constexpr int kOrderPickup = 5;

}  // namespace rov::content
