#pragma once
// Dev scene "terrainpreview": a few hundred units of level 1 ground (meshes, textures and the
// ground collider) under a fixed camera, for looking at the terrain on its own.
#include <memory>

#include "platform/core/core.h"
#include "terrain/terrain_art.h"
#include "terrain/terrain_manager.h"

namespace rov {

// Keeps the preview's terrain alive for the scene's lifetime.
class TerrainPreview : public Component {
    ROV_COMPONENT(TerrainPreview)
  public:
    std::shared_ptr<TerrainManager> manager;
};

// Where the preview camera looks and how far the terrain is built (from the level's start).
inline constexpr float kTerrainPreviewLength = 320.0f;
inline constexpr float kTerrainPreviewCameraX = 96.0f;

// Builds the scene into the active scene; register under the name "terrainpreview".
void BuildTerrainPreviewScene();
// The same ground in another look (for comparing looks side by side).
void BuildTerrainPreviewScene(TerrainLook look);

}  // namespace rov
