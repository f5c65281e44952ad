#pragma once
// The terrain part of a level data file (assets/levels/levelN.json): the rule list and the
// plane numbers of the level's terrain. The file's other sections ("ground", "placement") have
// their own reader in the track module and are ignored here.
//
//   { "level": 1,
//     "terrain": {
//       "MainPlaneHeight": 20, ...                      optional plane numbers (Settings names)
//       "LoopFromRule": 3                               optional: after the last rule the list
//                                                       starts over here (default 0), so the
//                                                       rules before it are one-time stages
//       "Rules": [ { "SelectedTerrainStyle": "Repeated" | "Random",
//                    "SelectedTerrainLength": "Infinite" | "Fixed",
//                    "MinimumKeyVertexHeight": 0, "MaximumKeyVertexHeight": 2,
//                    "MinimumKeyVertexSpacing": 8, "MaximumKeyVertexSpacing": 16,
//                    "CalculatedVertexSpacing": 0.75, "RuleLength": 120 (Fixed only),
//                    "MeshLength": 32, "Angle": 0,
//                    "Note": "what the stretch is for" (optional, ignored),
//                    "AllowedPrefabs": [ { "Name": "Coins", "Index": 0, "Allowed": true } ] } ] } }
// Unknown fields inside "terrain" are refused so a misspelt one is not silently dropped.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "terrain/settings.h"

namespace rov {

struct LevelTerrain {
    int level = 0;
    // Rules and plane numbers as read; materials, placement rules, origin and displayer are
    // left empty for the displayer to fill.
    Settings settings;

    // Copies what the file defines (rules, tilings, rotations, draw flags, plane heights,
    // follow-curve flags, corner width) into `target`, keeping everything else.
    void ApplyTo(Settings& target) const;

    // Parses and checks a level document; none with one line in *error naming `fileName` and
    // the field (e.g. "terrain.Rules[2].MeshLength").
    static std::optional<LevelTerrain> Parse(const std::string& text, const std::string& fileName,
                                             std::string* error);
    // The same check on a document already parsed (a whole level file is parsed once).
    static std::optional<LevelTerrain> FromDocument(const nlohmann::json& doc, const std::string& fileName,
                                                    std::string* error);
    static std::optional<LevelTerrain> Load(const std::string& path, std::string* error);
    // Loads LevelPath(levelID) and checks its "level" matches. A whole level (terrain, ground,
    // placement) is read by LevelDefinition (track/level_definition.h); this is for the terrain
    // alone (previews, benchmarks).
    static std::optional<LevelTerrain> LoadLevel(int levelID, std::string* error);
    // LoadLevel, or on any failure one error log line and Fallback(levelID).
    static LevelTerrain LoadLevelOrFallback(int levelID);
    // "level N has no level file (levels are 1 to 5)" when levelID is not a level, else empty.
    static std::string NotALevel(int levelID);
    // The largest level file read, and the refusal of one that cannot be read.
    static constexpr size_t kMaxFileBytes = 4 << 20;
    static std::string Unreadable(const std::string& path);
    // A single endless, gently zig-zagging rule: a damaged level file still gives drivable ground.
    static LevelTerrain Fallback(int levelID);

    // <levels folder>/level<N>.json; the folder is assets/levels of the source tree unless changed.
    static std::string LevelPath(int levelID);
    static void SetLevelsFolder(const std::string& folder);
};

}  // namespace rov
