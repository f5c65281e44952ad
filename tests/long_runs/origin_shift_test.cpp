// Long runs move Box2D's origin under the car. The game must not notice: the same seed and the
// same driving give the same distance, coins, air time and placed pickups with shifting off and
// with the origin moving every few dozen metres, to the precision the game prints them with
// (whole metres on the HUD). The drives are short on purpose: Box2D on smaller numbers rounds
// differently, and a bot-driven car over hills amplifies any difference (chaos) until, after a
// minute or so, two runs part by metres whatever the shifting does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/scenes.h"
#include "driving/car_controller.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "terrain/prefab_manager.h"

using namespace rov;

namespace {

struct RunFigures {
    std::string distance, maxDistance, coins, airTime;
    std::vector<std::string> placements;  // every pooled copy: name and position
    int shifts = 0;
    float carX = 0;
};

// One bot-driven run of a level in a fresh data folder, the physics origin shifting every
// `shiftEvery` units (0: never).
RunFigures DriveLevel(int level, int vehicle, float shiftEvery, float seconds) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                fmt::format("rovanta-origin-{}-{}-{}", info->name(), level, shiftEvery);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Application::persistentDataPath = dir.string();
    Application::ResetQuit();
    Prefs::Open((dir / "prefs.json").string());
    Random::InitState(7);
    Time::Reset();
    const float keep = PhysicsWorld::defaultOriginShiftDistance;
    PhysicsWorld::defaultOriginShiftDistance = shiftEvery;
    RunFigures out;
    {
        Engine engine;
        Canvas::SetScreenSize(1280, 720);
        Input input;  // the bot presses the on-screen pedals through it
        engine.AddSystem(&input);
        ScriptRunner script;
        content::RegisterScriptCommands(script);
        EXPECT_TRUE(script.LoadText(fmt::format("wait 1\ndrive {}\nquit\n", seconds)));
        engine.AddSystem(&script);
        SceneManager::ClearRegistry();
        content::RegisterScenes();
        content::LaunchOptions launch;
        launch.play = content::Play{level, vehicle, 1};
        EXPECT_TRUE(content::StartFirstScene(launch));
        for (int frame = 0; frame < 60 * (static_cast<int>(seconds) + 5) && !script.finished(); ++frame)
            engine.Tick(1.0 / 60.0);
        if (CarController* car = CarController::instance.get()) {
            out.distance = CarController::FormatDistanceHud(car->distanceTraveled);
            out.maxDistance =
                car->score ? car->score->text : CarController::FormatDistanceHud(car->maxDistance);
            out.coins = std::to_string(car->coins);
            out.airTime = fmt::format("{:.1f}", car->airTimeTotal);
            out.carX = car->transform()->position().x;
        }
        if (GameObject* manager = GameObject::Find(PrefabManager::ManagerName))
            for (Transform* t : manager->transform()->children()) {
                Vector3 p = t->position();
                out.placements.push_back(fmt::format("{} {:.2f} {:.2f}", t->gameObject()->name, p.x, p.y));
            }
        out.shifts = PhysicsWorld::Get().originShifts();
        engine.RemoveSystem(&script);
        engine.RemoveSystem(&input);
        SceneManager::ClearRegistry();
    }
    PhysicsWorld::defaultOriginShiftDistance = keep;
    Prefs::Close();
    std::filesystem::remove_all(dir);
    return out;
}

TEST(OriginShift, RunFiguresAndPlacementsDoNotDependOnTheShifts) {
    struct Case {
        int level, vehicle;
    };
    for (Case c : {Case{1, 1}, Case{3, 6}, Case{2, 8}, Case{4, 1}}) {
        SCOPED_TRACE(fmt::format("level {} vehicle {}", c.level, c.vehicle));
        RunFigures still = DriveLevel(c.level, c.vehicle, 0.0f, 10.0f);
        RunFigures shifted = DriveLevel(c.level, c.vehicle, 16.0f, 10.0f);
        ASSERT_FALSE(still.distance.empty()) << "no car in the level";
        EXPECT_EQ(still.shifts, 0);
        // The car went far enough for many shifts, so the comparison means something.
        EXPECT_GE(shifted.shifts, static_cast<int>(still.carX / 16.0f) - 1);
        EXPECT_GT(shifted.shifts, 2);
        EXPECT_EQ(shifted.distance, still.distance);
        EXPECT_EQ(shifted.maxDistance, still.maxDistance);
        EXPECT_EQ(shifted.coins, still.coins);
        EXPECT_EQ(shifted.airTime, still.airTime);
        EXPECT_FALSE(still.placements.empty());
        EXPECT_EQ(shifted.placements, still.placements);
    }
}

}  // namespace
