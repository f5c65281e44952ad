#pragma once
// Resumable routines as C++20 coroutines. A component starts one with StartCoroutine; the engine
// resumes it once per frame, after Update, when what it awaits is ready:
//   co_await NextFrame{};  co_await Seconds{0.5f};  co_await RealSeconds{1};
//   co_await Until{[&]{ return done; }};  co_await While{[&]{ return busy; }};  co_await Other();
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/time.h"

namespace rov {

class Routine {
  public:
    struct promise_type {
        std::function<bool()> ready;                // what the routine waits for; empty = go on
        std::coroutine_handle<promise_type> child;  // nested routine being awaited
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

    // Runs the routine (or its innermost nested routine) if what it waits for is ready.
    // Returns true once the routine has finished. Exceptions thrown inside it are rethrown.
    static bool Step(Handle h);

    // Awaiting a routine starts it at once and resumes the caller when it has finished.
    struct Awaiter;
    Awaiter operator co_await() &&;

  private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

struct Routine::Awaiter {
    Routine inner;
    bool await_ready() const noexcept { return inner.done(); }
    bool await_suspend(Routine::Handle parent) {
        Routine::Handle c = inner.handle();
        c.resume();
        if (c.done()) return false;
        parent.promise().child = c;
        return true;
    }
    void await_resume() {
        if (inner.handle() && inner.handle().promise().error)
            std::rethrow_exception(inner.handle().promise().error);
    }
};
inline Routine::Awaiter Routine::operator co_await() && {
    return Awaiter{std::move(*this)};
}

inline bool Routine::Step(Handle h) {
    auto& p = h.promise();
    if (p.child) {
        if (!Step(p.child)) return false;
        p.child = {};
    } else if (p.ready && !p.ready()) {
        return false;
    }
    p.ready = nullptr;
    h.resume();
    if (h.done() && p.error) std::rethrow_exception(p.error);
    return h.done();
}

namespace detail {
struct WaitAwaiter {
    std::function<bool()> ready;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().ready = std::move(ready); }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes on the next frame.
struct NextFrame {
    detail::WaitAwaiter operator co_await() const {
        int frame = Time::frameCount;
        return {[frame] { return Time::frameCount > frame; }};
    }
};

// Resumes once this many seconds of scaled time have passed (never while the time scale is 0).
struct Seconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        double until = static_cast<double>(Time::time) + seconds;
        int frame = Time::frameCount;
        return {[until, frame] { return Time::frameCount > frame && Time::time >= until - 1e-6; }};
    }
};

// Resumes once this many seconds of unscaled time have passed.
struct RealSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        double until = static_cast<double>(Time::realtimeSinceStartup) + seconds;
        int frame = Time::frameCount;
        return {[until, frame] {
            return Time::frameCount > frame && Time::realtimeSinceStartup >= until - 1e-6;
        }};
    }
};

// Resumes when the condition holds; goes straight on when it already does.
// GCC 12 destroys some temporaries of a co_await expression twice: a condition whose lambda
// captures an object with a destructor (a shared_ptr, a Task, a string) by value, written inline
// in the co_await, frees that capture twice. Capture `this` or by reference, or poll in a loop
// (`while (!task.IsCompleted()) co_await NextFrame{};`). The condition is moved, never copied,
// through the awaiters so that a named condition (`Until u{cond}; co_await std::move(u);`) is safe.
struct Until {
    std::function<bool()> condition;
    template <typename F>
    requires std::is_invocable_r_v<bool, F&>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): constrained to callables
    explicit Until(F&& f) : condition(std::forward<F>(f)) {}
    struct Awaiter {
        std::function<bool()> condition;
        bool await_ready() const { return condition(); }
        void await_suspend(Routine::Handle h) { h.promise().ready = std::move(condition); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && { return {std::move(condition)}; }
};

// Waits while the condition holds; goes straight on when it already does not.
struct While {
    std::function<bool()> condition;
    template <typename F>
    requires std::is_invocable_r_v<bool, F&>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): constrained to callables
    explicit While(F&& f) : condition(std::forward<F>(f)) {}
    Until::Awaiter operator co_await() && {
        return {[c = std::move(condition)] { return !c(); }};
    }
};

// Identifies a started routine for StopCoroutine; 0 is none.
struct RoutineHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace rov
