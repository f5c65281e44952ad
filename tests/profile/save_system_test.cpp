/*
 * Checks how the profile and the vehicle, character and level records are written to disk, read
 * back and uploaded. Saving is followed from the objects in memory through the record codec to a
 * file and, when signed in, to the cloud store. The tests also cover the cases where nothing may
 * be written, writes that fail halfway, and files that cannot be read. Most of them compare the
 * exact list of files in the test directory, so a stray or missing file fails them too. Vehicle
 * tiles and vehicle file numbers differ, and tests that use both rely on that mapping.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/serial/record_codec.h"
#include "profile/digests.h"
#include "profile_fixture.h"

using namespace rov;
using rov::testing::ProfileTest;
using rov::testing::SignedIn;

namespace {
// Gives each test a built world with a default profile: 1000 coins, 10 gems and nothing saved by
// the test yet.
class SaveSystemTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        MakeWorld();
        player->SetValuesDefault();
    }
    // Takes IDs that count from 1, where vehicle 0 means none is selected. Character 4 and level 5
    // end up in character3.data and level4.data.
    void Select(int vehicle, int character, int level) {
        selector->vehicleID = vehicle;
        selector->characterID = character;
        selector->levelID = level;
    }
};

// The 18 file names of a full catalogue: 8 vehicles, 5 characters and 5 levels. Sorted because the
// comparison with DataFiles depends on order.
std::vector<std::string> DefaultCatalogueFiles() {
    std::vector<std::string> out;
    for (int i = 0; i < 8; ++i) out.push_back("vehicle" + std::to_string(i) + ".data");
    for (int i = 0; i < 5; ++i) out.push_back("character" + std::to_string(i) + ".data");
    for (int i = 0; i < 5; ++i) out.push_back("level" + std::to_string(i) + ".data");
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST_F(SaveSystemTest, EveryRecordRoundTripsThroughItsFile) {
    player->CreditCoins(4321);
    player->vehicle[7] = true;
    player->id = "acct-1";
    player->TotalPlayTimeDecember = 77;
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    auto p = SaveSystem::LoadNewPlayer();
    ASSERT_TRUE(p);
    // 1000 from the default profile plus the 4321 credited. The credit is also added to dec2Coins,
    // which started at 0.
    EXPECT_EQ(p->coins, 5321);
    EXPECT_EQ(p->dec2Coins, 4321);
    EXPECT_EQ(p->vehicle.vec(), player->vehicle.vec());
    EXPECT_EQ(p->id, "acct-1");
    EXPECT_EQ(p->key, player->key);
    EXPECT_FALSE(p->versionNumber.has_value()) << "an unset version stays unset";
    EXPECT_EQ(p->SumPlayTime(), 77);

    Vehicle* v = VehicleAtTile(2);
    v->rankEngine = 4;
    v->levelGrip = 6;
    ASSERT_EQ(SaveSystem::Save(*v, 1), SaveResult::Saved);
    auto vd = SaveSystem::LoadVehicle(1);
    ASSERT_TRUE(vd);
    EXPECT_EQ(vd->rankEngine, 4);
    EXPECT_EQ(vd->levelGrip, 6);
    // The arguments are positional: rankEngine comes first, rankGrip third, levelFuel fifth and
    // levelGrip last. Values left alone are 1.
    EXPECT_EQ(vd->key, VehicleDigest(4, 1, 1, 1, 1, 6)) << "the key is brought up to date before saving";

    Character* c = CatalogueObjects::CharacterAt(3);
    c->Level = 5;
    // A binary fraction that a float holds exactly, like 987.5 below, so the exact comparison
    // after the round trip is fair.
    c->KmMap[4] = 12.25f;
    ASSERT_EQ(SaveSystem::Save(*c, 3), SaveResult::Saved);
    auto cd = SaveSystem::LoadCharacter(3);
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->level, 5);
    EXPECT_EQ(cd->kmMap.vec(), c->KmMap.vec());

    Level* l = CatalogueObjects::LevelAt(4);
    l->kmMax = 987.5f;
    l->kmMaxVehicle[6] = 3;
    ASSERT_EQ(SaveSystem::Save(*l, 4), SaveResult::Saved);
    auto ld = SaveSystem::LoadLevel(4);
    ASSERT_TRUE(ld);
    EXPECT_EQ(ld->kmMax, 987.5f);
    EXPECT_EQ(ld->kmMaxVehicle.vec(), l->kmMaxVehicle.vec());

    EXPECT_FALSE(SaveSystem::LoadVehicle(5)) << "a missing file is no record";
}

TEST_F(SaveSystemTest, AnotherAccountsProfileBlocksEverySave) {
    SignedIn cloud;
    // A valid selection matters here: with vehicle 0 Save() would return Skipped anyway, and the
    // test would pass without the account check.
    Select(3, 2, 2);
    player->cloneAccount = true;
    VehicleData vd;
    CharacterData cd;
    LevelData ld;
    NewPlayerData pd(*player);
    const std::pair<const char*, std::function<SaveResult()>> saves[] = {
        {"Save(Vehicle)", [&] { return SaveSystem::Save(*VehicleAtTile(1), 0); }},
        {"SaveLocalOnly(VehicleData)", [&] { return SaveSystem::SaveLocalOnly(vd, 0); }},
        {"Save(Character)", [&] { return SaveSystem::Save(*CatalogueObjects::CharacterAt(0), 0); }},
        {"SaveLocalOnly(CharacterData)", [&] { return SaveSystem::SaveLocalOnly(cd, 0); }},
        {"Save(Level)", [&] { return SaveSystem::Save(*CatalogueObjects::LevelAt(0), 0); }},
        {"SaveLocalOnly(LevelData)", [&] { return SaveSystem::SaveLocalOnly(ld, 0); }},
        {"Save(NewPlayer)", [&] { return SaveSystem::Save(*player); }},
        {"SaveLocalOnly(NewPlayerData)", [&] { return SaveSystem::SaveLocalOnly(pd); }},
        {"Save()", [&] { return SaveSystem::Save(); }},
        {"SaveLocalOnly()", [&] { return SaveSystem::SaveLocalOnly(); }},
    };
    for (auto& [what, save] : saves) {
        // Files are checked after every call, so a failure names the save that wrote one.
        EXPECT_EQ(save(), SaveResult::Skipped) << what;
        EXPECT_TRUE(DataFiles().empty()) << what;
    }
    // The upload is also called directly, since the blocked saves above might never have reached
    // it.
    SaveSystemCloud::CloudSaveNewPlayer(pd);
    EXPECT_EQ(cloud.store->Calls().Size(), 0u) << "an upload started";
}

// A missing vehicle stops the whole save. Character 1 and level 1 are valid, yet neither they nor
// the profile may be written.
TEST_F(SaveSystemTest, SaveWithoutASelectedVehicleWritesNothing) {
    Select(0, 1, 1);
    LogCapture log;
    EXPECT_EQ(SaveSystem::Save(), SaveResult::Skipped);
    EXPECT_TRUE(DataFiles().empty());
    EXPECT_EQ(log.Count("Saved"), 0);
}

// Most tiles are stored one number lower, as tile 3 in file 2, but tiles 7 and 8 are swapped: 7
// goes to file 7 and 8 to file 6. The log line gives the tile minus one and then the file number,
// so tile 8 reads "Saved7 at 6".
TEST_F(SaveSystemTest, SaveWritesTheSelectionThroughTheVehicleMapping) {
    struct Case {
        int tile;
        const char* file;
        const char* line;
        const char* upload;
    };
    const Case cases[] = {
        {7, "vehicle7.data", "Saved6 at 7", "user/U1/vehicle7.data"},
        {8, "vehicle6.data", "Saved7 at 6", "user/U1/vehicle6.data"},
        {3, "vehicle2.data", "Saved2 at 2", "user/U1/vehicle2.data"},
    };
    for (const Case& c : cases) {
        // Emptied each round, because the exact file list below would otherwise include the
        // previous round's vehicle.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SignedIn cloud;
        Select(c.tile, 4, 5);
        // Gives a rank between 1 and 5 that differs from the default of 1: tile 7 gets 3, tiles 8
        // and 3 get 4.
        VehicleAtTile(c.tile)->rankFuel = static_cast<uint16_t>(c.tile % 5 + 1);
        LogCapture log;
        EXPECT_EQ(SaveSystem::Save(), SaveResult::Saved) << c.tile;
        EXPECT_EQ(log.Count(c.line), 1) << c.tile;
        EXPECT_EQ(DataFiles(),
                  (std::vector<std::string>{"character3.data", "level4.data", "newPlayer.data", c.file}))
            << c.tile;
        auto vd = SaveSystem::LoadVehicle(VehicleMapping::FileIndex(c.tile));
        ASSERT_TRUE(vd);
        EXPECT_EQ(vd->rankFuel, c.tile % 5 + 1);
        // Uploads run on the store's worker, so the recorded calls are complete only once it is
        // idle.
        cloud.store->Worker().WaitIdle();
        auto puts = cloud.Puts();
        EXPECT_EQ(puts, (std::vector<std::string>{c.upload, "user/U1/character3.data", "user/U1/level4.data",
                                                  "user/U1/newPlayer.data"}));
        EXPECT_EQ(cloud.store->Peek(c.upload), Bytes(c.file)) << "the cloud copy is the local file's bytes";
    }
}

TEST_F(SaveSystemTest, SaveLocalOnlyWithoutDownloadsWritesEighteenDefaults) {
    // Signed in on purpose: otherwise the absence of uploads at the end would prove nothing about
    // local-only saving.
    SignedIn cloud;
    // Entries left by earlier work would shift the fixed positions checked below.
    player->ERRORTEXT.ClearTrail();
    EXPECT_EQ(SaveSystem::SaveLocalOnly(), SaveResult::Saved);
    EXPECT_EQ(DataFiles(), DefaultCatalogueFiles()) << "the profile file is not part of it";
    for (int i = 0; i < 8; ++i) {
        auto v = SaveSystem::LoadVehicle(i);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->key, VehicleData().key);
        EXPECT_EQ(v->rankEngine, 1);
    }
    EXPECT_EQ(SaveSystem::LoadCharacter(4)->xpMultiplier, 100);
    EXPECT_EQ(SaveSystem::LoadLevel(4)->kmMaxVehicle.size(), 8u);
    const auto& trail = player->ERRORTEXT.trail();
    std::vector<std::string> got(trail.begin(), trail.end());
    // Four section marks and three entries for each of the 18 records make 58. F1 is at 0, the
    // vehicles fill 1 to 24, F2 is at 25, the characters fill 26 to 40, F3 is at 41, the levels
    // fill 42 to 56 and F4 closes at 57.
    ASSERT_EQ(got.size(), 4u + 18u * 3u);
    EXPECT_EQ(got.front(), "F1");
    EXPECT_EQ((std::vector<std::string>(got.begin() + 1, got.begin() + 4)),
              (std::vector<std::string>{"1V0", "2VV0", "3V0"}));
    EXPECT_EQ(got[25], "F2");
    EXPECT_EQ(got[26], "1C0");
    EXPECT_EQ(got[27], "2CC0");
    EXPECT_EQ(got[41], "F3");
    EXPECT_EQ(got[43], "2LL0");
    EXPECT_EQ(got.back(), "F4");
    EXPECT_EQ(cloud.store->Calls().Size(), 0u) << "local-only saves never upload";
}

TEST_F(SaveSystemTest, SaveLocalOnlyTakesTheDownloadedCopies) {
    VehicleData v;
    v.rankGrip = 5;
    v.key = "stale";
    // The second argument selects the path of the downloaded copy. WriteRecord stores the key as
    // given, which lets a stale one reach the disk.
    ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::VehiclePath(3, true), v));
    CharacterData c;
    c.level = 9;
    ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::CharacterPath(0, true), c));
    player->ERRORTEXT.ClearTrail();
    SaveSystem::SaveLocalOnly();
    auto got = SaveSystem::LoadVehicle(3);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rankGrip, 5);
    EXPECT_EQ(got->key, VehicleDigest(1, 1, 5, 1, 1, 1)) << "the stale key is replaced";
    EXPECT_EQ(SaveSystem::LoadCharacter(0)->level, 9);
    const auto& trail = player->ERRORTEXT.trail();
    // The middle entry of each record tells which branch ran: a single letter for a downloaded
    // copy, a doubled one for a default. Vehicle 3 has a copy and vehicle 2 has none.
    EXPECT_NE(std::find(trail.begin(), trail.end(), "2V3"), trail.end());
    EXPECT_NE(std::find(trail.begin(), trail.end(), "2C0"), trail.end());
    EXPECT_NE(std::find(trail.begin(), trail.end(), "2VV2"), trail.end());
}

TEST_F(SaveSystemTest, LocalOnlyVehicleSaveAlwaysCarriesItsOwnDigest) {
    const char* keys[] = {"", "0000", "not a digest at all"};
    for (const char* key : keys) {
        VehicleData r;
        r.rankEngine = 2;
        r.levelFuel = 3;
        r.key = key;
        SaveSystem::SaveLocalOnly(r, 0);
        // The save corrects the key in the caller's record as well as in the file, whatever the
        // key held before.
        EXPECT_EQ(r.key, VehicleDigest(2, 1, 1, 1, 3, 1));
        EXPECT_EQ(SaveSystem::LoadVehicle(0)->key, r.key);
    }
}

// Fails the write at each of its steps in turn. Whichever step breaks, the save must report
// failure, the old file must still load, and no temporary file may remain.
TEST_F(SaveSystemTest, AnInterruptedSaveLeavesTheOldFileReadable) {
    using files::WriteStep;
    const WriteStep steps[] = {WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Close,
                               WriteStep::Rename};
    player->CreditCoins(1);  // 1001 on disk
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    Vehicle* v = VehicleAtTile(1);
    v->rankEngine = 2;
    ASSERT_EQ(SaveSystem::Save(*v, 0), SaveResult::Saved);
    for (WriteStep step : steps) {
        const int s = static_cast<int>(step);
        // Returning false makes that one step fail, while the steps before it run normally.
        files::SetFaultInjector([step](WriteStep at, const std::string&) { return at != step; });
        player->CreditCoins(1);
        v->rankEngine = 3;
        {
            LogCapture log;
            EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Failed) << s;
            EXPECT_EQ(SaveSystem::Save(*v, 0), SaveResult::Failed) << s;
            // One message for each of the two failed saves.
            EXPECT_EQ(log.Count("the previous file is kept"), 2) << s;
        }
        // Removed before the next round, whose own set-up and final save need working writes.
        files::SetFaultInjector({});
        EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 1001) << s;
        EXPECT_EQ(SaveSystem::LoadVehicle(0)->rankEngine, 2) << s;
        EXPECT_EQ(DataFiles(), (std::vector<std::string>{"newPlayer.data", "vehicle0.data"}))
            << "left a temporary file";
    }
    EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    // Failed saves do not roll back memory: 1001 plus one coin in each of the five rounds gives
    // 1006.
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 1006);
}

TEST_F(SaveSystemTest, UnreadableFilesLoadAsNoneAndAreMovedAside) {
    const files::Bytes good = serial::EncodeRecord(NewPlayerData(*player));
    files::Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // Made by decoding a valid record and changing one value, so the version is the only thing
    // wrong with it. The negative rank below is built the same way.
    files::Bytes newer = [&] {
        auto dom = nlohmann::ordered_json::from_cbor(good);
        dom["version"] = 99;
        return nlohmann::ordered_json::to_cbor(dom);
    }();
    files::Bytes negativeRank = [] {
        auto dom = nlohmann::ordered_json::from_cbor(serial::EncodeRecord(VehicleData()));
        dom["fields"]["rankEngine"] = -1;
        return nlohmann::ordered_json::to_cbor(dom);
    }();
    files::Bytes oversized = good;
    // Padded with zeros to 70 KiB, 71680 bytes.
    oversized.resize(70 * 1024, 0);
    struct Case {
        const char* what;
        const char* file;
        files::Bytes bytes;
        std::function<bool()> loads;
    };
    const Case cases[] = {
        {"garbage", "newPlayer.data", files::Bytes{'n', 'o', 't', 0x00, 0xff},
         [] { return SaveSystem::LoadNewPlayer().has_value(); }},
        {"empty", "newPlayer.data", {}, [] { return SaveSystem::LoadNewPlayer().has_value(); }},
        {"truncated", "newPlayer.data", truncated, [] { return SaveSystem::LoadNewPlayer().has_value(); }},
        {"wrong class", "vehicle4.data", good, [] { return SaveSystem::LoadVehicle(4).has_value(); }},
        {"negative rank", "vehicle2.data", negativeRank,
         [] { return SaveSystem::LoadVehicle(2).has_value(); }},
        {"newer version", "newPlayer.data", newer, [] { return SaveSystem::LoadNewPlayer().has_value(); }},
        {"oversized", "level1.data", oversized, [] { return SaveSystem::LoadLevel(1).has_value(); }},
        {"downloaded copy", "character2CLOUD.data", truncated,
         [] { return SaveSystemCloud::CloudLoadCharacter(2).has_value(); }},
    };
    std::map<std::string, int> asides;  // a second damaged copy of a file goes beside the first
    for (const Case& c : cases) {
        ASSERT_TRUE(files::WriteAtomic(P(c.file), c.bytes));
        // The map starts each name at 0, so the first damaged copy gets plain .corrupt and later
        // ones a number. The four bad newPlayer.data files end as .corrupt, .corrupt2, .corrupt3
        // and .corrupt4, in the order of the table.
        const int n = ++asides[c.file];
        const std::string aside = std::string(c.file) + ".corrupt" + (n == 1 ? "" : std::to_string(n));
        {
            LogCapture log;
            EXPECT_FALSE(c.loads()) << c.what;
            // Exactly one message per damaged file, and it must name the place the copy was moved
            // to.
            EXPECT_EQ(log.lines().size(), 1u) << c.what;
            EXPECT_EQ(log.Count(aside), 1) << c.what;
        }
        EXPECT_FALSE(Has(c.file)) << c.what;
        // Compared byte for byte, so the copy set aside is the damaged file itself and not a
        // repaired or shortened one.
        EXPECT_EQ(Bytes(aside), c.bytes) << c.what << ": the damaged save was not kept";
    }
    // The caller's default then goes in beside the kept copy.
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    EXPECT_TRUE(SaveSystem::LoadNewPlayer());
    EXPECT_TRUE(Has("newPlayer.data.corrupt"));
}

TEST_F(SaveSystemTest, CatalogueManagersCreateMissingRecordsAndFollowTheCloudChoice) {
    // Tile 7 reads file 7, tile 8 reads file 6.
    VehicleData seven;
    // Different fields are changed in the two files, so a mix-up between tiles 7 and 8 cannot go
    // unnoticed.
    seven.rankEngine = 5;
    VehicleData six;
    six.rankGrip = 4;
    SaveSystem::SaveLocalOnly(seven, 7);
    SaveSystem::SaveLocalOnly(six, 6);
    VehicleManager::instance->LoadVehicleData();
    EXPECT_EQ(VehicleAtTile(7)->rankEngine, 5);
    EXPECT_EQ(VehicleAtTile(8)->rankGrip, 4);
    // Only files 6 and 7 were saved above, so loading has to create the other six.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Has("vehicle" + std::to_string(i) + ".data")) << i;

    CharacterData cloudChar;
    cloudChar.level = 3;
    SaveSystem::WriteRecord(SaveSystem::CharacterPath(1, true), cloudChar);
    // With this set, the manager reads the downloaded copy, which holds level 3.
    SaveSystem::loadedFromCloud = true;
    CharacterManager::instance->LoadCharacterData();
    EXPECT_EQ(CatalogueObjects::CharacterAt(1)->Level, 3);
    // Called with the flag still set. Level 1 shows that the local record is used, and also that
    // the cloud load before it did not write level 3 into the local file.
    CharacterManager::instance->LoadCharacterDataLOCAL();
    EXPECT_EQ(CatalogueObjects::CharacterAt(1)->Level, 1) << "LOCAL ignores the downloaded copies";
}
