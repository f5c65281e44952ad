#include "content/scenes.h"

#include <cstdio>

#include "content/collider_gizmos.h"
#include "content/demo_scene.h"
#include "content/gallery.h"
#include "content/terrain_view.h"
#include "platform/core/core.h"
#include "platform/input/script.h"

namespace rov::content {

void RegisterScenes() {
    SceneManager::ClearRegistry();
    // Until the start-up scene exists, scene 0 is the driving demo.
    SceneManager::Register(0, "demo", [] {
        BuildDemoScene();
        BuildGizmoView();
    });
    SceneManager::Register(-1, "gallery", [] { BuildGalleryScene(); });
    SceneManager::Register(-2, "terrainpreview", [] { BuildTerrainPreviewScene(); });
}

void RegisterScriptCommands(ScriptRunner& /*runner*/) {}

bool StartFirstScene(const LaunchOptions& options) {
    if (options.play) {
        std::fprintf(stderr, "rovanta: --play needs the level scenes, which this build does not have yet\n");
        return false;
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

nlohmann::json RunSummary() {
    nlohmann::json j;
    Scene s = SceneManager::GetActiveScene();
    j["scene"] = s.buildIndex;
    if (s.name == "demo") j["carX"] = DemoCarX();
    return j;
}

}  // namespace rov::content
