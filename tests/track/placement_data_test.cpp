// Placement and ground sections of the level files: what a good file turns into, every refusal
// naming the file and the field, and the fallbacks a level gets when its file is refused.
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

#include "content/scenery.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "profile/variables_namespace.h"
#include "terrain/level_terrain.h"
#include "terrain/terrain_piece.h"
#include "track/track_builder.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

using nlohmann::json;

// The smallest document that passes: the five pickups and one prop, a terrain rule allowing all.
json GoodDoc() {
    // Tests address the rows by index, so their order matters: 0 coins, 1 fuel, 2 boost, 3 god
    // mode, 4 gems, 5 trees. The terrain rule's Index 5 means the tree row. Each call parses a new
    // document, so a test may change its copy freely.
    return json::parse(R"({
      "level": 1,
      "ground": { "Name": "turf", "Friction": 0.6, "Bounciness": 0.1 },
      "terrain": { "Rules": [ { "AllowedPrefabs": [ { "Index": 0, "Allowed": true },
                                                    { "Index": 5, "Allowed": true } ] } ] },
      "placement": [
        { "Template": "CoinParent", "MinRepeatDistance": 30, "MaxRepeatDistance": 40, "MinGroupSize": 4,
          "MaxGroupSize": 8, "MinGroupSpacing": 1.1, "MaxGroupSpacing": 1.1, "MinSlope": -28, "MaxSlope": 28,
          "MinDistance": 15 },
        { "Template": "FuelParent", "MinSlope": -40, "MaxSlope": 40 },
        { "Template": "BoostParent" },
        { "Template": "GodModeParent" },
        { "Template": "GemParent", "MaxDistance": 900 },
        { "Template": "TreeParent", "MinGroupSize": 2, "MaxGroupSize": 5, "MinGroupSpacing": 3,
          "MaxGroupSpacing": 7, "Offset": [0.5, -0.2], "Note": "a copse" } ] })");
}

std::optional<LevelPlacement> ParsePlacement(const json& doc, std::string* error) {
    // Parse takes text, so the changed document is written out again. The file name is only a
    // label for messages, and no such file is opened. The predicate lets Parse tell scenery
    // templates from unknown names.
    return LevelPlacement::Parse(doc.dump(), "levelX.json", content::IsSceneryCarrier, error);
}

TEST(PlacementData, AGoodFileBecomesRulesInItsOrder) {
    std::string error;
    auto p = ParsePlacement(GoodDoc(), &error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->rules.size(), 6u);
    const PlacementEntry& coins = p->rules[0];
    EXPECT_EQ(coins.Template, "CoinParent");
    EXPECT_FLOAT_EQ(coins.MinRepeatDistance, 30.0f);
    EXPECT_FLOAT_EQ(coins.MaxRepeatDistance, 40.0f);
    // Giving a limit is what switches it on: this row has MinDistance 15 and no MaxDistance, while
    // the gem row has only MaxDistance 900.
    EXPECT_TRUE(coins.UseMinDistance);
    EXPECT_FALSE(coins.UseMaxDistance);
    // An unset group size is one copy, an unset maximum follows the minimum.
    EXPECT_EQ(p->rules[2].MinGroupSize, 1);
    EXPECT_EQ(p->rules[2].MaxGroupSize, 1);
    EXPECT_TRUE(p->rules[4].UseMaxDistance);
    EXPECT_FALSE(p->rules[4].UseMinDistance);
    const PlacementEntry& trees = p->rules[5];
    EXPECT_FLOAT_EQ(trees.Offset.x, 0.5f);
    EXPECT_FLOAT_EQ(trees.Offset.y, -0.2f);
    // An offset of two numbers leaves z at zero.
    EXPECT_FLOAT_EQ(trees.Offset.z, 0.0f);

    // An empty prefab reference is enough here, as only the copied numbers are checked. The last
    // location starts at the origin.
    auto rule = trees.MakeRule(Ref<GameObject>());
    EXPECT_EQ(rule->MinGroupSize, 2);
    EXPECT_EQ(rule->MaxGroupSize, 5);
    EXPECT_FLOAT_EQ(rule->MaxGroupSpacing, 7.0f);
    EXPECT_FLOAT_EQ(rule->Offset.x, 0.5f);
    EXPECT_EQ(rule->LastPrefabLocation, Vector3{});

    // The ground section is parsed separately from the same text, so the placement rows have no
    // part in this result.
    auto ground = LevelGround::Parse(GoodDoc().dump(), "levelX.json", &error);
    ASSERT_TRUE(ground) << error;
    EXPECT_FLOAT_EQ(ground->Material()->friction, 0.6f);
    EXPECT_FLOAT_EQ(ground->Material()->bounciness, 0.1f);
}

TEST(PlacementData, RefusalsNameTheFileAndTheField) {
    // Each case makes one change to a fresh good document, so the refusal comes from that change.
    // Some rest on other fields of the row: a MaxRepeatDistance of 10 is below the coins' minimum
    // of 30, a MaxDistance of 10 is short of MinDistance 15, and a spacing of 14 stretches five
    // trees over 56 units where 40 are allowed. Terrain index 6 is refused because six entries are
    // numbered 0 to 5.
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* message;
    } cases[] = {
        {"no list", [](json& d) { d.erase("placement"); }, "placement: missing"},
        {"not a list", [](json& d) { d["placement"] = 3; }, "placement: must be an array"},
        {"unknown carrier", [](json& d) { d["placement"][5]["Template"] = "Palm"; },
         "placement[5].Template: no carrier is called \"Palm\""},
        {"misspelt field", [](json& d) { d["placement"][5]["GroupSpacing"] = 2; },
         "placement[5].GroupSpacing: unknown field"},
        {"coins without distances", [](json& d) { d["placement"][0].erase("MinRepeatDistance"); },
         "placement[0].MinRepeatDistance: missing"},
        {"coin distances reversed", [](json& d) { d["placement"][0]["MaxRepeatDistance"] = 10; },
         "placement[0].MaxRepeatDistance: must not be below MinRepeatDistance"},
        {"fuel with a distance", [](json& d) { d["placement"][1]["MaxRepeatDistance"] = 100; },
         "placement[1].MaxRepeatDistance: only coin rows"},
        {"prop with a distance", [](json& d) { d["placement"][5]["MinRepeatDistance"] = 100; },
         "placement[5].MinRepeatDistance: only coin rows"},
        {"group sizes reversed", [](json& d) { d["placement"][5]["MaxGroupSize"] = 1; },
         "placement[5].MaxGroupSize: must be MinGroupSize to 50"},
        {"group of none", [](json& d) { d["placement"][2]["MinGroupSize"] = 0; },
         "placement[2].MinGroupSize: must be 1 to 50"},
        {"stacked group", [](json& d) { d["placement"][5]["MinGroupSpacing"] = 0; },
         "placement[5].MinGroupSpacing: must be more than 0 for groups"},
        {"group longer than the lead", [](json& d) { d["placement"][5]["MaxGroupSpacing"] = 14; },
         "placement[5].MaxGroupSpacing: a group may cover at most 40 units"},
        {"slope band above level ground", [](json& d) { d["placement"][1]["MinSlope"] = 5; },
         "placement[1].MinSlope: must be 0 or less"},
        {"slope band below level ground", [](json& d) { d["placement"][1]["MaxSlope"] = -5; },
         "placement[1].MaxSlope: must be 0 or more"},
        {"limits crossed", [](json& d) { d["placement"][0]["MaxDistance"] = 10; },
         "placement[0].MaxDistance: must be beyond MinDistance"},
        {"offset of one number", [](json& d) { d["placement"][5]["Offset"] = json::array({1}); },
         "placement[5].Offset: must be [x, y] or [x, y, z]"},
        {"no gem carrier", [](json& d) { d["placement"].erase(4); }, "placement: places no \"GemParent\""},
        {"no fuel", [](json& d) { d["placement"].erase(1); }, "placement: places no \"FuelParent\""},
        {"no scenery", [](json& d) { d["placement"].erase(5); }, "placement: places no scenery"},
        {"terrain names a missing entry",
         [](json& d) { d["terrain"]["Rules"][0]["AllowedPrefabs"][1]["Index"] = 6; },
         "terrain.Rules[0].AllowedPrefabs[1].Index: 6 is not a placement entry (there are 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = GoodDoc();
        // Erasing a row also moves the later ones up and leaves the terrain rule's Index 5 without
        // an entry. The message must still name the carrier that is no longer placed.
        c.change(doc);
        std::string error;
        EXPECT_FALSE(ParsePlacement(doc, &error));
        // Searching backwards from position 0 can match only at the start, so this demands that
        // the message begins with the file name.
        EXPECT_EQ(error.rfind("levelX.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // Text that does not parse has no field to blame, so "(document)" stands in the field's place.
    EXPECT_FALSE(LevelPlacement::Parse("{ nope", "levelX.json", content::IsSceneryCarrier, &error));
    EXPECT_NE(error.find("levelX.json: (document): not valid JSON"), std::string::npos) << error;
}

TEST(PlacementData, GroundRefusals) {
    // Friction may be 0 to 2 but bounciness only 0 to 1, so 1.5 is refused for the second though
    // it would pass for the first. An unknown key is refused as well, which catches misspelt
    // names.
    struct Case {
        std::function<void(json&)> change;
        const char* message;
    } cases[] = {
        {[](json& d) { d.erase("ground"); }, "levelX.json: ground: missing"},
        {[](json& d) { d["ground"].erase("Friction"); }, "levelX.json: ground.Friction: missing"},
        {[](json& d) { d["ground"]["Friction"] = -0.1; }, "levelX.json: ground.Friction: must be 0 to 2"},
        {[](json& d) { d["ground"]["Bounciness"] = 1.5; }, "levelX.json: ground.Bounciness: must be 0 to 1"},
        {[](json& d) { d["ground"]["Grip"] = 1; }, "levelX.json: ground.Grip: unknown field"},
    };
    for (const Case& c : cases) {
        json doc = GoodDoc();
        c.change(doc);
        std::string error;
        EXPECT_FALSE(LevelGround::Parse(doc.dump(), "levelX.json", &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Builds level tracks from a scratch levels folder holding the committed level 1 with changes.
class LevelFileTest : public TrackTest {
  protected:
    // Copies the committed level 1 into the test's scratch folder with one change and points the
    // level reader there. Call it before Build, which reads the file. The folder then holds level
    // 1 alone, so other levels can't be built from it.
    void WriteLevel1(const std::function<void(json&)>& change) {
        auto text = files::ReadText(std::string(ROVANTA_SOURCE_DIR) + "/assets/levels/level1.json");
        ASSERT_TRUE(text);
        json doc = json::parse(*text);
        change(doc);
        ASSERT_TRUE(files::WriteAtomic(files::Join(dir.string(), "level1.json"), doc.dump()));
        // The folder setting is static and outlives the test; TearDown puts it back.
        LevelTerrain::SetLevelsFolder(dir.string());
    }
    // Undoes the static settings that these tests change, so that later tests read the committed
    // levels through the normal reader. The source must be reset because one test installs a
    // reader that refers to its own local map.
    void TearDown() override {
        LevelTerrain::SetLevelsFolder(std::string(ROVANTA_SOURCE_DIR) + "/assets/levels");
        LevelDefinition::ResetSource();
        // Rules made by later tests must not get a location master through a factory left over
        // from a track build here.
        PrefabRule::locationMasterFactory = nullptr;
        TrackTest::TearDown();
    }
    // Makes a profile on every call, so a test that replaces the engine for each level can call
    // this again. The selector is set before the track is built, and both get the same level
    // number.
    TerrainDisplayer* Build(int level) {
        MakeProfile();
        selector->levelID = level;
        return BuildLevelTrack(level, content::LevelCarriers());
    }
    // Returns the friction of the first top collider found in the pool, so terrain must have been
    // generated beforehand. With no such collider it returns -1, which lies outside the 0 to 2 a
    // level file may give and so can't pass for a real value.
    static float TopFriction(TerrainDisplayer* td) {
        for (const auto& piece : td->terrainManager->Pool.TerrainPieces)
            if (piece->TopMesh() && piece->TopMesh()->polyCollider)
                return piece->TopMesh()->polyCollider->friction();
        return -1.0f;
    }
};

TEST_F(LevelFileTest, ARefusedPlacementStillPlacesEveryPickupOnEveryRule) {
    // One unknown carrier name is enough to refuse the whole placement list, not just its row.
    WriteLevel1([](json& d) { d["placement"][6]["Template"] = "Palm"; });
    LogCapture log;
    TerrainDisplayer* td = Build(1);
    EXPECT_EQ(log.Count("level1.json: placement[6].Template"), 1);
    // A single refusal in the log shows that the terrain and ground sections of the same file were
    // still accepted.
    EXPECT_EQ(log.Count("refused"), 1);
    ASSERT_EQ(td->PrefabRules.size(), 5u);
    // The order is part of the fallback, because the terrain rules refer to carriers by their
    // position in this list.
    const char* const order[] = {"CoinParent", "FuelParent", "BoostParent", "GodModeParent", "GemParent"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(td->PrefabRules[i]->PrefabToClone->name, order[i]);
    // The file's indices meant its own list; the fallback opens every stretch to all five.
    for (const auto& rule : td->Rules)
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(rule->Allows(i)) << i;
    // Index 5 would be the first entry after the pickups, and the fallback list has none there.
    EXPECT_FALSE(td->Rules.front()->Allows(5));
}

TEST_F(LevelFileTest, EachLevelsGroundColliderGetsItsOwnMaterial) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        std::string error;
        // The expected friction comes from the level file itself, so changing a level's ground
        // needs no change here.
        auto def = LevelDefinition::Read(level, content::IsSceneryCarrier, &error);
        ASSERT_TRUE(def && def->ground) << error;
        // Points into def, which lives until the end of this pass.
        const LevelGround* ground = &*def->ground;
        // The first pass uses the fixture's engine; later passes need a new one because each pass
        // ends by dropping its own.
        if (!engine) engine = std::make_unique<Engine>();
        TerrainDisplayer* td = Build(level);
        // The pool needs pieces with colliders before a friction can be read.
        td->GenerateTerrainBetween(0.0f, 20.0f, TerrainDisplayer::kLead);
        EXPECT_FLOAT_EQ(TopFriction(td), ground->friction);
        // Dropping the engine keeps one level's terrain out of the next level's check.
        engine.reset();
    }
    // Two levels' materials differ, so a collider taking another level's would show.
    auto snow = LevelDefinition::Read(3, content::IsSceneryCarrier, nullptr);
    auto rock = LevelDefinition::Read(4, content::IsSceneryCarrier, nullptr);
    ASSERT_TRUE(snow && rock);
    EXPECT_NE(snow->ground->friction, rock->ground->friction);
}

TEST_F(LevelFileTest, ARefusedGroundFallsBackToTheDefaultMaterial) {
    // Text instead of a number spoils only the ground section.
    WriteLevel1([](json& d) { d["ground"]["Friction"] = "sticky"; });
    LogCapture log;
    TerrainDisplayer* td = Build(1);
    EXPECT_EQ(log.Count("level1.json: ground.Friction: must be a number"), 1);
    td->GenerateTerrainBetween(0.0f, 20.0f, TerrainDisplayer::kLead);
    // With the ground refused, the collider has to show the physics default and not the value from
    // the committed file.
    EXPECT_FLOAT_EQ(TopFriction(td), Physics2D::defaultFriction);
    // The rest of the file still holds: its placement is used.
    EXPECT_GT(td->PrefabRules.size(), 5u);
}

TEST_F(LevelFileTest, ALevelBuildReadsItsFileOnce) {
    std::map<std::string, int> reads;
    // Replaces the level reader with one that counts by path and then reads the real file, so the
    // build still gets genuine content.
    LevelDefinition::Source() = [&reads](const std::string& path) {
        ++reads[path];
        return files::ReadText(path);
    };
    for (int level = 1; level <= VariablesNamespace::NUMBEROFLEVELS; ++level) {
        SCOPED_TRACE(level);
        // Cleared for every level, so the counts below belong to one build.
        reads.clear();
        if (!engine) engine = std::make_unique<Engine>();
        LogCapture log;
        TerrainDisplayer* td = Build(level);
        ASSERT_NE(td, nullptr);
        EXPECT_EQ(log.Count("refused"), 0);
        // One path in the map rules out a second file. The count of 1 below rules out opening the
        // same file again for another of its sections.
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads.begin()->first, LevelTerrain::LevelPath(level));
        EXPECT_EQ(reads.begin()->second, 1);
        engine.reset();
    }
}

TEST(LevelDefinitionTest, EveryLevelsFileIsReadWhole) {
    for (int level = 1; level <= VariablesNamespace::NUMBEROFLEVELS; ++level) {
        SCOPED_TRACE(level);
        std::string error;
        auto def = LevelDefinition::Read(level, content::IsSceneryCarrier, &error);
        ASSERT_TRUE(def) << error;
        EXPECT_EQ(def->level, level);
        EXPECT_EQ(def->terrain.level, level);
        EXPECT_EQ(def->file, LevelTerrain::LevelPath(level));
        // The fallback level also has a terrain rule and pickup rows, so lists that aren't empty
        // would not prove that the file was used; these flags do.
        EXPECT_TRUE(def->terrainFromFile && def->placementFromFile);
        EXPECT_FALSE(def->terrain.settings.Rules.empty());
        // Beyond the five pickups, every level places scenery of its own.
        EXPECT_GT(def->placement.rules.size(), 5u);
        ASSERT_TRUE(def->ground);
        EXPECT_GT(def->ground->friction, 0.0f);
    }
}

TEST(LevelDefinitionTest, RefusalsNameTheFileAndTheField) {
    const std::string path = std::string(ROVANTA_SOURCE_DIR) + "/assets/levels/level1.json";
    auto text = files::ReadText(path);
    ASSERT_TRUE(text);
    std::string error;
    // Level 2's scene must not drive level 1's file.
    EXPECT_FALSE(LevelDefinition::Parse(*text, path, 2, content::IsSceneryCarrier, &error));
    EXPECT_EQ(error, path + ": level: is 1, expected 2");
    json doc = json::parse(*text);
    doc["ground"]["Friction"] = 9;
    // Parse gives no definition at all for one bad ground value, whereas a track build replaces
    // only the ground and keeps the rest of the file.
    EXPECT_FALSE(LevelDefinition::Parse(doc.dump(), "level1.json", 1, content::IsSceneryCarrier, &error));
    EXPECT_EQ(error, "level1.json: ground.Friction: must be 0 to 2");
    // The two numbers just outside the valid range, which runs from 1 to NUMBEROFLEVELS.
    for (int level : {0, VariablesNamespace::NUMBEROFLEVELS + 1}) {
        EXPECT_FALSE(LevelDefinition::Read(level, content::IsSceneryCarrier, &error));
        EXPECT_NE(error.find("has no level file"), std::string::npos) << error;
    }
}

TEST(LevelDefinitionTest, ANumberWithoutAFileGetsTheFallbackLevel) {
    LogCapture log;
    // Unlike Read, Load returns a usable definition even when there is no file: one terrain rule,
    // the five pickup rows and no ground.
    LevelDefinition def =
        LevelDefinition::Load(VariablesNamespace::NUMBEROFLEVELS + 1, content::IsSceneryCarrier);
    EXPECT_FALSE(def.terrainFromFile || def.placementFromFile);
    // An empty ground is how the definition says that the default material applies.
    EXPECT_FALSE(def.ground);
    ASSERT_EQ(def.terrain.settings.Rules.size(), 1u);
    ASSERT_EQ(def.placement.rules.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(def.terrain.settings.Rules[0]->Allows(i)) << i;
    // One line for the terrain and one for the ground; the placement follows the terrain's.
    EXPECT_EQ(log.Count("has no level file"), 2);
}

}  // namespace
}  // namespace rov::track_test
