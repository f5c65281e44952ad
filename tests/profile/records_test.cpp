/*
 * Checks how values move between the live profile objects and their saved records, and how the
 * digests kept with them are computed. Applying a record copies its arrays into the fixed lengths
 * of the live object, while making a record from a live object shares them. Digests are computed
 * by UpdateKey from a few chosen values, so the tests change a value, call it and compare the
 * keys. Catalogue objects are created singly where needed, and only the profile itself is set up
 * for each test.
 */
#include <gtest/gtest.h>

#include "platform/serial/digest.h"
#include "profile/digests.h"
#include "profile/profile_settings.h"
#include "profile_fixture.h"

using namespace rov;
using rov::testing::ProfileTest;

namespace {
std::vector<bool> Flags(const SharedArray<bool>& a) {
    return a.vec();
}
// The label keeps the texts it has shown as a trail. Copying them into a vector allows one
// comparison of the full sequence.
std::vector<std::string> Trail(const NewPlayer& p) {
    return {p.ERRORTEXT.trail().begin(), p.ERRORTEXT.trail().end()};
}

class RecordsTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
    }
};
}  // namespace

TEST_F(RecordsTest, SetValuesFitsOwnershipArraysOfAnyLength) {
    struct Case {
        const char* what;
        std::vector<bool> vehicle, character, level;
        std::vector<bool> wantVehicle, wantCharacter, wantLevel;
    };
    // The live arrays have fixed lengths of 8 vehicles, 5 characters and 5 levels. Shorter input
    // is filled up with false and longer input is cut, so 12 vehicle entries become 8.
    const Case cases[] = {
        {"shorter (older version)",
         {true, false, true},
         {true},
         {},
         {true, false, true, false, false, false, false, false},
         {true, false, false, false, false},
         {false, false, false, false, false}},
        {"exact",
         {false, true, false, true, false, true, false, true},
         {true, true, false, false, true},
         {true, false, true, false, true},
         {false, true, false, true, false, true, false, true},
         {true, true, false, false, true},
         {true, false, true, false, true}},
        {"longer (cut)", std::vector<bool>(12, true), std::vector<bool>(9, true), std::vector<bool>(6, true),
         std::vector<bool>(8, true), std::vector<bool>(5, true), std::vector<bool>(5, true)},
    };
    for (const Case& c : cases) {
        // Start from everything owned so a missing entry visibly becomes false.
        for (auto&& f : player->vehicle) f = true;
        for (auto&& f : player->character) f = true;
        for (auto&& f : player->level) f = true;
        NewPlayerData r;
        r.vehicle = c.vehicle;
        r.character = c.character;
        r.level = c.level;
        player->SetValues(r);
        EXPECT_EQ(Flags(player->vehicle), c.wantVehicle) << c.what;
        EXPECT_EQ(Flags(player->character), c.wantCharacter) << c.what;
        EXPECT_EQ(Flags(player->level), c.wantLevel) << c.what;
        // The profile must hold its own array. If it shared the record's, a later change to either
        // would show up in the other.
        EXPECT_FALSE(player->vehicle.SharesWith(r.vehicle)) << c.what;
    }
}

TEST_F(RecordsTest, SetValuesReportsEachStepOnTheStatusLabel) {
    NewPlayerData r;
    r.vehicle = std::vector<bool>{true, true};
    r.character = std::vector<bool>(5, true);
    r.level = std::vector<bool>{};
    // Creating the player may already have written to the label, so the trail is emptied to hold
    // only the steps of the next call.
    player->ERRORTEXT.ClearTrail();
    player->SetValues(r);
    // Each entry carries its index. The two vehicles in the record go through V1, V3 and V5, while
    // the missing ones, 2 to 7, show V1 and V2 only.
    std::vector<std::string> want = {"V0", "V10", "V30 2", "V50", "V11", "V31 2", "V51"};
    for (int i = 2; i < 8; ++i) {
        want.push_back("V1" + std::to_string(i));
        want.push_back("V2" + std::to_string(i));
    }
    want.push_back("C0");
    // The record holds all five characters, so each index shows C1 and then C3.
    for (int j = 0; j < 5; ++j) {
        want.push_back("C1" + std::to_string(j));
        want.push_back("C3" + std::to_string(j));
    }
    want.push_back("L0");
    // The level array is empty, so all five indices take the path for a missing entry, L1 and then
    // L2.
    for (int k = 0; k < 5; ++k) {
        want.push_back("L1" + std::to_string(k));
        want.push_back("L2" + std::to_string(k));
    }
    EXPECT_EQ(Trail(*player), want);
    // The label itself shows just the last step, L2 for index 4.
    EXPECT_EQ(player->ERRORTEXT.text(), "L24");
}

TEST_F(RecordsTest, SetValuesCopiesTheRecordButNotRunOnlyFields) {
    NewPlayerData r;
    // Larger than 32 bits can hold, so a narrower type anywhere on the way would change the
    // number.
    r.coins = 1234567890123LL;
    r.gems = 45;
    r.allGems = 90;
    r.decGems = 12;
    r.boost = 7;
    r.godMode = 12.5f;
    r.tutorial = true;
    r.key = "k";
    r.TotalPlayTime = 1;
    r.TotalPlayTimeNovember = 2;
    r.TotalPlayTimeDecember = 3;
    r.id = "acct";
    r.bans = 1;
    // Differs from the live version set below, so the check can tell that the record's version is
    // not taken over.
    r.versionNumber = "0.0.1";
    r.dailyCoins = 500;
    r.dailyGems = 6;
    r.nov2Coins = 70;
    r.dec2Coins = 80;
    player->language = "Romanian";
    player->versionNumber = "9.9";
    player->cloneAccount = true;
    player->SetValues(r);
    // Reading the profile back into a new record checks both directions at once: a field lost in
    // SetValues or in the constructor shows up as a difference.
    NewPlayerData back(*player);
    EXPECT_EQ(back.coins, r.coins);
    EXPECT_EQ(back.gems, 45);
    EXPECT_EQ(back.allGems, 90);
    EXPECT_EQ(back.decGems, 12);
    EXPECT_EQ(back.boost, 7);
    EXPECT_EQ(back.godMode, 12.5f);
    EXPECT_TRUE(back.tutorial);
    EXPECT_EQ(back.key, "k");
    // The three play times are 1, 2 and 3, so the sum of 6 shows that each was copied and none was
    // counted twice.
    EXPECT_EQ(back.SumPlayTime(), 6.0f);
    EXPECT_EQ(back.id, "acct");
    EXPECT_EQ(back.bans, 1);
    EXPECT_EQ(back.dailyCoins, 500);
    EXPECT_EQ(back.dailyGems, 6);
    EXPECT_EQ(back.nov2Coins, 70);
    EXPECT_EQ(back.dec2Coins, 80);
    EXPECT_EQ(player->versionNumber, "9.9");
    EXPECT_EQ(player->language, "Romanian");
    EXPECT_TRUE(player->cloneAccount);
    // An unset id in the record is an unbound profile.
    r.id.reset();
    player->SetValues(r);
    EXPECT_EQ(player->id, "");
}

TEST_F(RecordsTest, ProfileDigestCoversCurrenciesNotOwnership) {
    const ProfileSettings& s = ProfileSettings::Get();
    player->SetValuesDefault();
    // The digest uses the same fixed text once for each of the three ownership arrays, whatever
    // they contain.
    const std::string arrays = s.ownershipArrayText + s.ownershipArrayText + s.ownershipArrayText;
    // The values are joined without separators in the order coins, gems, boost, god mode,
    // tutorial, which gives "10001035False" before the array texts and the suffix. Changing the
    // order or the number format would stop existing saved keys from matching.
    EXPECT_EQ(player->key, SaveSystem::getSHA("1000"
                                              "10"
                                              "3"
                                              "5"
                                              "False" +
                                              arrays + s.profileDigestSuffix));
    EXPECT_EQ(player->key.size(), 64u);

    const std::string base = player->key;
    // Ownership is changed in all three arrays and the key computed again. It has to equal the
    // earlier one, because the digest text does not depend on the entries.
    for (auto&& v : player->vehicle) v = true;
    player->character[3] = true;
    player->level[4] = true;
    player->UpdateKey();
    EXPECT_EQ(player->key, base) << "ownership changed the digest";

    struct Change {
        const char* what;
        std::function<void(NewPlayer&)> apply;
    };
    const Change changes[] = {
        {"coins", [](NewPlayer& p) { p.CreditCoins(1); }},
        {"gems", [](NewPlayer& p) { p.CreditGems(1); }},
        {"boost", [](NewPlayer& p) { p.CreditBoost(1); }},
        {"godMode", [](NewPlayer& p) { p.CreditGodMode(0.5f); }},
        {"tutorial", [](NewPlayer& p) { p.tutorialDone = true; }},
    };
    for (const Change& c : changes) {
        // Back to the defaults for each row, so the key differs from `base` because of this one
        // change and not an earlier one.
        player->SetValuesDefault();
        c.apply(*player);
        player->UpdateKey();
        EXPECT_NE(player->key, base) << c.what;
    }
    // Shows the number format: 5.5 is written as "5.5", whereas the whole number 5 above appears
    // as "5" without decimals. The flag is written with a capital letter.
    EXPECT_EQ(ProfileDigestText(1000, 10, 3, 5.5f, true),
              "1000103"
              "5.5"
              "True" +
                  arrays + s.profileDigestSuffix);
}

TEST_F(RecordsTest, VehicleDigestIsTheSumOfItsSixNumbers) {
    const std::string suffix = ProfileSettings::Get().vehicleDigestSuffix;
    VehicleData fresh;
    EXPECT_EQ(fresh.key, SaveSystem::getSHA("6" + suffix));
    EXPECT_EQ(fresh.rankEngine + fresh.rankFuel + fresh.rankGrip + fresh.levelEngine + fresh.levelFuel +
                  fresh.levelGrip,
              6);

    auto* a = GameObject::Create("a")->AddComponent<Vehicle>();
    auto* b = GameObject::Create("b")->AddComponent<Vehicle>();
    a->SetValuesDefault();
    EXPECT_EQ(a->key, *fresh.key);
    // The engine rank goes from 1 to 3, which lifts the sum from 6 to 8.
    a->rankEngine = 3;  // sum 8
    b->levelGrip = 2;
    // Two levels go from 1 to 2, so this vehicle also reaches 8 by another route.
    b->levelFuel = 2;  // sum 8
    a->UpdateKey();
    b->UpdateKey();
    // Only the sum enters the digest, so two vehicles with different upgrades but the same total
    // have the same key.
    EXPECT_EQ(a->key, b->key);
    EXPECT_EQ(a->key, SaveSystem::getSHA("8" + suffix));
    b->rankGrip = 5;
    b->UpdateKey();
    EXPECT_NE(a->key, b->key);
}

TEST_F(RecordsTest, DefaultsOfANewProfileAndAfterABan) {
    // Moves the profile away from its defaults first, so that a field the reset forgets would keep
    // a visible value.
    player->CreditCoins(50000);
    player->vehicle[2] = true;
    player->character[4] = true;
    player->level[3] = true;
    player->TotalPlayTimeDecember = 99;
    player->id = "acct";
    player->bans = 4;
    player->language = "Romanian";
    player->versionNumber = "1.2";
    // Both resets must give the same profile apart from the ban count. Zero stands for the plain
    // reset, 2 for the one after a ban.
    for (int count : {0, 2}) {
        if (count == 0)
            player->SetValuesDefault();
        else
            player->SetValuesDefaultForBan(count);
        EXPECT_EQ(player->coins, 1000);
        EXPECT_EQ(player->gems, 10);
        EXPECT_EQ(player->boost, 3);
        EXPECT_EQ(player->godMode, 5.0f);
        EXPECT_EQ(player->allGems, 10);
        EXPECT_EQ(player->decGems, 0);
        EXPECT_EQ(player->dec2Coins, 0);
        EXPECT_EQ(player->id, "");
        EXPECT_FALSE(player->tutorialDone);
        EXPECT_EQ(Flags(player->vehicle), std::vector<bool>(8, false));
        // A new profile owns the first character and the first level but no vehicle.
        EXPECT_EQ(Flags(player->character), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(Flags(player->level), (std::vector<bool>{true, false, false, false, false}));
        EXPECT_EQ(NewPlayerData(*player).SumPlayTime(), 0.0f);
        // The count is set, not added to: the earlier 4 becomes 0 after the plain reset and 2
        // after the ban reset.
        EXPECT_EQ(player->bans, count);
        // Language and version belong to the installation and not to the progress, so both resets
        // leave them alone.
        EXPECT_EQ(player->language, "Romanian");
        EXPECT_EQ(player->versionNumber, "1.2");
    }
}

TEST_F(RecordsTest, CatalogueSetValuesFillMissingEntriesWithZero) {
    auto* ch = GameObject::Create("c")->AddComponent<Character>();
    auto* lv = GameObject::Create("l")->AddComponent<Level>();
    struct Case {
        std::vector<float> km;
        std::vector<float> want;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2, 0, 0, 0}},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}},
        {{}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Filling with 9 first makes a skipped entry stand out: for the input 1, 2 the result must
        // be 1, 2, 0, 0, 0 and not 1, 2, 9, 9, 9.
        for (auto& k : ch->KmMap) k = 9;
        CharacterData cd;
        cd.level = 3;
        cd.xpCurrent = 40;
        cd.xpMultiplier = 400;
        cd.kmTotal = 1000;
        cd.airTime = 12;
        cd.kmMap = c.km;
        ch->SetValues(cd);
        EXPECT_EQ(ch->KmMap.vec(), c.want);
        EXPECT_EQ(ch->Level, 3);
        EXPECT_EQ(ch->XpMultiplier, 400);
        EXPECT_EQ(ch->AirTime, 12);

        for (auto& k : lv->kmMaxCharacter) k = 9;
        for (auto& k : lv->kmMaxVehicle) k = 9;
        LevelData ld;
        ld.kmMax = 321;
        ld.kmMaxCharacter = c.km;
        // One value for eight vehicles: the first entry becomes 4 and the other seven must be
        // cleared to 0.
        ld.kmMaxVehicle = std::vector<float>{4};
        lv->SetValues(ld);
        EXPECT_EQ(lv->kmMaxCharacter.vec(), c.want);
        EXPECT_EQ(lv->kmMaxVehicle.vec(), (std::vector<float>{4, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(lv->kmMax, 321);
    }
    // The level's driver: the same fields in lower case, a map of any length.
    struct Driver {
        int level = 4;
        float xpCurrent = 5, xpMultiplier = 800, kmTotal = 77;
        std::vector<float> kmMap{1, 2, 3};
        float airTime = 2;
    } driver;
    // SetValues also accepts this local type, so it goes by the field names and not by a certain
    // record class. Renaming one of these fields in a driver type would break the call.
    ch->SetValues(driver);
    EXPECT_EQ(ch->Level, 4);
    EXPECT_EQ(ch->KmTotal, 77);
    EXPECT_EQ(ch->KmMap.vec(), (std::vector<float>{1, 2, 3, 0, 0}));
    ch->SetValuesDefault();
    EXPECT_EQ(ch->KmMap.vec(), std::vector<float>(5, 0.0f));
    // The multiplier starts at 100, not 0, unlike the distances, which are all cleared.
    EXPECT_EQ(ch->XpMultiplier, 100);
    lv->SetValuesDefault();
    EXPECT_EQ(lv->kmMaxVehicle.vec(), std::vector<float>(8, 0.0f));
}

TEST_F(RecordsTest, RecordsShareArraysWithTheirLiveObjectClonesDoNot) {
    auto* ch = GameObject::Create("c")->AddComponent<Character>();
    // A record made from a live object is no snapshot of its arrays: the write to the live map
    // below is also seen through the record. Code that needs the old values must copy them before
    // changing the object.
    CharacterData cd(*ch);
    EXPECT_TRUE(cd.kmMap.SharesWith(ch->KmMap));
    ch->KmMap[2] = 42;
    EXPECT_EQ(cd.kmMap[2], 42);
    NewPlayerData pd(*player);
    EXPECT_TRUE(pd.vehicle.SharesWith(player->vehicle));

    // Cloning copies the array. The clone starts with the same values, 42 included, but later
    // changes to one do not reach the other.
    auto* clone = Instantiate(ch->gameObject())->GetComponent<Character>();
    EXPECT_FALSE(clone->KmMap.SharesWith(ch->KmMap));
    EXPECT_EQ(clone->KmMap[2], 42);
}
