#pragma once
// An engine, fake services and a data folder, the connection state and a profile, with the
// process-wide state of the ad player and the store reset between cases.
#include <gtest/gtest.h>

#include <string>

#include "driving/exit_menu.h"
#include "monetisation/ad_manager.h"
#include "monetisation/iap_manager.h"
#include "monetisation/native_share.h"
#include "online/connection_manager.h"
#include "online/run_services.h"
#include "online_clock/clock_fixture.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov::testing {

class MonetisationTest : public OnlineClockTest {
  protected:
    ConnectionManager* connection = nullptr;
    NewPlayer* player = nullptr;

    void SetUp() override {
        OnlineClockTest::SetUp();
        ResetProcess();
        connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        player->SetValuesDefault();
        SignIn(true);
    }
    void TearDown() override {
        engine.reset();
        ResetProcess();
        OnlineClockTest::TearDown();
    }
    static void ResetProcess() {
        AdManager::ResetForTests();
        IAPManager::ResetForTests();
        RunAds::current = nullptr;
        OverlayBoss::ads = {};
        NativeShare::referralLink = {};
    }
    void SignIn(bool in) {
        connection->cloudAvailable = in;
        connection->gameServicesAvailable = in;
        connection->cloudUserID = in ? "cloud-user-1" : ConnectionManager::kNoUser;
    }
};

}  // namespace rov::testing
