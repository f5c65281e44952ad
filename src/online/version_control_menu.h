#pragma once
// The garage menu's message window, a component on the object named "VersionControlUI".
//
// SEED, to be finished by the garage/online window work: only the states and the two calls the
// version check makes are here, and they only record the state. The texts in the profile's
// language, the "Awake"/"Sleep" animation, the button and the other Show... calls belong to
// that work, which replaces these inline bodies.
#include "platform/core/gameobject.h"

namespace rov {

class VersionControlMenu : public Component {
    ROV_COMPONENT(VersionControlMenu)
  public:
    enum class State : int {
        Update = 0,
        InternetConnection = 1,
        RewardReferral = 2,
        Clone = 3,
        Ban = 4,
        Root = 5
    };

    static constexpr const char* kObjectName = "VersionControlUI";

    State state = State::Update;

    // Virtual so a test can stand in for the window and see what was asked of it.
    virtual void ShowUpdateWindow() { state = State::Update; }
    virtual void ShowConnectionWindow() { state = State::InternetConnection; }

    // The window in the loaded scenes, or null when the menu has none.
    static VersionControlMenu* Find() {
        GameObject* go = GameObject::Find(kObjectName);
        return go ? go->GetComponent<VersionControlMenu>() : nullptr;
    }
};

}  // namespace rov
