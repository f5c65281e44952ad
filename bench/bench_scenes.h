#pragma once
// The garage, a level or an empty scene set up for drawn-frame benchmarks (draw_scenes,
// window_frames): own data folder, fixed seed, every picture painted and the glyphs cached.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "driving/car_controller.h"
#include "platform/core/core.h"
#include "platform/render/render.h"
#include "platform/ui/canvas.h"

namespace rov::bench {

enum BenchScene { kClear = 0, kGarage = 1, kLevel = 2 };

struct Drawn {
    std::string dir;
    Engine engine;
    std::unique_ptr<Renderer> renderer;
    // windowed: the game's own window renderer (GPU, or whatever SDL finds), else offscreen.
    Drawn(BenchScene scene, int w, int h, bool windowed) {
        dir = (std::filesystem::temp_directory_path() / ("rovanta-bench-draw-" + std::to_string(scene)))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir;
        Prefs::Open(dir + "/prefs.json");
        Random::InitState(5);
        renderer = windowed ? Renderer::CreateWindowed("bench", w, h) : Renderer::CreateOffscreen(w, h);
        if (!renderer) std::abort();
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
        if (renderer) renderer->SetAlwaysDraw(true);
        for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60);  // every picture painted, glyphs cached
    }
    ~Drawn() {
        renderer.reset();
        SceneManager::ClearRegistry();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace rov::bench
