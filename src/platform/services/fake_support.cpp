/*
 * Runs delayed jobs on one thread and keeps a locked record of calls. Schedule puts a job in a
 * priority queue and wakes the loop, which sleeps until the earliest job is due, takes it out and
 * runs it without the lock, so a job may itself call Schedule. The mutex in Inner guards the queue
 * and both flags. The thread holds its own reference to Inner, so that state lasts until the loop
 * has ended.
 */
#include "platform/services/fake_support.h"

#include <cstdio>
#include <exception>

namespace rov {

struct FakeWorker::Inner {
    using Clock = std::chrono::steady_clock;
    struct Job {
        Clock::time_point due;
        std::uint64_t seq;
        std::function<void()> run;
    };
    // A priority_queue keeps its greatest element on top, so the comparison is reversed to bring
    // the earliest job there. With jobs due at 10 ms (seq 1), 10 ms (seq 3) and 5 ms (seq 4), the
    // order of running is 4, 1, 3.
    struct Later {
        bool operator()(const Job& a, const Job& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::priority_queue<Job, std::vector<Job>, Later> jobs;
    std::uint64_t nextSeq = 0;
    bool running = false;
    bool stop = false;
};

FakeWorker::FakeWorker() : inner_(std::make_shared<Inner>()) {
    thread_ = std::thread([inner = inner_] { Loop(inner); });
}

FakeWorker::~FakeWorker() {
    {
        // Set under the mutex, so the loop cannot test stop, miss the notification and then go to
        // sleep for good.
        std::lock_guard<std::mutex> lock(inner_->mutex);
        inner_->stop = true;
    }
    inner_->wake.notify_all();
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();  // the loop ends by itself once this job returns
    } else {
        thread_.join();
    }
    std::priority_queue<Inner::Job, std::vector<Inner::Job>, Inner::Later> dropped;
    {
        std::lock_guard<std::mutex> lock(inner_->mutex);
        dropped.swap(inner_->jobs);
    }
    // Released outside the lock: dropping a job cancels its task, whose continuations may post.
}

void FakeWorker::Schedule(std::chrono::milliseconds delay, std::function<void()> job) {
    if (!job) return;
    {
        std::lock_guard<std::mutex> lock(inner_->mutex);
        // A job posted after the stop is dropped; it is destroyed with the parameter, once the
        // lock has been released.
        if (inner_->stop) return;
        inner_->jobs.push(Inner::Job{Inner::Clock::now() + delay, inner_->nextSeq++, std::move(job)});
    }
    inner_->wake.notify_all();
}

bool FakeWorker::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(inner_->mutex);
    // The running flag is needed because a job leaves the queue before it runs. A delayed job
    // counts as queued until it is due, and a job that calls this waits for itself until the
    // timeout.
    return inner_->idle.wait_for(lock, timeout, [this] { return inner_->jobs.empty() && !inner_->running; });
}

void FakeWorker::Loop(const std::shared_ptr<Inner>& in) {
    std::unique_lock<std::mutex> lock(in->mutex);
    while (!in->stop) {
        if (in->jobs.empty()) {
            in->idle.notify_all();
            in->wake.wait(lock, [&] { return in->stop || !in->jobs.empty(); });
            continue;
        }
        // Copied, since the queue may change during the wait. Any wake-up goes round the loop
        // again, so a newly posted earlier job or a stop is noticed.
        auto due = in->jobs.top().due;
        if (Inner::Clock::now() < due) {
            in->wake.wait_until(lock, due);
            continue;
        }
        Inner::Job job = in->jobs.top();
        in->jobs.pop();
        in->running = true;
        lock.unlock();
        try {
            job.run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fake worker: job threw: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "fake worker: job threw a non-standard exception\n");
        }
        job.run = nullptr;  // release captured promises before reporting idle
        lock.lock();
        in->running = false;
        if (in->jobs.empty()) in->idle.notify_all();
    }
}

void CallLog::Record(std::string method, nlohmann::json args) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(FakeCall{std::move(method), std::move(args)});
}

std::vector<FakeCall> CallLog::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can read it while other threads go on recording.
    return calls_;
}

std::vector<FakeCall> CallLog::Of(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<FakeCall> out;
    for (const auto& c : calls_) {
        if (c.method == method) out.push_back(c);
    }
    return out;
}

std::size_t CallLog::Count(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.method == method ? 1 : 0;
    return n;
}

std::size_t CallLog::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size();
}

void CallLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

}  // namespace rov
