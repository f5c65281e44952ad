#pragma once
// A data folder of its own, an engine, and the long-lived objects a run talks to: the profile,
// the selection, a game manager holding five characters and five levels, and the level's audio
// manager. Cars are built from the real vehicle templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/test_ground.h"
#include "content/vehicles.h"
#include "driving/car_controller.h"
#include "driving/death_ui.h"
#include "driving/driver.h"
#include "driving/game_manager.h"
#include "driving/vehicle_catalog.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "presentation/audio_manager.h"
#include "presentation/sound_tables.h"
#include "profile/character.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/vehicle.h"
#include "support/game_world.h"

namespace rov::testing {

// Round numbers: 100 motor speed, 1 fuel and 0.1 Hz per upgrade step.
inline VehicleSpec TestSpec() {
    VehicleSpec v;
    v.id = 1;
    v.name = "Test";
    v.look = "trekker";
    v.MINSPEED = 1000;
    v.MAXSPEED = 4600;
    v.MIN_FUEL_CAP = 10;
    v.MAX_FUEL_CAP = 40;
    v.fuelConsumption = 1.0f;
    v.MIN_SUSPENSION = 2.0f;
    v.MAX_SUSPENSION = 5.0f;
    v.useFrontMotor = v.useRearMotor = true;
    v.skins = {Color::RGB(0x3366CC), Color::RGB(0xCC3333)};
    return v;
}

class DrivingTest : public test_support::GameWorldTest {
  protected:
    DrivingTest() : GameWorldTest("rovanta-driving-", false) {}
    NewPlayer* player = nullptr;
    SelectorManager* selector = nullptr;
    GameManager* gm = nullptr;
    AudioManager* audio = nullptr;

    // Profile, selection (tile 1, character 1, level 1), game manager with records, audio.
    void MakeWorld() {
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        selector = GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        selector->vehicleID = 1;
        selector->characterID = 1;
        selector->levelID = 1;
        gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int c = 0; c < 5; ++c) {
            auto* go = GameObject::Create("Character" + std::to_string(c + 1), gm->transform());
            go->AddComponent<Character>();
            gm->CharacterObjs.push_back(go);
        }
        for (int l = 0; l < 5; ++l) {
            auto* go = GameObject::Create("Level" + std::to_string(l + 1), gm->transform());
            go->AddComponent<Level>();
            gm->Levels.push_back(go);
        }
        audio = sound_tables::CreateLevelAudioManager();
    }

    Level* LevelRecord(int levelID = 1) {
        return gm->Levels[static_cast<size_t>(levelID - 1)]->GetComponent<Level>();
    }

    // The car from its template, active at (x, y) over whatever ground the test made; set up
    // (Start) only once a frame runs.
    CarController* MakeCar(const VehicleSpec& model = TestSpec(), Vector2 at = {0, 1},
                           bool withDriver = false) {
        GameObject* car = content::BuildVehicleTemplate(model);
        car->transform()->localPosition = at;
        if (withDriver) content::SeatTestDriver(car);
        car->SetActive(true);
        return car->GetComponent<CarController>();
    }

    // A car tuned as set-up would, without running frames: no ground, no physics steps.
    CarController* TunedCar(const VehicleSpec& model = TestSpec()) {
        CarController* c = MakeCar(model);
        c->DeriveIncrements();
        c->GetVehicleInfo();
        c->acceleration = 1000.0f;
        c->inAirFront = c->inAirRear = c->inAir = c->reallyInAir = false;
        return c;
    }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine->Tick(dt);
    }
    void Seconds(float s, double dt = 1.0 / 60.0) { Frames(static_cast<int>(std::lround(s / dt)), dt); }

    GameObject* FlatGround(float y = 0.0f, float x0 = -60.0f, float x1 = 400.0f) {
        return content::BuildGround({{x0, y}, {x1, y}}, "Ground");
    }
};

}  // namespace rov::testing
