/*
 * Gives driving tests a small world whose process-wide state starts from known values. SetUp opens
 * the data folder and resets the shared switches before it creates the engine; a test then calls
 * MakeWorld, since the records and the selection exist only after it, adds a car, and moves time
 * on with Frames. TearDown drops the engine first and clears the shared state afterwards.
 * Connection is a separate helper that puts fake online services in place for as long as it lives,
 * so a test holds it as a local, which is gone before TearDown runs.
 */
#pragma once
// A data folder, preferences and an engine per test, and the long-lived objects the driving code
// reaches: the profile, the selection and a game manager holding 8 vehicle, 5 character and 5 level
// objects. The car is a CarController switched off, so it never runs its own set-up or steps and a
// test sets exactly the fields it means.
#include <gtest/gtest.h>
#include "support/data_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driving/car_controller.h"
#include "driving/game_manager.h"
#include "online/connection_manager.h"
#include "online/run_services.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "profile/character.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"

namespace rov::testing {

class HudTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    // These three stay null until MakeWorld runs, and they do not own what they point to.
    NewPlayer* player = nullptr;
    SelectorManager* selector = nullptr;
    GameManager* gm = nullptr;

    void SetUp() override {
        dir = test_support::OpenTestDataDir("rovanta-hud-");
        Application::ResetQuit();
        // These flags and sources are static, so without the resets a value set by one test would
        // reach the next one in the same process.
        SaveSystem::loadedFromCloud = false;
        SaveSystemCloud::ResetFlags();
        SaveSystemCloud::SetAccountSource({});
        // A fixed day keeps results that depend on the calendar the same whenever the tests run.
        GameManager::dayOfYearSource = [] { return 100; };
        Time::Reset();
        engine = std::make_unique<Engine>();
    }

    void TearDown() override {
        engine.reset();
        Time::Reset();
        GameManager::dayOfYearSource = {};
        SaveSystemCloud::SetAccountSource({});
        RunReports::current = nullptr;
        test_support::CloseTestDataDir(dir);
    }

    // The profile, the selection (tile 1, character 1, level 1) and the game manager's objects.
    void MakeWorld() {
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        player->SetValuesDefault();
        selector = GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        selector->vehicleID = 1;
        selector->characterID = 1;
        selector->levelID = 1;
        GameObject* holder = GameObject::Create("GameManager");
        gm = holder->AddComponent<GameManager>();
        // Names and ids count from 1 while the vectors count from 0: Vehicles[0] holds "Vehicle1",
        // which vehicleID 1 selects. Characters and levels follow the same rule.
        for (int t = 0; t < 8; ++t) {
            auto* go = GameObject::Create("Vehicle" + std::to_string(t + 1), holder->transform());
            go->AddComponent<Vehicle>();
            gm->Vehicles.push_back(go);
        }
        for (int c = 0; c < 5; ++c) {
            auto* go = GameObject::Create("Character" + std::to_string(c + 1), holder->transform());
            go->AddComponent<Character>();
            gm->CharacterObjs.push_back(go);
        }
        for (int l = 0; l < 5; ++l) {
            auto* go = GameObject::Create("Level" + std::to_string(l + 1), holder->transform());
            go->AddComponent<Level>();
            gm->Levels.push_back(go);
        }
    }

    CarController* MakeCar(Vector2 at = {0, 0}) {
        GameObject* go = GameObject::Create("Car");
        go->tag = "Player";
        go->transform()->localPosition = at;
        auto* car = go->AddComponent<CarController>();
        car->SetEnabled(false);
        car->MAXSPEED = 3000.0f;
        car->motorSpeedMax = 3000.0f;
        return car;
    }

    // Takes the id as the selection stores it, so level 3 reads Levels[2]. The index is not
    // checked: the id must be 1 to 5, and MakeWorld must have run.
    Level* LevelRecord(int levelID) {
        return gm->Levels[static_cast<size_t>(levelID - 1)]->GetComponent<Level>();
    }
    Character* CharacterRecord(int id) {
        return gm->CharacterObjs[static_cast<size_t>(id - 1)]->GetComponent<Character>();
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
};

// A signed-in player (or not, by the fields given) with a fake database for the test's lifetime.
struct Connection {
    std::shared_ptr<FakeRealtimeDatabase> db = std::make_shared<FakeRealtimeDatabase>();
    std::shared_ptr<FakeGameServices> games = std::make_shared<FakeGameServices>();
    // Declared after the two fakes, so it is destroyed before them.
    std::unique_ptr<ScopedServices> scope;
    ConnectionManager* state = nullptr;

    Connection(bool cloudAvailable, std::string userId, std::string userName = "Ann") {
        Services s = Services::Offline();
        s.database = db;
        s.gameServices = games;
        scope = std::make_unique<ScopedServices>(s);
        GameObject* go = GameObject::Create("ConnectionManager");
        // The object sleeps while the fields are filled in, so whatever runs on waking already
        // sees the user and the cloud flag.
        go->SetActive(false);
        state = go->AddComponent<ConnectionManager>();
        state->cloudAvailable = cloudAvailable;
        state->cloudUserID = std::move(userId);
        state->cloudUserName = std::move(userName);
        go->SetActive(true);
    }
    // Lets queued work finish while the fakes are still alive. The manager's object is not
    // destroyed here; a test that makes several connections removes it itself.
    ~Connection() {
        db->Worker().WaitIdle();
        games->Worker().WaitIdle();
    }
    std::vector<std::string> WrittenPaths() const {
        std::vector<std::string> out;
        for (auto& c : db->Calls().Of("SetValue")) out.push_back(c.args["path"].get<std::string>());
        return out;
    }
};

}  // namespace rov::testing
