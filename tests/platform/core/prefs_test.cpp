/*
 * Exercises the preference store through real files, then the random generator and the mapping
 * from locale to language. The fixture gives each preference test its own folder and an open
 * store; the tests close and reopen that store to see what reached the disk rather than what is
 * still in memory. Write failures are forced through an injector in the files layer, which has to
 * be lifted again before normal writes can succeed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/core.h"

using namespace rov;
namespace fs = std::filesystem;

namespace {
class PrefsTest : public ::testing::Test {
  protected:
    // The test's name is part of the path, so preference tests running at the same time in
    // separate processes do not delete each other's folders.
    fs::path dir = fs::temp_directory_path() /
                   ("rovanta-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string file = (dir / "prefs.json").string();
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        Prefs::Open(file);
    }
    void TearDown() override {
        // The injector outlives the fixture object, so it is cleared here too, in case a test
        // ended before lifting it.
        files::SetFaultInjector({});
        Prefs::Close();
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(PrefsTest, ValuesSurviveARestart) {
    Prefs::SetInt("vehicle", 3);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("LastRewardTime", "2026-12-22T10:00:00.0000000Z");
    Prefs::Close();
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("vehicle"), 3);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("LastRewardTime"), "2026-12-22T10:00:00.0000000Z");
    EXPECT_EQ(Prefs::GetInt("missing", -4), -4);
    // A key keeps its kind: an int is not a string.
    EXPECT_EQ(Prefs::GetString("vehicle", "none"), "none");
    Prefs::DeleteKey("vehicle");
    EXPECT_FALSE(Prefs::HasKey("vehicle"));
}

TEST_F(PrefsTest, InterruptedWriteLeavesOldOrNewContent) {
    Prefs::SetInt("coins", 1);
    for (auto step : {files::WriteStep::Open, files::WriteStep::Write, files::WriteStep::Sync,
                      files::WriteStep::Close, files::WriteStep::Rename}) {
        // Returning false makes the chosen step fail; the other steps go ahead, so each round
        // breaks the write at one point.
        files::SetFaultInjector([step](files::WriteStep s, const std::string&) { return s != step; });
        {
            LogCapture log;
            EXPECT_FALSE(Prefs::Save());
            Prefs::SetInt("coins", 2);  // fails too; memory has 2, the disk keeps 1
            // One message comes from Save and one from SetInt, which writes to disk by itself.
            EXPECT_EQ(log.Count("cannot save preferences"), 2);
        }
        // Lifted before Close and Open, yet the value read back must be 1: closing does not write
        // out the 2 that failed to save.
        files::SetFaultInjector({});
        Prefs::Close();
        Prefs::Open(file);
        EXPECT_EQ(Prefs::GetInt("coins"), 1) << "step " << static_cast<int>(step);
        // No temporary files are left behind.
        int entries = 0;
        // The comma expression only marks e as used and then adds 1 per entry; the one expected
        // entry is prefs.json.
        for (auto& e : fs::directory_iterator(dir)) entries += (void(e), 1);
        EXPECT_EQ(entries, 1);
    }
    Prefs::SetInt("coins", 2);
    Prefs::Close();
    Prefs::Open(file);
    EXPECT_EQ(Prefs::GetInt("coins"), 2);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndDefaultsUsed) {
    // Broken syntax, a top level that is not an object, a bare number where a kind is expected,
    // text under the integer kind, and an empty file.
    const char* bad[] = {"{not json", "[1,2,3]", "{\"k\": 5}", "{\"k\": {\"i\": \"text\"}}", ""};
    int round = 0;
    for (const char* content : bad) {
        Prefs::Close();
        // Written while the store is closed, so that Open is the call that meets the bad content.
        ASSERT_TRUE(files::WriteAtomic(file, std::string(content)));
        LogCapture log;
        Prefs::Open(file);
        EXPECT_EQ(log.Count("damaged"), 1) << content;
        EXPECT_EQ(Prefs::GetInt("k", 9), 9);
        // Each damaged copy beside the earlier ones: .corrupt, .corrupt2, ...
        const std::string aside = file + ".corrupt" + (++round == 1 ? "" : std::to_string(round));
        EXPECT_EQ(files::ReadText(aside).value_or(""), content);
        Prefs::SetInt("k", 1);
        EXPECT_EQ(files::ReadText(aside).value_or(""), content);  // the copy stays
    }
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    Pcg32 a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(), b.Next());
    Pcg32 g(7);
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper bound, giving -2 to 2 here, while the float range
        // below may return its upper bound.
        int v = g.Range(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 3);
        float f = g.Range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    // An empty range gives back its lower bound.
    EXPECT_EQ(g.Range(5, 5), 5);
}

TEST(ApplicationTest, LanguageFromLocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The region and encoding may be missing and case does not matter, as "RO" shows; an unknown
    // or empty locale falls back to English.
    const Case cases[] = {{"ro_RO.UTF-8", "Romanian"}, {"en_US.UTF-8", "English"}, {"de_DE", "German"},
                          {"xx_YY", "English"},        {"RO", "Romanian"},         {"", "English"}};
    for (auto& c : cases) EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.language) << c.locale;
}
