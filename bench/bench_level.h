#pragma once
// A level started the way the game starts it, for the benchmarks that time level frames
// (level_frame, level_budget): its own data folder, a fixed seed, the scene registry, and the car
// driven either on full throttle or by the game's own bot.
#include <filesystem>
#include <string>

#include "content/scenes.h"
#include "driving/car_controller.h"
#include "driving/drive_bot.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/core.h"
#include "platform/ui/canvas.h"
#include "profile/new_player.h"

namespace rov::bench {

struct BenchLevel {
    std::string dir;
    Engine engine;
    bool gas = false;
    BenchLevel(int level, int vehicle, const std::string& tag) {
        dir = (std::filesystem::temp_directory_path() / ("rovanta-bench-" + tag)).string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir;
        Prefs::Open(dir + "/prefs.json");
        Random::InitState(5);
        Canvas::SetScreenSize(1280, 720);
        SceneManager::ClearRegistry();
        content::RegisterScenes();
        content::LaunchOptions launch;
        launch.play = content::Play{level, vehicle, 1};
        content::StartFirstScene(launch);
    }
    ~BenchLevel() {
        SceneManager::ClearRegistry();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    BenchLevel(const BenchLevel&) = delete;
    BenchLevel& operator=(const BenchLevel&) = delete;

    void Ticks(int n, double dt) {
        for (int i = 0; i < n; ++i) engine.Tick(dt);
    }
    // Full throttle from now on.
    void Throttle() {
        if (auto* bridge = FindObjectOfType<GetCarController>()) bridge->Drive();
    }
    // God mode, so the car neither stalls nor dies over a long measurement. A new player has
    // only a few seconds of god time, so the bench player is given plenty first (without it the
    // mode ends during the warm-up and the car runs dry or lands on its roof while timed).
    void God() {
        if (NewPlayer* p = NewPlayer::instance.get())
            if (p->godMode < 3600.0f) p->CreditGodMode(3600.0f);
        if (CarController* car = CarController::instance.get())
            if (!car->isGod)
                if (auto* bridge = FindObjectOfType<GetCarController>()) bridge->ToggleGod();
    }
    // Sounds are made on their first play; a first play inside the timed frames would time the
    // synthesiser, not the frame. Makes every clip the game knows now.
    static void MakeSounds() {
        for (const std::string& name : SoundBank::Names()) SoundBank::Get(name);
    }
    // The bot's decision for the next frame (it casts rays of its own; keep it outside timings).
    void Pedals() {
        if (CarController* car = CarController::instance.get()) {
            DrivePedals p = DecideDrive(*car, gas);
            if (p.gas != gas) {
                if (p.gas)
                    car->IsDriving();
                else {
                    car->StopDriving();
                    car->IsNeutral();
                }
                gas = p.gas;
            }
        }
    }
    // One bot-driven frame of exactly one fixed step.
    void BotFrame() {
        Pedals();
        engine.Tick(0.02);
    }
};

}  // namespace rov::bench
