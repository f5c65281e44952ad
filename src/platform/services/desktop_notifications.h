#pragma once
// Local notifications on a desktop: the schedule (id, title, message, icons, due time in UTC) is
// kept in a JSON file in the data folder, rewritten atomically on every change. A desktop cannot
// show a reminder while the game is closed, so at the next start the reminders already due are
// taken out of the schedule and shown as an in-game toast ("NotificationToast", texts
// "NotificationTitle" and "NotificationMessage") that fades after a few seconds. A damaged
// schedule file is moved aside (PATH.corrupt) and the schedule starts empty. Without a data
// folder the schedule lives only in memory.
//
// File: { "version": 1, "nextId": N, "scheduled": [ { "id", "title", "message",
//         "fireAtUtc": "YYYY-MM-DDTHH:MM:SSZ", "largeIcon", "smallIcon", "smallIconColor" } ] }
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/notifications.h"

namespace rov {

struct DesktopNotificationSettings {
    // Empty: Application::persistentDataPath.
    std::string dataDirectory;
    std::string fileName = "notifications.json";
    // How long the toast stays fully visible before it fades (unscaled seconds).
    float toastSeconds = 4.0f;
    // The wall clock; empty: the system clock (tests move it).
    std::function<std::chrono::system_clock::time_point()> clock;
};

class DesktopLocalNotifications final : public LocalNotifications {
  public:
    // Reads the schedule and, when an engine runs, shows the reminders already due.
    explicit DesktopLocalNotifications(DesktopNotificationSettings settings = {});
    ~DesktopLocalNotifications() override;
    DesktopLocalNotifications(const DesktopLocalNotifications&) = delete;
    DesktopLocalNotifications& operator=(const DesktopLocalNotifications&) = delete;

    // Takes the due reminders out of the schedule and shows them in one toast (the latest one,
    // with a count of the others); returns how many. Without an engine nothing is taken (0).
    int ShowDueReminders();
    std::string FilePath() const;

    int Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    std::vector<ScheduledNotification> Scheduled() const override;
    // The same toast, at once (texts "NotificationTitle" and "NotificationMessage").
    bool ShowNotice(const std::string& title, const std::string& message) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// "YYYY-MM-DDTHH:MM:SSZ" and back (whole seconds, UTC); none for anything else.
std::string FormatUtc(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> ParseUtc(const std::string& text);

}  // namespace rov
