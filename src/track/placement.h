#pragma once
// How pickups reach the track: the repeat distances of fuel, boost and god-mode carriers, and the
// component on every carrier's root that re-arms its pickups each time the carrier is placed.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "platform/render/graphics.h"
#include "terrain/prefab_pool.h"
#include "terrain/prefab_rule.h"

namespace rov {

class Coin;
class Fuel;
class GodMode;
class Boost;
class Gem;

// Fixed escalating sequences; each rule owns one, so reloading a level starts them again.
class ObjectPrefabLocationMaster : public PrefabLocationSource {
  public:
    std::vector<float> randomFuel{60, 75, 89, 100, 125, 150, 175};  ///< gaps between fuel cans, m
    int countFuel = 1;                                              ///< next index into randomFuel
    std::vector<float> randomBoost{500, 1000};                      ///< gaps between boosts, m
    int countBoost = 1;
    std::vector<float> randomGodMode{1000, 1500};  ///< gaps between god-mode pickups, m
    int countGodMode = 1;

    float NextFuelDistance() override { return Next(randomFuel, countFuel); }
    float NextBoostDistance() override { return Next(randomBoost, countBoost); }
    float NextGodModeDistance() override { return Next(randomGodMode, countGodMode); }

    // The entry at `count` (then one further), or the last entry once the end is reached.
    static float Next(const std::vector<float>& values, int& count);
};

// Makes every placement rule created from now on get its own location master.
void InstallPrefabLocationMaster();

namespace placement {
// Face value of a coin on a carrier at world x for the roll r (1..100).
int CoinValueFor(float x, int r);
// Index of that face in the four coin faces (50, 100, 250, 1000); 0 for anything else.
int CoinFaceIndex(int value);
// A rare pickup is offered often while the player holds little of it, seldom otherwise.
bool ShowRare(double balance, double threshold, int r);
constexpr float kGodModeThreshold = 15.0f;
constexpr int kBoostThreshold = 10;
constexpr int kGemThreshold = 2000;
}  // namespace placement

class ObjectParentPrefabMaster : public PrefabSpawnListener {
    ROV_COMPONENT(ObjectParentPrefabMaster)
  public:
    Ref<Coin> coin;
    std::vector<SpriteRef> coinValues;  // faces for 50, 100, 250 and 1000
    Ref<Fuel> fuel;
    Ref<GodMode> god;
    Ref<Boost> boost;
    Ref<Gem> gem;

    // One roll for every decision of this placement.
    void OnPrefabSpawn() override { Arm(Random::Range(1, 101)); }
    // Re-arms the carried pickups for the roll r (1..100).
    void Arm(int r);
};

}  // namespace rov
