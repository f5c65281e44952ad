// The calendar's claim rules, the stored claim state, the pay-out and the reminders.
#include <vector>

#include "daily_fixture.h"
#include "platform/services/fake.h"

namespace rov::testing {
namespace {

// A fixed list, so the expected amounts do not move with the shipped one. Day n is entry n - 1:
// day 1 pays 500 coins, day 2 pays 5 gems, and day 6 has a unit that adds nothing to the profile.
std::vector<Reward> SevenDays() {
    return {{"Coins", 500, "coins"},  {"Gems", 5, "gems"},           {"Coins", 1000, "coin_stack"},
            {"Gems", 10, "gem_pile"}, {"Coins", 2000, "coin_stack"}, {"Trophy", 3, "chest"},
            {"Gems", 0, "chest"}};
}

class CalendarTest : public DailyTest {
  protected:
    DailyRewards* calendar = nullptr;
    // The list is swapped after Calendar() has run the calendar's first frame. A test that stores
    // a claim after this call has to run CheckRewards itself before it reads availableReward.
    void Start(LocalDateTime now) {
        calendar = Calendar(now);
        calendar->rewards = SevenDays();
    }
};

// The day on offer depends on the time since the stored claim: under 24 hours nothing, from 24 up
// to but not including 48 hours the next day, and from 48 hours on day 1 again. Both limits are
// tested from either side.
TEST_F(CalendarTest, AvailableDayFollowsTheTimeSinceTheLastClaim) {
    struct Case {
        const char* what;
        int lastDay;              // 0: never claimed
        // Negated when the claim is stored, so -30h puts the claim 30 hours after now.
        DateTicks claimedBefore;  // how long before now the claim was made
        int available;
        int lastReward;
    };
    // After day 7 there is no day 8, so 30 hours later the offer is day 1 and lastReward drops to
    // 0, while at 10 hours day 7 still counts as the last one. The future claim goes by the size
    // of the gap: 30 hours lies between 24 and 48, so day 4 follows day 3.
    const Case cases[] = {
        {"never claimed", 0, 0h, 1, 0},
        {"a minute short of a day", 3, 23h + 59min, 0, 3},
        {"exactly one day", 3, 24h, 4, 3},
        {"a minute short of two days", 3, 47h + 59min, 4, 3},
        {"two days: a period was missed", 3, 48h, 1, 0},
        {"a week later", 3, 24h * 7, 1, 0},
        {"last day of the list, 30 hours ago", 7, 30h, 1, 0},
        {"last day of the list, 10 hours ago", 7, 10h, 0, 7},
        {"a claim 30 hours in the future counts the same way", 3, -30h, 4, 3},
    };
    Start(At(0h));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The calendar is shared by all cases, so a claim left by the previous one would spoil
        // "never claimed", which stores nothing.
        Prefs::DeleteAll();
        if (c.lastDay > 0) StoreClaim(c.lastDay, At(-c.claimedBefore));
        calendar->CheckRewards();
        EXPECT_EQ(calendar->availableReward, c.available);
        EXPECT_EQ(calendar->lastReward, c.lastReward);
        // Starting over changes only the fields; the stored day changes at the next claim.
        EXPECT_EQ(Prefs::GetInt(DailyRewards::LAST_REWARD, 0), c.lastDay);
    }
}

TEST_F(CalendarTest, DamagedClaimTimeOffersDayOneInsteadOfLockingTheCalendar) {
    Start(At(0h));
    // Three kinds of damage: no date at all, a month 13, and a time without its seven decimals and
    // offset. None gives an elapsed time, so the stored day 4 is not trusted either and the
    // sequence starts over.
    for (const char* stored : {"yesterday", "2026-13-01T00:00:00.0000000Z", "2026-12-16T10:00:00"}) {
        SCOPED_TRACE(stored);
        Prefs::SetInt(DailyRewards::LAST_REWARD, 4);
        Prefs::SetString(DailyRewards::LAST_REWARD_TIME, stored);
        calendar->CheckRewards();
        EXPECT_EQ(calendar->availableReward, 1);
        EXPECT_EQ(calendar->lastReward, 0);
    }
}

TEST_F(CalendarTest, ClaimStoresTheDayAndTimeAfterTellingListeners) {
    Start(At(0h));
    StoreClaim(2, At(-25h));
    calendar->CheckRewards();
    ASSERT_EQ(calendar->availableReward, 3);
    std::vector<std::pair<int, int>> told;  // day, stored day at that moment
    // The listener reads the stored day while the claim is still running, which is the only moment
    // the order of telling and storing can be seen.
    calendar->onClaimPrize.Add([&](int day) {
        told.push_back({day, Prefs::GetInt(DailyRewards::LAST_REWARD)});
    });

    calendar->ClaimPrize();
    ASSERT_EQ(told.size(), 1u);
    // Day 3 is announced while day 2 is still stored. Listeners may rely on this to see the
    // previous day.
    EXPECT_EQ(told[0], std::make_pair(3, 2));
    EXPECT_EQ(Prefs::GetInt(DailyRewards::LAST_REWARD), 3);
    auto stored = ParseRoundTrip(Prefs::GetString(DailyRewards::LAST_REWARD_TIME));
    ASSERT_TRUE(stored);
    // The stored instant is the calendar's own time, which came from the network clock, so the
    // next day is measured on the same clock.
    EXPECT_EQ(stored->utc, calendar->now.utc);
    // The claim itself clears the offer, without another CheckRewards. That is what makes the
    // second ClaimPrize below do nothing.
    EXPECT_EQ(calendar->availableReward, 0);

    // Nothing to claim: no listener, nothing stored.
    calendar->ClaimPrize();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(Prefs::GetInt(DailyRewards::LAST_REWARD), 3);
}

TEST(RoundTripTime, WritesSevenDigitsAndTheOffsetAndReadsItBack) {
    // Text without an offset is read in the device's zone, so the zone is pinned to keep that case
    // the same on any machine.
    ScopedTimeZone zone("UTC0");
    LocalDateTime t;
    // One tick is a ten-millionth of a second, so 1234567 ticks fill exactly the seven decimals.
    // Base is 10:00 UTC, and the offset of -5 hours makes the written hour 05.
    t.utc = Base() + 3min + 4s + DateTicks(1234567);
    t.offset = -5h;
    const std::string text = FormatRoundTrip(t);
    EXPECT_EQ(text, "2026-12-17T05:03:04.1234567-05:00");
    auto back = ParseRoundTrip(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);

    struct Case {
        const char* text;
        bool ok;
        DateTicks fromBase;
    };
    // The offset is subtracted to get UTC: 12:30 at +02:30 is 10:00, the same instant as the Z
    // form. The refused texts lack the decimals, use a space for the T, or are empty.
    const Case cases[] = {
        {"2026-12-17T10:00:00.0000000Z", true, 0h},
        {"2026-12-17T12:30:00.0000000+02:30", true, 0h},
        {"2026-12-17T10:00:00.0000000", true, 0h},  // no offset: the device's zone (UTC here)
        {"2026-12-17T10:00:00", false, 0h},
        {"2026-12-17 10:00:00.0000000Z", false, 0h},
        {"", false, 0h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseRoundTrip(c.text);
        // Has to stop the test on a mismatch, because parsed is dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed->utc, Base() + c.fromBase);
        }
    }
}

TEST(FormattedTime, ShowsHoursMinutesAndSecondsOfTheDay) {
    struct Case {
        DateTicks span;
        const char* text;
    };
    // Parts of a second are cut off, not rounded: one tick under 24 hours gives 23:59:59, and the
    // 999 ms in the second case vanish.
    const Case cases[] = {
        {24h - DateTicks(1), "23:59:59"},
        {1h + 2min + 3s + 999ms, "01:02:03"},
        {25h + 5s, "01:00:05"},  // whole days are not shown
        {0s, "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(DailyRewards::GetFormattedTime(c.span), c.text);
}

TEST_F(CalendarTest, ClockLoadOutcomeIsToldOnceAndSetsTheConnectionFlag) {
    struct Case {
        const char* what;
        RealClockManager::State state;
        bool error;
        bool flag;
    };
    const Case cases[] = {
        {"clock loaded by an earlier caller", RealClockManager::State::Loaded, false, true},
        {"clock failed earlier", RealClockManager::State::Failed, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock manager's state is static and outlives each calendar, so it is cleared and
        // then set by hand to the outcome of an earlier load.
        RealClockManager::Reset();
        RealClockManager::realClockDate = At(0h);
        RealClockManager::currentState = c.state;
        RealClockManager::errorText = c.error ? "HTTP 503" : "";
        // Starts as the opposite of the expected value, so the check below passes only if the
        // calendar really writes the flag.
        connection->realClockLoaded = !c.flag;
        GameObject* go = GameObject::Create("Calendar");
        auto* d = go->AddComponent<DailyRewards>();
        ASSERT_NE(d, nullptr);
        std::vector<std::pair<bool, std::string>> told;
        // Added before the first frame, because the outcome is told during a frame and a later
        // listener would miss it.
        d->onInitialize.Add([&](bool e, std::string m) { told.push_back({e, m}); });
        Frame();
        // The second frame would expose an outcome that is told again every frame.
        Frame();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, c.error);
        EXPECT_EQ(told[0].second, c.error ? "HTTP 503" : "");
        EXPECT_EQ(connection->realClockLoaded, c.flag);
        EXPECT_EQ(d->isLoaded, !c.error);
        EXPECT_EQ(d->errorExists, c.error);
        if (!c.error) {
            EXPECT_EQ(d->availableReward, 1);
        }
        // Removed at once, so this calendar takes no part in the next case's frames.
        DestroyImmediate(go);
    }
}

TEST_F(CalendarTest, NotLoadedClockIsFetchedOnceThenAdvancedByFrameTime) {
    const RealClock clock{"test", "http://time.test/now", RealClock::kDefaultTimeFormat};
    // Queued before any frame runs, so the reply is ready when the request goes out. 05:00 at
    // -05:00 is 10:00 UTC, which is Base.
    fakes.http->PushResponse(
        clock.url, FakeHttpClient::Reply(200, R"({"datetime":"2026-12-17T05:00:00.000000-05:00"})"));
    auto* d = GameObject::Create("Calendar")->AddComponent<DailyRewards>();
    d->realClock = clock;
    // The load takes some frames. The limit of 20 turns a load that never ends into a failed
    // assertion instead of a hang.
    for (int i = 0; i < 20 && !d->isLoaded; ++i) Frame();
    ASSERT_TRUE(d->isLoaded);
    EXPECT_EQ(d->now.utc, Base());
    EXPECT_TRUE(connection->realClockLoaded);

    // The calendar's own tick (the window calls it every frame) moves both clocks on.
    Time::unscaledDeltaTime = 0.5f;
    d->TickTime();
    // Two ticks of half a second make the one second expected on both clocks.
    d->TickTime();
    EXPECT_EQ(d->now.utc, Base() + 1s);
    EXPECT_EQ(RealClockManager::realClockDate.utc, Base() + 1s);
    // Still one request after the ticks: time moves on by frame time, not by asking the server
    // again.
    EXPECT_EQ(fakes.http->Calls().Count("Send"), 1u);

    // Back from a pause the calendar takes the network clock again and re-checks.
    RealClockManager::realClockDate = At(30h);
    // The network clock now stands at 30 hours, but the calendar's own time is still one second
    // past this claim, so nothing is on offer until it resumes. Then 30 hours have passed since
    // day 1 and day 2 opens.
    StoreClaim(1, At(0h));
    d->OnApplicationPause(true);
    EXPECT_EQ(d->availableReward, 0);
    d->OnApplicationPause(false);
    EXPECT_EQ(d->now.utc, Base() + 30h);
    EXPECT_EQ(d->availableReward, 2);
}

TEST_F(CalendarTest, ClaimPaysByUnitOnlyWithUseDailyYes) {
    struct Case {
        const char* what;
        const char* useDaily;
        int day;
        // From here on the expected changes, not totals, except myRewardKey and reminders, which
        // are the values found after the claim.
        long long coins, dec2Coins, dailyCoins;
        int gems, allGems, decGems;
        int myRewardKey;
        size_t reminders;
    };
    // The unit decides which totals grow, but myRewardKey takes the day's amount even when the
    // unit pays nothing: day 6 leaves 3 there. With useDaily other than exactly "yes" the day is
    // used up all the same, while payment and reminders are left out.
    const Case cases[] = {
        {"coins", "yes", 1, 500, 500, 500, 0, 0, 0, 500, 7},
        {"gems", "yes", 2, 0, 0, 0, 5, 5, 5, 5, 7},
        {"a unit that pays nothing", "yes", 6, 0, 0, 0, 0, 0, 0, 3, 7},
        {"useDaily no", "no", 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"useDaily compared exactly", "Yes", 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    Start(At(0h));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        connection->useDaily = c.useDaily;
        player->SetValuesDefault();
        player->dailyGems = 0;
        // Saved up front, so that the cases that pay nothing also have a file to load at the end.
        SaveSystem::Save(*player);
        const long long coins0 = player->coins, dec0 = player->dec2Coins, daily0 = player->dailyCoins;
        const int gems0 = player->gems, all0 = player->allGems, decG0 = player->decGems;
        Prefs::DeleteAll();
        // Reminders from the previous case would otherwise be counted in the cases that expect
        // none.
        fakes.notifications->CancelAll();
        // 25 hours is inside the window for the next day, so storing day n - 1 makes day n
        // available. Day 1 has no day before it, so the next line wipes the entry and leaves a
        // player who never claimed.
        StoreClaim(c.day - 1, At(-25h));
        if (c.day == 1) Prefs::DeleteAll();
        calendar->CheckRewards();
        ASSERT_EQ(calendar->availableReward, c.day);

        calendar->ClaimPrize();
        EXPECT_EQ(Prefs::GetInt(DailyRewards::LAST_REWARD), c.day);  // stored whatever the switch
        EXPECT_EQ(player->coins - coins0, c.coins);
        EXPECT_EQ(player->dec2Coins - dec0, c.dec2Coins);
        EXPECT_EQ(player->dailyCoins - daily0, c.dailyCoins);
        EXPECT_EQ(player->gems - gems0, c.gems);
        EXPECT_EQ(player->allGems - all0, c.allGems);
        EXPECT_EQ(player->decGems - decG0, c.decGems);
        // Gems paid here go to gems, allGems and decGems, never to dailyGems.
        EXPECT_EQ(player->dailyGems, 0);
        EXPECT_EQ(Prefs::GetInt(DailyRewards::MY_REWARD_KEY, 0), c.myRewardKey);
        EXPECT_EQ(fakes.notifications->Scheduled().size(), c.reminders);
        // What was paid is on disk.
        auto saved = SaveSystem::LoadNewPlayer();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->coins, player->coins);
        EXPECT_EQ(saved->gems, player->gems);
    }
}

TEST_F(CalendarTest, RemindersNameTheNextDayThenDayOneInTheProfilesLanguage) {
    struct Case {
        const char* language;
        int claimed;
        const char* firstTitle;
        const char* laterTitle;
        const char* message;
    };
    // The first reminder comes at 24 hours, when the following day is open. From the second on, at
    // 48 hours and later, the sequence has started over, so those name day 1.
    const Case cases[] = {
        {"English", 3, "Daily Reward 4", "Daily Reward 1", "Come claim your reward!"},
        {"English", 7, "Daily Reward 8", "Daily Reward 1", "Come claim your reward!"},
        {"Romanian", 1, "Premiu ziua 2", "Premiu ziua 1", "Vino sa iti revendici premiul!"},
        {"German", 2, "", "", ""},
    };
    Start(At(0h));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " day " + std::to_string(c.claimed));
        player->language = c.language;
        fakes.notifications->Schedule(LocalNotification{"stale", "stale", 1h});
        Prefs::DeleteAll();
        // Day 1 is reached with no stored claim, the higher days with the previous day claimed 25
        // hours ago.
        if (c.claimed > 1) StoreClaim(c.claimed - 1, At(-25h));
        calendar->CheckRewards();
        ASSERT_EQ(calendar->availableReward, c.claimed);
        calendar->ClaimPrize();

        const auto scheduled = fakes.notifications->Scheduled();
        ASSERT_EQ(scheduled.size(), 7u);  // the stale one was cancelled first
        for (size_t i = 0; i < scheduled.size(); ++i) {
            const LocalNotification& n = scheduled[i].notification;
            // One reminder a day for a week: 24 hours for the first, 168 for the seventh.
            EXPECT_EQ(n.delay, std::chrono::hours(24 * (i + 1)));
            EXPECT_EQ(n.title, i == 0 ? c.firstTitle : c.laterTitle);
            EXPECT_EQ(n.message, c.message);
            EXPECT_EQ(n.smallIcon, "message");
            EXPECT_EQ(n.smallIconColor, 0xFFFFFFFFu);
        }
    }
}

TEST(DailyRewardListFile, ShippedListLoadsAndBadFilesNameTheField) {
    DailyRewardList shipped;
    std::string error;
    auto text = files::ReadText(DailyRewardList::DefaultPath(), DailyRewardList::kMaxBytes);
    ASSERT_TRUE(text);
    ASSERT_TRUE(DailyRewardList::Parse("daily_rewards.json", *text, shipped, error)) << error;
    EXPECT_EQ(shipped.rewards.size(), 7u);

    struct Case {
        const char* text;
        const char* mentions;
    };
    // The message has to give the path of the bad field with a zero-based index. The negative
    // amount sits in the second entry after a valid one, so it must be reported as rewards[1].
    // Unknown fields are refused at the top level and inside an entry.
    const Case cases[] = {
        {"[]", "not a JSON object"},
        {R"({"rewards": []})", "rewards: must hold 1 to 31"},
        {R"({"rewards": [{"unit": "Coins", "reward": 5, "icon": "coins"}], "extra": 1})",
         "extra: unknown field"},
        {R"({"rewards": [{"unit": "", "reward": 5, "icon": "coins"}]})", "rewards[0].unit: "},
        {R"({"rewards": [{"unit": "Coins", "reward": 5, "icon": "coins"},
                         {"unit": "Gems", "reward": -1, "icon": "gems"}]})",
         "rewards[1].reward: "},
        {R"({"rewards": [{"unit": "Gems", "reward": 2.5, "icon": "gems"}]})", "rewards[0].reward: "},
        {R"({"rewards": [{"unit": "Gems", "reward": 2, "icon": "ruby"}]})", "rewards[0].icon: "},
        {R"({"rewards": [{"unit": "Gems", "reward": 2, "icon": "gems", "colour": 1}]})",
         "rewards[0].colour: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DailyRewardList out;
        // One entry is put in beforehand. A parser that cleared or filled the list before finding
        // the error would change the count checked at the end.
        out.rewards = {{"kept", 1, "coins"}};
        // Emptied so that a message from the previous case cannot satisfy the searches.
        error.clear();
        EXPECT_FALSE(DailyRewardList::Parse("list.json", c.text, out, error));
        EXPECT_NE(error.find("list.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(out.rewards.size(), 1u);  // nothing half-filled
    }
}

}  // namespace
}  // namespace rov::testing
