/*
 * Checks how a task and the promise behind it behave across threads. A test takes the task from a
 * promise, attaches continuations, then finishes the promise on this thread or on a worker and
 * reads status, result and error back through the task. Plain continuations run on the thread that
 * completes the task, or at once on the attaching thread if it is already complete. Main-thread
 * continuations wait in the dispatcher's queue until it is drained. The later tests cover refused
 * second completions, dropped promises, throwing callbacks and the empty task.
 */
#include "platform/services/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/dispatch.h"

namespace rov {
namespace {

using namespace std::chrono_literals;

// The dispatcher is used through static calls, so its queue outlives a single test. Clearing it on
// both sides keeps a callback left by one test from running in another, when the locals it
// captured by reference are gone.
class TaskTest : public ::testing::Test {
  protected:
    void SetUp() override { MainThreadDispatcher::Clear(); }
    void TearDown() override { MainThreadDispatcher::Clear(); }
};

// One way for a task to end. The name becomes the suffix of the generated test name, so it must be
// unique and made of letters, digits or underscores, as GoogleTest requires.
struct OutcomeCase {
    const char* name;
    TaskStatus status;
};

class TaskOutcomeTest : public TaskTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The worker finishes the task; the main thread sees the outcome, its data, and a continuation
// attached beforehand ran once, on the worker.
TEST_P(TaskOutcomeTest, FinishedOnWorkerIsSeenOnMainThread) {
    const TaskStatus status = GetParam().status;
    TaskCompletionSource<std::string> promise;
    Task<std::string> task = promise.GetTask();

    std::atomic<int> runs{0};
    std::thread::id ranOn;
    // The callback returns nothing, so its own task carries Unit. That task completes after the
    // callback has run, which gives the main thread something to wait on.
    Task<Unit> after = task.ContinueWith([&](const Task<std::string>& t) {
        ++runs;
        ranOn = std::this_thread::get_id();
        EXPECT_EQ(t.Status(), status);
    });
    EXPECT_FALSE(task.IsCompleted());

    std::thread worker([&] {
        if (status == TaskStatus::Succeeded) promise.SetResult("payload");
        if (status == TaskStatus::Faulted) promise.SetException("disk on fire");
        if (status == TaskStatus::Canceled) promise.SetCanceled();
    });
    // Read before the join, because a joined thread object reports the empty id.
    const std::thread::id workerId = worker.get_id();
    // Waits for the continuation's task, not for `task` itself: `task` may already count as
    // completed while the callback is still running, and `ranOn` is a plain variable that must not
    // be read before it is written.
    ASSERT_TRUE(after.Wait(5s));
    worker.join();

    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.IsCompletedSuccessfully(), status == TaskStatus::Succeeded);
    EXPECT_EQ(task.IsFaulted(), status == TaskStatus::Faulted);
    EXPECT_EQ(task.IsCanceled(), status == TaskStatus::Canceled);
    // Result and error can be read whatever the outcome. The one that does not apply is an empty
    // string, and a canceled task has both empty.
    EXPECT_EQ(task.Result(), status == TaskStatus::Succeeded ? "payload" : "");
    EXPECT_EQ(task.Error(), status == TaskStatus::Faulted ? "disk on fire" : "");
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ranOn, workerId);

    // Attached afterwards: runs at once, here, and only once.
    int lateRuns = 0;
    const auto mainId = std::this_thread::get_id();
    // The callback may capture locals by reference here because it has finished by the time
    // ContinueWith returns.
    task.ContinueWith([&](const Task<std::string>&) {
        ++lateRuns;
        EXPECT_EQ(std::this_thread::get_id(), mainId);
    });
    EXPECT_EQ(lateRuns, 1);
    EXPECT_EQ(runs.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TaskOutcomeTest,
                         ::testing::Values(OutcomeCase{"Succeeded", TaskStatus::Succeeded},
                                           OutcomeCase{"Faulted", TaskStatus::Faulted},
                                           OutcomeCase{"Canceled", TaskStatus::Canceled}),
                         [](const auto& info) { return std::string(info.param.name); });

// Polling the flag alone (no lock, no Wait) must be enough to read the whole result.
TEST_F(TaskTest, PollingTheFlagPublishesTheResult) {
    // Repeated because a missing memory ordering would show up in just some interleavings. The
    // contents shift with the round: round 3 fills the vector with 3 to 1002, and the checks below
    // look at both ends.
    for (int round = 0; round < 200; ++round) {
        TaskCompletionSource<std::vector<int>> promise;
        Task<std::vector<int>> task = promise.GetTask();
        std::thread worker([promise, round]() mutable {
            std::vector<int> v(1000);
            for (int i = 0; i < 1000; ++i) v[i] = i + round;
            promise.SetResult(std::move(v));
        });
        // The deadline turns a lost completion into a failed assertion instead of an endless loop.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(task.IsCompletedSuccessfully());
        const auto& v = task.Result();
        ASSERT_EQ(v.size(), 1000u);
        EXPECT_EQ(v.front(), round);
        EXPECT_EQ(v.back(), 999 + round);
        worker.join();
    }
}

// A continuation attached while another thread finishes the task runs exactly once.
TEST_F(TaskTest, ContinuationRacingCompletionRunsOnce) {
    for (int round = 0; round < 300; ++round) {
        TaskCompletionSource<int> promise;
        Task<int> task = promise.GetTask();
        // The callback holds its own share of the counter, so the counter stays valid for as long
        // as a copy of the callback exists.
        auto runs = std::make_shared<std::atomic<int>>(0);
        // Holds the worker in a spin until this thread is ready to attach. Without it the cost of
        // starting a thread would let the attachment win nearly every round, and the race would
        // hardly be tried.
        std::atomic<bool> go{false};
        std::thread worker([&] {
            while (!go.load()) {
            }
            promise.SetResult(round);
        });
        go.store(true);
        Task<Unit> after = task.ContinueWith([runs](const Task<int>&) { ++*runs; });
        worker.join();
        // The callback may have run on the worker or on this thread, depending on who came first.
        // Waiting on its task covers both cases.
        ASSERT_TRUE(after.Wait(5s));
        ASSERT_EQ(runs->load(), 1) << "round " << round;
    }
}

// The setters report whether they were the call that finished the task. The refused ones leave the
// value 7 and the empty error untouched and do not run the continuation again.
TEST_F(TaskTest, FirstCompletionWinsAndLaterOnesAreRefused) {
    TaskCompletionSource<int> promise;
    int runs = 0;
    promise.GetTask().ContinueWith([&](const Task<int>&) { ++runs; });
    EXPECT_TRUE(promise.SetResult(7));
    EXPECT_FALSE(promise.SetException("late"));
    EXPECT_FALSE(promise.SetCanceled());
    EXPECT_FALSE(promise.SetResult(8));
    Task<int> task = promise.GetTask();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result(), 7);
    EXPECT_EQ(task.Error(), "");
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, DroppingTheLastPromiseCancelsTheTask) {
    Task<int> task;
    int runs = 0;
    {
        TaskCompletionSource<int> promise;
        // Two handles on one task. `gone` takes over the share of `copy` and gives it up at the
        // end of its small block, which leaves `promise` as the last one until the outer block
        // ends. The task handle outside does not count as a promise.
        TaskCompletionSource<int> copy = promise;
        task = promise.GetTask();
        task.ContinueWith([&](const Task<int>& t) {
            ++runs;
            EXPECT_TRUE(t.IsCanceled());
        });
        { TaskCompletionSource<int> gone = std::move(copy); }
        EXPECT_FALSE(task.IsCompleted()) << "a copy is still alive";
    }
    EXPECT_TRUE(task.IsCanceled());
    EXPECT_EQ(runs, 1);
}

TEST_F(TaskTest, ContinueWithChainsValuesAndTurnsThrowsIntoFaults) {
    // The source task is already complete, so the continuations below run inside ContinueWith and
    // their results can be read without waiting: 20 + 1 becomes "21".
    Task<int> start = Task<int>::FromResult(20);
    Task<std::string> chained =
        start.ContinueWith([](const Task<int>& t) { return std::to_string(t.Result() + 1); });
    EXPECT_EQ(chained.Result(), "21");

    // The return type is spelled out because a body that just throws would be deduced as void and
    // give a Task<Unit>.
    Task<int> thrown =
        start.ContinueWith([](const Task<int>&) -> int { throw std::runtime_error("bad reply"); });
    EXPECT_TRUE(thrown.IsFaulted());
    EXPECT_EQ(thrown.Error(), "bad reply");

    // A throwing continuation does not stop the ones after it.
    TaskCompletionSource<int> promise;
    int later = 0;
    // The exception ends up in the returned task, which is dropped here, so it does not escape
    // from SetResult below either.
    promise.GetTask().ContinueWith([](const Task<int>&) { throw std::runtime_error("first"); });
    promise.GetTask().ContinueWith([&](const Task<int>&) { ++later; });
    promise.SetResult(1);
    EXPECT_EQ(later, 1);
}

TEST_F(TaskTest, ReadyMadeTasksAndTheEmptyTask) {
    EXPECT_EQ(Task<int>::FromResult(3).Result(), 3);
    Task<int> failed = Task<int>::FromError("offline");
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_EQ(failed.Error(), "offline");
    EXPECT_EQ(failed.Result(), 0);  // a careless read gives a default, never a crash
    EXPECT_TRUE(Task<Unit>::FromCanceled().IsCanceled());

    // A default-made task has no promise behind it. It can be queried and waited on without harm,
    // but it does not complete, and a continuation given to it is not run.
    Task<int> empty;
    EXPECT_FALSE(empty.Valid());
    EXPECT_FALSE(empty.IsCompleted());
    bool ran = false;
    empty.ContinueWith([&](const Task<int>&) { ran = true; });
    EXPECT_FALSE(empty.Wait(1ms));
    EXPECT_FALSE(ran);

    TaskCompletionSource<Unit> unit;
    EXPECT_TRUE(unit.SetResult());
    EXPECT_TRUE(unit.GetTask().IsCompletedSuccessfully());
}

// Main-thread continuations wait for the drain, whether the task finished before or after.
TEST_F(TaskTest, ContinueOnMainThreadRunsOnlyAtDrain) {
    const auto mainId = std::this_thread::get_id();
    int early = 0;
    // Adding the result instead of setting a flag exposes a repeated run: `early` would reach 2,
    // and `late` below would reach 10.
    Task<int>::FromResult(1).ContinueOnMainThread([&](const Task<int>& t) {
        early += t.Result();
        EXPECT_EQ(std::this_thread::get_id(), mainId);
    });
    EXPECT_EQ(early, 0);

    TaskCompletionSource<int> promise;
    int late = 0;
    promise.GetTask().ContinueOnMainThread([&](const Task<int>& t) {
        late += t.Result();
        EXPECT_EQ(std::this_thread::get_id(), mainId);
    });
    // Completing on a worker queues the callback instead of running it there. The join makes sure
    // it is queued before the drain below counts it.
    std::thread([&] { promise.SetResult(5); }).join();
    EXPECT_EQ(late, 0);

    // Drain returns how many callbacks it ran: `early` and `late` make 2. The second drain returns
    // 0, so a delivered callback does not stay in the queue.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 2u);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 5);
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0u);
    EXPECT_EQ(late, 5);
}

}  // namespace
}  // namespace rov
