/*
 * Checks how saves reach the cloud and how downloads come back, using a fake file store with its
 * own worker. A download raises a completion flag whether it succeeded or not, and a separate flag
 * tells whether a profile arrived; the data lands in a cloud copy beside the local file. Uploads
 * follow a local save and depend on the account source and on the profile not being a clone. The
 * flags and the account source are static, so the fixture and SignedIn set and reset them around
 * each case.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services/offline.h"
#include "profile_fixture.h"

using namespace rov;
using rov::testing::ProfileTest;
using rov::testing::SignedIn;

namespace {
// Adds the long-lived objects and a profile with default values to the base fixture. MakeWorld
// must follow the base SetUp, which creates the engine that the objects live in.
class CloudTest : public ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        MakeWorld();
        player->SetValuesDefault();
    }
    // What the profile load does: poll once per frame until the flag is up.
    static bool WaitFor(const std::atomic<bool>& flag) {
        // 500 rounds of 2 ms wait for at least a second before giving up, so a flag that is never
        // raised fails the case instead of hanging it.
        for (int i = 0; i < 500; ++i) {
            // With an acquire load, whatever was written before a release store of the flag is
            // visible once it reads true. The cases rely on this when they read results straight
            // after the wait.
            if (flag.load(std::memory_order_acquire)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    static serial::Bytes Encoded(const NewPlayerData& r) { return *SaveSystemCloud::ObjectToByteArray(&r); }
};
}  // namespace

TEST_F(CloudTest, NotSignedInMeansNoUploadsAndDownloadsDoneAtOnce) {
    struct Case {
        const char* what;
        CloudAccount account;
    };
    // Either half is enough to block the cloud: the id "_" stands for nobody, and a real id does
    // not count while the cloud is not initialised.
    const Case cases[] = {
        {"nobody", CloudAccount{true, "_"}},
        {"cloud not initialised", CloudAccount{false, "U1"}},
    };
    for (const Case& c : cases) {
        // Must come before SetAccountSource, because its constructor installs a signed-in account
        // that the next line replaces.
        SignedIn cloud;  // a store that would work
        SaveSystemCloud::SetAccountSource([a = c.account] { return a; });
        SaveSystemCloud::ResetFlags();
        // Raised by hand first, so that the false below proves the download call cleared a
        // leftover result.
        SaveSystemCloud::newPlayerDownloaded = true;
        SaveSystemCloud::CloudDownloadNewPlayer();
        EXPECT_TRUE(SaveSystemCloud::newPlayerComplete) << c.what << ": set during the call itself";
        EXPECT_FALSE(SaveSystemCloud::newPlayerDownloaded) << c.what;
        SaveSystemCloud::CloudDownloadVehicle(0);
        SaveSystemCloud::CloudDownloadCharacter(0);
        SaveSystemCloud::CloudDownloadLevel(0);
        EXPECT_TRUE(SaveSystemCloud::vehicleComplete && SaveSystemCloud::characterComplete &&
                    SaveSystemCloud::levelComplete)
            << c.what;
        // Being signed out does not affect the local save, which still reports success.
        EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Saved) << c.what;
        EXPECT_EQ(cloud.store->Calls().Size(), 0u) << c.what;
    }
    // The default: no connection state installed at all.
    SaveSystemCloud::SetAccountSource({});
    EXPECT_FALSE(SaveSystemCloud::CloudUsable());
}

TEST_F(CloudTest, UploadsGoToTheAccountFolderWithTheLocalBytes) {
    SignedIn cloud("acct7");
    // Selections count from 1, files from 0: character 2 becomes character1 and level 3 becomes
    // level2. Vehicles also go from tile order to file order, so tile 8 is stored as vehicle6.
    selector->vehicleID = 8;
    selector->characterID = 2;
    selector->levelID = 3;
    SaveSystem::Save();
    // Uploads run on the store's worker, so the calls and contents are complete only once it is
    // idle.
    cloud.store->Worker().WaitIdle();
    const std::vector<std::string> want = {"user/acct7/vehicle6.data", "user/acct7/character1.data",
                                           "user/acct7/level2.data", "user/acct7/newPlayer.data"};
    EXPECT_EQ(cloud.Puts(), want);
    EXPECT_EQ(cloud.store->Peek("user/acct7/vehicle6.data"), Bytes("vehicle6.data"));
    EXPECT_EQ(cloud.store->Peek("user/acct7/newPlayer.data"), Bytes("newPlayer.data"));
    EXPECT_FALSE(SaveSystemCloud::ObjectToByteArray<NewPlayerData>(nullptr));

    // Local-only saves never upload; another account's profile never uploads.
    cloud.store->Calls().Clear();
    VehicleData v;
    SaveSystem::SaveLocalOnly(v, 0);
    SaveSystem::SaveLocalOnly();
    // Marks the loaded profile as belonging to another account. The two direct cloud saves below
    // must then do nothing, although the account is still signed in.
    player->cloneAccount = true;
    SaveSystemCloud::CloudSaveNewPlayer(NewPlayerData(*player));
    SaveSystemCloud::CloudSaveVehicle(v, 1);
    EXPECT_EQ(cloud.store->Calls().Size(), 0u);
}

TEST_F(CloudTest, ProfileDownloadLandsInTheCloudFile) {
    SignedIn cloud;
    // The delay makes the download finish well after the call has returned, so the wait on the
    // flag is really exercised.
    cloud.store->SetDelay(std::chrono::milliseconds(20));
    NewPlayerData remote;
    remote.coins = 4242;
    remote.TotalPlayTimeDecember = 500;
    cloud.store->Seed("user/U1/newPlayer.data", Encoded(remote));
    SaveSystemCloud::CloudDownloadNewPlayer();
    ASSERT_TRUE(WaitFor(SaveSystemCloud::newPlayerComplete));
    // The result is published before completion.
    EXPECT_TRUE(SaveSystemCloud::newPlayerDownloaded);
    // Reads the downloaded copy, which has its own file. Taking it over into the local profile
    // would be a separate step.
    auto copy = SaveSystemCloud::CloudLoadNewPlayer();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->coins, 4242);
    EXPECT_EQ(copy->SumPlayTime(), 500);
    EXPECT_FALSE(Has("newPlayer.data")) << "the local profile is untouched";
}

TEST_F(CloudTest, FailedDownloadsStillComplete) {
    SignedIn cloud("fresh");
    // A new account: nothing in its folder.
    SaveSystemCloud::CloudDownloadNewPlayer();
    ASSERT_TRUE(WaitFor(SaveSystemCloud::newPlayerComplete));
    EXPECT_FALSE(SaveSystemCloud::newPlayerDownloaded);
    EXPECT_FALSE(Has("newPlayerCLOUD.data"));

    // A catalogue download that fails leaves an older downloaded copy as it was.
    VehicleData old;
    old.rankEngine = 3;
    // The `true` selects the path of the downloaded copy, not that of the local vehicle file.
    ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::VehiclePath(2, true), old));
    cloud.store->Seed("user/fresh/vehicle2.data", *SaveSystemCloud::ObjectToByteArray(&old));
    // Queued for the next download only. The file is in the store, so the failure comes from this
    // outcome and not from a missing file, and the character download further down succeeds again.
    cloud.store->getOutcomes.Push(Outcome<Unit>::Fail("network"));
    SaveSystemCloud::CloudDownloadVehicle(2);
    ASSERT_TRUE(WaitFor(SaveSystemCloud::vehicleComplete));
    EXPECT_EQ(SaveSystemCloud::CloudLoadVehicle(2)->rankEngine, 3);

    CharacterData c;
    c.level = 4;
    cloud.store->Seed("user/fresh/character1.data", serial::EncodeRecord(c));
    SaveSystemCloud::CloudDownloadCharacter(1);
    ASSERT_TRUE(WaitFor(SaveSystemCloud::characterComplete));
    EXPECT_EQ(SaveSystemCloud::CloudLoadCharacter(1)->level, 4);
    SaveSystemCloud::CloudDownloadLevel(4);  // missing
    ASSERT_TRUE(WaitFor(SaveSystemCloud::levelComplete));
    EXPECT_FALSE(SaveSystemCloud::CloudLoadLevel(4));
}

TEST_F(CloudTest, OfflineServiceBehavesAsNotSignedIn) {
    // The account looks signed in here, but the services have no working file store. That alone
    // must make downloads complete during the call, without a wait.
    ScopedServices offline(Services::Offline());
    SaveSystemCloud::SetAccountSource([] { return CloudAccount{true, "U1"}; });
    SaveSystemCloud::CloudDownloadNewPlayer();
    EXPECT_TRUE(SaveSystemCloud::newPlayerComplete);
    EXPECT_FALSE(SaveSystemCloud::newPlayerDownloaded);
    EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
}
