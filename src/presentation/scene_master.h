#pragma once
// Scene switching for the menus' buttons: restart the level being played, go back to the garage.
// Starting the selected level from the garage joins these with the garage screens.
#include "platform/core/gameobject.h"

namespace rov {

class SceneMaster : public Component {
    ROV_COMPONENT(SceneMaster)
  public:
    static constexpr int kGarageScene = 1;

    // Time runs again (a paused level restarts at normal speed), then the active scene loads anew.
    void ReloadScene();
    // Time runs again, then the garage loads.
    void LoadMenu();
};

}  // namespace rov
