// The sound mix file, and the counters that tick up with a "+N".
#include <gtest/gtest.h>

#include <string>

#include "content/feedback.h"
#include "platform/core/core.h"
#include "platform/core/files.h"
#include "platform/ui/ui.h"
#include "presentation/sound_tables.h"

using namespace rov;
using rov::sound_tables::MixTable;

namespace {

// A file that cannot be read gives an empty text, which makes Replace() report that its target is
// missing.
std::string ShippedMix() {
    auto text = files::ReadText(MixTable::DefaultPath(), MixTable::kMaxBytes);
    return text ? *text : std::string();
}

// Changes the first match only, on a copy of the text. A missing target is reported as a failure,
// since the unedited mix would otherwise parse and the case would fail for a misleading reason.
// EXPECT is used because ASSERT needs a function returning void, so the guard below must keep npos
// away from replace(), which would throw.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Holds the shipped file and MixTable::Defaults() to the same values, so a change to one has to be
// made in the other too.
TEST(SoundMix, TheShippedFileIsTheBuiltInMix) {
    MixTable t;
    std::string error;
    ASSERT_TRUE(MixTable::Parse("sound_mix.json", ShippedMix(), t, error)) << error;
    const MixTable d = MixTable::Defaults();
    // Has to stop the test on a mismatch, because the loop uses one index for both tables. The
    // order of the entries therefore counts as well.
    ASSERT_EQ(t.level.size(), d.level.size());
    for (size_t i = 0; i < t.level.size(); ++i) {
        EXPECT_EQ(t.level[i].name, d.level[i].name);
        EXPECT_EQ(t.level[i].clip, d.level[i].clip);
        EXPECT_FLOAT_EQ(t.level[i].volume, d.level[i].volume) << t.level[i].name;
        EXPECT_EQ(t.level[i].loop, d.level[i].loop) << t.level[i].name;
    }
    EXPECT_FLOAT_EQ(t.music.volume, d.music.volume);
    EXPECT_FLOAT_EQ(t.engine.volume, d.engine.volume);
    EXPECT_FLOAT_EQ(t.engineLoad.volume, d.engineLoad.volume);
    EXPECT_TRUE(t.music.loop && t.engine.loop && t.engineLoad.loop);
}

TEST(SoundMix, ABadFileIsRefusedNamingTheField) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* mentions;
    };
    // Each case edits one spot of the shipped text, so the search strings depend on its exact
    // spacing and on values such as the Coin volume of 0.55. Retuning or reformatting that file
    // means updating them here. Renaming Slide to Dust yields a second Dust, and the misspelt
    // engineLoad must be reported under the name found in the file.
    const Case cases[] = {
        {"a gain above 1", "\"Coin\", \"volume\": 0.55", "\"Coin\", \"volume\": 1.5", "level[0].volume"},
        {"a clip the bank has not", "\"clip\": \"Fuel\"", "\"clip\": \"Tuba\"", "level[1].clip"},
        {"a sound the level plays is missing", "\"name\": \"DriverCrack\"", "\"name\": \"Crack\"",
         "DriverCrack"},
        {"a name twice", "\"name\": \"Slide\"", "\"name\": \"Dust\"", "listed twice"},
        {"a misspelt field", "\"engineLoad\"", "\"engineLoud\"", "engineLoud"},
        {"a pitch out of range", "\"clip\": \"Skid\", \"volume\": 0.45",
         "\"clip\": \"Skid\", \"volume\": 0.45, \"pitch\": 9", "level[8].pitch"},
        {"no engine entry", "\"engine\": {\"clip\": \"EngineHum\", \"volume\": 0.35},", "",
         "engine: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixTable t;
        std::string error;
        EXPECT_FALSE(MixTable::Parse("mix.json", Replace(ShippedMix(), c.from, c.to), t, error));
        // The message must carry the file name handed to Parse() as well as the field, so that
        // someone editing the mix can find the place.
        EXPECT_NE(error.find("mix.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(CountUp, CountersReadWithTheirGroupingOnly) {
    using content::CountUpText;
    struct Case {
        const char* text;
        long long want;  // -1: not a count
    };
    // The bytes C2 A0 are a no-break space in UTF-8. That literal is split in two because a hex
    // escape takes in every hex digit after it and would swallow the 500. The 16-digit number
    // would fit a long long but is still expected to be refused.
    const Case cases[] = {{"0", 0},
                          {"1 234", 1234},
                          {"1,234", 1234},
                          {"12\xC2\xA0"
                           "500",
                           12500},
                          {"5.00s", -1},
                          {"", -1},
                          {"-40", -1},
                          {"1234567890123456", -1}};
    for (const Case& c : cases) {
        // The result is empty for a text that is not a count, so zero remains a valid value
        // distinct from a refusal.
        auto v = CountUpText::ParseCount(c.text);
        if (c.want < 0)
            EXPECT_FALSE(v) << c.text;
        else
            EXPECT_EQ(v.value_or(-1), c.want) << c.text;
    }
}

// The game writes the new total at once; the label climbs to it and a "+N" floats beside it.
TEST(CountUp, ALargerTotalTicksUpWithAPlusAndASmallerOneShowsAtOnce) {
    // Time is static and keeps its state from earlier tests, so it is reset before the engine
    // starts.
    Time::Reset();
    Engine engine;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    Text* t = ui::MakeText(canvas->transform(), "Coins", "100", 40, Color::white(), TextAnchor::MiddleLeft,
                           ui::kCenter, {}, {300, 60});
    content::AddCountUp(t);
    // This tick lets the counter take in 100 as its starting value before the total changes.
    engine.Tick(1.0 / 60);
    t->text = "150";
    engine.Tick(1.0 / 60);
    // One frame after the write the label must be strictly between the totals, which rules out
    // both an immediate jump and a climb that has not begun.
    const int mid = std::stoi(t->text);
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 150);
    GameObject* plus = GameObject::Find("CoinsPlus");
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->GetComponent<Text>()->text, "+50");
    // The game keeps writing its total; the label still climbs, and gets there.
    for (int i = 0; i < 60; ++i) {
        t->text = "150";
        engine.Tick(1.0 / 60);
    }
    EXPECT_EQ(t->text, "150");
    EXPECT_FALSE(GameObject::Find("CoinsPlus"));  // the "+N" has gone
    // A smaller total must replace the text within a single frame, unlike the climb above.
    t->text = "20";                               // a purchase elsewhere: no counting down
    engine.Tick(1.0 / 60);
    EXPECT_EQ(t->text, "20");
}

}  // namespace
