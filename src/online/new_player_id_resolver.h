#pragma once
// The account check of the garage: binds a profile without an account to the signed-in one, and
// when the profile belongs to another account stops all saving (cloneAccount) and tells the
// player. Runs when its object is created; does nothing unless fully signed in.
#include "platform/core/gameobject.h"

namespace rov {

class NewPlayerIDResolver : public Component {
    ROV_COMPONENT(NewPlayerIDResolver)
  public:
    enum class Outcome { NotSignedIn, Bound, Matches, Clone };

    void Awake() override { Resolve(); }

    // The check itself, on the live profile and connection state.
    static Outcome Resolve();
};

}  // namespace rov
