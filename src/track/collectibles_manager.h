#pragma once
// The garage's balance counters: coins, gems, god-mode seconds and boosts, refreshed every frame
// from the live profile once it exists. The formatting helpers are shared with the in-level
// counters.
#include <cstdint>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/routine.h"

namespace rov {

class NewPlayer;
class Text;

namespace counters {
// "0" for 0 or less, otherwise the whole number with its digits grouped by three with spaces
// (1 234 567).
std::string FormatCount(std::int64_t value);
// Two decimals with the given separator, then "s": 5.00s or 5,00s.
std::string FormatSeconds(float seconds, char decimalSeparator);
// The decimal separator of the device's number culture, from LC_ALL, LC_NUMERIC or LANG (the first
// one set), by the locale's language and region; "." when unknown.
char CultureDecimalSeparator();
// The same for one locale name such as "ro_RO.UTF-8" or "en_US".
char DecimalSeparatorOfLocale(const std::string& locale);

// The four balance texts of a counters row (any may be missing), shown as at start (`zero` and
// "0.00") or from the live profile.
struct BalanceTexts {
    Text* coins = nullptr;
    Text* gems = nullptr;
    Text* godMode = nullptr;
    Text* boosts = nullptr;
};
void ShowStart(const BalanceTexts& texts, const std::string& zero);
void ShowBalance(const BalanceTexts& texts, const NewPlayer& player, char decimalSeparator);
}  // namespace counters

class CollectiblesManager : public Component {
    ROV_COMPONENT(CollectiblesManager)
  public:
    Ref<Text> CoinTextMain;
    Ref<Text> GemTextMain;
    Ref<Text> GodTextMain;
    Ref<Text> BoostTextMain;
    std::string zero = "0";
    // The culture's decimal separator, read when the counters start.
    char decimalSeparator = '.';
    Ref<NewPlayer> newPlayer;

    void Start() override;
    void Update() override;
    Routine GetNewPlayerInstance();
};

}  // namespace rov
