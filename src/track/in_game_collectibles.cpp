#include "track/in_game_collectibles.h"

#include "platform/ui/text.h"
#include "profile/new_player.h"
#include "track/collectibles_manager.h"

namespace rov {

void InGameCollectiblesManager::Start() {
    for (Text* t : {CoinTextMain.get(), GemTextMain.get(), BoostTextMain.get()})
        if (t) t->text = zero;
    if (GodTextMain) GodTextMain->text = "0.00";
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
    if (!p) return;
    if (CoinTextMain) CoinTextMain->text = counters::FormatCount(p->coins);
    if (GemTextMain) GemTextMain->text = counters::FormatCount(p->gems);
    if (GodTextMain) GodTextMain->text = counters::FormatSeconds(p->godMode, decimalSeparator);
    if (BoostTextMain) BoostTextMain->text = counters::FormatCount(p->boost);
}

}  // namespace rov
