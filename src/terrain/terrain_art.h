#pragma once
// The ground's looks: procedural, tileable textures for the three terrain planes (the deep front
// face, the band along the top edge, the road surface strip) and the materials that map them at
// a fixed world size whatever the texture's pixel size. Textures are made once per look and kept
// in the renderer's texture cache.
#include <optional>
#include <string>

#include "platform/render/art.h"
#include "platform/render/mesh.h"
#include "platform/render/texture_cache.h"
#include "terrain/settings.h"

namespace rov {

enum class TerrainLook { Grass, Dirt, Rock, Sand, Snow, MoonDust };

namespace terrain_art {

// "grass", "dirt", "rock", "sand", "snow", "moondust".
const char* LookName(TerrainLook look);
std::optional<TerrainLook> LookFromName(const std::string& name);
// Meadow, desert, snow, mountain rock, moon for levels 1..5; grass for anything else.
TerrainLook DefaultLookForLevel(int levelID);

// World size of one texture repeat.
inline constexpr float kFrontTileWorld = 12.0f;  // square
inline constexpr float kDetailTileWorld = 4.0f;  // along the band
inline constexpr float kTopTileWorld = 4.0f;     // along the strip; across it the strip's depth

// The raw images (exposed for tests and the preview). All tile seamlessly left to right; the
// front and the planar detail also top to bottom. The band (detail following the curve) has
// its top row at the terrain edge and fades out below a ragged lower edge.
Bitmap FrontTexture(TerrainLook look);
Bitmap DetailBandTexture(TerrainLook look);
Bitmap DetailTileTexture(TerrainLook look);
Bitmap TopTexture(TerrainLook look);

struct TerrainMaterials {
    MaterialRef main, detail, top;
};

// Materials for `settings`' plane mappings (tilings, plane heights, follow-curve flags): the
// texture scale undoes the pixel size in the terrain's texture coordinates so one repeat covers
// the world sizes above. Textures come from `cache` (made there on first use); without a cache
// the materials are untextured and tinted with the look's main colours.
TerrainMaterials MakeMaterials(TerrainLook look, const Settings& settings, TextureCache* cache);
// MakeMaterials with the current renderer's cache (if any) into settings' three materials.
void ApplyLook(Settings& settings, TerrainLook look);

}  // namespace terrain_art
}  // namespace rov
