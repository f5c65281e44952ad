/*
 * Starts the version check the way the garage menu does and looks at which window it opens, which
 * date it stores and what it asks of the remote config. Connect sets up the sign-in, Serve fills
 * the fake server, and StartMenu sets the installed version, adds the check and runs one frame, so
 * all preparation has to come before StartMenu. Fully signed in, or in the editor, the check goes
 * online, compares versions and stores today's date. Otherwise it measures the age of the stored
 * date and opens the connection window once that is more than a day.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clock_fixture.h"
#include "online/connection_manager.h"
#include "online/debug_version_number.h"
#include "online/version_control_menu.h"

using namespace rov;
using namespace date::literals;
using rov::testing::OnlineClockTest;

namespace {

// Stands in for the message window and notes what the check asked of it.
class RecordingWindow : public VersionControlMenu {
    ROV_COMPONENT(RecordingWindow)
  public:
    std::vector<std::string> shown;
    // Both overrides run the real window's code first and note the call afterwards, so the list
    // holds the calls in order and the real behaviour is still exercised.
    void ShowUpdateWindow() override {
        VersionControlMenu::ShowUpdateWindow();
        shown.push_back("update");
    }
    void ShowConnectionWindow() override {
        VersionControlMenu::ShowConnectionWindow();
        shown.push_back("connection");
    }
};

// None creates a manager with neither service available, while NoManager creates no manager object
// at all.
enum class SignIn { None, Full, CloudOnly, GameServicesOnly, NoManager };

class VersionCheckTest : public OnlineClockTest {
  protected:
    ConnectionManager* connection = nullptr;
    RecordingWindow* window = nullptr;
    // The date source installed in SetUp reads this field at each call, so a test changes the day
    // by assigning to it. SetUp does not put it back to the 17th.
    date::year_month_day today = 2026_y / date::December / 17;

    void SetUp() override {
        OnlineClockTest::SetUp();
        DebugVersionNumber::todaySource = [this] { return today; };
        window = GameObject::Create(VersionControlMenu::kObjectName)->AddComponent<RecordingWindow>();
    }
    void TearDown() override {
        // The source holds a pointer to this fixture. Left in place, it would reach into a
        // destroyed object when a later test asks for the date.
        DebugVersionNumber::todaySource = nullptr;
        OnlineClockTest::TearDown();
    }

    void Connect(SignIn how) {
        if (how == SignIn::NoManager) return;
        connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        connection->cloudAvailable = how == SignIn::Full || how == SignIn::CloudOnly;
        // The user id goes with the cloud flag: "U1" when the cloud is available, kNoUser when it
        // is not.
        connection->cloudUserID =
            how == SignIn::Full || how == SignIn::CloudOnly ? "U1" : ConnectionManager::kNoUser;
        connection->gameServicesAvailable = how == SignIn::Full || how == SignIn::GameServicesOnly;
    }

    // The garage menu starts: the check runs and everything it waits for completes.
    DebugVersionNumber* StartMenu(const std::string& installed) {
        // Set before the component exists, so that the check finds the right version however early
        // it reads it.
        Application::version = installed;
        auto* check = GameObject::Create("Version")->AddComponent<DebugVersionNumber>();
        // One frame is enough, because Frame also settles the service calls and continuations that
        // the check sets off, one after another.
        Frame();
        return check;
    }

    void Serve(const std::map<std::string, std::string>& values) {
        for (const auto& [k, v] : values) fakes.remoteConfig->SetServerValue(k, v);
    }
    std::string StoredDate() const { return Prefs::GetString(DebugVersionNumber::kCurrentDateKey, "<none>"); }
};

TEST_F(VersionCheckTest, SignedInJudgesTheInstalledVersionAgainstBothRemoteOnes) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> server;
        bool fetchFails;
        std::string installed;
        std::vector<std::string> shown;
    };
    // The installed version has to equal one of the two remote ones; there is no notion of newer,
    // so 2.0.0 against 1.2.0 still asks for an update. A first version equal to the registered
    // default 0.5.0 is taken to mean that the server gave no answer. It opens the connection
    // window even when 0.5.0 is what is installed.
    const Case cases[] = {
        {"second version matches",
         {{"version_control_code", "1.2.0"}, {"version_control_code2", "1.1.9"}},
         false,
         "1.1.9",
         {}},
        {"first version matches",
         {{"version_control_code", "1.2.0"}, {"version_control_code2", "1.1.9"}},
         false,
         "1.2.0",
         {}},
        {"neither matches",
         {{"version_control_code", "1.2.0"}, {"version_control_code2", "1.1.9"}},
         false,
         "1.2.1",
         {"update"}},
        {"newer than both is still asked to update",
         {{"version_control_code", "1.2.0"}},
         false,
         "2.0.0",
         {"update"}},
        {"comparison is exact and case-sensitive",
         {{"version_control_code", "1.2.0b"}},
         false,
         "1.2.0B",
         {"update"}},
        {"no second version: only the first", {{"version_control_code", "1.2.0"}}, false, "1.2.0", {}},
        {"server holds the default", {{"version_control_code", "0.5.0"}}, false, "0.5.0", {"connection"}},
        {"server has no version", {}, false, "1.2.0", {"connection"}},
        {"fetch fails: the defaults stay",
         {{"version_control_code", "1.2.0"}},
         true,
         "1.2.0",
         {"connection"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Running the fixture's own teardown and setup gives each case new preferences, a new
        // engine and a new window. Connect has to follow them, since it builds the manager for
        // that engine.
        TearDown();
        SetUp();
        Connect(SignIn::Full);
        Serve(c.server);
        if (c.fetchFails) fakes.remoteConfig->fetchOutcomes.Push(Outcome<Unit>::Fail("no network"));
        LogCapture log;
        StartMenu(c.installed);
        EXPECT_EQ(window->shown, c.shown);
        // This line is logged when a check reaches its end, so an empty window list cannot come
        // from a check that never finished.
        EXPECT_EQ(log.Count("AM INTRAT"), 1);
        // The date is stored whatever the verdict, even when the fetch failed: being signed in is
        // what counts.
        EXPECT_EQ(StoredDate(), "12/17/2026 00:00:00");
    }
}

TEST_F(VersionCheckTest, OnlineBranchRegistersDefaultsAndSettingsBeforeFetching) {
    Connect(SignIn::Full);
    Serve({{"version_control_code", "1.0.0"}});
    // Settings that fail to apply still lead on to the fetch.
    fakes.remoteConfig->settingsOutcomes.Push(Outcome<Unit>::Fail("busy"));
    StartMenu("1.0.0");

    const auto calls = fakes.remoteConfig->Calls().All();
    // Stops here on a wrong count, before the entries are indexed.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "SetDefaults");
    // Compared as a whole, so a new default has to be added here too. There is none for
    // version_control_code2 or useAds, and a key with neither a default nor a server value reads
    // as an empty string.
    EXPECT_EQ(calls[0].args["defaults"], nlohmann::json({{"version_control_code", "0.5.0"},
                                                         {"useDaily", "no"},
                                                         {"useReferral", "no"},
                                                         {"useSite", "no"}}));
    EXPECT_EQ(calls[1].method, "SetSettings");
    EXPECT_EQ(calls[1].args["minimumFetchIntervalMs"], 0);
    EXPECT_EQ(calls[1].args["fetchTimeoutMs"], 0);
    EXPECT_EQ(calls[2].method, "FetchAndActivate");
    EXPECT_TRUE(window->shown.empty());
}

TEST_F(VersionCheckTest, RemoteSwitchesAreCopiedIntoTheConnectionState) {
    Connect(SignIn::Full);
    Serve({{"version_control_code", "1.0.0"},
           {"useDaily", "yes"},
           {"useReferral", "yes"},
           {"useSite", "http://127.0.0.1:8787/leaderboard"}});
    // "useAds" is not on the server and has no default: it reads empty, which is off.
    connection->useAds = "yes";
    // Set so that AdsAllowed cannot be false merely because ads were not initialised. The flag is
    // static and is put back below, or later tests would see it.
    ConnectionManager::adsInitialised = true;
    StartMenu("1.0.0");
    EXPECT_EQ(connection->useReferral, "yes");
    EXPECT_EQ(connection->useAds, "");
    EXPECT_FALSE(ConnectionManager::AdsAllowed());
    ConnectionManager::adsInitialised = false;
    EXPECT_EQ(connection->useDaily, "yes");
    EXPECT_EQ(connection->useSite, "http://127.0.0.1:8787/leaderboard");
}

TEST_F(VersionCheckTest, NothingOnTheServerLeavesTheRegisteredDefaults) {
    Connect(SignIn::Full);
    // Starts from "yes" to show that the default is really copied over an earlier value.
    connection->useReferral = "yes";
    StartMenu("1.0.0");
    EXPECT_EQ(connection->useReferral, "no");
    EXPECT_EQ(connection->useAds, "");
    EXPECT_EQ(connection->useDaily, "no");
    EXPECT_EQ(connection->useSite, "no");
}

TEST_F(VersionCheckTest, TheEditorAlwaysTakesTheOnlineBranch) {
    // Connect is not called, so no manager exists and the editor flag alone sends the check
    // online. TearDown restores the flag.
    Application::isEditor = true;
    // Sixteen days old, which would open the connection window on the offline branch.
    Prefs::SetString(DebugVersionNumber::kCurrentDateKey, "12/01/2026 00:00:00");
    Serve({{"version_control_code", "1.0.0"}});
    StartMenu("1.0.0");
    EXPECT_EQ(fakes.remoteConfig->Calls().Count("FetchAndActivate"), 1u);
    EXPECT_TRUE(window->shown.empty()) << "the old date does not matter when the check goes online";
    EXPECT_EQ(StoredDate(), "12/17/2026 00:00:00");
}

TEST_F(VersionCheckTest, OfflineAllowsPlayUntilTheDayAfterTheLastSignedInStart) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;  // empty: a fresh install
        date::year_month_day today;
        bool window;
        std::string storedAfter;
    };
    const auto dec17 = 2026_y / date::December / 17;
    // The age is today's midnight minus the stored moment, and the window opens above 24 hours.
    // From 12/16 00:00 to 12/17 00:00 is exactly 24 hours and passes, while 12/15 23:59 makes 24
    // hours and 1 minute and does not. A future date gives a negative age and passes. Only a fresh
    // install writes the date; text already stored stays as it was, readable or not.
    const Case cases[] = {
        {"fresh install stores today", std::nullopt, dec17, false, "12/17/2026 00:00:00"},
        {"same day", "12/17/2026 00:00:00", dec17, false, "12/17/2026 00:00:00"},
        {"yesterday: 24 hours exactly", "12/16/2026 00:00:00", dec17, false, "12/16/2026 00:00:00"},
        {"two days old", "12/15/2026 00:00:00", dec17, true, "12/15/2026 00:00:00"},
        {"long ago", "01/02/2025 00:00:00", dec17, true, "01/02/2025 00:00:00"},
        {"across the new year: yesterday", "12/31/2026 00:00:00", 2027_y / date::January / 1, false,
         "12/31/2026 00:00:00"},
        {"across the new year: two days", "12/31/2026 00:00:00", 2027_y / date::January / 2, true,
         "12/31/2026 00:00:00"},
        {"a date in the future", "12/20/2026 00:00:00", dec17, false, "12/20/2026 00:00:00"},
        {"short form, yesterday", "12/16/2026", dec17, false, "12/16/2026"},
        {"a time of day counts: 24 h 1 min", "12/15/2026 23:59:00", dec17, true, "12/15/2026 23:59:00"},
        {"a time of day counts: 23 h 59 min", "12/16/2026 00:01:00", dec17, false, "12/16/2026 00:01:00"},
        {"unreadable: no window, nothing stored", "garbage", dec17, false, "garbage"},
        {"impossible month", "13/01/2026 00:00:00", dec17, false, "13/01/2026 00:00:00"},
        {"day/month order is not guessed", "17/12/2026 00:00:00", dec17, false, "17/12/2026 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        today = c.today;
        Connect(SignIn::None);
        // A case without a stored date leaves the key unwritten, which is what makes it a fresh
        // install.
        if (c.stored) Prefs::SetString(DebugVersionNumber::kCurrentDateKey, *c.stored);
        StartMenu("1.0.0");
        EXPECT_EQ(window->shown,
                  c.window ? std::vector<std::string>{"connection"} : std::vector<std::string>{});
        EXPECT_EQ(StoredDate(), c.storedAfter);
        EXPECT_EQ(fakes.remoteConfig->Calls().Size(), 0u) << "offline starts never ask the backend";
    }
}

TEST_F(VersionCheckTest, AnythingShortOfAFullSignInIsOffline) {
    for (SignIn how : {SignIn::None, SignIn::CloudOnly, SignIn::GameServicesOnly, SignIn::NoManager}) {
        SCOPED_TRACE(static_cast<int>(how));
        TearDown();
        SetUp();
        Connect(how);
        Prefs::SetString(DebugVersionNumber::kCurrentDateKey, "12/15/2026 00:00:00");
        StartMenu("1.0.0");
        EXPECT_EQ(window->shown, std::vector<std::string>{"connection"});
        // The window alone does not tell the branches apart, because an online check whose server
        // has no version opens the same one. That the remote config was never called shows the
        // offline branch was taken.
        EXPECT_EQ(fakes.remoteConfig->Calls().Size(), 0u);
    }
}

TEST_F(VersionCheckTest, SignedInMondayPlaysOfflineTuesdayButNotWednesday) {
    Connect(SignIn::Full);
    Serve({{"version_control_code", "1.0.0"}});
    today = 2026_y / date::December / 14;
    StartMenu("1.0.0");
    EXPECT_EQ(StoredDate(), "12/14/2026 00:00:00");

    // Losing one of the two services is enough to make the next start an offline one.
    connection->gameServicesAvailable = false;
    today = 2026_y / date::December / 15;
    StartMenu("1.0.0");
    EXPECT_TRUE(window->shown.empty());

    today = 2026_y / date::December / 16;
    // Wednesday is 48 hours after the stored Monday. Had Tuesday's offline start moved the date,
    // Wednesday would be only 24 hours away and no window would open.
    StartMenu("1.0.0");
    StartMenu("1.0.0");
    EXPECT_EQ(window->shown, (std::vector<std::string>{"connection", "connection"})) << "at every menu start";
    EXPECT_EQ(StoredDate(), "12/14/2026 00:00:00") << "only signed-in starts move the date";
}

TEST_F(VersionCheckTest, UnreadableDateIsLoggedOnce) {
    Connect(SignIn::None);
    Prefs::SetString(DebugVersionNumber::kCurrentDateKey, "yesterday-ish");
    LogCapture log;
    StartMenu("1.0.0");
    EXPECT_EQ(log.Count("current_date"), 1);
}

TEST_F(VersionCheckTest, WithoutTheWindowOrTheCheckNothingBreaks) {
    // No window in the scene: the check still runs to its end.
    DestroyImmediate(window->gameObject());
    // The object is gone, so the pointer is cleared with it.
    window = nullptr;
    Connect(SignIn::Full);
    LogCapture log;
    StartMenu("1.0.0");
    EXPECT_EQ(log.Count("AM INTRAT"), 1);

    // The menu is left before the backend answers: the answer finds nobody and does nothing.
    fakes.SetDelay(std::chrono::milliseconds(20));
    Application::version = "1.0.0";
    auto* go = GameObject::Create("Version");
    go->AddComponent<DebugVersionNumber>();
    // StartMenu would not do here: its Frame settles the services, so the answers would arrive
    // before the object could be destroyed. A bare Tick starts the check and leaves its first call
    // pending.
    engine->Tick(1.0 / 60.0);
    DestroyImmediate(go);
    // The delayed answer is delivered now, after the component is gone. Both counts stay at one,
    // from the first start: the second check was dropped during the steps that come before the
    // fetch.
    ASSERT_TRUE(fakes.Settle());
    EXPECT_EQ(log.Count("AM INTRAT"), 1);
    EXPECT_EQ(fakes.remoteConfig->Calls().Count("FetchAndActivate"), 1u) << "only the first start fetched";
}

TEST(VersionDateText, IsTheDayAtMidnightInMonthDayYearForm) {
    EXPECT_EQ(DebugVersionNumber::DateText(2026_y / date::December / 17), "12/17/2026 00:00:00");
    // Month and day are padded to two digits, the same form in which the check stores its date.
    EXPECT_EQ(DebugVersionNumber::DateText(2027_y / date::January / 5), "01/05/2027 00:00:00");
}

}  // namespace
