/*
 * Runs RealClockManager::LoadRealClock against a fake HTTP client and checks the state, error and
 * instant it ends with. A test queues answers first, then Load starts the coroutine on a fresh
 * component and steps frames until the state leaves Loading. Failed requests are repeated up to
 * five attempts in all, while a reply that arrives but cannot be read ends the load at once. The
 * manager keeps its results in static members, so the fixture and the table loops call Reset
 * before they start another load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock_fixture.h"
#include "online/real_clock.h"

using namespace rov;
using namespace date::literals;
using namespace std::chrono_literals;
using rov::testing::OnlineClockTest;
using rov::testing::ScopedTimeZone;
using State = RealClockManager::State;

namespace {

constexpr const char* kUrl = "http://time.test/time";
constexpr const char* kStamp = "2026-12-17T10:03:04.123456-05:00";

// An empty component that exists to own the coroutine; destroying its object drops the load.
class Runner : public Component {
    ROV_COMPONENT(Runner)
};

// 2026-12-17 15:03:04.123456 UTC: the instant kStamp names.
date::sys_time<DateTicks> StampInstant() {
    // The offset is subtracted from the text's wall time: 10:03:04 minus -5 hours is 15:03:04 on
    // the same day.
    return date::sys_days{2026_y / date::December / 17} + 15h + 3min + 4s + 123456us;
}

std::string Reply(const std::string& fields) {
    return "{" + fields + "}";
}

class RealClockTest : public OnlineClockTest {
  protected:
    RealClock clock{"test", kUrl, RealClock::kDefaultTimeFormat};
    Runner* runner = nullptr;

    void SetUp() override {
        OnlineClockTest::SetUp();
        // The manager's static state outlives the engine, so it is cleared on both sides of a
        // test.
        RealClockManager::Reset();
    }
    void TearDown() override {
        RealClockManager::Reset();
        OnlineClockTest::TearDown();
    }

    // Answers are filed under the address the clock has at this moment, so a test that changes
    // clock.url must do it before pushing. Requests take the queued answers in order.
    void Push(Outcome<HttpResponse> outcome) { fakes.http->PushResponse(clock.url, std::move(outcome)); }
    void PushBody(const std::string& body) { Push(FakeHttpClient::Reply(200, body)); }

    // Starts a load and steps frames until it has ended.
    State Load() {
        runner = GameObject::Create("DailyRewards")->AddComponent<Runner>();
        // The coroutine runs up to its first wait inside this call, so the state is already
        // Loading when the loop below first tests it. Otherwise the loop would end before a single
        // frame.
        runner->StartCoroutine(RealClockManager::LoadRealClock(clock));
        // The limit of 50 frames keeps a load that never ends from hanging the run: the function
        // then returns Loading and the caller's comparison fails.
        for (int i = 0; i < 50 && RealClockManager::currentState == State::Loading; ++i) Frame();
        return RealClockManager::currentState;
    }
    size_t Requests() const { return fakes.http->Calls().Count("Send"); }
};

TEST_F(RealClockTest, DatetimeAloneGivesTheInstantInTheDevicesZone) {
    struct Case {
        const char* zone;
        int offsetMinutes;
        const char* wall;  // what the device's clock shows at that instant
    };
    // POSIX zone strings count hours west of UTC as positive, so "EET-2" is two hours ahead and
    // "<-0330>3:30" is 210 minutes behind: 15:03:04 less 3:30 is 11:33:04. The last row, 14 hours
    // ahead, also moves the date to the 18th.
    const Case cases[] = {
        {"UTC0", 0, "2026-12-17 15:03:04.1234560"},
        {"EET-2", 120, "2026-12-17 17:03:04.1234560"},
        {"<-0330>3:30", -210, "2026-12-17 11:33:04.1234560"},
        {"<+14>-14", 840, "2026-12-18 05:03:04.1234560"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        zone.Set(c.zone);
        RealClockManager::Reset();
        PushBody(Reply(std::string(R"("datetime":")") + kStamp +
                       R"(","utcOffset":"-05:00","currentFileTime":1.5e17)"));
        ASSERT_EQ(Load(), State::Loaded);
        EXPECT_EQ(RealClockManager::realClockDate.utc, StampInstant());
        // The offset comes from the device's zone, not from the -05:00 in the reply, which only
        // serves to find the instant.
        EXPECT_EQ(RealClockManager::realClockDate.offset, std::chrono::minutes(c.offsetMinutes));
        EXPECT_EQ(date::format("%F %T", RealClockManager::realClockDate.Local()), c.wall);
        EXPECT_EQ(RealClockManager::retries, 0);
    }
}

TEST_F(RealClockTest, CurrentDateTimeWinsWhenItIsThere) {
    struct Case {
        const char* what;
        std::string body;
    };
    // An empty or null currentDateTime counts as absent and datetime is read in its place. In the
    // first row datetime says 2020, so reading the wrong field would give another instant.
    const Case cases[] = {
        {"both fields", Reply(R"("datetime":"2020-01-01T00:00:00.000000+00:00","currentDateTime":")" +
                              std::string(kStamp) + "\"")},
        {"currentDateTime alone", Reply(R"("currentDateTime":")" + std::string(kStamp) + "\"")},
        {"currentDateTime empty", Reply(R"("currentDateTime":"","datetime":")" + std::string(kStamp) + "\"")},
        {"currentDateTime null",
         Reply(R"("currentDateTime":null,"datetime":")" + std::string(kStamp) + "\"")},
        {"the backend's full reply",
         Reply(R"("currentDateTime":")" + std::string(kStamp) + R"(","datetime":")" + kStamp +
               R"(","utcOffset":"-05:00","dayOfTheWeek":"Thursday","timeZoneName":"UTC-05:00",)"
               R"("currentFileTime":134103121841234560,"ordinalDate":"2026-351","serviceResponse":null)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RealClockManager::Reset();
        PushBody(c.body);
        ASSERT_EQ(Load(), State::Loaded);
        EXPECT_EQ(RealClockManager::realClockDate.utc, StampInstant());
    }
}

TEST_F(RealClockTest, FiveFailedAttemptsEndInFailedWithTheLastError) {
    for (const char* e : {"e1", "e2", "e3", "e4"}) Push(Outcome<HttpResponse>::Fail(e));
    // An answer with status 503 uses up an attempt just as a transport error does, and its error
    // text is made from the status, not from the body.
    Push(FakeHttpClient::Reply(503, "busy"));
    PushBody(Reply(R"("datetime":")" + std::string(kStamp) + "\""));  // a sixth answer, never asked for
    LogCapture log;
    EXPECT_EQ(Load(), State::Failed);
    EXPECT_EQ(RealClockManager::retries, 5);
    EXPECT_EQ(RealClockManager::errorText, "HTTP 503");
    EXPECT_EQ(Requests(), 5u);
    EXPECT_EQ(log.Count("failed 5 times"), 1);
}

TEST_F(RealClockTest, SuccessOnTheThirdAttemptCountsTwoRetries) {
    Push(Outcome<HttpResponse>::Fail("could not connect"));
    // A cancelled request is one more failed attempt and does not end the load. The retry count is
    // the number of failures, so two of them go with three requests.
    Push(Outcome<HttpResponse>::Cancel());
    PushBody(Reply(R"("datetime":")" + std::string(kStamp) + "\""));
    EXPECT_EQ(Load(), State::Loaded);
    EXPECT_EQ(RealClockManager::retries, 2);
    EXPECT_EQ(RealClockManager::errorText, "request cancelled") << "the last error stays readable";
    EXPECT_EQ(RealClockManager::realClockDate.utc, StampInstant());
    EXPECT_EQ(Requests(), 3u);
}

TEST_F(RealClockTest, UnusableRepliesFailAtOnceAndTouchNothingElse) {
    const std::string stamp = kStamp;
    // The field is chosen before its text is parsed: with currentDateTime set to "soon" the load
    // fails, although datetime beside it is readable. The oversized body is valid JSON with a good
    // stamp, so nothing but its length of over 70000 characters can get it refused.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty body", ""},
        {"not JSON", "<html>gateway</html>"},
        {"truncated JSON", R"({"datetime":"2026-12-17T10:03)"},
        {"a JSON list", "[\"" + stamp + "\"]"},
        {"a JSON string", "\"" + stamp + "\""},
        {"no time field", Reply(R"("utcOffset":"-05:00")")},
        {"time field of another type", Reply(R"("datetime":1765983784)")},
        {"current time of another type", Reply(R"("currentDateTime":{"t":1},"datetime":")" + stamp + "\"")},
        {"chosen field does not match, the other would",
         Reply(R"("currentDateTime":"soon","datetime":")" + stamp + "\"")},
        {"no offset", Reply(R"("datetime":"2026-12-17T10:03:04.123456")")},
        {"offset without colon", Reply(R"("datetime":"2026-12-17T10:03:04.123456-0500")")},
        {"Z instead of an offset", Reply(R"("datetime":"2026-12-17T10:03:04.123456Z")")},
        {"three fractional digits", Reply(R"("datetime":"2026-12-17T10:03:04.123-05:00")")},
        {"space instead of T", Reply(R"("datetime":"2026-12-17 10:03:04.123456-05:00")")},
        {"trailing text", Reply(R"("datetime":")" + stamp + " EST\"")},
        {"month 13", Reply(R"("datetime":"2026-13-17T10:03:04.123456-05:00")")},
        {"February 30", Reply(R"("datetime":"2026-02-30T10:03:04.123456-05:00")")},
        {"hour 24", Reply(R"("datetime":"2026-12-17T24:00:00.000000-05:00")")},
        {"offset beyond 14 hours", Reply(R"("datetime":"2026-12-17T10:03:04.123456-15:00")")},
        {"non-ASCII digits", Reply(R"("datetime":"２026-12-17T10:03:04.123456-05:00")")},
        {"oversized", Reply(R"("datetime":")" + stamp + R"(","pad":")" + std::string(70000, 'x') + "\"")},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        RealClockManager::Reset();
        // Reset clears the manager but not the fake client's call log, and without this line the
        // request count would grow with every case.
        fakes.http->Calls().Clear();
        PushBody(body);
        LogCapture log;
        EXPECT_EQ(Load(), State::Failed);
        EXPECT_EQ(RealClockManager::retries, 0);
        EXPECT_EQ(RealClockManager::errorText, "") << "an unusable reply is no request error";
        EXPECT_EQ(RealClockManager::realClockDate, LocalDateTime{});
        EXPECT_EQ(Requests(), 1u) << "an unusable reply is not asked again";
        EXPECT_EQ(log.Count("refused"), 1);
    }
}

TEST_F(RealClockTest, TheConfiguredPatternIsTheOneRead) {
    clock.timeFormat = "dd/MM/yyyy HH:mm:ss zzz";
    PushBody(Reply(R"("datetime":"17/12/2026 10:03:04 +01:00")"));
    ASSERT_EQ(Load(), State::Loaded);
    // 10:03:04 at +01:00 is 09:03:04 UTC.
    EXPECT_EQ(RealClockManager::realClockDate.utc,
              date::sys_days{2026_y / date::December / 17} + 9h + 3min + 4s);

    // The default pattern's text no longer reads under the other pattern.
    RealClockManager::Reset();
    PushBody(Reply(R"("datetime":")" + std::string(kStamp) + "\""));
    EXPECT_EQ(Load(), State::Failed);

    // A pattern without an offset reads the text as the device's own clock.
    zone.Set("EET-2");
    RealClockManager::Reset();
    clock.timeFormat = "yyyy-MM-dd HH:mm:ss";
    PushBody(Reply(R"("datetime":"2026-12-17 10:00:00")"));
    ASSERT_EQ(Load(), State::Loaded);
    // 10:00 on a device two hours ahead of UTC is 08:00 UTC.
    EXPECT_EQ(RealClockManager::realClockDate.utc, date::sys_days{2026_y / date::December / 17} + 8h);
}

TEST_F(RealClockTest, NoAddressOrNoClientFailsAfterFiveAttempts) {
    // Without an address each attempt fails before anything is sent, so the retry count reaches
    // five while the client sees no request.
    clock.url = "";
    EXPECT_EQ(Load(), State::Failed);
    EXPECT_EQ(RealClockManager::retries, 5);
    EXPECT_EQ(RealClockManager::errorText, "no time service address");
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(RealClockTest, ALoadDroppedHalfWayCanBeStartedAgain) {
    // The delay keeps the reply outstanding, so the owner can be destroyed while its load still
    // waits.
    fakes.http->SetDelay(30ms);
    auto startDropped = [&] {
        auto* owner = GameObject::Create("DailyRewards")->AddComponent<Runner>();
        owner->StartCoroutine(RealClockManager::LoadRealClock(clock));
        EXPECT_EQ(RealClockManager::currentState, State::Loading) << "waiting for the reply";
        DestroyImmediate(owner->gameObject());
    };
    startDropped();
    // The state goes back to NotLoaded once a frame has run after the owner's destruction.
    Frame();
    EXPECT_EQ(RealClockManager::currentState, State::NotLoaded);

    // A new load started before the dropped one is cleared away is not disturbed by it.
    startDropped();
    PushBody(Reply(R"("datetime":")" + std::string(kStamp) + "\""));
    EXPECT_EQ(Load(), State::Loaded);
    EXPECT_EQ(RealClockManager::realClockDate.utc, StampInstant());
}

TEST_F(RealClockTest, AddingFrameTimeFollowsTheDevicesZoneRules) {
    // Placed over the fixture's UTC0 zone, which its destructor brings back. The rule starts
    // summer time on the last Sunday of March at 02:00 and ends it on the last Sunday of October
    // at 03:00.
    ScopedTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2026-03-29 00:59:59.5 UTC is 01:59:59.5 winter time; a second later summer time has begun.
    const auto before =
        LocalDateTime::InDeviceZone(date::sys_days{2026_y / date::March / 29} + 59min + 59s + 500ms);
    EXPECT_EQ(before.offset, 60min);
    const auto after = before.AddSeconds(1.0);
    // One second is 10,000,000 ticks of 100 ns. The instant moves by exactly that much, while the
    // wall time jumps from 01:59:59.5 to 03:00:00.5 because the offset grows by an hour.
    EXPECT_EQ(after.utc - before.utc, DateTicks(10'000'000));
    EXPECT_EQ(after.offset, 120min);
    EXPECT_EQ(date::format("%T", after.Local()), "03:00:00.5000000");
    // A sixtieth of a second is 166,666.67 ticks, which must be rounded to the nearest tick and
    // not cut off.
    EXPECT_EQ(before.AddSeconds(1.0 / 60.0).utc - before.utc, DateTicks(166'667));
}

}  // namespace
