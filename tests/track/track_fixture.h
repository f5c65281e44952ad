#pragma once
// An engine per test, with a profile, a selection and a car stand-in that never runs its own
// frames (the pickups only read and write its fields).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "driving/car_controller.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "profile/approve_values.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "support/game_world.h"

namespace rov::track_test {

class TrackTest : public test_support::GameWorldTest {
  protected:
    TrackTest() : GameWorldTest("rovanta-track-", false) {}
    NewPlayer* player = nullptr;
    SelectorManager* selector = nullptr;
    CarController* car = nullptr;

    void TearDown() override {
        GameWorldTest::TearDown();
        CarController::instance = nullptr;
    }

    void MakeProfile(int vehicleID = 1) {
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        selector = GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        selector->vehicleID = vehicleID;
        selector->levelID = 1;
        selector->characterID = 1;
    }

    // Balances set as a loaded profile would have them (the guard approves them).
    void SetBalances(long long coins, int gems, int boost, float god) {
        player->coins = coins;
        player->gems = gems;
        player->boost = boost;
        player->godMode = god;
        if (player->guard()) player->guard()->ApproveAll(*player);
    }

    // A car controller that is there for its fields only: its object stays switched off.
    CarController* MakeCarStandIn(Vector2 at = {0, 0}) {
        GameObject* go = GameObject::Create("CarStandIn");
        go->SetActive(false);
        go->transform()->localPosition = at;
        car = go->AddComponent<CarController>();
        CarController::instance = car;
        return car;
    }
};

}  // namespace rov::track_test
