// Drawn frames of the garage and of a level in the software renderer (the headless path, and
// what a machine without a GPU pays), at 1280x720 and 1920x1080, next to a clear+present of the
// same size. Goals: garage <= 6 ms and level <= 8 ms at 720p; both <= 14 ms at 1080p.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "driving/car_controller.h"
#include "platform/core/core.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"

using namespace rov;

namespace {

enum Scene { kClear = 0, kGarage = 1, kLevel = 2 };

struct Drawn {
    std::string dir;
    Engine engine;
    std::unique_ptr<Renderer> renderer;
    Drawn(Scene scene, int w, int h) {
        dir = (std::filesystem::temp_directory_path() / ("rovanta-bench-draw-" + std::to_string(scene)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir;
        Prefs::Open(dir + "/prefs.json");
        Random::InitState(5);
        renderer = Renderer::CreateOffscreen(w, h);
        engine.AddSystem(renderer.get());
        Canvas::SetScreenSize(w, h);
        SceneManager::ClearRegistry();
        content::RegisterScenes();
        if (scene == kClear) {
            auto* go = GameObject::Create("Main Camera");
            go->tag = "MainCamera";
            go->transform()->localPosition = {0, 0, -10};
            go->AddComponent<Camera>();
        } else if (scene == kGarage) {
            content::StartFirstScene({});
            for (int i = 0; i < 1200 && SceneManager::GetActiveScene().buildIndex != 1; ++i)
                engine.Tick(1.0 / 60);
            for (int i = 0; i < 150; ++i) engine.Tick(1.0 / 60);  // the opening overlay goes
        } else {
            content::LaunchOptions launch;
            launch.play = content::Play{1, 1, 1};
            content::StartFirstScene(launch);
            for (int i = 0; i < 120; ++i) engine.Tick(1.0 / 60);
            if (auto* bridge = FindObjectOfType<GetCarController>()) bridge->Drive();
        }
        renderer->SetAlwaysDraw(true);
        for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60);  // every picture painted, glyphs cached
    }
    ~Drawn() {
        renderer.reset();
        SceneManager::ClearRegistry();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
};

// Args: scene (0 clear+present, 1 garage, 2 level 1), width, height.
void BM_DrawnFrame(benchmark::State& state) {
    Drawn d(static_cast<Scene>(state.range(0)), static_cast<int>(state.range(1)),
            static_cast<int>(state.range(2)));
    for (auto _ : state) d.engine.Tick(1.0 / 60);
    state.counters["scene"] = static_cast<double>(SceneManager::GetActiveScene().buildIndex);
}
BENCHMARK(BM_DrawnFrame)
    ->Args({kClear, 1280, 720})
    ->Args({kGarage, 1280, 720})
    ->Args({kLevel, 1280, 720})
    ->Args({kClear, 1920, 1080})
    ->Args({kGarage, 1920, 1080})
    ->Args({kLevel, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
