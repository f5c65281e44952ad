#pragma once
// The garage menu's referral bookkeeping in the realtime database. Both sides of an invitation:
//   - the inviter: once per process, every entry under its own "referrals" node that reads
//     "rewardAvailable": "yes" pays 50 000 coins, and is then overwritten with "no";
//   - the invited player (started through a link naming someone else): unless its own
//     "referStatus" node already has a child, it files "yes" under the inviter's "referrals",
//     is paid 50 000 coins and marks "referStatus".
// Database completions may arrive on a worker thread; they are handed to the main thread, where
// the routines below read them once per frame (once per second for the inviter's snapshot).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "online/version_control_menu.h"
#include "platform/core/gameobject.h"
#include "platform/core/routine.h"

namespace rov {

class DatabaseManager : public Component {
    ROV_COMPONENT(DatabaseManager)
  public:
    static constexpr std::int64_t kReferralCoins = 50000;

    // False while the clean-up of paid entries runs.
    bool routineAvailable = true;
    // The message window, found once the menu has built it.
    Ref<VersionControlMenu> versionControlMenu;
    // Invited users paid by the current check.
    std::vector<std::string> ids;
    // The inviter's "referrals" node once read (null when the node is empty).
    std::optional<nlohmann::json> dataSnapshot;
    // The amount being paid.
    std::int64_t coins = 0;
    // False while a payment sequence runs.
    bool testRut = true;

    // Where a check without a long-lived game manager keeps "inviter checked in this process"
    // (tests, tools); the game keeps it in GameManager::checkedReferrals, whose address the game
    // manager hands in here while it lives.
    static inline bool checkedReferralsFallback = false;
    static inline bool* checkedReferralsFlag = nullptr;

    void Start() override;

    Routine FindVersionContrulMenu();
    // Inviter side.
    void DEBUGCheck();
    Routine CheckSnapShot();
    Routine Sequence();
    Routine ProcessData();
    Routine AwardCoins();
    Routine DEBUGDeleteAll();
    // Invited side.
    Routine DEBUGAdd();
    void DEBUGAddReferredStatus();

    static std::string ReferralsPath(const std::string& inviter);
    static std::string ReferralEntryPath(const std::string& inviter, const std::string& invited);
    static std::string ReferStatusPath(const std::string& uid);

  private:
    // Credits the profile and saves it; false (logged) when there is no profile to pay.
    bool PayProfile(std::int64_t amount);
    void ShowReferralWindow(std::int64_t amount);
};

}  // namespace rov
