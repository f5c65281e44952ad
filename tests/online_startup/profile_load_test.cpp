// The start-up profile load: which copy wins, where the catalogue comes from, what is written,
// the progress and digest codes, and unreadable copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "startup_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

constexpr const char* kUser = "U1";

class ProfileLoadTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        MakeKeptWorld();
    }

    // Runs the load to its end (the garage opened); false if it stalled.
    bool Load() {
        player->StartCoroutine(player->LoadNewPlayerData());
        return FramesUntil([this] { return !Trail().empty() && Trail().back() == "D19"; });
    }

    // Local files as an earlier start left them: the profile and vehicle file `file` with that
    // engine rank (every other record missing).
    void SeedLocal(const NewPlayerData& r) {
        ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::NewPlayerPath(), r));
    }
    void SeedLocalVehicle(int file, std::uint16_t rank) {
        ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::VehiclePath(file), VehicleRecord(rank)));
    }
    // The account's copies: the profile and every vehicle, vehicle file f with engine rank f % 5 + 1,
    // and character 0 at level 4, level 0 with a 321 m best.
    void SeedCloudAccount(const NewPlayerData& r) {
        SeedCloud(kUser, r);
        for (int f = 0; f < 8; ++f)
            SeedCloudVehicle(kUser, f, VehicleRecord(static_cast<std::uint16_t>(f % 5 + 1)));
        CharacterData c;
        c.level = 4;
        SeedCloudCharacter(kUser, 0, c);
        LevelData l;
        l.kmMax = 321;
        SeedCloudLevel(kUser, 0, l);
    }
    std::uint16_t EngineRankAtTile(int tile) { return VehicleAtTile(tile)->rankEngine; }
};

TEST_F(ProfileLoadTest, PicksTheCopyWithMorePlayTimeAndTakesTheCatalogueFromTheSameSide) {
    struct Case {
        const char* what;
        std::optional<float> local;  // play time of the local copy; none: no local file
        std::optional<float> cloud;  // of the account's copy; none: the account has none
        bool signedIn;
        std::int64_t coins;  // 100 local, 200 cloud, 1000 new
        bool fromCloud;
        bool cloudCatalogueFetched;
    };
    const Case cases[] = {
        {"fresh install, offline", std::nullopt, std::nullopt, false, 1000, false, false},
        {"fresh install, new account", std::nullopt, std::nullopt, true, 1000, false, false},
        {"only local", 50.0f, std::nullopt, true, 100, false, false},
        {"only local, offline (cloud copy not reachable)", 50.0f, 500.0f, false, 100, false, false},
        {"only cloud: a reinstall", std::nullopt, 50.0f, true, 200, true, true},
        {"tie keeps local", 100.0f, 100.0f, true, 100, false, false},
        {"more local time", 101.0f, 100.0f, true, 100, false, false},
        {"more cloud time", 100.0f, 100.5f, true, 200, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.local) {
            SeedLocal(ProfileRecord(100, *c.local, kUser));
            // Local vehicle records that differ from the cloud's everywhere.
            for (int f = 0; f < 8; ++f) SeedLocalVehicle(f, 5);
        }
        if (c.cloud) SeedCloudAccount(ProfileRecord(200, *c.cloud, kUser));
        if (c.signedIn) Connect(true, kUser);

        ASSERT_TRUE(Load());
        EXPECT_EQ(player->coins, c.coins);
        EXPECT_EQ(SaveSystem::loadedFromCloud, c.fromCloud);
        EXPECT_EQ(Scene(), NewPlayer::kGarageScene);
        EXPECT_EQ(Reported("D5"), c.signedIn && c.cloud.has_value());
        EXPECT_EQ(Reported("D6"), !(c.signedIn && c.cloud.has_value()));
        EXPECT_EQ(Reported("E1"), c.fromCloud && !c.local);

        const bool fetched = StoreCalls("GetBytes").size() > 1;  // more than the profile itself
        EXPECT_EQ(fetched, c.cloudCatalogueFetched);
        for (int tile = 1; tile <= 8; ++tile) {
            const int f = VehicleMapping::FileIndexOfTileIndex(tile - 1);
            const std::uint16_t expected =
                c.fromCloud ? static_cast<std::uint16_t>(f % 5 + 1) : (c.local ? 5 : 1);
            EXPECT_EQ(EngineRankAtTile(tile), expected) << "tile " << tile;
            // The catalogue chosen is what the local files now hold.
            auto onDisk = SaveSystem::LoadVehicle(f);
            ASSERT_TRUE(onDisk.has_value()) << "file " << f;
            EXPECT_EQ(onDisk->rankEngine, expected) << "file " << f;
        }
        EXPECT_EQ(CatalogueObjects::CharacterAt(0)->Level, c.fromCloud ? 4 : 1);
        EXPECT_EQ(CatalogueObjects::LevelAt(0)->kmMax, c.fromCloud ? 321.0f : 0.0f);
    }
}

TEST_F(ProfileLoadTest, ANewProfileIsSavedAtOnceAndUploadedOnlyWithAnAccount) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "offline");
        TearDown();
        SetUp();
        if (signedIn) Connect(true, kUser);
        ASSERT_TRUE(Load());
        EXPECT_EQ(player->coins, 1000);
        EXPECT_TRUE(Has("newPlayer.data"));
        const auto puts = StoreCalls("PutBytes");
        const bool uploadedProfile =
            std::find(puts.begin(), puts.end(), SaveSystemCloud::NewPlayerLocation(kUser)) != puts.end();
        EXPECT_EQ(uploadedProfile, signedIn);
        if (!signedIn) {
            EXPECT_TRUE(puts.empty());
        }
    }
}

TEST_F(ProfileLoadTest, ARestoreWritesTheCatalogueLocallyAndTheProfileWithItsNextSave) {
    SeedCloudAccount(ProfileRecord(200, 50.0f, kUser));
    Connect(true, kUser);
    ASSERT_TRUE(Load());
    EXPECT_FALSE(Has("newPlayer.data"));
    for (int f = 0; f < 8; ++f) EXPECT_TRUE(Has("vehicle" + std::to_string(f) + ".data")) << f;
    // Nothing of the restore goes back up: the account's copies are what was just restored.
    EXPECT_TRUE(StoreCalls("PutBytes").empty());
    EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 200);
}

TEST_F(ProfileLoadTest, AFailedCatalogueDownloadDoesNotOverwriteTheAccountsCopy) {
    SeedCloudAccount(ProfileRecord(200, 50.0f, kUser));
    Connect(true, kUser);
    // The profile arrives, the first vehicle arrives, the second fails; the rest arrive.
    fakes.fileStore->getOutcomes.Push(Outcome<Unit>::Ok());
    fakes.fileStore->getOutcomes.Push(Outcome<Unit>::Ok());
    fakes.fileStore->getOutcomes.Push(Outcome<Unit>::Fail("connection reset"));
    const auto before = fakes.fileStore->Peek(SaveSystemCloud::VehicleLocation(kUser, 1));
    ASSERT_TRUE(Load());
    EXPECT_EQ(player->coins, 200);
    // The missing record gets defaults locally...
    EXPECT_EQ(SaveSystem::LoadVehicle(1)->rankEngine, 1);
    EXPECT_EQ(SaveSystem::LoadVehicle(2)->rankEngine, 3);
    // ...and the account keeps its own copy for a later restore.
    EXPECT_EQ(fakes.fileStore->Peek(SaveSystemCloud::VehicleLocation(kUser, 1)), before);
    const auto puts = StoreCalls("PutBytes");
    EXPECT_EQ(std::count(puts.begin(), puts.end(), SaveSystemCloud::VehicleLocation(kUser, 1)), 0);
}

TEST_F(ProfileLoadTest, AFailedProfileFetchOnAFreshInstallNeverUploadsOverTheAccount) {
    struct Case {
        const char* what;
        bool accountHasProfile;
        bool fetchFails;
        bool uploads;  // the new profile's saves reach the account
    };
    const Case cases[] = {
        {"a new account: nothing to fetch", false, false, true},
        {"the fetch failed: the account's profile must survive", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.accountHasProfile) SeedCloudAccount(ProfileRecord(200, 50.0f, kUser));
        const auto before = fakes.fileStore->Peek(SaveSystemCloud::NewPlayerLocation(kUser));
        Connect(true, kUser);
        if (c.fetchFails) fakes.fileStore->getOutcomes.Push(Outcome<Unit>::Fail("connection reset"));
        ASSERT_TRUE(Load());
        EXPECT_EQ(player->coins, 1000);  // a new profile to play with either way
        SaveSystem::Save(*player);
        fakes.Settle();
        const auto puts = StoreCalls("PutBytes");
        const bool uploaded =
            std::count(puts.begin(), puts.end(), SaveSystemCloud::NewPlayerLocation(kUser)) > 0;
        EXPECT_EQ(uploaded, c.uploads);
        if (!c.uploads) {
            EXPECT_EQ(fakes.fileStore->Peek(SaveSystemCloud::NewPlayerLocation(kUser)), before);
        }
    }
}

TEST_F(ProfileLoadTest, UnreadableCopiesCountAsAbsentAndTheDamagedFileIsKept) {
    struct Case {
        const char* what;
        bool badLocal, badCloud;
        std::int64_t coins;
    };
    const Case cases[] = {
        {"local damaged, cloud good", true, false, 200},
        {"local good, cloud damaged", false, true, 100},
        {"both damaged: a new profile", true, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.badLocal) {
            ASSERT_TRUE(files::WriteAtomic(P("newPlayer.data"), files::Bytes{'n', 'o', 'p', 'e'}));
        } else {
            SeedLocal(ProfileRecord(100, 10.0f, kUser));
        }
        SeedCloudAccount(ProfileRecord(200, 5.0f, kUser));
        if (c.badCloud) fakes.fileStore->Seed(SaveSystemCloud::NewPlayerLocation(kUser), {0x01, 0x02, 0x03});
        Connect(true, kUser);
        ASSERT_TRUE(Load());
        EXPECT_EQ(player->coins, c.coins);
        if (c.badLocal) {
            EXPECT_TRUE(Has("newPlayer.data.corrupt"));
        }
    }
}

TEST_F(ProfileLoadTest, DigestCodesReportEachCopyWithoutChangingTheChoice) {
    struct Case {
        const char* what;
        bool local, localTampered, cloud, cloudTampered;
        const char* localCode;  // nullptr: no code for that copy
        const char* cloudCode;
        std::int64_t coins;
    };
    const Case cases[] = {
        {"both intact", true, false, true, false, "A1", "A2", 200},
        {"local edited", true, true, true, false, "F1", "A2", 200},
        {"cloud edited, still chosen", true, false, true, true, "A1", "F2", 999},
        {"only local, edited", true, true, false, false, "F1", nullptr, 777},
        {"neither", false, false, false, false, nullptr, nullptr, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.local) {
            NewPlayerData r = ProfileRecord(100, 1.0f, kUser);
            if (c.localTampered) r.coins = 777;  // the key is the one of 100 coins
            SeedLocal(r);
        }
        if (c.cloud) {
            NewPlayerData r = ProfileRecord(200, 9.0f, kUser);
            if (c.cloudTampered) r.coins = 999;
            SeedCloud(kUser, r);
        }
        Connect(true, kUser);
        ASSERT_TRUE(Load());
        EXPECT_EQ(player->coins, c.coins);
        // The digest codes follow "D17" (a restore's local writes report F-codes of their own earlier).
        std::vector<std::string> after(std::find(Trail().begin(), Trail().end(), "D17"), Trail().end());
        std::vector<std::string> expected{"D17"};
        if (c.localCode) expected.push_back(c.localCode);
        if (c.cloudCode) expected.push_back(c.cloudCode);
        expected.insert(expected.end(), {"D18", "D19"});
        EXPECT_EQ(after, expected);
    }
}

TEST_F(ProfileLoadTest, ProgressCodesComeInOrderAndTheGarageOpensAfterTheTitlePause) {
    SeedCloudAccount(ProfileRecord(200, 50.0f, kUser));
    Connect(true, kUser);
    // Slow downloads: the load waits on them frame by frame.
    fakes.SetDelay(std::chrono::milliseconds(2));
    player->StartCoroutine(player->LoadNewPlayerData());
    ASSERT_TRUE(FramesUntil([this] { return Reported("D17"); }));
    EXPECT_EQ(Scene(), 0) << "the title stays up after the load";
    ASSERT_TRUE(FramesUntil([this] { return Reported("D19"); }));
    EXPECT_EQ(Scene(), 1);

    auto pos = [this](const std::string& code) {
        return std::find(Trail().begin(), Trail().end(), code) - Trail().begin();
    };
    const char* order[] = {"D1",  "D2",  "D3",  "D4",  "D5",  "D7",  "D8",  "D9",  "E1",  "E2",  "E3",
                           "E5",  "E6",  "E8",  "E9",  "E10", "E12", "E13", "E14", "E16", "E17", "E18",
                           "D10", "D11", "D12", "D13", "D14", "D15", "D16", "D17", "A2",  "D18", "D19"};
    for (size_t k = 1; k < std::size(order); ++k) EXPECT_LT(pos(order[k - 1]), pos(order[k])) << order[k];
    // Eight vehicles, five drivers and five levels were fetched, each waited for.
    EXPECT_EQ(std::count(Trail().begin(), Trail().end(), "E8"), 8);
    EXPECT_EQ(std::count(Trail().begin(), Trail().end(), "E12"), 5);
    EXPECT_EQ(std::count(Trail().begin(), Trail().end(), "E16"), 5);
    EXPECT_EQ(player->versionNumber, Application::version);
}

TEST_F(ProfileLoadTest, TheSelectionIsRestoredAgainstTheLoadedOwnership) {
    NewPlayerData r = ProfileRecord(100, 10.0f, kUser);
    r.vehicle[7] = true;  // profile vehicle 8 is tile 7
    r.character[2] = true;
    SeedLocal(r);
    Prefs::SetInt("vehicleID", 7);
    Prefs::SetInt("characterID", 3);
    Prefs::SetInt("levelID", 4);  // not owned
    ASSERT_TRUE(Load());
    EXPECT_EQ(selector->vehicleID, 7);
    EXPECT_EQ(selector->characterID, 3);
    EXPECT_EQ(selector->levelID, 1);
}

}  // namespace
