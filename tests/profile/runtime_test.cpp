/*
 * Runs a player profile through simulated frames and checks what the per-frame work does to it:
 * filling in the language, counting play time and guarding the currency fields. The guard compares
 * state between frames, so the tests share a pattern: set up the profile, run a frame to settle
 * it, change something, then run more frames and look at the result. Changes made through the
 * Credit, Debit and SetValues methods must pass unnoticed. A direct write to a guarded field must
 * cost the player the whole profile, both in memory and on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "profile_fixture.h"

using namespace rov;
using rov::testing::ProfileTest;

namespace {
class RuntimeTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        MakeWorld();
        player->SetValuesDefault();
        // Selector IDs count from 1, with vehicles going by tile, while CharacterAt and LevelAt
        // count from 0. These three are therefore the very records that Progress changes.
        selector->vehicleID = 2;
        selector->characterID = 1;
        selector->levelID = 1;
    }
    // A profile well into the game: owned things, upgrades, statistics, one ban behind it.
    void Progress() {
        // Currency has to go through the Credit methods here, or the guard would trip on the
        // set-up itself and the ban count would be off by one. The fields written directly below
        // are not guarded that way.
        player->CreditCoins(25000);
        player->CreditGems(300);
        player->vehicle[1] = true;
        player->character[2] = true;
        player->level[3] = true;
        player->bans = 1;
        player->id = "acct";
        VehicleAtTile(2)->rankEngine = 4;
        CatalogueObjects::CharacterAt(0)->Level = 6;
        CatalogueObjects::LevelAt(0)->kmMax = 800;
    }
};
}  // namespace

// The override wins over the system language whenever it is not empty. An override that is not
// supported gives English and does not fall back to the system language: Romanian with Klingon is
// English.
TEST(LanguageTest, RomanianOrElseEnglish) {
    struct Case {
        const char* system;
        const char* override;
        const char* want;
    };
    const Case cases[] = {
        {"Romanian", "", "Romanian"},       {"English", "", "English"},
        {"French", "", "English"},          {"", "", "English"},
        {"French", "Romanian", "Romanian"}, {"Romanian", "English", "English"},
        {"Romanian", "Klingon", "English"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewPlayer::ChooseLanguage(c.system, c.override), c.want) << c.system << "/" << c.override;
}

TEST_F(RuntimeTest, FirstFrameTakesTheDeviceLanguage) {
    const char* old = std::getenv("LC_ALL");
    // Copied into a string because the pointer from getenv may go stale once setenv changes the
    // variable.
    std::string saved = old ? old : "";
    setenv("LC_ALL", "ro_RO.UTF-8", 1);
    player->language = "";
    Frames(1);
    // A non-fatal check, so the environment is put back below even when it fails.
    EXPECT_EQ(player->language, "Romanian");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(RuntimeTest, PlayTimeCountsRealSecondsEvenWhilePaused) {
    Time::timeScale = 0;  // a paused run
    const float before = player->TotalPlayTimeDecember;
    // 600 frames make 10 seconds, so a frame is 1/60 s. The upper bound of 11 leaves room for
    // rounding in the float sum but would still catch time being counted twice.
    Frames(600);  // 10 s
    const float grown = player->TotalPlayTimeDecember - before;
    EXPECT_GE(grown, 10);
    EXPECT_LE(grown, 11);
    EXPECT_EQ(player->TotalPlayTime, 0);
    EXPECT_EQ(player->TotalPlayTimeNovember, 0);
}

TEST_F(RuntimeTest, LegitimateChangesNeverTripTheGuard) {
    struct Flow {
        const char* what;
        std::function<void(NewPlayer&)> run;
    };
    const Flow flows[] = {
        {"road coin, flip and air-time pay",
         [](NewPlayer& p) {
             p.CreditCoins(5);
             p.CreditCoins(300);
             p.CreditCoins(150);
         }},
        {"gem pickup and daily gems",
         [](NewPlayer& p) {
             p.CreditGems(1);
             // These gem counters are written directly, as dailyCoins is further down, and the
             // guard must accept that.
             p.allGems += 1;
             p.decGems += 1;
         }},
        {"upgrade and purchases",
         [](NewPlayer& p) {
             p.DebitCoins(900);
             p.DebitGems(5);
         }},
        {"consumables shop",
         [](NewPlayer& p) {
             p.DebitGems(5);
             p.CreditBoost(1);
             p.CreditGodMode(5.0f);
         }},
        {"boost used", [](NewPlayer& p) { p.DebitBoost(1); }},
        {"god mode runs out",
         [](NewPlayer& p) {
             // 400 steps of 0.02 ask for 8 seconds while a default profile holds 5, so the last
             // steps run against an empty balance.
             for (int i = 0; i < 400; ++i) p.DebitGodMode(0.02f);
         }},
        {"daily coins",
         [](NewPlayer& p) {
             p.dailyCoins += 500;
             p.CreditCoins(500);
         }},
        {"refused overspend",
         [](NewPlayer& p) {
             // 1 << 30 is far above the default 1000 coins. A refused debit must return false and
             // leave both the balance and the guard as they were.
             EXPECT_FALSE(p.DebitCoins(1 << 30));
             EXPECT_FALSE(p.DebitBoost(99));
         }},
        {"profile loaded from a file",
         [](NewPlayer& p) {
             NewPlayerData r;
             r.coins = 777;
             r.gems = 3;
             r.godMode = 1.5f;
             r.nov2Coins = 40;
             r.dec2Coins = 12;
             SaveSystem::WriteRecord(SaveSystem::NewPlayerPath(), r);
             p.SetValues(*SaveSystem::LoadNewPlayer());
         }},
        {"new profile", [](NewPlayer& p) { p.SetValuesDefault(); }},
        {"saved and reloaded",
         [](NewPlayer& p) {
             SaveSystem::Save(p);
             p.SetValues(*SaveSystem::LoadNewPlayer());
         }},
    };
    for (const Flow& f : flows) {
        LogCapture log;
        player->SetValuesDefault();
        player->bans = 0;
        // Settles the guard on the default values, so whatever it reports afterwards comes from
        // the flow.
        Frames(1);
        f.run(*player);
        const auto coins = player->coins;
        const auto gems = player->gems;
        // The balances are read before these frames, so a reset in any of them would show up as
        // changed coins or gems as well as a ban.
        Frames(3);
        EXPECT_EQ(player->bans, 0) << f.what;
        EXPECT_EQ(player->coins, coins) << f.what;
        EXPECT_EQ(player->gems, gems) << f.what;
        EXPECT_EQ(log.Count("changed outside"), 0) << f.what;
    }
    player->SetValuesDefault();
    // Unlike coins and boost, which refuse an overspend, god mode is cut off at zero: 5 minus 100
    // gives 0.
    player->DebitGodMode(100);
    EXPECT_EQ(player->godMode, 0.0f) << "god mode never goes negative";
}

TEST_F(RuntimeTest, APokedCurrencyResetsTheProfileOnTheNextFrame) {
    struct Poke {
        const char* what;
        std::function<void(NewPlayer&)> poke;
    };
    const Poke pokes[] = {
        {"coins", [](NewPlayer& p) { p.coins = 999999; }},
        {"gems", [](NewPlayer& p) { p.gems += 1000; }},
        {"boost", [](NewPlayer& p) { p.boost = 50; }},
        {"godMode", [](NewPlayer& p) { p.godMode = 600; }},
        {"nov2Coins", [](NewPlayer& p) { p.nov2Coins = 1; }},
        {"dec2Coins", [](NewPlayer& p) { p.dec2Coins -= 1; }},
    };
    for (const Poke& pk : pokes) {
        // Rebuilds the advanced profile each round, since the previous round ended in a reset. It
        // also puts bans back to 1, which is why every round expects exactly 2.
        Progress();
        Frames(1);
        pk.poke(*player);
        LogCapture log;
        Frames(1);
        EXPECT_EQ(log.Count("profile " + std::string(pk.what) + " was changed"), 1) << pk.what;
        EXPECT_EQ(player->bans, 2) << pk.what;
        EXPECT_EQ(player->coins, 1000) << pk.what;
        EXPECT_EQ(player->gems, 10) << pk.what;
        EXPECT_EQ(player->boost, 3) << pk.what;
        EXPECT_EQ(player->godMode, 5.0f) << pk.what;
        EXPECT_EQ(player->id, "") << pk.what;
        EXPECT_EQ(player->vehicle.vec(), std::vector<bool>(8, false)) << pk.what;
        EXPECT_EQ(player->character.vec(), (std::vector<bool>{true, false, false, false, false})) << pk.what;
        EXPECT_EQ(player->level.vec(), (std::vector<bool>{true, false, false, false, false})) << pk.what;
        // Saved at once: the profile, and every catalogue record back to its default.
        auto saved = SaveSystem::LoadNewPlayer();
        ASSERT_TRUE(saved) << pk.what;
        EXPECT_EQ(saved->bans, 2) << pk.what;
        EXPECT_EQ(saved->coins, 1000) << pk.what;
        EXPECT_EQ(VehicleAtTile(2)->rankEngine, 1) << pk.what;
        // Tile 2 is stored in file 1, so this reads the same vehicle back from disk.
        EXPECT_EQ(SaveSystem::LoadVehicle(1)->rankEngine, 1) << pk.what;
        EXPECT_EQ(SaveSystem::LoadCharacter(0)->level, 1) << pk.what;
        EXPECT_EQ(SaveSystem::LoadLevel(0)->kmMax, 0) << pk.what;
        for (int i = 0; i < 8; ++i) EXPECT_TRUE(Has("vehicle" + std::to_string(i) + ".data")) << pk.what;
        // Once reset, the guard is satisfied again.
        Frames(2);
        EXPECT_EQ(player->bans, 2) << pk.what;
    }
}

// Credit and Debit must notice a tampered balance and refuse to work on it. If they accepted it,
// the new total would become the guard's reference and the next frame would find nothing wrong.
// Here 1000 + 100000 stays at 101000 through both calls, and the frame then resets it to 1000.
TEST_F(RuntimeTest, ALegitimateChangeDoesNotLaunderAPoke) {
    Frames(1);
    player->coins += 100000;  // behind the profile's back
    EXPECT_FALSE(player->CreditCoins(5));
    EXPECT_FALSE(player->DebitCoins(5));
    EXPECT_EQ(player->coins, 101000);
    Frames(1);
    EXPECT_EQ(player->bans, 1);
    EXPECT_EQ(player->coins, 1000);
}
