#pragma once
// The level's balance counters (coins, gems, god-mode seconds, boosts), rising live as pickups
// credit the profile. Same rules as the garage's counters.
#include "platform/core/core.h"

namespace rov {

class NewPlayer;
class Text;

class InGameCollectiblesManager : public Component {
    ROV_COMPONENT(InGameCollectiblesManager)
  public:
    Ref<Text> CoinTextMain;
    Ref<Text> GemTextMain;
    Ref<Text> GodTextMain;
    Ref<Text> BoostTextMain;
    std::string zero = "0";
    // The culture's decimal separator (from the locale, not the game's language), read at start.
    char decimalSeparator = '.';
    Ref<NewPlayer> newPlayer;

    void Start() override;
    void Update() override;
    Routine GetNewPlayerInstance();
    void Refresh();
};

}  // namespace rov
