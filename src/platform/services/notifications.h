#pragma once
// Local notifications: reminders the device shows later, even when the game is not running.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rov {

struct LocalNotification {
    std::string title;
    std::string message;
    std::chrono::seconds delay{0};  // from the moment it is scheduled
    std::string largeIcon;          // an icon name of the application, e.g. "app_icon"
    std::string smallIcon;
    std::uint32_t smallIconColor = 0xFFFFFFFFu;  // 0xAARRGGBB
};

struct ScheduledNotification {
    int id = -1;
    LocalNotification notification;
    std::chrono::system_clock::time_point fireAt;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    // Returns the new notification's id, or -1 when notifications are unavailable.
    virtual int Schedule(const LocalNotification& notification) = 0;
    // Cancels every pending notification of the application.
    virtual void CancelAll() = 0;
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;
    // A short notice on screen now (a toast); false where the platform has none to show.
    virtual bool ShowNotice(const std::string& title, const std::string& message) {
        (void)title;
        (void)message;
        return false;
    }
};

}  // namespace rov
