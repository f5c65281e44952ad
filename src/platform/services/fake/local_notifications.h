#pragma once
// The fake local notifications: what is scheduled, kept for the test; how every fake behaves:
// platform/services/fake.h.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakeLocalNotifications final : public LocalNotifications, public FakeService {
  public:
    explicit FakeLocalNotifications(std::shared_ptr<FakeWorker> worker = nullptr);
    int Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    std::vector<ScheduledNotification> Scheduled() const override;

  private:
    mutable std::mutex mutex_;
    int nextId_ = 1;
    std::vector<ScheduledNotification> scheduled_;
};

}  // namespace rov
