#pragma once
// The live profile: currencies, ownership, play-time and event counters, ban count and account
// id, one long-lived instance across scene loads. Currencies change only through the credit and
// debit operations below, which keep the anti-tamper guard in step.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/routine.h"
#include "profile/records.h"
#include "profile/status_label.h"

namespace rov {

class ApproveValues;

class NewPlayer : public Component {
    ROV_COMPONENT(NewPlayer)
  public:
    static inline Ref<NewPlayer> instance;
    // "English" or "Romanian" from the command line; empty = the device language.
    static inline std::string languageOverride;

    std::int64_t coins = 0;
    std::int32_t gems = 0;
    std::int32_t allGems = 0;
    std::int32_t decGems = 0;
    std::int32_t boost = 0;
    float godMode = 0;
    std::string id;
    bool tutorialDone = false;
    SharedArray<bool> vehicle{VariablesNamespace::NUMBEROFVEHICLES, false};
    SharedArray<bool> character{VariablesNamespace::NUMBEROFCHARACTERS, false};
    SharedArray<bool> level{VariablesNamespace::NUMBEROFLEVELS, false};
    std::string key;
    float TotalPlayTime = 0;
    float TotalPlayTimeNovember = 0;
    float TotalPlayTimeDecember = 0;
    std::int32_t bans = 0;
    std::optional<std::string> versionNumber;
    std::int64_t dailyCoins = 0;
    std::int64_t dailyGems = 0;
    std::int64_t nov2Coins = 0;
    std::int64_t dec2Coins = 0;

    std::string language = "English";
    StatusLabel ERRORTEXT;
    // Set when the signed-in account is not the profile's; nothing is saved while it is.
    bool cloneAccount = false;

    void Awake() override;
    void Start() override;

    void SetValues(const NewPlayerData& record);
    void SetValuesDefault();
    void SetValuesDefaultForBan(int count);
    void UpdateKey();

    // Currency operations. A coin credit also counts towards the current event (dec2Coins).
    // Debits refuse (and change nothing) when the balance is short; every operation refuses
    // while a value has been tampered with, which the guard's next check then resets.
    bool CreditCoins(std::int64_t amount);
    bool DebitCoins(std::int64_t amount);
    bool CreditGems(std::int32_t amount);
    bool DebitGems(std::int32_t amount);
    bool CreditBoost(std::int32_t amount);
    bool DebitBoost(std::int32_t amount);
    bool CreditGodMode(float seconds);
    // Spends god-mode time; the balance never goes below 0. Returns false only when refused.
    bool DebitGodMode(float seconds);

    // Marks which purchase tiles of the loaded scenes are owned; the tiles it found stay in
    // buyableItems. The tiles belong to the garage, which installs the marking (markBuyableItems).
    std::vector<Ref<Component>> buyableItems;
    static inline std::function<std::vector<Ref<Component>>(NewPlayer&)> markBuyableItems;
    void SetBuyableItems() {
        buyableItems = markBuyableItems ? markBuyableItems(*this) : std::vector<Ref<Component>>{};
    }

    // The reset after a manipulated currency: ban count up, a new profile saved at once, then
    // every vehicle, character and level back to defaults.
    void ResetForCheating();

    // The start-up load: picks the local copy or the player's cloud copy (more total play time
    // wins, a tie keeps the local one), brings the catalogue from the same side, makes a new
    // profile when there is neither, restores the selection and opens the garage. Progress codes
    // go to ERRORTEXT; when the start-up stalls the label shows the step reached.
    Routine LoadNewPlayerData();
    static constexpr int kGarageScene = 1;
    // Seconds the title stays up after the load, before the garage opens.
    static constexpr float kGarageDelay = 2.0f;
    // The load's copies: the local file and the downloaded cloud copy (none when absent or
    // unreadable), and the catalogue index being downloaded.
    std::optional<NewPlayerData> auxLocal;
    std::optional<NewPlayerData> auxCloud;
    int i = 0;

    ApproveValues* guard() const;
    // Language rule: "Romanian" stays Romanian, anything else is English.
    static std::string ChooseLanguage(const std::string& systemLanguage, const std::string& override);

  private:
    Routine CountPlayTime();
    // Downloads every catalogue record the cloud copy lists; `codes` reports each step.
    Routine DownloadCloudCatalogue(bool codes);
    void ApplyDefaults(int banCount);
    bool Guarded(int currency, const std::function<bool()>& change);

    Ref<ApproveValues> guard_;
};

}  // namespace rov
