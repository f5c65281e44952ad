#pragma once
// What a level scene needs for its track: the terrain displayer with the level's terrain, ground
// look and pickup placement rules, and the carrier templates those rules copy.
#include <memory>
#include <vector>

#include "platform/core/core.h"
#include "terrain/prefab_rule.h"
#include "terrain/settings.h"
#include "track/terrain_displayer.h"

namespace rov {

// Carrier templates (switched off) kept under one holder object.
struct PickupTemplates {
    Ref<GameObject> holder;
    Ref<GameObject> coin, fuel, boost, god, gem;
};
PickupTemplates BuildPickupTemplates(Transform* parent);

// The placement rules in the order the level files' allowed-placement indices use:
// 0 coins, 1 fuel, 2 boost, 3 god mode, 4 gem. Coin rows thin out on later levels. Installs
// the location master first, so the fuel, boost and god-mode rules have their sequences.
std::vector<std::shared_ptr<PrefabRule>> PickupRules(int levelID, const PickupTemplates& templates);

// Copies a generator record into the displayer's own fields (rules, planes, materials).
void ApplyToDisplayer(const Settings& s, TerrainDisplayer& displayer);

// The whole track of a level: "Terrain" object at `origin` with its displayer set up from
// assets/levels/level<N>.json (or the fallback ground, with one log line), the level's ground
// look, and the pickup rules and templates. Streaming starts with the first frame.
TerrainDisplayer* BuildLevelTrack(int levelID, Transform* parent = nullptr, Vector3 origin = {0, -5, 0});

}  // namespace rov
