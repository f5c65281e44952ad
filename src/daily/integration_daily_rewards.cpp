/*
 * Connects the daily calendar's claim event to the player's profile and to local notifications.
 * While the component is enabled it holds one subscription to the calendar. A claim first replans
 * the reminders, then looks up the day's reward and credits it in coins or gems. The calendar it
 * subscribed to is remembered, so the later removal and the reward lookup go to that same object.
 */
#include "daily/integration_daily_rewards.h"

#include <chrono>

#include "online/connection_manager.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {

void IntegrationDailyRewards::OnEnable() {
    DailyRewards* calendar = DailyRewards::instance();
    if (!calendar) return;
    registeredOn_ = calendar;
    Ref<IntegrationDailyRewards> self = this;
    token_ = calendar->onClaimPrize.Add([self](int day) {
        if (self) self->OnClaimPrizeDailyRewards(day);
    });
}

void IntegrationDailyRewards::OnDisable() {
    // The token belongs to the calendar that issued it, so removal goes through registeredOn_ and
    // not through whichever instance is current by now.
    if (DailyRewards* calendar = registeredOn_.get()) calendar->onClaimPrize.Remove(token_);
    registeredOn_ = nullptr;
    token_ = 0;
}

std::pair<std::string, std::string> IntegrationDailyRewards::ReminderTexts(const std::string& language,
                                                                           int day) {
    if (language == "English") return {"Daily Reward " + std::to_string(day), "Come claim your reward!"};
    if (language == "Romanian")
        return {"Premiu ziua " + std::to_string(day), "Vino sa iti revendici premiul!"};
    return {};
}

void IntegrationDailyRewards::ScheduleRewardNotifications(int n) {
    const NewPlayer* player = NewPlayer::instance.get();
    const std::string language = player ? player->language : std::string();
    std::shared_ptr<LocalNotifications> service = Services::Get().notifications;
    if (!service) return;

    auto schedule = [&](const std::pair<std::string, std::string>& texts, int hours) {
        LocalNotification note;
        note.title = texts.first;
        note.message = texts.second;
        note.delay = std::chrono::hours(hours);
        note.largeIcon = kLargeIcon;
        note.smallIcon = kSmallIcon;
        note.smallIconColor = 0xFFFFFFFFu;
        if (service->Schedule(note) < 0) Log::Debug("daily rewards: reminder in {} h not scheduled", hours);
    };

    std::pair<std::string, std::string> texts = ReminderTexts(language, n);
    // The old reminders go first, so repeated claims do not pile them up. In English, a claim of
    // day 3 arrives here with n = 4: the 24-hour reminder names day 4, and those at 48, 72, 96,
    // 120, 144 and 168 hours name day 1.
    service->CancelAll();
    schedule(texts, 24);
    // Another language keeps the texts above for the day-1 reminders too.
    if (language == "English" || language == "Romanian") texts = ReminderTexts(language, 1);
    for (int hours = 48; hours < 192; hours += 24) schedule(texts, hours);
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
    const ConnectionManager* connection = ConnectionManager::instance.get();
    if (!connection || connection->useDaily != "yes") return;

    // The reminders are replanned before the reward is looked up, so a claimed day with no entry
    // in the calendar still gets them.
    ScheduleRewardNotifications(day + 1);
    DailyRewards* calendar = registeredOn_ ? registeredOn_.get() : DailyRewards::instance();
    const Reward* r = calendar ? calendar->GetReward(day) : nullptr;
    if (!r) return;
    const int a = r->reward;

    NewPlayer* player = NewPlayer::instance.get();
    if ((r->unit == "Coins" || r->unit == "Gems") && !player) {
        Log::Warning("daily rewards: day {} claimed with no profile loaded; nothing paid", day);
    } else if (r->unit == "Coins") {
        if (player->CreditCoins(a)) {
            // The running total grows only after the profile has accepted the credit, and the save
            // comes last so that it covers both.
            player->dailyCoins += a;
            SaveSystem::Save(*player);
        } else {
            Log::Warning("daily rewards: the profile refused {} coins of day {}", a, day);
        }
    } else if (r->unit == "Gems") {
        if (player->CreditGems(a)) {
            player->allGems += a;
            player->decGems += a;
            SaveSystem::Save(*player);
        } else {
            Log::Warning("daily rewards: the profile refused {} gems of day {}", a, day);
        }
    }
    Prefs::SetInt(DailyRewards::MY_REWARD_KEY, Prefs::GetInt(DailyRewards::MY_REWARD_KEY, 0) + r->reward);
    Prefs::Save();
}

}  // namespace rov
