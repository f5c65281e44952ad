#pragma once
// Scene switching for the menus' buttons: start the level chosen in the garage, restart the level
// being played, go back to the garage.
#include <functional>

#include "platform/core/gameobject.h"

namespace rov {

class SceneMaster : public Component {
    ROV_COMPONENT(SceneMaster)
  public:
    static constexpr int kGarageScene = 1;

    // What a scene switch asks of the ad player while ads are allowed; the ad player installs
    // these (unset ones are skipped).
    struct AdRequests {
        std::function<void()> hideBanner;
        std::function<void()> loadInterstitial;
        std::function<void()> loadRewardedVideo;
    };
    static inline AdRequests ads;

    // Starts level levelID (scene levelID + 1) at normal speed. Does nothing while the vehicle,
    // driver or level choice is 0 (a new player owns no vehicle yet). Takes the realtime database
    // offline first: the run's score reporting brings it back when it needs it. Returns whether
    // a load was asked for.
    bool LoadSelectedLevel();
    // Time runs again (a paused level restarts at normal speed), then the active scene loads anew.
    void ReloadScene();
    // Time runs again, then the garage loads.
    void LoadMenu();
};

}  // namespace rov
