#include "presentation/scene_master.h"

#include "platform/core/core.h"

namespace rov {

void SceneMaster::ReloadScene() {
    Time::timeScale = 1.0f;
    // With ads allowed the banner is hidden and a rewarded video loaded here; the ad player
    // that does it is not part of this build.
    Scene active = SceneManager::GetActiveScene();
    if (!active.IsValid()) {
        Log::Warning("restart asked for with no scene loaded");
        return;
    }
    SceneManager::LoadScene(active.name);
}

void SceneMaster::LoadMenu() {
    Time::timeScale = 1.0f;
    SceneManager::LoadScene(kGarageScene);
}

}  // namespace rov
