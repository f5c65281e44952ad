/*
 * Checks how level terrain files are read, refused and turned into ground. The first tests load
 * the committed level files and an inline document, then copy the parsed settings onto an existing
 * target. The parameterised cases damage a parsed copy of level 1 one field at a time and expect
 * an error naming both the path and the field. Another test points the process-wide levels folder
 * at a scratch directory to exercise loading by number and the fallback. The last one walks
 * generated pieces end to end, gathers steepness and emptiness into a profile, and compares a long
 * stretch with the opening one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "terrain/level_terrain.h"
#include "terrain/transform_helpers.h"
#include "terrain/vertex_generator.h"
#include "terrain_fixtures.h"

namespace rov {
namespace {

// Built on the source directory macro, so the tests read the committed files themselves and not a
// copy; 3 gives assets/levels/level3.json under that directory.
std::string CommittedLevelPath(int n) {
    return std::string(ROVANTA_SOURCE_DIR) + "/assets/levels/level" + std::to_string(n) + ".json";
}

TEST(LevelTerrain, CommittedLevelFilesLoad) {
    for (int n = 1; n <= 5; ++n) {
        std::string error;
        auto lt = LevelTerrain::Load(CommittedLevelPath(n), &error);
        ASSERT_TRUE(lt) << error;
        EXPECT_EQ(lt->level, n);
        EXPECT_GE(lt->settings.Rules.size(), 2u);
    }
}

TEST(LevelTerrain, ReadsEveryRuleFieldAndAppliesOnlyWhatTheFileDefines) {
    // The "scenery" block has to be tolerated here, although a misspelt field inside a rule is
    // refused in the damage cases. The second prefab entry has no Name, so Name must stay
    // optional.
    const std::string doc = R"({"level": 3, "scenery": {"anything": 1}, "terrain": {
        "MainPlaneHeight": 12, "CornerMeshWidth": 0.4, "DetailPlaneFollowTerrainCurve": true,
        "Rules": [{"SelectedTerrainStyle": "Random", "SelectedTerrainLength": "Fixed",
                   "MinimumKeyVertexHeight": -1, "MaximumKeyVertexHeight": 4.5,
                   "MinimumKeyVertexSpacing": 3, "MaximumKeyVertexSpacing": 9,
                   "CalculatedVertexSpacing": 0.5, "RuleLength": 120, "MeshLength": 30, "Angle": -6,
                   "AllowedPrefabs": [{"Name": "Coins", "Index": 0, "Allowed": true},
                                      {"Index": 4, "Allowed": false}]}]}})";
    std::string error;
    auto lt = LevelTerrain::Parse(doc, "inline.json", &error);
    ASSERT_TRUE(lt) << error;
    ASSERT_EQ(lt->settings.Rules.size(), 1u);
    const TerrainRule& r = *lt->settings.Rules[0];
    EXPECT_EQ(r.SelectedTerrainStyle, TerrainStyle::Random);
    EXPECT_EQ(r.SelectedTerrainLength, TerrainLength::Fixed);
    EXPECT_EQ(r.MinimumKeyVertexHeight, -1.0f);
    EXPECT_EQ(r.MaximumKeyVertexHeight, 4.5f);
    EXPECT_EQ(r.MinimumKeyVertexSpacing, 3.0f);
    EXPECT_EQ(r.MaximumKeyVertexSpacing, 9.0f);
    EXPECT_EQ(r.CalculatedVertexSpacing, 0.5f);
    EXPECT_EQ(r.RuleLength, 120.0f);
    EXPECT_EQ(r.MeshLength, 30.0f);
    EXPECT_EQ(r.Angle, -6.0f);
    ASSERT_EQ(r.AllowedPrefabs.size(), 2u);
    EXPECT_TRUE(r.Allows(0));
    EXPECT_FALSE(r.Allows(4));
    // Index 1 is not listed at all, and that must read the same as an entry with Allowed set to
    // false.
    EXPECT_FALSE(r.Allows(1));

    // The start point and parent name are set beforehand because the document does not define
    // them; ApplyTo must leave them as they are while overwriting the rest.
    Settings target;
    target.OriginalStartPoint = {1, 2, 3};
    target.ParentObjectName = "Terrain";
    lt->ApplyTo(target);
    EXPECT_EQ(target.MainPlaneHeight, 12.0f);
    EXPECT_EQ(target.CornerMeshWidth, 0.4f);
    EXPECT_TRUE(target.DetailPlaneFollowTerrainCurve);
    EXPECT_EQ(target.Rules, lt->settings.Rules);  // shared, not copied
    EXPECT_EQ(target.OriginalStartPoint, (Vector3{1, 2, 3}));
    EXPECT_EQ(target.ParentObjectName, "Terrain");
}

// One way to spoil a valid level. The label also becomes the test name, so it must be unique and
// hold only letters, digits and spaces. The field text is searched for inside the error, so it may
// stop short of the reason where the exact wording is not pinned.
struct Damage {
    const char* what;
    std::function<void(nlohmann::json&)> mutate;
    const char* field;
};

class LevelTerrainDamage : public ::testing::TestWithParam<Damage> {};

// Starting from a level that loads makes the single mutation the only cause of refusal. The
// damaged copy goes to a scratch folder, so the committed file is never changed.
TEST_P(LevelTerrainDamage, RefusedWithFileAndField) {
    const Damage& d = GetParam();
    auto text = files::ReadText(CommittedLevelPath(1));
    ASSERT_TRUE(text);
    auto doc = nlohmann::json::parse(*text);
    d.mutate(doc);
    const std::string path = files::Join(test::ScratchDir("levels"), "level1.json");
    ASSERT_TRUE(files::WriteAtomic(path, doc.dump(2)));
    std::string error;
    EXPECT_FALSE(LevelTerrain::Load(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(d.field), std::string::npos) << error;
}

// Returns a reference, so the cases edit the document in place. It needs level 1 to have at least
// two rules, which the committed-files test checks.
nlohmann::json& Rule1(nlohmann::json& j) {
    return j["terrain"]["Rules"][1];
}

// Several values depend on what rule 1 of level1.json holds: a maximum spacing of 4 is only
// "swapped" while the minimum is above 4, and removing RuleLength only matters while the rule is
// Fixed. Retuning that rule can mean adjusting these numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTerrainDamage,
    ::testing::Values(
        Damage{"no terrain", [](auto& j) { j.erase("terrain"); }, "terrain: missing"},
        Damage{"no rules", [](auto& j) { j["terrain"].erase("Rules"); }, "terrain.Rules: missing"},
        Damage{"empty rules", [](auto& j) { j["terrain"]["Rules"] = nlohmann::json::array(); },
               "terrain.Rules: must hold at least one rule"},
        Damage{"level out of range", [](auto& j) { j["level"] = 6; }, "level: must be 1 to 5"},
        Damage{"loop rule past the list", [](auto& j) { j["terrain"]["LoopFromRule"] = 99; },
               "terrain.LoopFromRule: must name one of the rules"},
        Damage{"loop rule as text", [](auto& j) { j["terrain"]["LoopFromRule"] = "last"; },
               "terrain.LoopFromRule: must be a whole number"},
        Damage{"unknown style", [](auto& j) { Rule1(j)["SelectedTerrainStyle"] = "Zigzag"; },
               "terrain.Rules[1].SelectedTerrainStyle"},
        Damage{"style as number", [](auto& j) { Rule1(j)["SelectedTerrainLength"] = 1; },
               "terrain.Rules[1].SelectedTerrainLength: must be a string"},
        Damage{"fixed without length", [](auto& j) { Rule1(j).erase("RuleLength"); },
               "terrain.Rules[1].RuleLength: missing"},
        Damage{"fixed rule shorter than a step", [](auto& j) { Rule1(j)["RuleLength"] = 10; },
               "terrain.Rules[1].RuleLength: must be at least"},
        Damage{"zero spacing", [](auto& j) { Rule1(j)["MinimumKeyVertexSpacing"] = 0; },
               "terrain.Rules[1].MinimumKeyVertexSpacing"},
        Damage{"spacings swapped", [](auto& j) { Rule1(j)["MaximumKeyVertexSpacing"] = 4; },
               "terrain.Rules[1].MaximumKeyVertexSpacing"},
        Damage{"heights swapped", [](auto& j) { Rule1(j)["MaximumKeyVertexHeight"] = -30; },
               "terrain.Rules[1].MaximumKeyVertexHeight"},
        Damage{"piece shorter than a step", [](auto& j) { Rule1(j)["MeshLength"] = 18; },
               "terrain.Rules[1].MeshLength: must be longer"},
        Damage{"no smoothing spacing", [](auto& j) { Rule1(j)["CalculatedVertexSpacing"] = 0; },
               "terrain.Rules[1].CalculatedVertexSpacing"},
        Damage{"too steep", [](auto& j) { Rule1(j)["Angle"] = 60; }, "terrain.Rules[1].Angle"},
        Damage{"height as text", [](auto& j) { Rule1(j)["MinimumKeyVertexHeight"] = "low"; },
               "terrain.Rules[1].MinimumKeyVertexHeight: must be a number"},
        Damage{"misspelt field", [](auto& j) { Rule1(j)["MeshLenght"] = 40; },
               "terrain.Rules[1].MeshLenght: unknown"},
        Damage{"negative prefab index", [](auto& j) { Rule1(j)["AllowedPrefabs"][2]["Index"] = -1; },
               "terrain.Rules[1].AllowedPrefabs[2].Index"},
        Damage{"prefab index past every integer",
               [](auto& j) {
                   // This is 18446744073709551615, which no signed 64-bit integer can hold; a
                   // plain cast would wrap it to -1, so the range has to be checked before
                   // narrowing.
                   Rule1(j)["AllowedPrefabs"][2]["Index"] = std::numeric_limits<std::uint64_t>::max();
               },
               "terrain.Rules[1].AllowedPrefabs[2].Index: out of range"},
        Damage{"allowed not bool", [](auto& j) { Rule1(j)["AllowedPrefabs"][0]["Allowed"] = 1; },
               "terrain.Rules[1].AllowedPrefabs[0].Allowed"},
        Damage{"plane height zero", [](auto& j) { j["terrain"]["MainPlaneHeight"] = 0; },
               "terrain.MainPlaneHeight"},
        Damage{"no ground collider", [](auto& j) { j["terrain"]["DrawTopMeshCollider"] = false; },
               "terrain.DrawTopMeshCollider"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "no
        // terrain" becomes "no_terrain".
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(LevelTerrain, LevelNumberMustMatchTheFileAndBadFilesFallBack) {
    const std::string dir = test::ScratchDir("levels_by_number");
    LevelTerrain::SetLevelsFolder(dir);
    auto text = files::ReadText(CommittedLevelPath(1));
    ASSERT_TRUE(text);
    ASSERT_TRUE(files::WriteAtomic(files::Join(dir, "level3.json"), *text));  // says level 1
    ASSERT_TRUE(files::WriteAtomic(files::Join(dir, "level4.json"), std::string("{ not json")));

    std::string error;
    // The copied file is valid in itself, so the number mismatch is the only ground for refusal.
    // The check belongs to loading by number; a plain Load has no expected number to compare with.
    EXPECT_FALSE(LevelTerrain::LoadLevel(3, &error));
    EXPECT_NE(error.find("level3.json: level: is 1, expected 3"), std::string::npos) << error;

    for (int level : {4, 5}) {  // damaged, missing
        // A new capture for each level keeps the counts apart: exactly one message must name the
        // file, and the fallback must still carry the requested level number.
        LogCapture log;
        LevelTerrain lt = LevelTerrain::LoadLevelOrFallback(level);
        EXPECT_EQ(log.Count("level" + std::to_string(level) + ".json"), 1);
        EXPECT_EQ(lt.level, level);
        // The fallback still makes ground.
        VertexGenerator vg(lt.settings, level);
        auto keys = vg.GenerateKeyVerticies(true);
        ASSERT_TRUE(keys);
        EXPECT_GE(keys->size(), 2u);
    }
    // The folder is static state that outlives this test, so it is pointed back at the committed
    // levels for whatever runs next in the process.
    LevelTerrain::SetLevelsFolder(std::string(ROVANTA_SOURCE_DIR) + "/assets/levels");
}

// What a level's ground is like over a long stretch, laid end to end as the meshes do (each
// piece's first key vertex on the previous piece's end, turned by its rule's angle).
struct GroundProfile {
    // Starts at the worst value so that a profile whose level failed to load breaks the steepness
    // limits instead of passing them; Profile sets it to 0 once loading has succeeded.
    float steepest = 90.0f;    // degrees
    float tallestRise = 0.0f;  // largest climb from a trough to the next crest
    int emptyInARow = 0;       // pieces without a mesh, back to back
    // Random rules (by index) whose key heights never differ within a piece. The draw is the
    // table value times the maximum, clamped, so a rule whose heights are all negative comes
    // out as flat ground at its maximum.
    std::vector<size_t> flatRandomRules;
};

// Generates pieces in order and joins them until the ground reaches the given x distance,
// measuring every segment on the way. It returns a value, so a load failure is recorded with
// EXPECT and an early return, as ASSERT works only in void functions.
GroundProfile Profile(int level, float distance) {
    GroundProfile g;
    std::string error;
    auto lt = LevelTerrain::Load(CommittedLevelPath(level), &error);
    EXPECT_TRUE(lt) << error;
    if (!lt) return g;
    const auto& rules = lt->settings.Rules;
    g.steepest = 0.0f;
    std::vector<bool> varies(rules.size(), false);
    VertexGenerator vg(lt->settings, level);
    Vector3 end{};
    int run = 0;
    float trough = 0.0f, lastY = 0.0f;
    bool rising = false, started = false;
    // Empty pieces do not move the end point, so the piece limit is what guarantees that the loop
    // finishes if no more ground comes.
    for (int piece = 0; piece < 10000 && end.x < distance; ++piece) {
        // Taken before generating, so the piece is judged and turned by the rule it was started
        // under even if the generator moves on to another during the call.
        const auto rule = vg.CurrentTerrainRule;
        auto keys = vg.GenerateKeyVerticies(true);
        if (!keys) break;
        if (rule->SelectedTerrainStyle == TerrainStyle::Random) {
            // If the rule is not in the list, the index equals the list size and the bounds check
            // below skips it.
            const size_t i = static_cast<size_t>(std::find(rules.begin(), rules.end(), rule) - rules.begin());
            // Compares key heights before the turn by the rule's angle, so a sloped but straight
            // piece still counts as flat: heights 2, 2, 2 leave the flag unset, while 2, 2, 3 set
            // it.
            for (const auto& k : *keys)
                if (i < rules.size() && k.y != keys->front().y) varies[i] = true;
        }
        auto all = vg.GenerateCalculatedVertices(*keys);
        // Fewer than two points make no segment. The end stays put, so the next piece joins where
        // the last drawn one stopped, and a drawn piece sets the run back to 0.
        if (all.size() < 2) {
            g.emptyInARow = std::max(g.emptyInARow, ++run);
            continue;
        }
        run = 0;
        // Must be a copy: the loop below overwrites the first vertex, and a reference would then
        // shift all the later ones by the wrong offset.
        const Vector3 first = all[0];
        for (auto& v : all) v = TransformHelpers::RotateVertex(v - first, rule->Angle) + end;
        for (size_t i = 1; i < all.size(); ++i) {
            // The sign is dropped, so descents count like climbs: 2 along and 1 down gives about
            // 26.6 degrees.
            const float a = std::atan2(all[i].y - all[i - 1].y, all[i].x - all[i - 1].x) * Mathf::Rad2Deg;
            g.steepest = std::max(g.steepest, std::fabs(a));
            const float y = all[i].y;
            // Seeds the heights once only. Later pieces carry on from the previous height, so a
            // climb that crosses a joint is measured as one.
            if (!started) {
                started = true;
                trough = lastY = all[0].y;
            }
            // For heights 0, 3, 5, 4, 6 the first climb measures 5 from trough 0, the dip to 4
            // ends it, and the next measures 2 from trough 4, so 5 stays the tallest. Equal
            // heights enter neither branch, so a level step does not break a climb.
            if (y > lastY) {
                if (!rising) trough = lastY;
                rising = true;
                g.tallestRise = std::max(g.tallestRise, y - trough);
            } else if (y < lastY) {
                rising = false;
            }
            lastY = y;
        }
        end = all.back();
    }
    // A Random rule that the walk never reached is listed too, since its flag was never set; the
    // distance must be long enough to get to each of them.
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i]->SelectedTerrainStyle == TerrainStyle::Random && !varies[i])
            g.flatRandomRules.push_back(i);
    return g;
}

TEST(LevelTerrain, EveryLevelOpensGentlyAndGetsHarderWithDistance) {
    for (int level = 1; level <= 5; ++level) {
        const GroundProfile whole = Profile(level, 5000);
        // Distance is tested only between pieces, so the opening includes the whole of the piece
        // that crosses 150.
        const GroundProfile opening = Profile(level, 150);
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_LT(whole.steepest, 50.0f);
        // A hand-over may leave one piece empty; the terrain manager retries once, so never two.
        EXPECT_LE(whole.emptyInARow, 1);
        EXPECT_EQ(whole.flatRandomRules, std::vector<size_t>{}) << "Random rules that make flat ground";
        // The opening stretch is for finding the pedals; the stages after it climb far steeper.
        EXPECT_LT(opening.steepest, 12.0f);
        // With an opening of 10 degrees, the long stretch must pass 30 somewhere and still stay
        // under the limit of 50.
        EXPECT_GT(whole.steepest, opening.steepest + 20.0f);
    }
}

}  // namespace
}  // namespace rov
