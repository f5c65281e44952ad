/*
 * Shows the same balances as the garage's counters during a level, using the shared counters
 * functions: start texts first, then live values each frame once the coroutine has found the
 * profile.
 */
#include "track/in_game_collectibles.h"

#include "platform/ui/text.h"
#include "profile/new_player.h"
#include "track/collectibles_manager.h"

namespace rov {

void InGameCollectiblesManager::Start() {
    counters::ShowStart({CoinTextMain.get(), GemTextMain.get(), GodTextMain.get(), BoostTextMain.get()},
                        zero);
    decimalSeparator = counters::CultureDecimalSeparator();
    StartCoroutine(GetNewPlayerInstance());
}

Routine InGameCollectiblesManager::GetNewPlayerInstance() {
    while (!newPlayer) {
        newPlayer = NewPlayer::instance;
        co_await NextFrame{};
    }
}

void InGameCollectiblesManager::Update() {
    Refresh();
}

void InGameCollectiblesManager::Refresh() {
    NewPlayer* p = newPlayer.get();
    // Until the profile is found the start texts stay in place.
    if (!p) return;
    counters::ShowBalance({CoinTextMain.get(), GemTextMain.get(), GodTextMain.get(), BoostTextMain.get()}, *p,
                          decimalSeparator);
}

}  // namespace rov
