/*
 * Feeds argument vectors to the command-line parser and compares what comes back. One result
 * carries both outcomes: an empty error means the options can be read, otherwise the error holds
 * the exact sentence for the user, so changing a message means changing it here too. The last test
 * ties the parser to the help text by trying each described flag on both.
 */
#include <gtest/gtest.h>

#include "app/options.h"

using namespace rov::app;

TEST(OptionsTest, GoodCommandLines) {
    auto r =
        ParseOptions({"--headless", "--dev", "--play", "2:7:3", "--seconds", "12.5", "--screenshot", "a.png",
                      "--size", "800x600", "--seed", "9", "--lang", "Romanian", "--data-dir", "/tmp/x"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    // The next three lines dereference play, so a missing value has to stop the test here.
    ASSERT_TRUE(r.options.play);
    EXPECT_EQ(r.options.play->level, 2);
    EXPECT_EQ(r.options.play->vehicle, 7);
    EXPECT_EQ(r.options.play->character, 3);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 12.5);
    EXPECT_EQ(r.options.width, 800);
    EXPECT_EQ(*r.options.seed, 9u);
    EXPECT_EQ(r.options.lang, "Romanian");
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(ParseOptions({}).error, "");
}

TEST(OptionsTest, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The range cases pass --dev so that the missing --dev error cannot hide the range error.
    // 4294967297 is 2^32 + 1: cut down to 32 bits it would become level 1 and be accepted. "nan"
    // is listed because it compares false with every number, so a plain "less than zero" test
    // would let it through.
    const Case cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "ten"}, "--seconds takes a number of seconds"},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds"},
        {{"--seconds", "nan"}, "--seconds takes a number of seconds"},
        {{"--dev", "--play", "1:1"}, "--play takes LEVEL:VEHICLE:CHARACTER, e.g. 1:1:1"},
        {{"--dev", "--play", "6:1:1"}, "--play: level 1-5, vehicle 1-8, character 1-5"},
        {{"--dev", "--play", "1:9:1"}, "--play: level 1-5, vehicle 1-8, character 1-5"},
        {{"--dev", "--play", "4294967297:1:1"}, "--play: level 1-5, vehicle 1-8, character 1-5"},
        {{"--play", "1:1:1"}, "--play needs --dev"},
        {{"--lang", "French"}, "--lang takes English or Romanian"},
        {{"--size", "10x10"}, "--size takes WIDTHxHEIGHT, e.g. 1280x720"},
        {{"--size", "1280"}, "--size takes WIDTHxHEIGHT, e.g. 1280x720"},
        {{"--screenshot", "shot.jpg"}, "--screenshot takes a FILE.png"},
        {{"--seed", "-3"}, "--seed takes a whole number"},
        {{"--account", "../../etc"}, "--account takes a name of letters, digits, '-' and '_'"},
        {{"--account", ""}, "--account takes a name of letters, digits, '-' and '_'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args[0];
}

// --help is printed from the description list: each flag in it must be one the parser takes, and
// each must show up in the text.
TEST(OptionsTest, HelpDescribesOptionsTheParserKnows) {
    std::string usage = Usage();
    ASSERT_FALSE(OptionDescriptions().empty());
    for (const auto& o : OptionDescriptions()) {
        std::vector<std::string> args = {o.flag};
        // An empty value string marks a flag that stands alone. For the others "x" is only a
        // filler, so that the parser does not stop at a missing value.
        if (*o.value) args.push_back("x");
        auto r = ParseOptions(args);
        // Other errors are fine here: "x" is no number of seconds, for instance, but that
        // complaint still proves the flag is known.
        EXPECT_EQ(r.error.find("unknown option"), std::string::npos) << o.flag << ": " << r.error;
        EXPECT_NE(usage.find(std::string("[") + o.flag), std::string::npos)
            << o.flag << " missing from the synopsis";
        EXPECT_NE(usage.find(std::string("\n  ") + o.flag), std::string::npos)
            << o.flag << " has no line of its own";
    }
}
