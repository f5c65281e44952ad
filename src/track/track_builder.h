#pragma once
// What a level scene needs for its track: the terrain displayer with the level's terrain, ground
// look, ground material and placement rules, and the carrier templates those rules copy.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "terrain/prefab_rule.h"
#include "terrain/settings.h"
#include "track/level_definition.h"
#include "track/placement_data.h"
#include "track/terrain_displayer.h"

namespace rov {

// Where the carrier templates come from: the game's content knows the pickups, the props and the
// roadside events, and hands them to the track.
struct CarrierCatalog {
    // The named carrier template, switched off, under `parent`; null for unknown names.
    std::function<GameObject*(const std::string& name, Transform* parent)> build;
    // The carriers a level file may name besides the pickups.
    std::function<bool(const std::string& name)> isScenery;
};

// Carrier templates (switched off) kept under one holder object "CarrierTemplates", by name.
struct CarrierTemplates {
    Ref<GameObject> holder;
    std::map<std::string, Ref<GameObject>> byName;
};
// One template per distinct name; names no carrier has are left out (with one log line).
CarrierTemplates BuildCarrierTemplates(Transform* parent, const std::vector<std::string>& names,
                                       const CarrierCatalog& carriers);

// The placement rules of `placement` in its order, each copying its template from `templates`.
// Installs the location master first, so the fuel, boost and god-mode rules have their sequences.
std::vector<std::shared_ptr<PrefabRule>> PlacementRules(const LevelPlacement& placement,
                                                        const CarrierTemplates& templates);

// Makes the ground collider of level `levelID` use `material` (none: the physics default).
void SetGroundMaterial(int levelID, PhysicsMaterial2DPtr material);

// Copies a generator record into the displayer's own fields (rules, planes, materials).
void ApplyToDisplayer(const Settings& s, TerrainDisplayer& displayer);

// The whole track of a level: "Terrain" object at `origin` with its displayer set up from the
// level's definition, the level's ground look and material, and the placement rules and carrier
// templates from `carriers`. Streaming starts with the first frame.
TerrainDisplayer* BuildLevelTrack(const LevelDefinition& level, const CarrierCatalog& carriers,
                                  Transform* parent = nullptr, Vector3 origin = {0, -5, 0});
// The same on LevelDefinition::Load(levelID, carriers.isScenery): assets/levels/level<N>.json read
// once (a refused section falls back with one log line).
TerrainDisplayer* BuildLevelTrack(int levelID, const CarrierCatalog& carriers, Transform* parent = nullptr,
                                  Vector3 origin = {0, -5, 0});

}  // namespace rov
