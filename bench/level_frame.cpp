// One frame of level 1 (physics step, car, driver, gauges, camera, HUD logic, terrain streaming)
// against the bare b2World::Step of the very same bodies. Nothing is drawn: the headless game
// only draws frames that are asked for, so this is the cost every simulated frame pays.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <filesystem>

#include "content/level_scene.h"
#include "content/scenes.h"
#include "driving/car_controller.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/ui/canvas.h"

using namespace rov;

namespace {

struct LevelWorld {
    std::string dir = (std::filesystem::temp_directory_path() / "rovanta-bench-level").string();
    Engine engine;
    LevelWorld() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir;
        Prefs::Open(dir + "/prefs.json");
        Random::InitState(5);
        Canvas::SetScreenSize(1280, 720);
        content::RegisterScenes();
        content::LaunchOptions launch;
        launch.play = content::Play{1, 1, 1};
        content::StartFirstScene(launch);
        // Let the car land and get going.
        for (int i = 0; i < 120; ++i) engine.Tick(1.0 / 60);
    }
    ~LevelWorld() {
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    // Keeps the car driving so the frame has a moving car, streaming terrain and live contacts.
    void Throttle() {
        if (auto* bridge = FindObjectOfType<GetCarController>()) bridge->Drive();
    }
};

void BM_LevelFrame(benchmark::State& state) {
    LevelWorld w;
    w.Throttle();
    for (auto _ : state) w.engine.Tick(0.02);  // one fixed step per frame, like the bare side
    state.counters["bodies"] = static_cast<double>(PhysicsWorld::Get().bodyCount());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_BareBox2DStepOfTheLevel(benchmark::State& state) {
    LevelWorld w;
    w.Throttle();
    b2World* world = PhysicsWorld::Get().b2world();
    for (auto _ : state) world->Step(0.02f, 8, 3);
    state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
}
BENCHMARK(BM_BareBox2DStepOfTheLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
