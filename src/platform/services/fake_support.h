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
    using Clock = std::chrono::steady_clock;
    struct Job {
        Clock::time_point due;
        std::uint64_t seq;
        std::function<void()> run;
    };
    struct Later {
        bool operator()(const Job& a, const Job& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::priority_queue<Job, std::vector<Job>, Later> jobs_;
    std::uint64_t nextSeq_ = 0;
    bool running_ = false;
    bool stop_ = false;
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
        case TaskStatus::Succeeded: promise.SetResult(std::move(outcome.value)); break;
        case TaskStatus::Faulted: promise.SetException(std::move(outcome.error)); break;
        case TaskStatus::Canceled:
        case TaskStatus::Pending: promise.SetCanceled(); break;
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

// What every fake has: its call log, its worker and the delay before a completion.
class FakeService {
public:
    explicit FakeService(std::shared_ptr<FakeWorker> worker);
    virtual ~FakeService() = default;

    void SetDelay(std::chrono::milliseconds delay) { delayMs_.store(delay.count()); }
    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(delayMs_.load()); }
    const CallLog& Calls() const { return calls_; }
    CallLog& Calls() { return calls_; }
    FakeWorker& Worker() { return *worker_; }
    const std::shared_ptr<FakeWorker>& SharedWorker() const { return worker_; }

protected:
    // Runs `work` on the worker after the delay and finishes the returned task with its outcome.
    template <typename T, typename Work>
    Task<T> Later(Work work) {
        TaskCompletionSource<T> promise;
        Task<T> task = promise.GetTask();
        worker_->Schedule(Delay(), [promise, work = std::move(work)]() mutable {
            Resolve<T>(promise, work());
        });
        return task;
    }
    void Record(std::string method, nlohmann::json args = nlohmann::json::object()) {
        calls_.Record(std::move(method), std::move(args));
    }

private:
    CallLog calls_;
    std::shared_ptr<FakeWorker> worker_;
    std::atomic<long long> delayMs_{0};
};

}  // namespace rov
