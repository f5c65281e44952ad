/*
 * Checks that work posted from several threads waits in one static queue until Drain runs it on
 * the draining thread, in posting order, and that Drain returns how many items it ran. The fixture
 * clears that queue around each test, since it would otherwise carry work over into the next.
 */
#include "platform/services/dispatch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace rov {
namespace {

class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override { MainThreadDispatcher::Clear(); }
    void TearDown() override { MainThreadDispatcher::Clear(); }
};

TEST_F(DispatchTest, PostsFromManyThreadsRunOnlyAtDrainOnTheMainThreadInOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 500;
    const auto mainId = std::this_thread::get_id();
    std::vector<std::pair<int, int>> ran;  // touched only by the drained work, on this thread
    int offMain = 0;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                MainThreadDispatcher::Post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    ran.emplace_back(t, i);
                });
            }
        });
    }
    // The joins come before the checks so that the pending count is final, at 8 * 500 = 4000.
    for (auto& p : posters) p.join();

    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(MainThreadDispatcher::Pending(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(MainThreadDispatcher::Drain(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(offMain, 0);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Posts of different threads may interleave, so only the order within a thread is fixed:
    // next[t] is the i expected from thread t.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) {
        ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
        ++next[t];
    }
}

TEST_F(DispatchTest, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    std::vector<int> order;
    MainThreadDispatcher::Post([&] {
        order.push_back(1);
        // Posted while the first Drain runs, so it goes behind that batch: 2 runs first, and 3
        // waits for the second Drain.
        MainThreadDispatcher::Post([&] { order.push_back(3); });
    });
    MainThreadDispatcher::Post([&] { order.push_back(2); });

    EXPECT_EQ(MainThreadDispatcher::Drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchTest, ThrowingWorkDoesNotStopTheRest) {
    int after = 0;
    MainThreadDispatcher::Post([] { throw std::runtime_error("broken handler"); });
    MainThreadDispatcher::Post([&] { ++after; });
    // The throwing item counts as run.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 2u);
    EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace rov
