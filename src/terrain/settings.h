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

// Lengths in metres (world units). A tiling is texture pixels per metre: the texture repeats
// every (texture width / tiling) m along x and (height / tiling) m along y. The level file's
// "terrain" section overrides the plane numbers (LevelTerrain); these are the one fallback.
struct Settings {
    MaterialRef MainMaterial;                  ///< the front (earth) plane's; set by the level's look
    float MainMaterialXTiling = 1.0f;          ///< front texture along x, px/m
    float MainMaterialYTiling = 1.0f;          ///< front texture along y, px/m
    float MainMaterialRotation = 0.0f;         ///< front texture turn, degrees
    MaterialRef TopMaterial;                   ///< the top (surface) strip's
    float TopMaterialXTiling = 1.0f;           ///< top texture along the outline, px/m
    float TopMaterialYTiling = 1.0f;           ///< top texture across the strip (depth), px/m
    float TopMaterialRotation = 0.0f;          ///< top texture turn, degrees
    bool DrawTopMeshCollider = true;           ///< the top strip's edge is the ground collider (must stay on)
    bool DrawTopMeshRenderer = true;           ///< the top strip is drawn
    MaterialRef DetailMaterial;                ///< the detail (grass band) plane's
    float DetailMaterialXTiling = 1.0f;        ///< detail texture along x, px/m
    float DetailMaterialYTiling = 1.0f;        ///< detail texture along y, px/m
    float DetailMaterialRotation = 0.0f;       ///< detail texture turn, degrees
    bool DrawDetailMeshRenderer = true;        ///< the detail plane is drawn
    float MainPlaneHeight = 20.0f;             ///< depth of the front plane below the outline, m
    float TopPlaneHeight = 1.5f;               ///< depth of the top strip into the screen (z), m
    float DetailPlaneHeight = 0.8f;            ///< height of the detail band below the outline, m
    bool MainPlaneFollowTerrainCurve = false;  ///< front texture bends with the outline (v from 1 at the top)
    bool DetailPlaneFollowTerrainCurve = false;  ///< detail texture bends with the outline
    float CornerMeshWidth = 0.2f;                ///< extra x a piece after a corner is moved by, m
    Vector3 DetailPlaneOffset{0.0f, 0.1f,
                              -0.2f};  ///< detail plane from the outline (negative z is toward the viewer), m
    TerrainRuleList Rules;             ///< the level's stretches, in order
    // Where the rule list starts over after its last Fixed rule: the rules before it are the
    // level's one-time opening stages, the rules from it on the last stage that repeats.
    int LoopFromRule = 0;
    // Shared with the displayer: each rule keeps its placement progress for the whole level.
    std::vector<std::shared_ptr<PrefabRule>> PrefabRules;
    Vector3 OriginalStartPoint{};  ///< world position of the first key vertex, m
    std::string ParentObjectName;  ///< the object the pieces are made under
    Ref<TerrainDisplayer> terrainDisplayer;
};

}  // namespace rov
