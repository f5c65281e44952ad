// The start-up scene as the game builds it: the title with its status label, the sequence and
// the load reaching the garage offline and signed in, a reload of the start-up scene, and the
// garage's account window fed by the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../support/data_dir.h"
#include "content/garage_scene.h"
#include "content/startup_scene.h"
#include "driving/game_manager.h"
#include "online/connection_manager.h"
#include "online/version_control_menu.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "startup_fixture.h"
#include "support/game_world.h"

using namespace rov;

namespace {

class StartupSceneTest : public test_support::GameWorldTest {
  protected:
    // Offline unless the case installs the fakes.
    StartupSceneTest() : GameWorldTest("rovanta-startup-scene-", false) {}

    void SetUp() override {
        GameWorldTest::SetUp();
        Application::ResetQuit();
        SaveSystem::loadedFromCloud = false;
        NewPlayer::languageOverride.clear();
        GameManager::dayOfYearSource = [] { return 100; };
        Canvas::SetScreenSize(1920, 1080);
        SceneManager::ClearRegistry();
        SceneManager::Register(0, "Startup", [] { content::BuildStartupScene(); });
        SceneManager::Register(1, "Garage", [] { content::BuildGarageScene(); });
    }
    void TearDown() override {
        GameWorldTest::TearDown();
        SceneManager::ClearRegistry();
        GameManager::dayOfYearSource = {};
    }
    void Frame() {
        engine->Tick(0.02f);
        fakes.Settle();
    }
    int Scene() const { return SceneManager::GetActiveScene().buildIndex; }
    // Runs frames until the garage is up; false when it never came within `seconds` of game time.
    bool UntilGarage(float seconds = 10.0f) {
        for (float t = 0; t < seconds; t += 0.02f) {
            if (Scene() == 1) return true;
            Frame();
        }
        return Scene() == 1;
    }
    std::string Label() const {
        GameObject* go = GameObject::Find("ERRORTEXT");
        return go ? go->GetComponent<Text>()->text : std::string("<no label>");
    }
};

TEST_F(StartupSceneTest, OfflineTheTitleShowsTheLoadAndTheGarageOpensWithANewProfile) {
    SceneManager::LoadScene(0);
    ASSERT_TRUE(GameObject::Find("ERRORTEXT"));
    // Nothing is read or written before the load decides.
    EXPECT_FALSE(std::filesystem::exists(dir / "newPlayer.data"));
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(Scene(), 0);
    // The label shows the step reached while the title waits.
    EXPECT_EQ(Label().substr(0, 1), "D");
    ASSERT_TRUE(UntilGarage());
    EXPECT_EQ(NewPlayer::instance->coins, 1000);
    EXPECT_TRUE(std::filesystem::exists(dir / "newPlayer.data"));
    ConnectionManager* cm = ConnectionManager::instance.get();
    ASSERT_TRUE(cm);
    EXPECT_FALSE(cm->gameServicesAvailable);
    EXPECT_FALSE(ConnectionManager::CloudUserPresent());
    EXPECT_EQ(NewPlayer::instance->ERRORTEXT.trail().back(), "D19");
}

TEST_F(StartupSceneTest, SignedInAFreshInstallGetsTheAccountsProfileBack) {
    UseFakes();
    NewPlayerData r = rov::testing::ProfileRecord(4321, 600.0f, "cloud-user-1");
    r.vehicle[0] = true;
    fakes.fileStore->Seed(SaveSystemCloud::NewPlayerLocation("cloud-user-1"),
                          *SaveSystemCloud::ObjectToByteArray(&r));
    VehicleData v = rov::testing::VehicleRecord(3);
    fakes.fileStore->Seed(SaveSystemCloud::VehicleLocation("cloud-user-1", 0),
                          *SaveSystemCloud::ObjectToByteArray(&v));
    SceneManager::LoadScene(0);
    ASSERT_TRUE(UntilGarage());
    EXPECT_EQ(NewPlayer::instance->coins, 4321);
    EXPECT_TRUE(SaveSystem::loadedFromCloud);
    EXPECT_EQ(CatalogueObjects::VehicleAt(0)->rankEngine, 3);
    EXPECT_EQ(SelectorManager::instance->vehicleID, 1);
    // Same account: the garage's account check leaves saving on.
    for (int n = 0; n < 5; ++n) Frame();
    EXPECT_FALSE(NewPlayer::instance->cloneAccount);
}

TEST_F(StartupSceneTest, TheGarageTellsAPlayerSignedInToAnotherAccountAndStopsSaving) {
    UseFakes();
    // The remote versions name this build: the version check has nothing to say.
    fakes.remoteConfig->SetServerValue("version_control_code", Application::version);
    NewPlayerData mine = rov::testing::ProfileRecord(100, 10.0f, "someone-else");
    ASSERT_TRUE(SaveSystem::WriteRecord(SaveSystem::NewPlayerPath(), mine));
    SceneManager::LoadScene(0);
    ASSERT_TRUE(UntilGarage());
    for (int n = 0; n < 30; ++n) Frame();
    EXPECT_TRUE(NewPlayer::instance->cloneAccount);
    VersionControlMenu* window = VersionControlMenu::Find();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->state, VersionControlMenu::State::Clone);
    EXPECT_TRUE(GameObject::Find("VersionControlButton"));
    EXPECT_EQ(GameObject::Find("VersionControlText")->GetComponent<Text>()->text,
              "Account doesn't match data. Please reinstall the application or change your account");
    EXPECT_EQ(fakes.gameServices->Calls().Count("SignOut"), 1u);
}

TEST_F(StartupSceneTest, ReloadingTheStartupKeepsTheConnectionAndReturnsToTheGarage) {
    UseFakes();
    SceneManager::LoadScene(0);
    ASSERT_TRUE(UntilGarage());
    ConnectionManager* first = ConnectionManager::instance.get();
    ASSERT_EQ(first->cloudUserID, "cloud-user-1");
    SceneManager::LoadScene(0);
    Frame();
    EXPECT_EQ(ConnectionManager::instance.get(), first);
    ASSERT_TRUE(UntilGarage());
    EXPECT_EQ(fakes.gameServices->Calls().Count("Authenticate"), 1u);
    EXPECT_EQ(first->cloudUserID, "cloud-user-1");
}

}  // namespace
