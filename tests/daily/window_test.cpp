// The daily rewards window: opening by itself, the garage button, tile states, claiming, the
// countdown and the snap of the scroll view.
#include "daily/daily_window.h"
#include "daily_fixture.h"
#include "online/version_control_menu.h"
#include "platform/ui/ui.h"

namespace rov::testing {
namespace {

using State = DailyRewardsUI::DailyRewardState;

// Adds the window and its calendar to the daily fixture. Tests set sign-in, the useDaily switch
// and the stored claim first and call Open last, because the window acts on them during its first
// frames.
class WindowTest : public DailyTest {
  protected:
    DailyRewardsManager* window = nullptr;
    DailyRewards* calendar = nullptr;

    void SetUp() override {
        DailyTest::SetUp();
        connection->realClockLoaded = false;
    }

    // The window as the garage makes it; the clock loaded at `now`, or failed.
    void Open(std::optional<LocalDateTime> now) {
        // The clock's outcome has to be in place before the window is made, so that the calendar
        // finds it on its first frame and sends no request.
        if (now) {
            ClockLoadedAt(*now);
        } else {
            RealClockManager::currentState = RealClockManager::State::Failed;
            RealClockManager::errorText = "no network";
        }
        window = daily_window::EnsureDailyRewards();
        ASSERT_NE(window, nullptr);
        calendar = window->dailyRewards.get();
        ASSERT_NE(calendar, nullptr);
        // The calendar tells its outcome within these two frames, and the window must have reacted
        // before a test looks at it.
        Frame();
        Frame();
    }
    // A window that has no canvas counts as not shown, so a test can ask at any time after Open.
    bool Shown() const { return window->canvas && window->canvas->activeSelf(); }
    bool ClaimShown() const { return window->buttonReward->gameObject()->activeSelf(); }
    std::string TimeLeft() const { return window->textTimeLeft->text; }
    std::vector<State> States() const {
        std::vector<State> out;
        for (const auto& t : window->dailyRewardUIs) out.push_back(t->state);
        return out;
    }
};

// The window opens unasked only if a claim could succeed: clock loaded, a day on offer, useDaily
// at "yes", and a signed-in player or a development build. Each refusing case breaks just one of
// these.
TEST_F(WindowTest, OpensByItselfOnlyWithAClockAWaitingRewardAndASignedInPlayer) {
    struct Case {
        const char* what;
        bool clock;
        bool signedIn;
        bool dev;
        int claimedHoursAgo;  // 0: never claimed
        const char* useDaily;
        bool shown;
    };
    const Case cases[] = {
        {"new player, signed in", true, true, false, 0, "yes", true},
        {"reward waiting, not signed in", true, false, false, 0, "yes", false},
        {"reward waiting, not signed in, development build", true, false, true, 0, "yes", true},
        {"no network", false, true, false, 0, "yes", false},
        {"claimed two hours ago", true, true, false, 2, "yes", false},
        {"switch off: a claim would pay nothing", true, true, false, 0, "no", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest runs these once around the whole test, so each case calls them itself to get
        // a new engine and empty preferences. SetUp also signs in and sets useDaily to "yes", so a
        // case has to apply its own values after it.
        TearDown();
        SetUp();
        SignIn(c.signedIn);
        // Set in every case, not only the development one, so that the value does not leak into
        // the next.
        Application::isEditor = c.dev;
        connection->useDaily = c.useDaily;
        if (c.claimedHoursAgo) StoreClaim(1, At(-std::chrono::hours(c.claimedHoursAgo)));
        Open(c.clock ? std::optional<LocalDateTime>(At(0h)) : std::nullopt);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(WindowTest, SwitchArrivingAfterTheClockStillOpensTheWindowOnce) {
    connection->useDaily = "no";
    // The clock is loaded and day 1 is waiting, so the switch is the only thing holding the window
    // back.
    Open(At(0h));
    EXPECT_FALSE(Shown());
    connection->useDaily = "yes";  // the remote settings came in later
    Frame();
    EXPECT_TRUE(Shown());
    window->buttonCloseWindow->onClick.Invoke();
    // The reward is still unclaimed and every condition still holds, so this frame shows that a
    // window closed by the player stays closed.
    Frame();
    EXPECT_FALSE(Shown());
}

TEST_F(WindowTest, AnAccountMessageStaysOnTopAndTheCalendarComesBackAfterIt) {
    auto* holder = GameObject::Create(VersionControlMenu::kObjectName);
    auto* message = holder->AddComponent<VersionControlMenu>();
    struct Step {
        const char* what;
        bool openMessageBefore;  // a referral message is put up before this frame
        bool closeMessageBefore;
        bool shown;
    };
    // Unlike the case tables, the steps run on one window and each starts from the state the last
    // one left. Being hidden by a message is not the same as being closed by the player: the
    // calendar returns by itself once the message is gone.
    const Step steps[] = {
        {"the message came first: the calendar waits", true, false, false},
        {"still waiting", false, false, false},
        {"the message is closed: the calendar opens", false, true, true},
        {"a later message hides it", true, false, false},
        {"and it comes back once more", false, true, true},
    };
    // Put up before Open, so the window meets the message on its very first frame.
    message->ShowReferralSuccess(50000);
    Open(At(0h));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.openMessageBefore) message->ShowReferralSuccess(50000);
        if (s.closeMessageBefore) message->ExitGame();  // a referral message's OK only closes it
        Frame();
        EXPECT_EQ(Shown(), s.shown);
    }
}

TEST_F(WindowTest, GarageButtonOpensTheWindowOnlyWithUseDailyAndALoadedClock) {
    struct Case {
        const char* what;
        const char* useDaily;
        bool clock;
        bool opens;
    };
    const Case cases[] = {
        {"switch on, clock loaded", "yes", true, true},
        {"switch off", "no", true, false},
        {"no network", "yes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SignIn(false);  // so the window does not open by itself
        connection->useDaily = c.useDaily;
        Open(c.clock ? std::optional<LocalDateTime>(At(0h)) : std::nullopt);
        ASSERT_FALSE(Shown());
        Button* garage =
            ui::MakeButton(nullptr, "ButtonDaily", "DAILY", Color::white(), ui::kCenter, {}, {100, 100});
        // The component gets its button before the frame runs, and only after that frame is the
        // click sent.
        garage->gameObject()->AddComponent<ButtonDailyRewards>()->button = garage;
        Frame();
        garage->onClick.Invoke();
        // Being signed out does not stop the button, only the opening by itself. The switch and
        // the clock stop both.
        EXPECT_EQ(Shown(), c.opens);
        if (c.opens) {
            // Not signed in: the window only says why nothing can be claimed.
            EXPECT_EQ(TimeLeft(), "Internet connection required");
            EXPECT_FALSE(ClaimShown());
            EXPECT_TRUE(window->buttonClose->gameObject()->activeSelf());
        }
    }
}

TEST_F(WindowTest, TilesShowClaimedAvailableAndLaterDays) {
    struct Case {
        const char* what;
        int lastDay;
        int hoursAgo;
        std::vector<State> states;
        // Also decides the close button, which is shown exactly when the claim button is not.
        bool claim;
    };
    const auto A = State::UNCLAIMED_AVAILABLE, U = State::UNCLAIMED_UNAVAILABLE, C = State::CLAIMED;
    // With day 3 claimed 30 hours ago, tiles 0 to 2 are claimed and tile 3 is open; after one hour
    // tile 3 is still shut. 50 hours is past the 48-hour limit, so the sequence restarts and even
    // the five claimed tiles lose their mark.
    const Case cases[] = {
        {"never claimed", 0, 0, {A, U, U, U, U, U, U}, true},
        {"day 3 claimed yesterday", 3, 30, {C, C, C, A, U, U, U}, true},
        {"day 3 claimed an hour ago", 3, 1, {C, C, C, U, U, U, U}, false},
        {"a day missed after day 5", 5, 50, {A, U, U, U, U, U, U}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.lastDay) StoreClaim(c.lastDay, At(-std::chrono::hours(c.hoursAgo)));
        Open(At(0h));
        ASSERT_EQ(window->dailyRewardUIs.size(), 7u);
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(ClaimShown(), c.claim);
        EXPECT_EQ(window->buttonClose->gameObject()->activeSelf(), !c.claim);
        const DailyRewardsUI& tile = *window->dailyRewardUIs[0];
        // Only the tile that can be claimed now gets colorClaim. In the day 3 cases the first tile
        // is already claimed and has colorUnclaimed.
        EXPECT_EQ(tile.imageReward->color, c.states[0] == A ? tile.colorClaim : tile.colorUnclaimed);
        if (c.claim) {
            EXPECT_EQ(TimeLeft(), "You can claim now");
        }
    }
}

TEST_F(WindowTest, ClaimShowsTheRewardPanelThenCountsDownToTheNextDay) {
    Open(At(0h));
    // Overwrites the first day of the shipped list after the window is built, so the 500 expected
    // below does not depend on that file.
    calendar->rewards[0].reward = 500;
    calendar->rewards[0].unit = "Coins";
    const long long coins = player->coins;
    ASSERT_TRUE(ClaimShown());
    window->buttonReward->onClick.Invoke();

    EXPECT_TRUE(window->panelReward->activeSelf());
    EXPECT_EQ(window->textReward->text, "500");
    EXPECT_EQ(player->coins - coins, 500);
    EXPECT_FALSE(ClaimShown());
    Frame();
    // One frame after the claim slightly less than 24 hours remain, and the cut-off fraction makes
    // that 23:59:59.
    EXPECT_EQ(TimeLeft(), "23:59:59");
    EXPECT_EQ(States()[0], State::CLAIMED);

    // Almost a day later the line still counts; at zero the claim button comes back.
    calendar->now = calendar->now.AddSeconds(24 * 3600 - 2.0);
    Frame();
    // Two seconds were left, less the frames since the claim, so the line shows one whole second.
    EXPECT_EQ(TimeLeft(), "00:00:01");
    EXPECT_FALSE(ClaimShown());
    // Enough frames to use up the last two seconds. The window has to notice the new day by
    // itself, with no click or reopening.
    for (int i = 0; i < 130; ++i) Frame();
    EXPECT_TRUE(ClaimShown());
    EXPECT_EQ(TimeLeft(), "You can claim now");
    EXPECT_EQ(States()[1], State::UNCLAIMED_AVAILABLE);

    // The reward panel's buttons close the panel and the window.
    window->buttonResumeReward->onClick.Invoke();
    EXPECT_FALSE(window->panelReward->activeSelf());
    EXPECT_FALSE(Shown());
}

TEST_F(WindowTest, ViewSnapsToTheTileAfterTheLastClaimedDay) {
    // Tiles count from zero, so index lastDay is the tile of the day after it: day 3 gives tile 3,
    // whether or not day 4 is open yet. Day 7 would give index 7, past the end, and is held at 6.
    struct Case {
        int lastDay;
        int hoursAgo;
        int tile;
    };
    // Index lastReward, or the last tile when that is beyond the list.
    for (const Case& c : {Case{7, 2, 6}, Case{3, 30, 3}, Case{3, 2, 3}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.lastDay);
        TearDown();
        SetUp();
        if (c.lastDay) StoreClaim(c.lastDay, At(-std::chrono::hours(c.hoursAgo)));
        Open(At(0h));
        EXPECT_EQ(window->snappedTile, c.tile);
    }
}

TEST_F(WindowTest, RomanianTexts) {
    // Set before Open because the tiles and texts are filled while the window starts. It is
    // static, so it is cleared again below to keep it from reaching other tests.
    NewPlayer::languageOverride = "Romanian";
    player->language = "Romanian";
    Open(At(0h));
    NewPlayer::languageOverride.clear();
    EXPECT_EQ(TimeLeft(), "Poti revendica recompensa");
    EXPECT_EQ(window->dailyRewardUIs[2]->textDay->text, "Ziua 3");
    SignIn(false);
    // SignIn only changes fields of the connection, so the window is told to refresh before its
    // text is read.
    window->UpdateUI();
    EXPECT_EQ(TimeLeft(), "Este necesara conexiunea la internet");
}

}  // namespace
}  // namespace rov::testing
