/*
 * Checks how a VertexGenerator walks along the terrain and produces key vertices one piece at a
 * time. Each GenerateKeyVerticies call steps forward from CurrentLocation under the current rule
 * until the mesh length is reached or a Fixed rule is used up, then hands over to the next rule if
 * needed. Location, rule, zig-zag state and random position all persist between calls, so the
 * order of calls decides the results. Constant random tables make the drawn steps and heights
 * predictable, while equal minimum and maximum spacing takes chance out of the steps.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <stdexcept>

#include "platform/core/core.h"
#include "platform/core/log.h"
#include "profile/selector_manager.h"
#include "terrain/vertex_generator.h"
#include "terrain_fixtures.h"

namespace rov {
namespace {

using test::ConstantTables;
using test::Rule;
using test::SettingsWith;
constexpr auto Repeated = TerrainStyle::Repeated;
constexpr auto Random = TerrainStyle::Random;
constexpr auto Infinite = TerrainLength::Infinite;
constexpr auto Fixed = TerrainLength::Fixed;

std::vector<float> Xs(const std::vector<Vector3>& v) {
    std::vector<float> out;
    for (auto& p : v) out.push_back(p.x);
    return out;
}
std::vector<float> Ys(const std::vector<Vector3>& v) {
    std::vector<float> out;
    for (auto& p : v) out.push_back(p.y);
    return out;
}

// An empty list and a list whose only entry is null are both refused in the constructor, before
// any piece can be asked for.
TEST(VertexGenerator, RefusesAMissingRuleList) {
    for (const TerrainRuleList& rules : {TerrainRuleList{}, TerrainRuleList{nullptr}}) {
        try {
            VertexGenerator vg(SettingsWith(rules), 1);
            ADD_FAILURE() << "constructed without rules";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Terrain rules required to generate vertices");
        }
    }
}

// When no level is passed, the constructor takes it from SelectorManager::instance, or uses 1 if
// there is no instance.
TEST(VertexGenerator, LevelComesFromTheGarageSelection) {
    auto rules = TerrainRuleList{Rule(Repeated, Infinite, 0, 1, 4, 4, 8)};
    VertexGenerator withoutSelection(SettingsWith(rules));
    EXPECT_EQ(withoutSelection.LevelID, 1);
    Engine engine;
    auto* selector = GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
    // Adding the component is enough to register it as the shared instance; the generator below
    // depends on that.
    ASSERT_EQ(SelectorManager::instance.get(), selector);
    selector->levelID = 4;
    VertexGenerator withSelection(SettingsWith(rules));
    EXPECT_EQ(withSelection.LevelID, 4);
    EXPECT_EQ(withSelection.GetCurrentTerrainRuleIndex(), 0);
    // The instance is static and outlives this test. Left set, it would give its level to the next
    // generator built without one, including the first one here on a repeated run.
    SelectorManager::instance = nullptr;
}

// How many stream entries one piece costs, and what it yields, by style, spacing and level.
struct ReadCase {
    const char* name;
    TerrainStyle style;
    bool equalSpacing;
    int levelID;
    int expectedReads;
    size_t expectedVertices;
};

class VertexGeneratorReads : public ::testing::TestWithParam<ReadCase> {};

// Unequal spacing costs one default draw per step, plus one from the level's table on levels 1 to
// 5; a random height costs one more. Four unequal random steps on level 5 therefore take 4 * 3 =
// 12 reads. Levels 0 and 6 have no table: steps fall back to the default draw, and Random style
// yields no vertices at all.
TEST_P(VertexGeneratorReads, DrawsOnlyWhatTheRuleNeeds) {
    const ReadCase& c = GetParam();
    // Equal spacing 4 makes five steps over 20 units; unequal 2..10 with every entry 0.5 makes
    // four steps of 5.
    auto rule =
        c.equalSpacing ? Rule(c.style, Infinite, 1, 8, 4, 4, 20) : Rule(c.style, Infinite, 1, 8, 2, 10, 20);
    VertexGenerator vg(SettingsWith({rule}), c.levelID,
                       RandomCounter(ConstantTables(0.5f, 0.5f, 0.5f, 0.5f, 0.5f)));
    auto keys = vg.GenerateKeyVerticies(true);
    ASSERT_TRUE(keys);
    // The position starts at 1, so one is taken off to get the number of reads.
    EXPECT_EQ(vg.randomCounter.countFloat - 1, c.expectedReads);
    EXPECT_EQ(keys->size(), c.expectedVertices);
    // The walk covers the full 20 units even in the cases that yield no vertices.
    EXPECT_FLOAT_EQ(vg.CurrentLocation, 20.0f);
    EXPECT_FLOAT_EQ(vg.TotalDistanceTraveled, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, VertexGeneratorReads,
                         ::testing::Values(ReadCase{"RepeatedEqualLevel1", Repeated, true, 1, 0, 5},
                                           ReadCase{"RepeatedEqualLevel5", Repeated, true, 5, 0, 5},
                                           ReadCase{"RepeatedUnequalLevel3", Repeated, false, 3, 8, 4},
                                           ReadCase{"RepeatedUnequalLevel0", Repeated, false, 0, 4, 4},
                                           ReadCase{"RandomEqualLevel2", Random, true, 2, 5, 5},
                                           ReadCase{"RandomUnequalLevel5", Random, false, 5, 12, 4},
                                           ReadCase{"RandomUnequalLevel0", Random, false, 0, 4, 0},
                                           ReadCase{"RandomUnequalLevel6", Random, false, 6, 4, 0},
                                           ReadCase{"RandomEqualLevel6", Random, true, 6, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The level's own table gives the step (replacing the default draw from table 1) and the height.
struct DrawCase {
    int levelID;
    float entry;
    float expectedStep;
    float expectedHeight;
};

class VertexGeneratorDraws : public ::testing::TestWithParam<DrawCase> {};

// A draw is entry times maximum, raised to the minimum if it falls short; it is not a blend
// between the two. Entry 0.25 gives a step of 0.25 * 10 = 2.5 and a height of 0.25 * 8 = 2. Entry
// 0.1 gives 1 and 0.8, which become 2 and 1.
TEST_P(VertexGeneratorDraws, StepAndHeightComeFromTheLevelsTableClamped) {
    const auto [level, entry, step, height] = GetParam();
    // Every other table holds 0.9 (step 9, height 7.2), so reading the wrong one shows.
    float v[5] = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    v[level - 1] = entry;
    // A mesh length of three expected steps makes the piece exactly three vertices long.
    auto rule = Rule(Random, Infinite, 1, 8, 2, 10, 3 * step);
    VertexGenerator vg(SettingsWith({rule}, -0.5f), level,
                       RandomCounter(ConstantTables(v[0], v[1], v[2], v[3], v[4])));
    auto keys = vg.GenerateKeyVerticies(true);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The first key lies one step past the start of the piece, not on it.
        EXPECT_FLOAT_EQ((*keys)[i].x, step * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ((*keys)[i].y, height);
        EXPECT_EQ((*keys)[i].z, -0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VertexGeneratorDraws,
                         ::testing::Values(DrawCase{1, 0.5f, 5.0f, 4.0f}, DrawCase{2, 0.5f, 5.0f, 4.0f},
                                           DrawCase{3, 0.1f, 2.0f, 1.0f},  // both below the minimum
                                           DrawCase{4, 1.0f, 10.0f, 8.0f}, DrawCase{5, 0.25f, 2.5f, 2.0f}));

// The tables open with four zeros and reading starts at entry 1. The first step of a Random rule
// with unequal spacing uses three reads, entries 1 to 3, so its spacing and height are both zero
// and get raised to their minimums.
TEST(VertexGenerator, EveryLevelOpensAtTheMinimumSpacingAndHeight) {
    for (int level = 1; level <= 5; ++level) {
        auto rule = Rule(Random, Infinite, 1.5f, 6, 3, 12, 30);
        VertexGenerator vg(SettingsWith({rule}), level);  // the committed tables
        auto keys = vg.GenerateKeyVerticies(true);
        ASSERT_TRUE(keys && !keys->empty());
        EXPECT_EQ((*keys)[0].x, 3.0f) << "level " << level;
        EXPECT_EQ((*keys)[0].y, 1.5f) << "level " << level;
    }
}

// Repeated heights zig-zag and each piece starts on the height the previous one ended on.
struct RepeatCase {
    float meshLength;
    std::vector<std::vector<float>> heights;  // per piece
};

class VertexGeneratorRepeated : public ::testing::TestWithParam<RepeatCase> {};

// With a mesh length of 8 the first piece ends on 5 and the second opens on 5 again before it
// drops to 1. With 10 the steps land on 4, 8 and 12, because a piece ends at the first step that
// reaches its length.
TEST_P(VertexGeneratorRepeated, HeightsAlternateAndCarryAcrossPieces) {
    const RepeatCase& c = GetParam();
    VertexGenerator vg(SettingsWith({Rule(Repeated, Infinite, 1, 5, 4, 4, c.meshLength)}), 1);
    for (size_t p = 0; p < c.heights.size(); ++p) {
        auto keys = vg.GenerateKeyVerticies(true);
        ASSERT_TRUE(keys);
        EXPECT_EQ(Ys(*keys), c.heights[p]) << "piece " << p;
    }
    // Equal spacing and alternating heights need no draws, so the random position has not moved.
    EXPECT_EQ(vg.randomCounter.countFloat, 1);
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), 0);  // an Infinite rule never hands over
}

INSTANTIATE_TEST_SUITE_P(Cases, VertexGeneratorRepeated,
                         ::testing::Values(RepeatCase{12, {{1, 5, 1}, {1, 5, 1}, {1, 5, 1}}},
                                           RepeatCase{8, {{1, 5}, {5, 1}, {1, 5}}},
                                           RepeatCase{10, {{1, 5, 1}, {1, 5, 1}}},  // last step overshoots
                                           RepeatCase{16, {{1, 5, 1, 5}, {5, 1, 5, 1}}}));

// Passing false moves the location on by the full piece but adds no vertices and leaves the
// zig-zag state as it was.
TEST(VertexGenerator, RepeatedRuleWithoutPointUpdatesOnlyAdvances) {
    VertexGenerator vg(SettingsWith({Rule(Repeated, Infinite, 1, 5, 4, 4, 12)}), 1);
    auto keys = vg.GenerateKeyVerticies(false);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->empty());
    EXPECT_FALSE(vg.RepeatingPointsAtTop);
    EXPECT_FLOAT_EQ(vg.CurrentLocation, 12.0f);
}

// A: Fixed after 10 units, steps of 4, pieces of 20. B: Fixed after 6, steps of 3, pieces of 9.
struct PieceExpect {
    std::vector<float> xs;
    int ruleAfter;
    float ruleStartAfter;
};

// Distance under a rule is measured from RuleStartLocation, not from the start of the terrain. In
// the third piece A begins at 21, so it runs out at 33, where 12 units exceed its 10, although its
// mesh length of 20 would allow more.
TEST(VertexGenerator, FixedRuleCutsItsPieceAndTheListLoops) {
    auto a = Rule(Repeated, Fixed, 0, 2, 4, 4, 20, 10);
    auto b = Rule(Repeated, Fixed, 3, 7, 3, 3, 9, 6);
    VertexGenerator vg(SettingsWith({a, b}), 1);
    const std::vector<PieceExpect> pieces = {
        {{4, 8, 12}, 1, 12},    // cut at 12: 12 units are past A's 10
        {{15, 18, 21}, 0, 21},  // 6 units exactly is not past B's 6, so 21 is still B; then back to A
        {{25, 29, 33}, 1, 33},
    };
    for (size_t p = 0; p < pieces.size(); ++p) {
        auto keys = vg.GenerateKeyVerticies(true);
        ASSERT_TRUE(keys);
        EXPECT_EQ(Xs(*keys), pieces[p].xs) << "piece " << p;
        EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), pieces[p].ruleAfter) << "piece " << p;
        EXPECT_FLOAT_EQ(vg.RuleStartLocation, pieces[p].ruleStartAfter) << "piece " << p;
        EXPECT_FALSE(vg.RepeatingPointsAtTop) << "a hand-over starts the zig-zag low again";
    }
    // Heights of the second piece: B restarts low.
    VertexGenerator again(SettingsWith({a, b}), 1);
    // The first piece is generated only to use up A; the heights checked next belong to B.
    again.GenerateKeyVerticies(true);
    EXPECT_EQ(Ys(*again.GenerateKeyVerticies(true)), (std::vector<float>{3, 7, 3}));
}

// Each rule takes steps to 4, 8 and 12, and 12 is past its length of 8, so every piece ends with a
// hand-over. The sequence is 0, 1, 2, 1, 2 and so on: after the last rule the list resumes at
// index LoopFromRule.
TEST(VertexGenerator, AfterTheLastRuleTheListStartsOverAtTheLoopRule) {
    // An opening stage A is played once; B and C then repeat.
    auto a = Rule(Repeated, Fixed, 0, 1, 4, 4, 12, 8);
    auto b = Rule(Repeated, Fixed, 0, 5, 4, 4, 12, 8);
    auto c = Rule(Repeated, Fixed, 0, 9, 4, 4, 12, 8);
    Settings s = SettingsWith({a, b, c});
    s.LoopFromRule = 1;
    VertexGenerator vg(s, 1);
    std::vector<int> rules;
    for (int p = 0; p < 12; ++p) {
        // Read before generating, since the call itself may already switch to the next rule.
        rules.push_back(vg.GetCurrentTerrainRuleIndex());
        ASSERT_TRUE(vg.GenerateKeyVerticies(true));
    }
    // Only changes of rule are looked at, because the opening rule is allowed at the very start
    // and a return to it would show up as a change to 0.
    for (size_t i = 1; i < rules.size(); ++i)
        if (rules[i] != rules[i - 1]) {
            EXPECT_NE(rules[i], 0) << "the opening came back at piece " << i;
        }
    EXPECT_NE(std::find(rules.begin(), rules.end(), 2), rules.end());
    EXPECT_GE(std::count(rules.begin(), rules.end(), 1), 4) << "the last stage repeats";
}

// After the first piece A has covered exactly 8 of its 8 units and stays current. The next call
// takes one step to 12, finds the length exceeded and stops there, so that piece holds a single
// key.
TEST(VertexGenerator, HandOverNeedsToBeStrictlyPastTheRuleLength) {
    // Pieces of exactly RuleLength: the rule is used up only after one more step.
    auto a = Rule(Repeated, Fixed, 0, 2, 4, 4, 8, 8);
    auto b = Rule(Repeated, Infinite, 5, 6, 4, 4, 8);
    VertexGenerator vg(SettingsWith({a, b}), 1);
    EXPECT_EQ(Xs(*vg.GenerateKeyVerticies(true)), (std::vector<float>{4, 8}));
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), 0);
    EXPECT_EQ(Xs(*vg.GenerateKeyVerticies(true)), (std::vector<float>{12}));  // cut short, no mesh
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), 1);
    EXPECT_EQ(Ys(*vg.GenerateKeyVerticies(true)), (std::vector<float>{5, 6}));
}

// The piece in which the last rule runs out is still returned. After it the current rule is null,
// its index is -1, and further calls return no value, unlike the empty list of a piece without
// vertices.
TEST(VertexGenerator, WithoutLoopingTheLastFixedRuleEndsGeneration) {
    auto a = Rule(Repeated, Fixed, 0, 2, 4, 4, 20, 10);
    VertexGenerator vg(SettingsWith({a}), 1);
    vg.LoopRules = false;
    ASSERT_TRUE(vg.GenerateKeyVerticies(true));
    EXPECT_EQ(vg.CurrentTerrainRule, nullptr);
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), -1);
    EXPECT_FALSE(vg.GenerateKeyVerticies(true));
}

// The spacing is copied from the rule that starts the piece and is not updated by the hand-over at
// its end. The next call overwrites it, so a piece has to be smoothed before another one is
// generated.
TEST(VertexGenerator, CalculatedSpacingIsTakenFromTheRuleOfThePiece) {
    auto a = Rule(Repeated, Fixed, 0, 2, 4, 4, 8, 4);
    auto b = Rule(Repeated, Infinite, 0, 2, 4, 4, 8);
    a->CalculatedVertexSpacing = 0.5f;
    b->CalculatedVertexSpacing = 2.0f;
    VertexGenerator vg(SettingsWith({a, b}), 1);
    // Zero until the first piece; smoothing at that value returns the keys alone.
    EXPECT_EQ(vg.CalculatedVertexSpacing, 0.0f);
    vg.GenerateKeyVerticies(true);
    EXPECT_EQ(vg.CalculatedVertexSpacing, 0.5f);  // the piece was A's, even though B is now current
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), 1);
    vg.GenerateKeyVerticies(true);
    EXPECT_EQ(vg.CalculatedVertexSpacing, 2.0f);
}

// Rules are matched by identity, not by content: this one has the same values as the listed rule
// but is a separate object.
TEST(VertexGenerator, RuleOutsideTheListHasNoIndex) {
    VertexGenerator vg(SettingsWith({Rule(Repeated, Infinite, 0, 1, 4, 4, 8)}), 1);
    vg.CurrentTerrainRule = Rule(Repeated, Infinite, 0, 1, 4, 4, 8);
    EXPECT_EQ(vg.GetCurrentTerrainRuleIndex(), -1);
}

// Steps of zero would never reach the mesh length of 8. Each call returns a present but empty list
// instead, and the message is logged once for the three calls, not once per piece.
TEST(VertexGenerator, ZeroSpacingEndsThePieceInsteadOfHanging) {
    LogCapture log;
    VertexGenerator vg(SettingsWith({Rule(Repeated, Infinite, 0, 1, 0, 0, 8)}), 1);
    for (int i = 0; i < 3; ++i) {
        auto keys = vg.GenerateKeyVerticies(true);
        ASSERT_TRUE(keys);
        EXPECT_TRUE(keys->empty());
    }
    EXPECT_EQ(log.Count("no positive key vertex spacing"), 1);
}

}  // namespace
}  // namespace rov
