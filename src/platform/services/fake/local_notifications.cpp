/*
 * Keeps a list of scheduled notifications and gives each an id and a due time, without ever firing
 * one. An entry therefore stays listed after its time has passed, until CancelAll empties the
 * list.
 */
#include "platform/services/fake/local_notifications.h"

#include <mutex>
#include <utility>

namespace rov {

FakeLocalNotifications::FakeLocalNotifications(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)) {}

int FakeLocalNotifications::Schedule(const LocalNotification& n) {
    Record("Schedule", {{"title", n.title}, {"message", n.message}, {"delaySeconds", n.delay.count()}});
    std::lock_guard<std::mutex> lock(mutex_);
    // CancelAll does not reset the counter, so ids are not reused: after 1 and 2 are cancelled,
    // the next is 3.
    int id = nextId_++;
    scheduled_.push_back(ScheduledNotification{id, n, std::chrono::system_clock::now() + n.delay});
    return id;
}

void FakeLocalNotifications::CancelAll() {
    Record("CancelAll");
    std::lock_guard<std::mutex> lock(mutex_);
    scheduled_.clear();
}

std::vector<ScheduledNotification> FakeLocalNotifications::Scheduled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scheduled_;
}

}  // namespace rov
