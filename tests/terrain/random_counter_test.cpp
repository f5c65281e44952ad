/*
 * Checks the number stream behind terrain generation and the JSON file that feeds it. A
 * RandomCounter reads five tables through one shared position, and in-memory tables whose entries
 * encode their own table and index show exactly which entry each read returned. The file tests
 * load the committed tables, then damaged copies of them, and expect a refusal that names the file
 * and the field. A last test covers the fallback to zero tables.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "terrain/random_counter.h"
#include "terrain_fixtures.h"

namespace rov {
namespace {

using test::IndexTables;

// Lets the tests choose a table by number; values outside 1 to 4 read table 5.
float Read(RandomCounter& c, int map) {
    switch (map) {
        case 1:
            return c.NextFloat01Map1();
        case 2:
            return c.NextFloat01Map2();
        case 3:
            return c.NextFloat01Map3();
        case 4:
            return c.NextFloat01Map4();
        default:
            return c.NextFloat01Map5();
    }
}

// Entry i of table n holds n * 1000 + i, so the seven reads must give 1001, 3002, 2003, 5004,
// 4005, 1006 and 1007. Separate positions per table would give 3001 for the second read.
TEST(RandomCounter, AllFiveTablesShareOneReadPositionStartingAtOne) {
    RandomCounter c(IndexTables());
    // Reading starts at entry 1, so entry 0 is not part of the first pass.
    EXPECT_EQ(c.countFloat, 1);
    // Each read takes the next position, whichever table it reads.
    const int maps[] = {1, 3, 2, 5, 4, 1, 1};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(Read(c, maps[k]), maps[k] * 1000 + 1 + k) << "read " << k;
    EXPECT_EQ(c.countFloat, 8);
}

struct WrapCase {
    int map;
    int inRangeReads;  // reads before the wrap: entries 1 .. length-1
};

class RandomCounterWrap : public ::testing::TestWithParam<WrapCase> {};

// The wrap does not go back to the start of the table. For table 1, reads 1 to 486 return 1001 to
// 1486, the next returns 1014, and the position is then 15.
TEST_P(RandomCounterWrap, PastTheEndReturnsEntry14ThenContinuesFrom15) {
    const auto [map, inRange] = GetParam();
    RandomCounter c(IndexTables());
    // ASSERT rather than EXPECT, so that one early slip does not report hundreds of follow-on
    // mismatches.
    for (int i = 1; i <= inRange; ++i) ASSERT_EQ(Read(c, map), map * 1000 + i);
    EXPECT_EQ(Read(c, map), map * 1000 + 14);
    EXPECT_EQ(c.countFloat, 15);
    EXPECT_EQ(Read(c, map), map * 1000 + 15);
    EXPECT_EQ(Read(c, map), map * 1000 + 16);
}

INSTANTIATE_TEST_SUITE_P(Tables, RandomCounterWrap,
                         ::testing::Values(WrapCase{1, 486}, WrapCase{2, 485}, WrapCase{3, 485},
                                           WrapCase{4, 485}, WrapCase{5, 485}));

// The limit checked is that of the table being read, not a common one. Position 486 is past the
// end of table 2 but is still the last entry of table 1.
TEST(RandomCounter, ShorterTableWrapsWhereTheLongerOneStillReads) {
    RandomCounter c(IndexTables());
    c.countFloat = 486;
    EXPECT_EQ(c.NextFloat01Map2(), 2014.0f);  // table 2 ends at 485
    // The read above wrapped and left the position at 15, so it has to be put back before table 1
    // is tried.
    c.countFloat = 486;
    EXPECT_EQ(c.NextFloat01Map1(), 1486.0f);  // table 1 still has entry 486
    EXPECT_EQ(c.NextFloat01Map1(), 1014.0f);
}

// The committed tables: lengths, opening values, and the fraction format.
TEST(RandomTablesFile, CommittedTablesLoadWithTheFixedOpenings) {
    std::string error;
    auto t = RandomTables::Load(test::CommittedTablesPath(), &error);
    ASSERT_TRUE(t) << error;
    // These values start at index 4, behind the four zeros that open each table.
    const std::vector<float> openings[5] = {
        {0.65f, 0.48f, 0.93f, 0.40f, 0.14f, 0.60f, 0.54f, 0.72f},
        {0.48f, 0.93f, 0.40f, 0.14f, 0.60f, 0.54f, 0.72f, 0.48f},
        {0.31f, 0.49f, 0.15f, 0.29f, 0.90f, 0.22f, 0.17f, 0.31f},
        {0.67f, 0.72f, 0.14f, 1.00f, 0.40f, 0.69f, 0.78f, 0.89f},
        {0.78f, 0.75f, 0.98f, 0.29f, 0.49f, 0.72f, 0.91f, 0.69f},
    };
    for (int n = 1; n <= 5; ++n) {
        const auto& m = t->Map(n);
        // The length must hold before the loops below index into the table, hence ASSERT.
        ASSERT_EQ(m.size(), n == 1 ? 487u : 486u) << "table " << n;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(m[i], 0.0f) << "table " << n << " entry " << i;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(m[4 + i], openings[n - 1][i]) << "table " << n << " entry " << 4 + i;
    }
    // The tables differ from each other beyond the openings, so levels do not share hills.
    EXPECT_NE(std::vector<float>(t->Map(3).begin() + 12, t->Map(3).end()),
              std::vector<float>(t->Map(4).begin() + 12, t->Map(4).end()));
}

// One way to spoil a valid document: mutate edits the parsed JSON in place, and field is the text
// the refusal must contain.
struct Damage {
    const char* what;
    std::function<void(nlohmann::json&)> mutate;
    const char* field;  // expected in the message
};

class RandomTablesDamage : public ::testing::TestWithParam<Damage> {};

// Each case starts from the committed file and changes one thing, so a refusal can only come from
// that change. The spoiled copy goes to a scratch folder, which leaves the real file untouched.
TEST_P(RandomTablesDamage, RefusedWithFileAndField) {
    const Damage& d = GetParam();
    auto text = files::ReadText(test::CommittedTablesPath());
    ASSERT_TRUE(text);
    auto doc = nlohmann::json::parse(*text);
    d.mutate(doc);
    const std::string path = files::Join(test::ScratchDir("tables"), "random_tables.json");
    ASSERT_TRUE(files::WriteAtomic(path, doc.dump()));
    std::string error;
    EXPECT_FALSE(RandomTables::Load(path, &error));
    // Both parts are needed to find the fault: the path tells which file was refused, the field
    // which table or entry in it.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(d.field), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandomTablesDamage,
    ::testing::Values(
        Damage{"table missing", [](auto& j) { j.erase("randomFloat01Map4"); }, "randomFloat01Map4: missing"},
        Damage{"entry dropped", [](auto& j) { j["randomFloat01Map2"].erase(10); },
               "randomFloat01Map2: must have 486"},
        Damage{"entry added", [](auto& j) { j["randomFloat01Map1"].push_back(0.5); },
               "randomFloat01Map1: must have 487"},
        Damage{"above one", [](auto& j) { j["randomFloat01Map3"][7] = 1.5; }, "randomFloat01Map3[7]"},
        Damage{"negative", [](auto& j) { j["randomFloat01Map5"][300] = -0.01; }, "randomFloat01Map5[300]"},
        Damage{"three decimals", [](auto& j) { j["randomFloat01Map4"][20] = 0.125; },
               "randomFloat01Map4[20]"},
        Damage{"text entry", [](auto& j) { j["randomFloat01Map2"][99] = "0.5"; }, "randomFloat01Map2[99]"},
        Damage{"leading zero changed", [](auto& j) { j["randomFloat01Map5"][2] = 0.3; },
               "randomFloat01Map5[2]"},
        Damage{"not an array", [](auto& j) { j["randomFloat01Map1"] = 0.5; },
               "randomFloat01Map1: must be an array"},
        Damage{"unknown key", [](auto& j) { j["randomFloat01Map6"] = nlohmann::json::array(); },
               "randomFloat01Map6"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so the
        // spaces of the description are replaced.
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(RandomTablesFile, SyntaxErrorAndMissingFileAreRefused) {
    const std::string dir = test::ScratchDir("tables_syntax");
    const std::string broken = files::Join(dir, "random_tables.json");
    // The text stops in the middle of a number. Nothing can be parsed, so the message says
    // (document) where a table name would otherwise stand.
    ASSERT_TRUE(files::WriteAtomic(broken, std::string("{\"randomFloat01Map1\": [0.00, 0.")));
    std::string error;
    EXPECT_FALSE(RandomTables::Load(broken, &error));
    EXPECT_NE(error.find(broken + ": (document): not valid JSON"), std::string::npos) << error;
    EXPECT_FALSE(RandomTables::Load(files::Join(dir, "absent.json"), &error));
    EXPECT_NE(error.find("absent.json"), std::string::npos) << error;
}

TEST(RandomTablesFile, RefusedFileFallsBackToZerosWithOneErrorLine) {
    // Created before the load so that it is already listening when the error line is written.
    LogCapture log;
    RandomTables t = RandomTables::LoadOrZeros(files::Join(test::ScratchDir("tables_missing"), "none.json"));
    EXPECT_EQ(log.Count("none.json"), 1);
    for (int n = 1; n <= 5; ++n) {
        // The zero tables keep the regular lengths, so a counter reading them has the same entries
        // to step through and wraps at the same places.
        ASSERT_EQ(t.Map(n).size(), RandomTables::ExpectedLength(n));
        for (float v : t.Map(n)) ASSERT_EQ(v, 0.0f);
    }
}

}  // namespace
}  // namespace rov
