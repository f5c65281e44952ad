/*
 * Keeps one manager across scenes and reacts to the back key, backgrounding and quitting. Awake
 * decides which instance stays; the later callbacks check instance first, so a rejected duplicate
 * does nothing. Both the back key and a switch to the background can end in HandlePause, which
 * pauses, offers to quit or does neither, then saves. hidOverlay, set at the end of HideOverlay,
 * gates the quit offer and the save on quitting. Two routines run across frames: one hides the
 * overlay, the other looks for the ban window.
 */
#include "driving/game_manager.h"

#include "online/banned_window_host.h"
#include "online/database_manager.h"

#include "driving/car_controller.h"
#include "driving/exit_menu.h"
#include "platform/core/singleton.h"
#include "platform/input/input.h"
#include "platform/ui/animator.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {
namespace {

void PlayState(const std::string& object, const std::string& state) {
    if (GameObject* go = GameObject::Find(object))
        if (auto* a = go->GetComponent<Animator>()) a->Play(state);
}

}  // namespace

void GameManager::Awake() {
    if (!KeepSingleInstance(this)) return;
    CatalogueObjects::Register(this, this);
    // Lends out the address of a member, so OnDestroy must take it back before this object goes.
    DatabaseManager::checkedReferralsFlag = &checkedReferrals;
}

void GameManager::OnDestroy() {
    if (instance.get() != this) return;
    CatalogueObjects::Unregister(this);
    if (DatabaseManager::checkedReferralsFlag == &checkedReferrals)
        DatabaseManager::checkedReferralsFlag = nullptr;
    instance = nullptr;
}

void GameManager::OnEnable() {
    // Enabling the manager again must not repeat the draw or the search.
    if (instance.get() != this || drewLuck_) return;
    DrawLuck(TodayDayOfYear());
    StartCoroutine(FindBanWindow());
}

int GameManager::TodayDayOfYear() {
    return dayOfYearSource ? dayOfYearSource() : luck::LocalDayOfYear();
}

void GameManager::DrawLuck(int dayOfYear) {
    drewLuck_ = true;
    // The day is the seed, so each start on the same day of the year gives the same sequence.
    random.Seed(static_cast<uint64_t>(dayOfYear));
    luck = luck::Draw(dayOfYear);
}

void GameManager::Update() {
    if (instance.get() != this) return;
    if (!Input::backKeyPressed()) return;
    // The handler may take the key only when no car exists; in a level the key goes straight to
    // pausing.
    if (!CarController::instance && backKeyHandler && backKeyHandler()) return;
    HandlePause();
}

void GameManager::OnApplicationPause(bool paused) {
    // Coming back to the foreground changes nothing here.
    if (instance.get() != this || !paused) return;
    HandlePause();
}

void GameManager::HandlePause() {
    CarController* car = CarController::instance.get();
    // A paused or dead car is left alone, so a second back key does not resume the run.
    if (car && !car->isPaused && !car->hasDied) {
        if (auto* bridge = FindObjectOfType<GetCarController>()) {
            bridge->PauseGame();
        } else {
            car->SetIsPaused(true);
        }
        PlayState("PauseUI", "PauseUIAwake");
        PlayState("GameUI", "GameUISleep");
    }
    if (!GameObject::Find("ScrollShopGems") && !car && hidOverlay) {
        if (GameObject* exit = GameObject::Find("ExitUI"))
            if (auto* menu = exit->GetComponent<ExitMenu>()) menu->ShowWindow();
    }
    // Reached in every case, so a key press that pauses nothing still saves.
    SaveSystem::Save();
}

void GameManager::OnApplicationQuit() {
    if (instance.get() != this) return;
    // Before the garage's first overlay has gone the start-up may still be settling the
    // profile: nothing is saved then.
    if (NewPlayer::instance && hidOverlay) SaveSystem::Save();
}

void GameManager::StartCounting(float seconds) {
    StartCoroutine(HideOverlay(seconds));
}

void GameManager::HideObject(const std::string& name) {
    if (GameObject* go = GameObject::Find(name)) go->SetActive(false);
}

Routine GameManager::HideOverlay(float seconds) {
    if (NewPlayer* p = NewPlayer::instance.get()) p->SetBuyableItems();
    co_await Seconds{seconds};
    if (!overlay) overlay = GameObject::Find("OverlayBossPanel");
    HideObject("ScrollCharacters");
    HideObject("ScrollLevels");
    if (overlay) overlay->SetActive(false);
    // Set last: from here on the quit offer, the save on quitting and the overlay's own short path
    // are open.
    hidOverlay = true;
}

void GameManager::UseBanInfo() {
    StartCoroutine(FindBanWindow());
}

// Retries once per frame until a host is found, then shows its window once and ends. Without a
// profile the ban count passed is 0.
Routine GameManager::FindBanWindow() {
    for (;;) {
        // A level has no host: skip the name search over every object then, frame after frame.
        if (GameObject* go = BannedWindowHost::alive > 0 ? GameObject::Find("VersionControlUI") : nullptr) {
            for (const auto& c : go->components()) {
                if (auto* host = dynamic_cast<BannedWindowHost*>(c.get())) {
                    NewPlayer* p = NewPlayer::instance.get();
                    host->ShowBannedWindow(p ? p->bans : 0);
                    co_return;
                }
            }
        }
        co_await NextFrame{};
    }
}

void GameManager::SetLanguage(const std::string& language) {
    if (NewPlayer* p = NewPlayer::instance.get()) p->language = language;
}

void GameManager::RestartTutorial() {
    if (NewPlayer* p = NewPlayer::instance.get()) p->tutorialDone = false;
}

}  // namespace rov
