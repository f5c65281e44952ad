#pragma once
// Pieces the fake services share: a worker thread that runs completions after a delay, a record of
// every call, and scripted outcomes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/task.h"

namespace rov {

// One thread running jobs at their due time, earliest first, in posting order for equal times.
// Destruction stops it; jobs not yet run are dropped, which cancels the tasks they would finish.
class FakeWorker {
  public:
    FakeWorker();
    ~FakeWorker();
    FakeWorker(const FakeWorker&) = delete;
    FakeWorker& operator=(const FakeWorker&) = delete;

    void Schedule(std::chrono::milliseconds delay, std::function<void()> job);
    // Blocks until no job is queued or running; false when the timeout passed first (tests only).
    bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::thread::id ThreadId() const { return thread_.get_id(); }

  private:
    struct Inner;
    static void Loop(const std::shared_ptr<Inner>& inner);

    // Shared with the thread, so a job that drops the last reference to its worker stays safe.
    std::shared_ptr<Inner> inner_;
    std::thread thread_;
};

struct FakeCall {
    std::string method;
    nlohmann::json args;
};

// Every call a fake received, in order; recorded on the caller's thread at the moment of the call.
class CallLog {
  public:
    void Record(std::string method, nlohmann::json args = nlohmann::json::object());
    std::vector<FakeCall> All() const;
    std::vector<FakeCall> Of(const std::string& method) const;
    std::size_t Count(const std::string& method) const;
    std::size_t Size() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<FakeCall> calls_;
};

// How a scripted call ends.
template <typename T>
struct Outcome {
    TaskStatus status = TaskStatus::Succeeded;
    T value{};
    std::string error;

    static Outcome Ok(T value = T{}) { return Outcome{TaskStatus::Succeeded, std::move(value), {}}; }
    static Outcome Fail(std::string error) { return Outcome{TaskStatus::Faulted, T{}, std::move(error)}; }
    static Outcome Cancel() { return Outcome{TaskStatus::Canceled, T{}, {}}; }
    bool ok() const { return status == TaskStatus::Succeeded; }
};

template <typename T>
void Resolve(TaskCompletionSource<T>& promise, Outcome<T> outcome) {
    switch (outcome.status) {
        case TaskStatus::Succeeded:
            promise.SetResult(std::move(outcome.value));
            break;
        case TaskStatus::Faulted:
            promise.SetException(std::move(outcome.error));
            break;
        case TaskStatus::Canceled:
        case TaskStatus::Pending:
            promise.SetCanceled();
            break;
    }
}

// Outcomes handed out one per call: queued ones first, then the default.
template <typename T>
class Script {
  public:
    explicit Script(Outcome<T> fallback = Outcome<T>::Ok()) : default_(std::move(fallback)) {}
    void Push(Outcome<T> outcome) {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(outcome));
    }
    void SetDefault(Outcome<T> outcome) {
        std::lock_guard<std::mutex> lock(mutex_);
        default_ = std::move(outcome);
    }
    Outcome<T> Next() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return default_;
        Outcome<T> o = std::move(queue_.front());
        queue_.pop_front();
        return o;
    }
    std::size_t Queued() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Outcome<T>> queue_;
    Outcome<T> default_;
};

// Finishes the returned task with `work()`'s outcome, on the worker, after `delay`.
template <typename T, typename Work>
Task<T> ScheduleOutcome(FakeWorker& worker, std::chrono::milliseconds delay, Work work) {
    TaskCompletionSource<T> promise;
    Task<T> task = promise.GetTask();
    worker.Schedule(delay, [promise, work = std::move(work)]() mutable { Resolve<T>(promise, work()); });
    return task;
}

// What a fake and the objects it hands out share: the call log, the worker and the delay before a
// completion. Held by shared_ptr so an object that outlives its fake stays safe.
struct FakeCore {
    explicit FakeCore(std::shared_ptr<FakeWorker> w)
        : worker(w ? std::move(w) : std::make_shared<FakeWorker>()) {}
    CallLog calls;
    std::shared_ptr<FakeWorker> worker;
    std::atomic<long long> delayMs{0};
    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(delayMs.load()); }
};

class FakeService {
  public:
    explicit FakeService(std::shared_ptr<FakeWorker> worker)
        : core_(std::make_shared<FakeCore>(std::move(worker))) {}
    virtual ~FakeService() = default;

    void SetDelay(std::chrono::milliseconds delay) { core_->delayMs.store(delay.count()); }
    std::chrono::milliseconds Delay() const { return core_->Delay(); }
    const CallLog& Calls() const { return core_->calls; }
    CallLog& Calls() { return core_->calls; }
    FakeWorker& Worker() { return *core_->worker; }

  protected:
    template <typename T, typename Work>
    Task<T> Later(Work work) {
        return ScheduleOutcome<T>(*core_->worker, core_->Delay(), std::move(work));
    }
    void Record(std::string method, nlohmann::json args = nlohmann::json::object()) {
        core_->calls.Record(std::move(method), std::move(args));
    }
    const std::shared_ptr<FakeCore>& Core() const { return core_; }

  private:
    std::shared_ptr<FakeCore> core_;
};

}  // namespace rov
