/*
 * Carries out the menu buttons' scene changes. Each path sets the time scale back to 1 before it
 * asks for a scene, so a pause does not carry over, and the level start and restart also send the
 * ad hooks their requests while ads are allowed.
 */
#include "presentation/scene_master.h"

#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/services.h"
#include "profile/selector_manager.h"

namespace rov {
namespace {

void Call(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

bool SceneMaster::LoadSelectedLevel() {
    const SelectorManager* sel = SelectorManager::instance.get();
    if (!sel || sel->vehicleID == 0 || sel->characterID == 0 || sel->levelID == 0) return false;
    const int scene = sel->levelID + 1;
    // Checked before the database, the ads and the clock are touched, so a refused start leaves
    // the garage as it was. Level 1 maps to scene 2, since scene 1 is the garage.
    if (!SceneManager::Has(scene)) {
        Log::Warning("level {} has no scene to load; staying in the garage", sel->levelID);
        return false;
    }
    if (auto database = Services::Get().database) database->GoOffline();
    if (ConnectionManager::AdsAllowed()) {
        Call(ads.hideBanner);
        Call(ads.loadInterstitial);
        Call(ads.loadRewardedVideo);
    }
    Time::timeScale = 1.0f;
    SceneManager::LoadSceneAsync(scene);
    return true;
}

void SceneMaster::ReloadScene() {
    Time::timeScale = 1.0f;
    if (ConnectionManager::AdsAllowed()) {
        Call(ads.hideBanner);
        Call(ads.loadRewardedVideo);
    }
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
