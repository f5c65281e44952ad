#pragma once
// The record the level's terrain displayer builds at start and hands to the terrain and object
// managers. Placement rules and the displayer belong to other modules and are only declared here.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/mesh.h"
#include "terrain/terrain_rule.h"

namespace rov {

class PrefabRule;
class TerrainDisplayer;

struct Settings {
    MaterialRef MainMaterial;
    float MainMaterialXTiling = 1.0f;
    float MainMaterialYTiling = 1.0f;
    float MainMaterialRotation = 0.0f;
    MaterialRef TopMaterial;
    float TopMaterialXTiling = 1.0f;
    float TopMaterialYTiling = 1.0f;
    float TopMaterialRotation = 0.0f;
    bool DrawTopMeshCollider = true;
    bool DrawTopMeshRenderer = true;
    MaterialRef DetailMaterial;
    float DetailMaterialXTiling = 1.0f;
    float DetailMaterialYTiling = 1.0f;
    float DetailMaterialRotation = 0.0f;
    bool DrawDetailMeshRenderer = true;
    float MainPlaneHeight = 20.0f;
    float TopPlaneHeight = 1.5f;
    float DetailPlaneHeight = 0.8f;
    bool MainPlaneFollowTerrainCurve = false;
    bool DetailPlaneFollowTerrainCurve = false;
    float CornerMeshWidth = 0.2f;
    Vector3 DetailPlaneOffset{0.0f, 0.1f, -0.2f};
    TerrainRuleList Rules;
    // Where the rule list starts over after its last Fixed rule: the rules before it are the
    // level's one-time opening stages, the rules from it on the last stage that repeats.
    int LoopFromRule = 0;
    // Shared with the displayer: each rule keeps its placement progress for the whole level.
    std::vector<std::shared_ptr<PrefabRule>> PrefabRules;
    Vector3 OriginalStartPoint{};
    std::string ParentObjectName;
    Ref<TerrainDisplayer> terrainDisplayer;
};

}  // namespace rov
