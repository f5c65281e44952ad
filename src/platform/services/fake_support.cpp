#include "platform/services/fake_support.h"

#include <cstdio>
#include <exception>

namespace rov {

FakeWorker::FakeWorker() : thread_([this] { Loop(); }) {}

FakeWorker::~FakeWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    std::priority_queue<Job, std::vector<Job>, Later> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(jobs_);
    }
    // Released outside the lock: dropping a job cancels its task, whose continuations may post.
}

void FakeWorker::Schedule(std::chrono::milliseconds delay, std::function<void()> job) {
    if (!job) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        jobs_.push(Job{Clock::now() + delay, nextSeq_++, std::move(job)});
    }
    wake_.notify_all();
}

bool FakeWorker::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !running_; });
}

void FakeWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            idle_.notify_all();
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            continue;
        }
        auto due = jobs_.top().due;
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        Job job = jobs_.top();
        jobs_.pop();
        running_ = true;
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
        running_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void CallLog::Record(std::string method, nlohmann::json args) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(FakeCall{std::move(method), std::move(args)});
}

std::vector<FakeCall> CallLog::All() const {
    std::lock_guard<std::mutex> lock(mutex_);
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

FakeService::FakeService(std::shared_ptr<FakeWorker> worker)
    : worker_(worker ? std::move(worker) : std::make_shared<FakeWorker>()) {}

}  // namespace rov
