/*
 * Plays the quit window's animator states and, when the garage starts, picks who removes the
 * opening overlay.
 */
#include "driving/exit_menu.h"

#include "driving/game_manager.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"

namespace rov {

void ExitMenu::ShowWindow() {
    if (animator) animator->Play("Awake");
}

void ExitMenu::ResumeGame() {
    if (animator) animator->Play("Sleep");
}

void ExitMenu::ExitGame() {
    Application::Quit();
}

void OverlayBoss::Start() {
    // Once the manager has hidden an overlay, later ones hide themselves after half a second; the
    // first is left to the manager's one-second countdown.
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->hidOverlay) {
        Invoke([this] { HideScrolls(); }, 0.5f, "HideScrolls");
    } else if (gm) {
        gm->StartCounting(1.0f);
    } else {
        Log::Warning("garage overlay without a game manager: it stays up");
    }
}

void OverlayBoss::HideScrolls() {
    GameManager::HideObject("ScrollCharacters");
    GameManager::HideObject("ScrollLevels");
    if (ConnectionManager::AdsAllowed()) {
        // Either request is skipped while nothing has been installed for it.
        if (ads.requestBanner) ads.requestBanner();
        // One return to the garage in three shows an interstitial.
        if (Random::Range(0, 3) == 0 && ads.showInterstitial) ads.showInterstitial();
    }
    gameObject()->SetActive(false);
}

}  // namespace rov
