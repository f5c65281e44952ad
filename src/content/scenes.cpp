/*
 * Fills the scene registry, chooses which scene a run opens with, and describes the state at the
 * end of it as JSON. RegisterScenes has to run before StartFirstScene, which loads from that
 * registry by index or name. The summary reads whatever live objects the active scene has left
 * behind.
 */
#include "content/scenes.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "content/collider_gizmos.h"
#include "content/demo_scene.h"
#include "content/gallery.h"
#include "content/garage_scene.h"
#include "content/level_scene.h"
#include "content/live_counts.h"
#include "content/startup_scene.h"
#include "content/terrain_view.h"
#include "content/test_ground.h"
#include "driving/car_controller.h"
#include "driving/drive_bot.h"
#include "platform/core/core.h"
#include "platform/input/script.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/variables_namespace.h"

namespace rov::content {

// Clearing the registry first lets this be called again without old entries staying. Dev scenes
// take negative indexes, so they can't collide with the levels, which count up from 2. Each
// level's builder captures its number by value because it runs after the loop has ended.
void RegisterScenes() {
    SceneManager::ClearRegistry();
    SceneManager::Register(0, "Startup", [] { BuildStartupScene(); });
    SceneManager::Register(1, "Garage", [] { BuildGarageScene(); });
    SceneManager::Register(-4, "demo", [] {
        BuildDemoScene();
        BuildGizmoView();
    });
    SceneManager::Register(-1, "gallery", [] { BuildGalleryScene(); });
    SceneManager::Register(-2, "terrainpreview", [] { BuildTerrainPreviewScene(); });
    SceneManager::Register(-3, "testground", [] { BuildTestGround(); });
    // Levels 1..NUMBEROFLEVELS are scenes 2 onwards.
    for (int level = 1; level <= VariablesNamespace::NUMBEROFLEVELS; ++level)
        SceneManager::Register(level + 1, "Level" + std::to_string(level),
                               [level] { BuildLevelScene(level); });
}

void RegisterScriptCommands(ScriptRunner& runner) {
    RegisterDriveCommand(runner);
    RegisterLiveCountCommand(runner);
}

// A play request wins over a scene name, and scene 0 is the default. The language override is set
// before any load, so it applies on all three paths.
bool StartFirstScene(const LaunchOptions& options) {
    if (!options.lang.empty()) NewPlayer::languageOverride = options.lang;
    if (options.play) {
        // Straight into a level on the current profile's records, skipping start-up and garage.
        EnsureLongLivedObjects();
        if (auto* sel = SelectorManager::instance.get()) {
            sel->levelID = options.play->level;
            sel->vehicleID = options.play->vehicle;
            sel->characterID = options.play->character;
        }
        // Level n is registered at index n + 1, so level 3 loads scene 4.
        return SceneManager::LoadScene(options.play->level + 1);
    }
    if (!options.scene.empty()) {
        if (!SceneManager::Has(options.scene)) {
            std::fprintf(stderr, "rovanta: unknown scene '%s'\n", options.scene.c_str());
            return false;
        }
        return SceneManager::LoadScene(options.scene);
    }
    return SceneManager::LoadScene(0);
}

// Keys depend on what is alive: without a car or a profile their keys are left out, so a reader
// must not expect them in every summary.
nlohmann::json RunSummary() {
    nlohmann::json j;
    Scene s = SceneManager::GetActiveScene();
    j["scene"] = s.buildIndex;
    if (s.name == "demo") j["carX"] = DemoCarX();
    if (auto* car = CarController::instance.get()) {
        j["distance"] = car->distanceTraveled;
        j["maxDistance"] = car->maxDistance;
        j["coins"] = car->coins;
        j["airTimeTotal"] = car->airTimeTotal;
        j["died"] = car->hasDied;
        j["god"] = car->isGod;
    }
    AddLiveCounts(j);
    if (auto* p = NewPlayer::instance.get())
        j["profile"] = {{"coins", p->coins}, {"gems", p->gems}, {"boost", p->boost}, {"godMode", p->godMode}};
    return j;
}

}  // namespace rov::content
