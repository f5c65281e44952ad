#pragma once
// Everything a level data file (assets/levels/levelN.json) says, read once per level build: the
// terrain rules and plane numbers ("terrain", with the one-time opening stages before
// LoopFromRule), the ground's physics material ("ground") and what is placed along the ground
// ("placement"). The ground look and the backdrop are chosen by level number in content
// (terrain_art::DefaultLookForLevel, content::ThemeForLevel); the file does not name them.
//
// Levels are 1 to VariablesNamespace::NUMBEROFLEVELS (profile/variables_namespace.h, IsLevelID).
#include <functional>
#include <optional>
#include <string>

#include "terrain/level_terrain.h"
#include "track/placement_data.h"

namespace rov {

struct LevelDefinition {
    using IsScenery = std::function<bool(const std::string&)>;

    int level = 0;
    std::string file;                   ///< the level file read (or that would have been)
    LevelTerrain terrain;               ///< the file's terrain, or LevelTerrain::Fallback
    LevelPlacement placement;           ///< the file's placement, or FallbackPlacement
    std::optional<LevelGround> ground;  ///< none: the ground keeps the physics default material
    bool terrainFromFile = false;
    bool placementFromFile = false;

    // Strict: the whole document checked, "level" matching `levelID`; none with one line in
    // *error naming `fileName` and the field (e.g. "placement[3].MaxGroupSpacing").
    static std::optional<LevelDefinition> Parse(const std::string& text, const std::string& fileName,
                                                int levelID, const IsScenery& isScenery, std::string* error);
    // Parse on the text of LevelTerrain::LevelPath(levelID).
    static std::optional<LevelDefinition> Read(int levelID, const IsScenery& isScenery, std::string* error);

    // What a level build uses: the file read once, each refused section replaced on its own with
    // one error log line naming the file and the field. A refused terrain also drops the file's
    // placement (its indices belong to the file's rules); a refused placement opens every terrain
    // rule to the fallback placement; a refused ground leaves the physics default.
    static LevelDefinition Load(int levelID, const IsScenery& isScenery);

    // Where level file text comes from (files::ReadText with a 4 MiB cap unless replaced, e.g.
    // by a test counting reads). Not thread-safe to replace while levels load.
    using TextSource = std::function<std::optional<std::string>(const std::string& path)>;
    static TextSource& Source();
    static void ResetSource();
};

// The placement a level gets when its file's placement is refused: the five pickups in the
// order 0 coins, 1 fuel, 2 boost, 3 god mode, 4 gem, coin rows thinning out on later levels.
LevelPlacement FallbackPlacement(int levelID);
// Lets every terrain rule of `s` place everything of the fallback placement.
void AllowFallbackPlacement(Settings& s);

}  // namespace rov
