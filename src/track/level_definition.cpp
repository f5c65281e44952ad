/*
 * Builds a level's terrain, ground and placement from one JSON document, in a strict and a
 * forgiving way. Read fetches the text through Source and hands it to Parse, which gives either a
 * complete definition or none. Load reads the same file but judges the sections one by one and
 * puts a fallback terrain, FallbackPlacement or no ground in place of a refused one, so the caller
 * gets a definition even when the file is unusable. Placement depends on terrain, because the
 * terrain rules refer to its entries by index.
 */
#include "track/level_definition.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/core/data_reader.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "profile/variables_namespace.h"

namespace rov {

namespace {

std::optional<std::string> ReadLevelText(const std::string& path) {
    return files::ReadText(path, LevelTerrain::kMaxFileBytes);
}

// The document's "level" must be the one asked for, or level 2's scene would drive level 3's file.
std::string WrongLevel(const std::string& path, int found, int levelID) {
    return fmt::format("{}: level: is {}, expected {}", path, found, levelID);
}

}  // namespace

// Returned by reference, so assigning to Source() swaps the reader that Read and Load use from
// then on.
LevelDefinition::TextSource& LevelDefinition::Source() {
    static TextSource source = ReadLevelText;
    return source;
}

void LevelDefinition::ResetSource() {
    Source() = ReadLevelText;
}

std::optional<LevelDefinition> LevelDefinition::Parse(const std::string& text, const std::string& fileName,
                                                      int levelID, const IsScenery& isScenery,
                                                      std::string* error) {
    auto doc = data::Reader(fileName, error).Parse(text);
    if (!doc) return std::nullopt;
    LevelDefinition d;
    d.level = levelID;
    d.file = fileName;
    auto terrain = LevelTerrain::FromDocument(*doc, fileName, error);
    if (!terrain) return std::nullopt;
    // Compared before ground and placement are looked at, so a file for another level is reported
    // as such and not by a later field.
    if (terrain->level != levelID) {
        if (error) *error = WrongLevel(fileName, terrain->level, levelID);
        return std::nullopt;
    }
    auto ground = LevelGround::FromDocument(*doc, fileName, error);
    if (!ground) return std::nullopt;
    auto placement = LevelPlacement::FromDocument(*doc, fileName, isScenery, error);
    if (!placement) return std::nullopt;
    // Moved in only after all three sections passed, so no half-filled definition gets out.
    d.terrain = std::move(*terrain);
    d.ground = std::move(*ground);
    d.placement = std::move(*placement);
    d.terrainFromFile = d.placementFromFile = true;
    return d;
}

std::optional<LevelDefinition> LevelDefinition::Read(int levelID, const IsScenery& isScenery,
                                                     std::string* error) {
    if (!IsLevelID(levelID)) {
        if (error) *error = LevelTerrain::NotALevel(levelID);
        return std::nullopt;
    }
    const std::string path = LevelTerrain::LevelPath(levelID);
    auto text = Source()(path);
    if (!text) {
        if (error) *error = LevelTerrain::Unreadable(path);
        return std::nullopt;
    }
    return Parse(*text, path, levelID, isScenery, error);
}

LevelDefinition LevelDefinition::Load(int levelID, const IsScenery& isScenery) {
    LevelDefinition d;
    d.level = levelID;
    std::optional<nlohmann::json> doc;
    std::string error;
    if (!IsLevelID(levelID)) {
        error = LevelTerrain::NotALevel(levelID);
    } else {
        d.file = LevelTerrain::LevelPath(levelID);
        if (auto text = Source()(d.file))
            doc = data::Reader(d.file, &error).Parse(*text);
        else
            error = LevelTerrain::Unreadable(d.file);
    }

    if (doc) {
        if (auto terrain = LevelTerrain::FromDocument(*doc, d.file, &error)) {
            if (terrain->level == levelID) {
                d.terrain = std::move(*terrain);
                d.terrainFromFile = true;
            } else {
                error = WrongLevel(d.file, terrain->level, levelID);
            }
        }
    }
    if (!d.terrainFromFile) {
        Log::Error("Level terrain refused ({}); using plain gentle ground", error);
        d.terrain = LevelTerrain::Fallback(levelID);
    }

    // terrainFromFile is true only when doc was parsed, so *doc needs no check. After a refused
    // terrain the placement is replaced without a log line of its own.
    if (d.terrainFromFile) {
        if (auto p = LevelPlacement::FromDocument(*doc, d.file, isScenery, &error)) {
            d.placement = std::move(*p);
            d.placementFromFile = true;
        } else {
            Log::Error("Level placement refused ({}); placing the pickups only", error);
        }
    }
    // Has to follow the terrain choice, since it rewrites the rules of whichever terrain was
    // picked.
    if (!d.placementFromFile) {
        // The plain placement knows nothing of the file's placement indices.
        AllowFallbackPlacement(d.terrain.settings);
        d.placement = FallbackPlacement(levelID);
    }

    // Tried even when the terrain was refused. Without a document, error still holds the earlier
    // failure, which is then logged a second time here.
    if (doc) d.ground = LevelGround::FromDocument(*doc, d.file, &error);
    if (!d.ground)
        Log::Error("Level ground material refused ({}); the ground uses the default material", error);
    return d;
}

LevelPlacement FallbackPlacement(int levelID) {
    // Level 3 gets coin repeat distances of 45 to 60; level 0 or below counts as level 1 and gets
    // 35 to 50.
    const float level = static_cast<float>(std::max(1, levelID));
    LevelPlacement p;
    PlacementEntry coins;
    coins.Template = placement::kCoinCarrier;
    coins.MinRepeatDistance = 30.0f + 5.0f * level;
    coins.MaxRepeatDistance = 45.0f + 5.0f * level;
    coins.MinGroupSize = 4;
    coins.MaxGroupSize = 8;
    coins.MinGroupSpacing = coins.MaxGroupSpacing = 1.1f;
    coins.MinSlope = -28.0f;
    coins.MaxSlope = 28.0f;
    coins.UseMinDistance = true;
    coins.MinDistance = 15.0f;  // not on the starting stretch
    p.rules.push_back(coins);
    // These keep PlacementEntry's own defaults for distances and groups.
    for (const char* name : {placement::kFuelCarrier, placement::kBoostCarrier, placement::kGodModeCarrier,
                             placement::kGemCarrier}) {
        PlacementEntry e;
        e.Template = name;
        e.MinSlope = -40.0f;
        e.MaxSlope = 40.0f;
        p.rules.push_back(e);
    }
    return p;
}

void AllowFallbackPlacement(Settings& s) {
    // The position in this list is the index into FallbackPlacement's rules, so both must keep the
    // same order.
    static const char* const kNames[] = {"Coins", "Fuel", "Boost", "GodMode", "Gem"};
    for (auto& rule : s.Rules) {
        if (!rule) continue;
        rule->AllowedPrefabs.clear();
        for (int i = 0; i < 5; ++i) rule->AllowedPrefabs.push_back({kNames[i], i, true});
    }
}

}  // namespace rov
