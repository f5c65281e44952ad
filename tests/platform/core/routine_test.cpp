/*
 * Runs coroutines on a component and checks when the engine resumes them. Each routine writes a
 * word to the host's log at the points it reaches, and the tests advance time only through
 * Engine::Tick, so the log after a given number of frames shows both order and timing. Delayed and
 * repeating calls made with Invoke are checked the same way, with counters instead of the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"

using namespace rov;

namespace {
// The routines share one log, so the order between several running at once can be read from it as
// well.
struct Host : Component {
    ROV_COMPONENT(Host)
    std::vector<std::string> log;
    bool flag = false;

    Routine Frames() {
        log.push_back("a");
        co_await NextFrame{};
        log.push_back("b");
        co_await NextFrame{};
        log.push_back("c");
    }
    Routine Wait(float s) {
        co_await Seconds{s};
        log.push_back("scaled");
    }
    Routine WaitReal(float s) {
        co_await RealSeconds{s};
        log.push_back("real");
    }
    Routine WaitUntilFlag() {
        // The condition reads the member through this when it is evaluated, so a test can release
        // the routine by changing flag from outside.
        co_await Until{[this] { return flag; }};
        log.push_back("until");
    }
    Routine WaitWhileFlag() {
        co_await While{[this] { return flag; }};
        log.push_back("while");
    }
    Routine Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    Routine Outer() {
        log.push_back("outer-start");
        co_await Inner();
        log.push_back("outer-end");
    }
    // Has no end of its own, so a test can tell that something else stopped it.
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
};

class RoutineTest : public ::testing::Test {
  protected:
    // Must stay declared before host, whose initialiser creates a game object and so needs an
    // engine to exist.
    Engine engine;
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    // The default step is a sixtieth of a second, so 60 calls make one second of real time.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.Tick(dt);
    }
};
}  // namespace

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    host->StartCoroutine(host->Frames());
    EXPECT_EQ(host->log, (std::vector<std::string>{"a"}));  // runs at once to its first wait
    Frames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
    // Only one wait is left, so the extra frames check that a finished routine is not resumed and
    // is no longer counted.
    Frames(5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndRealSecondsDoNot) {
    Time::timeScale = 0.5f;
    host->StartCoroutine(host->Wait(1.0f));
    host->StartCoroutine(host->WaitReal(1.0f));
    Frames(59);  // 0.983 s real, 0.49 s scaled
    EXPECT_TRUE(host->log.empty());
    // 61 frames make 1.017 s real but 0.508 s scaled, so only the real wait is over. The 60 frames
    // after that bring scaled time to 1.008 s.
    Frames(2);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real"}));
    Frames(60);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, SecondsNeverFinishWhilePaused) {
    Time::timeScale = 0.0f;
    host->StartCoroutine(host->Wait(0.1f));
    Frames(600);
    EXPECT_TRUE(host->log.empty());
    Time::timeScale = 1.0f;
    // Seven frames are 0.117 s, just past the 0.1 s wait; the ten paused seconds counted for
    // nothing.
    Frames(7);
    EXPECT_EQ(host->log, (std::vector<std::string>{"scaled"}));
}

TEST_F(RoutineTest, UntilAndWhileFollowTheCondition) {
    host->StartCoroutine(host->WaitUntilFlag());
    Frames(3);
    EXPECT_TRUE(host->log.empty());
    host->flag = true;
    host->StartCoroutine(host->WaitWhileFlag());  // waits while the flag stays up
    Frames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"until"}));
    host->flag = false;
    Frames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"until", "while"}));
    // Already true: goes straight on without waiting a frame.
    host->flag = true;
    host->StartCoroutine(host->WaitUntilFlag());
    EXPECT_EQ(host->log.back(), "until");
}

TEST_F(RoutineTest, NestedRoutineFinishesBeforeCallerContinues) {
    // The inner routine starts within the same call, up to its own wait. When it ends, the outer
    // one continues in that same frame, not one later.
    host->StartCoroutine(host->Outer());
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    Frames(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
}

TEST_F(RoutineTest, StopsOnStopDeactivateAndDestroy) {
    auto h = host->StartCoroutine(host->Forever());
    Frames(2);
    host->StopCoroutine(h);
    Frames(2);
    // One tick at the start and one for each of the two frames; the frames after the stop add
    // none.
    EXPECT_EQ(host->log.size(), 3u);

    host->log.clear();
    host->StartCoroutine(host->Forever());
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);  // routines do not come back
    Frames(3);
    // The single entry is the tick written when the routine started, before the object was
    // switched off.
    EXPECT_EQ(host->log.size(), 1u);

    host->log.clear();
    host->StartCoroutine(host->Forever());
    host->StartCoroutine(host->Outer());
    Destroy(host->gameObject());
    Frames(1);
    // Only the engine is asked here, because host went away with its object.
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, InvokeFollowsScaledTimeAndCancels) {
    int calls = 0, repeats = 0;
    host->Invoke([&] { ++calls; }, 0.5f, "once");
    host->InvokeRepeating([&] { ++repeats; }, 0.1f, 0.1f, "rep");
    EXPECT_TRUE(host->IsInvoking("once"));
    Time::timeScale = 0.0f;
    Frames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(repeats, 0);
    Time::timeScale = 1.0f;
    // The repeats fall at 0.1, 0.2, 0.3 and 0.4 s, which makes 4, while the single call is due at
    // 0.5 s. Two more frames reach 0.517 s and release it.
    Frames(29);  // 0.483 s
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(repeats, 4);
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host->IsInvoking("once"));
    host->CancelInvoke("rep");
    int before = repeats;
    Frames(60);
    EXPECT_EQ(repeats, before);
}
