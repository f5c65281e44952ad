/*
 * Checks how date text is read and written, and how the online settings that carry a date pattern
 * are loaded. ParseExactDateTime has to match its pattern to the letter, while the invariant
 * month/day/year form is read with some leeway. The settings tests write JSON into a temporary
 * folder, load it and look at what OnlineSettings::Get then returns. A bad file must leave the
 * built-in clock in force and one log line behind. The loaded settings are shared by all tests, so
 * the fixture loads the default file again after each of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "online/local_date_time.h"
#include "online/online_settings.h"
#include "platform/core/files.h"
#include "platform/core/log.h"

using namespace rov;
using namespace date::literals;
using namespace std::chrono_literals;

namespace {

// The wall time counts in ticks of 100 ns, so %T prints seven decimals. Expected strings need all
// seven, even where the text had fewer: "7/4/2026 9:05" comes back as 09:05:00.0000000.
std::string Wall(const ParsedDateTime& p) {
    return date::format("%F %T", p.wall);
}

TEST(ExactPattern, ReadsWhatMatchesAndNothingElse) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* wall;  // nullptr: refused
        int offset;        // minutes; 9999: no offset in the text
    };
    const char* iso = RealClock::kDefaultTimeFormat;
    // Offsets are minutes ahead of UTC: +05:45 is 5 * 60 + 45 = 345, and -14:00 is -840. The rows
    // also fix how wide a field may be: M takes "7" or "07" but MM wants two digits, and FFF takes
    // a fraction of one digit or none after the dot. K accepts Z, an offset or nothing at all.
    const Case cases[] = {
        {"2026-12-17T10:03:04.123456-05:00", iso, "2026-12-17 10:03:04.1234560", -300},
        {"2026-12-17T10:03:04.000000+00:00", iso, "2026-12-17 10:03:04.0000000", 0},
        {"2024-02-29T23:59:59.999999+05:45", iso, "2024-02-29 23:59:59.9999990", 345},
        {"0001-01-01T00:00:00.000000-14:00", iso, "0001-01-01 00:00:00.0000000", -840},
        {"2025-02-29T00:00:00.000000+00:00", iso, nullptr, 0},  // not a leap year
        {"2026-12-17T10:03:04.123456-05:0", iso, nullptr, 0},
        {"2026-12-17T10:03:04.123456 -05:00", iso, nullptr, 0},
        {"2026-12-17t10:03:04.123456-05:00", iso, nullptr, 0},
        {"+026-12-17T10:03:04.123456-05:00", iso, nullptr, 0},
        {"0000-12-17T10:03:04.123456-05:00", iso, nullptr, 0},
        {"2026-12-17T10:60:04.123456-05:00", iso, nullptr, 0},
        {"2026-12-17T10:03:04.123456-05:60", iso, nullptr, 0},
        {"", iso, nullptr, 0},
        {"7/4/2026 9:05", "M/d/yyyy H:mm", "2026-07-04 09:05:00.0000000", 9999},
        {"07/04/2026 09:05", "M/d/yyyy H:mm", "2026-07-04 09:05:00.0000000", 9999},
        {"7/4/2026 9:05", "MM/dd/yyyy HH:mm", nullptr, 0},
        {"2026-12-17 10:03:04.5", "yyyy-MM-dd HH:mm:ss.FFF", "2026-12-17 10:03:04.5000000", 9999},
        {"2026-12-17 10:03:04.", "yyyy-MM-dd HH:mm:ss.FFF", "2026-12-17 10:03:04.0000000", 9999},
        {"2026-12-17Z", "yyyy-MM-ddK", "2026-12-17 00:00:00.0000000", 0},
        {"2026-12-17+02:00", "yyyy-MM-ddK", "2026-12-17 00:00:00.0000000", 120},
        {"2026-12-17", "yyyy-MM-ddK", "2026-12-17 00:00:00.0000000", 9999},
        {"2026-12-17 -5", "yyyy-MM-dd z", "2026-12-17 00:00:00.0000000", -300},
        {"2026-12-17 -05", "yyyy-MM-dd zz", "2026-12-17 00:00:00.0000000", -300},
        {"day 17 of 12, 2026", "'day' d 'of' M, yyyy", "2026-12-17 00:00:00.0000000", 9999},
        {"17.12.2026 at 10h", R"(dd.MM.yyyy "at" HH\h)", "2026-12-17 10:00:00.0000000", 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        auto parsed = ParseExactDateTime(c.text, c.pattern);
        // A refused row stops here, so the 0 in its offset column is never compared.
        if (!c.wall) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(Wall(*parsed), c.wall);
        // No offset and an offset of zero are different results: under K, "2026-12-17" leaves the
        // optional empty while "2026-12-17Z" gives 0 minutes.
        if (c.offset == 9999)
            EXPECT_FALSE(parsed->offset.has_value());
        else
            EXPECT_EQ(parsed->offset, std::chrono::minutes(c.offset));
    }
}

TEST(ExactPattern, UnsupportedOrIncompletePatternsAreRefusedWithAReason) {
    // The second text is a fragment the error must contain, so messages may be reworded around it.
    // The "twice" rows show that fields clash by meaning and not by spelling: zzz and K both set
    // the offset, fff and FF both set the fraction.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MMM-dd", "'MMM'"},
        {"dddd, yyyy-MM-dd", "'dddd'"},
        {"yy-MM-dd", "'yy'"},
        {"yyyy-MM-dd hh:mm tt", "'hh'"},
        {"HH:mm:ss", "no year"},
        {"yyyy-MM", "no day"},
        {"yyyy-MM-dd 'open", "unterminated"},
        {"yyyy-MM-dd\\", "backslash"},
        {"yyyy-MM-dd yyyy", "twice"},
        {"yyyy-MM-dd zzz K", "twice"},
        {"yyyy-MM-dd ss.fff FF", "twice"},
        {"yyyy-MM-dd ss.ffffffff", "'ffffffff'"},
    };
    for (const auto& [pattern, reason] : cases) {
        SCOPED_TRACE(pattern);
        std::string error;
        EXPECT_FALSE(CheckDateTimePattern(pattern, &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        // The parser has to refuse the pattern on its own, so a caller that never ran the check
        // still gets no value.
        EXPECT_FALSE(ParseExactDateTime("2026-12-17", pattern).has_value());
    }
    EXPECT_TRUE(CheckDateTimePattern(RealClock::kDefaultTimeFormat));
}

TEST(InvariantDateText, WritesMonthDayYearAndReadsItBackLeniently) {
    EXPECT_EQ(FormatInvariantDateTime(date::local_days{2026_y / date::December / 17} + 13h + 4min + 5s),
              "12/17/2026 13:04:05");
    // The reader accepts single digits, extra spaces, and a time without seconds or no time at
    // all, which means midnight.
    const std::pair<const char*, const char*> readable[] = {
        {"12/17/2026 00:00:00", "2026-12-17 00:00:00"},   {"1/5/2027 0:00:00", "2027-01-05 00:00:00"},
        {"  12/17/2026   10:03 ", "2026-12-17 10:03:00"}, {"12/17/2026", "2026-12-17 00:00:00"},
        {"02/29/2028 23:59:59", "2028-02-29 23:59:59"},
    };
    for (const auto& [text, wall] : readable) {
        SCOPED_TRACE(text);
        auto parsed = ParseInvariantDateTime(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(date::format("%F %T", *parsed), wall);
    }
    // The leeway ends at the year's four digits, the slashes, fractions and trailing text. Days
    // are checked against the calendar: 02/29 is read for 2028 above and refused for 2027 here.
    // Hour 24 is not taken as the next midnight.
    for (const char* text :
         {"not defined yet", "2026-12-17", "12/17/26", "12/32/2026", "02/29/2027", "12/17/2026 24:00:00",
          "12/17/2026 10:03:04.5", "12-17-2026", "12/17/2026 x", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseInvariantDateTime(text).has_value());
    }
}

class OnlineSettingsTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "rovanta-online-settings";
        // The folder name is fixed, so files left by an earlier run are removed first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        OnlineSettings::Load(OnlineSettings::DefaultPath());
        std::filesystem::remove_all(dir);
    }
    // Every call writes over the same online.json, so a returned path holds the text of the latest
    // call only.
    std::string Write(const std::string& text) {
        const std::string path = (dir / "online.json").string();
        EXPECT_TRUE(files::WriteAtomic(path, text));
        return path;
    }
};

TEST_F(OnlineSettingsTest, ShippedFileLoadsTheBackendTimeService) {
    LogCapture log;
    ASSERT_TRUE(OnlineSettings::Load(OnlineSettings::DefaultPath()));
    EXPECT_TRUE(log.lines().empty());
    const RealClock& c = OnlineSettings::Get().realClock;
    EXPECT_EQ(c.url, "/time");
    EXPECT_EQ(c.timeFormat, "yyyy-MM-dd'T'HH:mm:ss.ffffffzzz");
    EXPECT_FALSE(c.name.empty());
}

TEST_F(OnlineSettingsTest, OtherSectionsAreLeftToTheirOwnReaders) {
    // An unknown section beside realClock is ignored, whereas an unknown key inside it fails the
    // load, as the "retries" row of the next test shows.
    const std::string path = Write(R"({"links":{"domain":"x"},"realClock":{"name":"Lab clock",
        "url":"https://clock.example.test/now","timeFormat":"yyyy-MM-dd HH:mm:ssK"}})");
    ASSERT_TRUE(OnlineSettings::Load(path));
    EXPECT_EQ(OnlineSettings::Get().realClock.url, "https://clock.example.test/now");
    EXPECT_EQ(OnlineSettings::Get().realClock.name, "Lab clock");
}

TEST_F(OnlineSettingsTest, BadFilesFallBackToTheBuiltInClockWithOneLineNamingTheField) {
    const std::string good = R"("name":"n","url":"/time","timeFormat":"yyyy-MM-dd'T'HH:mm:ss.ffffffzzz")";
    const std::pair<std::string, const char*> cases[] = {
        {"not json", "(document): not valid JSON"},
        {"[]", "not a JSON object"},
        {R"({"realclock":{}})", "realClock: "},
        {R"({"realClock":"/time"})", "realClock: "},
        {"{\"realClock\":{" + good + R"(,"retries":3}})", "realClock.retries: "},
        {R"({"realClock":{"url":"/time","timeFormat":"yyyy-MM-dd"}})", "realClock.name: "},
        {R"({"realClock":{"name":"n","url":"ftp://clock/time","timeFormat":"yyyy-MM-dd"}})",
         "realClock.url: "},
        {R"({"realClock":{"name":"n","url":"/ti me","timeFormat":"yyyy-MM-dd"}})", "realClock.url: "},
        {R"({"realClock":{"name":"n","url":"","timeFormat":"yyyy-MM-dd"}})", "realClock.url: "},
        {R"({"realClock":{"name":"n","url":7,"timeFormat":"yyyy-MM-dd"}})", "realClock.url: "},
        {R"({"realClock":{"name":"n","url":"/time","timeFormat":"HH:mm:ss"}})", "realClock.timeFormat: "},
        {R"({"realClock":{"name":"n","url":"/time\u0007","timeFormat":"yyyy-MM-dd"}})", "realClock.url: "},
    };
    for (const auto& [text, field] : cases) {
        SCOPED_TRACE(text);
        // Something else installed first, so the fallback is seen to replace it.
        ASSERT_TRUE(OnlineSettings::Load(
            Write(R"({"realClock":{"name":"n","url":"http://other/t","timeFormat":"yyyy-MM-dd"}})")));
        const std::string path = Write(text);
        // The capture starts after the good file was loaded, so the single line counted below
        // comes from the bad one.
        LogCapture log;
        EXPECT_FALSE(OnlineSettings::Load(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(field), std::string::npos) << log.lines()[0];
        EXPECT_EQ(OnlineSettings::Get().realClock.url, "/time");
    }
    LogCapture log;
    EXPECT_FALSE(OnlineSettings::Load((dir / "missing.json").string()));
    EXPECT_EQ(log.Count("missing.json"), 1);
    EXPECT_EQ(OnlineSettings::Get().realClock.url, "/time");
}

}  // namespace
