#pragma once
// The garage's account label: the signed-in player's name and user id, the id hidden as stars
// until the player asks to see it, and an offline note in the profile's language otherwise.
#include <string>

#include "platform/core/gameobject.h"

namespace rov {

class Text;

class DEBUGONLY : public Component {
    ROV_COMPONENT(DEBUGONLY)
  public:
    Ref<Text> AUTHSTATUS;   // the account name line
    Ref<Text> AUTHSTATUS2;  // the account id line
    bool hidden = true;     // show the id as stars

    void Update() override;
    // The show/hide button: flips between stars and the plain id.
    void HideName();

    // The game services' player is signed in and a cloud user id is known.
    static bool SignedIn();
    // "no internet connection" / "fara conexiune la internet" by language; empty for others.
    static std::string OfflineText(const std::string& language);
};

}  // namespace rov
