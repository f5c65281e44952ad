#pragma once
// Pays claimed daily rewards into the profile and schedules the reminders for the next days.
#include <string>
#include <utility>

#include "daily/daily_rewards.h"

namespace rov {

class IntegrationDailyRewards : public Component {
    ROV_COMPONENT(IntegrationDailyRewards)
  public:
    static constexpr const char* kLargeIcon = "app_icon";
    static constexpr const char* kSmallIcon = "message";

    void OnEnable() override;
    void OnDisable() override;

    // Pays day `day` (only with useDaily "yes") and schedules the reminders.
    void OnClaimPrizeDailyRewards(int day);
    // Cancels the pending reminders, then one for day n in 24 hours and six for day 1 at 48..168 hours.
    void ScheduleRewardNotifications(int n);

    // Reminder title and message for a day, by language; both empty for another language.
    static std::pair<std::string, std::string> ReminderTexts(const std::string& language, int day);

  private:
    Ref<DailyRewards> registeredOn_;
    int token_ = 0;
};

}  // namespace rov
