#pragma once
// The garage's small windows run by the game manager: the quit confirmation and the opening
// overlay that hides the character and level lists once the garage has settled.
#include <functional>

#include "platform/core/gameobject.h"
#include "platform/ui/animator.h"

namespace rov {

class ExitMenu : public Component {
    ROV_COMPONENT(ExitMenu)
  public:
    Ref<Animator> animator;

    void ShowWindow();
    void ResumeGame();
    void ExitGame();
};

class OverlayBoss : public Component {
    ROV_COMPONENT(OverlayBoss)
  public:
    // What the garage asks of the ad player when ads are allowed; the ad player installs these.
    struct AdRequests {
        std::function<void()> requestBanner;
        std::function<void()> showInterstitial;
    };
    static inline AdRequests ads;

    void Start() override;
    // Hides the two lists and, last, the overlay itself.
    void HideScrolls();
};

}  // namespace rov
