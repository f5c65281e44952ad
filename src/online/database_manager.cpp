/*
 * Pays referral coins on both sides of an invitation, using entries in the online database. A
 * visit with no received referral acts as the inviter: it reads the player's own invitations, adds
 * up the open ones, pays, and then marks them paid. A visit with someone else's referral acts as
 * the invited player: it checks for an earlier claim, writes an entry under the inviter, pays, and
 * records the claim. Coins always reach the profile before the database is told they are paid. The
 * inviter side passes its work along through dataSnapshot, ids and coins, so its steps must run in
 * that order.
 */
#include "online/database_manager.h"

#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {
namespace {

// The value that closes an invitation: ProcessData counts only "yes", so an entry holding this is
// skipped from then on.
const nlohmann::json& RewardNo() {
    static const nlohmann::json v = {{"rewardAvailable", "no"}};
    return v;
}

// Returns a reference, so Start both reads and sets the flag through it, whether it lives at the
// address supplied from outside or in the fallback.
bool& CheckedReferrals() {
    if (DatabaseManager::checkedReferralsFlag) return *DatabaseManager::checkedReferralsFlag;
    return DatabaseManager::checkedReferralsFallback;
}

}  // namespace

// For inviter "A" and invited "B" the paths are users/RefDb/A/referrals for the list and
// users/RefDb/A/referrals/B for one entry. DEBUGAdd writes the same entry that the inviter's check
// later reads, so both sides must build it here.
std::string DatabaseManager::ReferralsPath(const std::string& inviter) {
    return "users/RefDb/" + inviter + "/referrals";
}
std::string DatabaseManager::ReferralEntryPath(const std::string& inviter, const std::string& invited) {
    return ReferralsPath(inviter) + "/" + invited;
}
std::string DatabaseManager::ReferStatusPath(const std::string& uid) {
    return "users/RefDb/" + uid + "/referStatus";
}

void DatabaseManager::Start() {
    // Comes before the early returns, so the window lookup runs even when no referral work
    // follows.
    StartCoroutine(FindVersionContrulMenu());
    if (!ConnectionManager::CloudUserPresent()) return;
    const ConnectionManager& c = *ConnectionManager::instance;
    // Another account's profile saves nothing: coins paid into it would be lost while the
    // database entry is spent, so neither side runs for it.
    if (const NewPlayer* p = NewPlayer::instance.get(); p && p->cloneAccount) {
        Log::Info("referrals: the profile belongs to another account; nothing is checked");
        return;
    }
    if (auto db = Services::Get().database) db->GoOnline();
    // Three cases: "_" runs the inviter's check, another player's id runs the invited side, and
    // the player's own id matches neither branch, so nobody can refer themselves.
    if (c.referralUserID == ConnectionManager::kNoUser) {
        bool& checked = CheckedReferrals();
        if (checked) return;
        // Set before the read is started, so a read that fails is not repeated while the flag
        // stays set.
        checked = true;
        DEBUGCheck();
    } else if (c.referralUserID != c.cloudUserID) {
        StartCoroutine(DEBUGAdd());
    }
}

// Looks once per frame until the window exists. Payments do not wait for it, since
// ShowReferralWindow does its own lookup when the handle is still empty.
Routine DatabaseManager::FindVersionContrulMenu() {
    while (!versionControlMenu) {
        versionControlMenu = VersionControlMenu::Find();
        if (versionControlMenu) break;
        co_await NextFrame{};
    }
}

// ---- inviter side ----

void DatabaseManager::DEBUGCheck() {
    // An old snapshot has to go first, or CheckSnapShot would take it for the answer to the new
    // read.
    dataSnapshot.reset();
    StartCoroutine(CheckSnapShot());
    auto db = Services::Get().database;
    if (!db) return;
    const std::string path = ReferralsPath(ConnectionManager::instance->cloudUserID);
    Ref<DatabaseManager> self(this);
    // The answer may come after this component is destroyed, so the callback goes through a Ref
    // and drops the result when it is empty.
    db->GetValue(path).ContinueOnMainThread([self](const Task<nlohmann::json>& t) {
        DatabaseManager* m = self.get();
        if (!m) return;
        if (t.IsCompletedSuccessfully())
            m->dataSnapshot = t.Result();
        else
            Log::Info("referrals: own invitations not read ({}); nothing is paid this time",
                      t.IsFaulted() ? t.Error() : std::string("cancelled"));
    });
}

// Waits for the read by testing once a second, and ends after the first snapshot. When the read
// fails no snapshot arrives and the polling goes on.
Routine DatabaseManager::CheckSnapShot() {
    for (;;) {
        co_await Seconds{1.0f};
        if (dataSnapshot) {
            // testRut is false while a sequence is running, which keeps two of them from
            // rebuilding ids and coins at once.
            if (testRut) StartCoroutine(Sequence());
            co_return;
        }
    }
}

Routine DatabaseManager::Sequence() {
    testRut = false;
    co_await ProcessData();
    co_await AwardCoins();
    testRut = true;
}

// Turns the snapshot into a list of entries to pay and their total. With entries X "yes", Y "no"
// and the player's own id "yes", ids becomes {X} and coins is kReferralCoins once. A snapshot that
// is not an object gives no ids and 0 coins.
Routine DatabaseManager::ProcessData() {
    coins = 0;
    if (dataSnapshot) {
        ids.clear();
        const std::string& self = ConnectionManager::instance ? ConnectionManager::instance->cloudUserID
                                                              : std::string(ConnectionManager::kNoUser);
        if (dataSnapshot->is_object()) {
            for (auto it = dataSnapshot->begin(); it != dataSnapshot->end(); ++it) {
                // An inviter cannot earn from its own id.
                if (it.key() == self || !it->is_object()) continue;
                auto reward = it->find("rewardAvailable");
                // The order matters: the end test guards the dereference, and the string test
                // guards get, which throws on another type. A malformed entry is passed over
                // instead of stopping the loop.
                if (reward == it->end() || !reward->is_string() || reward->get<std::string>() != "yes")
                    continue;
                ids.push_back(it.key());
                coins += kReferralCoins;
            }
        }
    }
    co_await NextFrame{};
}

Routine DatabaseManager::AwardCoins() {
    // Entries are marked only if the profile took the coins; after a refusal they stay "yes" and
    // can be paid at a later check.
    if (coins > 0 && PayProfile(coins)) {
        ShowReferralWindow(coins);
        if (routineAvailable) StartCoroutine(DEBUGDeleteAll());
    }
    co_await NextFrame{};
}

Routine DatabaseManager::DEBUGDeleteAll() {
    routineAvailable = false;
    auto db = Services::Get().database;
    const std::string inviter = ConnectionManager::instance ? ConnectionManager::instance->cloudUserID
                                                            : std::string(ConnectionManager::kNoUser);
    // Writes go out one at a time, each awaited before the next, so one failure is logged for its
    // own id and the rest are still tried.
    for (const std::string& id : ids) {
        if (!db) break;
        Task<Unit> write = db->SetValue(ReferralEntryPath(inviter, id), RewardNo());
        while (!write.IsCompleted()) co_await NextFrame{};
        // A failed write leaves the entry "yes": it is paid again at the next check.
        if (!write.IsCompletedSuccessfully())
            Log::Warning("referrals: entry {} not marked paid ({})", id,
                         write.IsFaulted() ? write.Error() : std::string("cancelled"));
    }
    ids.clear();
    routineAvailable = true;
}

// ---- invited side ----

Routine DatabaseManager::DEBUGAdd() {
    auto db = Services::Get().database;
    if (!db || !ConnectionManager::instance) co_return;
    const ConnectionManager& c = *ConnectionManager::instance;
    // Copied because the routine is suspended several times below, and the connection state may
    // change in between.
    const std::string me = c.cloudUserID, inviter = c.referralUserID;

    Task<nlohmann::json> status = db->GetValue(ReferStatusPath(me));
    while (!status.IsCompleted()) co_await NextFrame{};
    if (!status.IsCompletedSuccessfully()) {
        Log::Info("referrals: referral status not read ({}); tried again at the next visit",
                  status.IsFaulted() ? status.Error() : std::string("cancelled"));
        co_return;
    }
    const nlohmann::json& node = status.Result();
    // Any non-empty object or array counts as an earlier claim, such as the {"claimedReferral":
    // "yes"} written by DEBUGAddReferredStatus. A missing node, read as null, does not.
    const bool alreadyReferred = (node.is_object() || node.is_array()) && !node.empty();
    if (alreadyReferred) co_return;

    Task<Unit> entry = db->SetValue(ReferralEntryPath(inviter, me), {{"rewardAvailable", "yes"}});
    while (!entry.IsCompleted()) co_await NextFrame{};
    if (!entry.IsCompletedSuccessfully())
        Log::Info("referrals: entry under the inviter not written ({}); paid all the same",
                  entry.IsFaulted() ? entry.Error() : std::string("cancelled"));
    DEBUGAddReferredStatus();
}

void DatabaseManager::DEBUGAddReferredStatus() {
    coins = kReferralCoins;
    // A refused payment returns before the claim is recorded, so a later visit can still pay it.
    if (!PayProfile(coins)) return;
    ShowReferralWindow(coins);
    if (auto db = Services::Get().database; db && ConnectionManager::instance)
        db->SetValue(ReferStatusPath(ConnectionManager::instance->cloudUserID), {{"claimedReferral", "yes"}});
}

// Both sides pay through here. False means the profile received nothing, and callers must then
// leave the database as it is.
bool DatabaseManager::PayProfile(std::int64_t amount) {
    NewPlayer* p = NewPlayer::instance.get();
    if (!p) {
        Log::Warning("referrals: no profile loaded; {} coins not paid", amount);
        return false;
    }
    if (!p->CreditCoins(amount)) {
        Log::Warning("referrals: the profile refused {} coins", amount);
        return false;
    }
    SaveSystem::Save(*p);
    return true;
}

void DatabaseManager::ShowReferralWindow(std::int64_t amount) {
    VersionControlMenu* window = versionControlMenu.get();
    // The handle may be empty because the lookup has not succeeded yet or the window is gone, so
    // one more search is made before falling back to the log.
    if (!window) window = VersionControlMenu::Find();
    if (window)
        window->ShowReferralSuccess(static_cast<int>(amount));
    else
        Log::Info("referrals: {} coins paid (no message window in this scene)", amount);
}

}  // namespace rov
