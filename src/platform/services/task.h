#pragma once
// Task<T>: the result of an asynchronous service call. A task is finished once, by whichever thread
// holds its TaskCompletionSource; the main thread polls it (IsCompleted) or attaches continuations.
//
// IsCompleted() means "finished", whatever the outcome; check IsFaulted() / IsCanceled() (or
// IsCompletedSuccessfully()) before reading Result(). The outcome is published with release
// ordering after the result and the error text are stored, so a reader that sees a finished state
// (acquire) also sees its data.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/services/dispatch.h"

namespace rov {

// The value of a task that carries no result.
struct Unit {
    bool operator==(const Unit&) const = default;
};

enum class TaskStatus : int { Pending = 0, Succeeded = 1, Faulted = 2, Canceled = 3 };

template <typename T>
class Task;
template <typename T>
class TaskCompletionSource;

namespace detail {

template <typename T>
struct TaskState {
    // Set by the first completer; later attempts are refused without touching the data.
    std::atomic<bool> claimed{false};
    // Written under `mutex` and after `result`/`error`; read lock-free with acquire.
    std::atomic<TaskStatus> status{TaskStatus::Pending};
    std::optional<T> result;
    std::string error;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::function<void(const Task<T>&)>> continuations;
};

// Continuations never throw into the completing thread: one bad callback must not stop the others
// or take a worker thread down.
template <typename F, typename Arg>
void RunGuarded(F& f, const Arg& arg) {
    try {
        f(arg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "task: continuation threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "task: continuation threw a non-standard exception\n");
    }
}

template <typename T>
bool Finish(const std::shared_ptr<TaskState<T>>& s, TaskStatus status, std::optional<T> value,
            std::string error) {  // NOLINT(performance-unnecessary-value-param): both are moved in
    if (!s || s->claimed.exchange(true, std::memory_order_acq_rel)) return false;
    s->result = std::move(value);
    s->error = std::move(error);
    std::vector<std::function<void(const Task<T>&)>> run;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        s->status.store(status, std::memory_order_release);
        run.swap(s->continuations);
    }
    s->finished.notify_all();
    Task<T> task(s);
    for (auto& c : run) RunGuarded(c, task);
    return true;
}

// A promise's last copy going away unfinished cancels its task, so no caller waits forever on work
// that was dropped (a stopped worker, a discarded request).
template <typename T>
struct PromiseGuard {
    std::shared_ptr<TaskState<T>> state;
    explicit PromiseGuard(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    PromiseGuard(const PromiseGuard&) = delete;
    PromiseGuard& operator=(const PromiseGuard&) = delete;
    ~PromiseGuard() { Finish<T>(state, TaskStatus::Canceled, std::nullopt, std::string()); }
};

template <typename R>
using ContinuationValue = std::conditional_t<std::is_void_v<R>, Unit, R>;

}  // namespace detail

template <typename T>
class Task {
  public:
    using ValueType = T;

    // An empty task: never completes, its continuations never run. Stands for "not started".
    Task() = default;

    static Task FromResult(T value) {
        auto s = std::make_shared<detail::TaskState<T>>();
        detail::Finish<T>(s, TaskStatus::Succeeded, std::optional<T>(std::move(value)), std::string());
        return Task(s);
    }
    static Task FromError(std::string message) {
        auto s = std::make_shared<detail::TaskState<T>>();
        detail::Finish<T>(s, TaskStatus::Faulted, std::nullopt, std::move(message));
        return Task(s);
    }
    static Task FromCanceled() {
        auto s = std::make_shared<detail::TaskState<T>>();
        detail::Finish<T>(s, TaskStatus::Canceled, std::nullopt, std::string());
        return Task(s);
    }

    bool Valid() const { return state_ != nullptr; }
    TaskStatus Status() const {
        return state_ ? state_->status.load(std::memory_order_acquire) : TaskStatus::Pending;
    }
    // Finished in any way: succeeded, faulted or cancelled.
    bool IsCompleted() const { return Status() != TaskStatus::Pending; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Succeeded; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The value of a succeeded task; a default value otherwise (never a crash on a careless read).
    const T& Result() const {
        if (IsCompletedSuccessfully()) return *state_->result;
        if constexpr (std::is_default_constructible_v<T>) {
            static const T empty{};
            return empty;
        } else {
            throw std::logic_error("Task::Result read before the task succeeded");
        }
    }
    // The error text of a faulted task; empty otherwise.
    const std::string& Error() const {
        static const std::string none;
        return IsFaulted() ? state_->error : none;
    }

    // Runs `f(task)` once the task finishes, on the thread that finishes it, or at once on this
    // thread when it already has. Returns a task for f's return value; an exception thrown by f
    // faults that task with the exception's text.
    template <typename F>
    auto ContinueWith(F f) const
        -> Task<detail::ContinuationValue<std::invoke_result_t<F&, const Task<T>&>>> {
        using R = std::invoke_result_t<F&, const Task<T>&>;
        using V = detail::ContinuationValue<R>;
        TaskCompletionSource<V> next;
        if (!state_) return next.GetTask();
        AddContinuation([f = std::move(f), next](const Task<T>& t) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    f(t);
                    next.SetResult(Unit{});
                } else {
                    next.SetResult(f(t));
                }
            } catch (const std::exception& e) {
                next.SetException(e.what());
            } catch (...) {
                next.SetException("unknown error");
            }
        });
        return next.GetTask();
    }

    // Like ContinueWith, but `f` runs on the main thread, at the next MainThreadDispatcher::Drain()
    // after the task finishes (also when it had finished already).
    template <typename F>
    void ContinueOnMainThread(F f) const {
        if (!state_) return;
        auto shared = std::make_shared<F>(std::move(f));
        AddContinuation(
            [shared](const Task<T>& t) { MainThreadDispatcher::Post([shared, t] { (*shared)(t); }); });
    }

    // Blocks until the task finishes or the timeout passes; true when finished. For tests and tools:
    // the game polls instead.
    bool Wait(std::chrono::milliseconds timeout) const {
        if (!state_) return false;
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->finished.wait_for(lock, timeout, [this] {
            return state_->status.load(std::memory_order_acquire) != TaskStatus::Pending;
        });
    }

  private:
    friend class TaskCompletionSource<T>;
    template <typename U>
    friend bool detail::Finish(const std::shared_ptr<detail::TaskState<U>>&, TaskStatus, std::optional<U>,
                               std::string);

    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}

    void AddContinuation(std::function<void(const Task<T>&)> c) const {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            if (state_->status.load(std::memory_order_acquire) == TaskStatus::Pending) {
                state_->continuations.push_back(std::move(c));
                return;
            }
        }
        detail::RunGuarded(c, *this);
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

// The producing side of a Task. Copies share one task; the first Set... wins and later ones return
// false. When the last copy is destroyed without finishing the task, the task ends cancelled.
template <typename T>
class TaskCompletionSource {
  public:
    TaskCompletionSource()
        : state_(std::make_shared<detail::TaskState<T>>()),
          guard_(std::make_shared<detail::PromiseGuard<T>>(state_)) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    bool SetResult(T value) {
        return detail::Finish<T>(state_, TaskStatus::Succeeded, std::optional<T>(std::move(value)),
                                 std::string());
    }
    template <typename U = T>
    requires std::is_same_v<U, Unit>
    bool SetResult() { return SetResult(Unit{}); }
    bool SetException(std::string message) {
        return detail::Finish<T>(state_, TaskStatus::Faulted, std::nullopt, std::move(message));
    }
    bool SetCanceled() {
        return detail::Finish<T>(state_, TaskStatus::Canceled, std::nullopt, std::string());
    }

  private:
    std::shared_ptr<detail::TaskState<T>> state_;
    std::shared_ptr<detail::PromiseGuard<T>> guard_;
};

}  // namespace rov
