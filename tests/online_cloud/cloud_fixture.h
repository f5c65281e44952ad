#pragma once
// A started game in miniature for the online checks: a data folder, an engine, fake services,
// the live profile, the connection state signed in as a chosen user, and a message window that
// notes what it was asked to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "online/connection_manager.h"
#include "online/database_manager.h"
#include "online/version_control_menu.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "profile/approve_values.h"
#include "profile/new_player.h"
#include "profile/save_system_cloud.h"
#include "support/game_world.h"

namespace rov::testing {

class NotingWindow : public VersionControlMenu {
    ROV_COMPONENT(NotingWindow)
  public:
    std::vector<std::string> shown;
    void ShowUpdateWindow() override {
        VersionControlMenu::ShowUpdateWindow();
        shown.push_back("update");
    }
    void ShowConnectionWindow() override {
        VersionControlMenu::ShowConnectionWindow();
        shown.push_back("connection");
    }
};

class OnlineCloudTest : public test_support::GameWorldTest {
  protected:
    OnlineCloudTest() : GameWorldTest("rovanta-online-cloud-") {}
    NewPlayer* player = nullptr;
    ConnectionManager* connection = nullptr;
    NotingWindow* window = nullptr;

    void SetUp() override {
        GameWorldTest::SetUp();
        DatabaseManager::checkedReferralsFallback = false;
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        player->SetValuesDefault();
        // No coins to start with, so every coin seen was paid here.
        player->coins = 0;
        player->dec2Coins = 0;
        player->guard()->ApproveAll(*player);
        connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        window = GameObject::Create(VersionControlMenu::kObjectName)->AddComponent<NotingWindow>();
    }

    void TearDown() override {
        GameWorldTest::TearDown();
        DatabaseManager::checkedReferralsFallback = false;
    }

    void SignIn(const std::string& uid, const std::string& name = "Player") {
        connection->cloudAvailable = true;
        connection->gameServicesAvailable = true;
        connection->cloudUserID = uid;
        connection->cloudUserName = name;
    }

    // One frame, then every service completion and main-thread continuation it led to.
    void Frame() {
        engine->Tick(1.0 / 60.0);
        ASSERT_TRUE(fakes.Settle());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // A garage visit: the referral check starts with the menu and gets three seconds.
    DatabaseManager* VisitGarage() {
        auto* m = GameObject::Create("DatabaseManager")->AddComponent<DatabaseManager>();
        Frames(3 * 60);
        return m;
    }
    // The menu scene ends: its objects go.
    void LeaveGarage(DatabaseManager* m) { DestroyImmediate(m->gameObject()); }
};

}  // namespace rov::testing
