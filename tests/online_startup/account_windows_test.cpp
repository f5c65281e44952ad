// The account message window (texts in both languages, states, button actions, the ban rules and
// the game manager finding it) and the account check that binds or blocks the profile.
#include <gtest/gtest.h>

#include <string>

#include "driving/game_manager.h"
#include "online/new_player_id_resolver.h"
#include "online/online_settings.h"
#include "online/version_control_menu.h"
#include "online/version_control_settings.h"
#include "online/version_control_window.h"
#include "platform/ui/ui.h"
#include "startup_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

using State = VersionControlMenu::State;
using Message = VersionControlMenu::Message;

// Drives a garage message window through its show calls, runs frames until the animation is over,
// then reads the state, the panel, the text, the opened links and the recorded sign-outs. The
// fixture builds a world with default player values and one window; table tests call TearDown and
// SetUp again for each row, so a row starts with a fresh window. The second fixture reuses this
// for the account check, which compares the profile's id with the signed-in user and, on a
// mismatch, opens the clone message and stops later saves. That check needs the connection to be
// set up first.
class AccountWindowTest : public StartupTest {
  protected:
    VersionControlMenu* window = nullptr;

    void SetUp() override {
        StartupTest::SetUp();
        MakeKeptWorld();
        player->SetValuesDefault();
        window = BuildWindow();
    }
    // Makes a new canvas and window at each call and leaves the member untouched, so callers store
    // the result themselves. A test that wants a single window destroys the old one first.
    VersionControlMenu* BuildWindow() {
        Canvas* canvas = ui::CreateCanvas("GarageCanvas", 0);
        return BuildVersionControlWindow(canvas->transform());
    }
    // Has to find the panel while it is inactive too, because tests use it to check that the
    // window is closed. The search starts at the current window pointer.
    GameObject* Panel() const { return window->transform()->Find("VersionControlPanel")->gameObject(); }
    // Looks the text up by name in the scene, not under the window pointer. Tests read it once a
    // message has opened.
    std::string Shown() const { return GameObject::Find("VersionControlText")->GetComponent<Text>()->text; }
    // Lets the open or close animation finish.
    void Settle() {
        // The count is fixed because some cases expect that nothing opens, and a wait for the
        // panel would not end there.
        for (int n = 0; n < 30; ++n) Frame();
    }
    // Runs the click handler directly, so the effect depends on what the last show call left on
    // the button.
    void PressButton() { GameObject::Find("VersionControlButton")->GetComponent<Button>()->onClick.Invoke(); }
    // Counts since the call record was last cleared, so a test with several starts clears it
    // before each one.
    std::size_t SignOuts() const { return fakes.gameServices->Calls().Count("SignOut"); }
};

TEST_F(AccountWindowTest, EveryMessageExistsInBothLanguages) {
    const std::string s = AccountWindowSettings::Get().supportContact;
    // An empty contact would let the comparisons below pass while the ban and root messages name
    // nobody to write to.
    ASSERT_FALSE(s.empty());
    struct Case {
        Message message;
        std::string english, romanian;
    };
    // Neighbouring string literals are joined before any + is applied, so the split pieces form
    // one sentence and a space at the end of a piece belongs to the expected text.
    const Case cases[] = {
        {Message::Update, "Update to the latest game version to play further",
         "Este necesara actualizarea la ultima versiune din google play"},
        {Message::Connection,
         "Internet connection and google authentication required. Please connect then restart the game",
         "Este necesara conexiunea la internet si autentificarea printr-un cont google. Conecteaza-te si "
         "reporneste "
         "jocul"},
        {Message::Referral, "You received 100000 coins", "Ai primit 100000 de monede"},
        {Message::Clone,
         "Account doesn't match data. Please reinstall the application or change your account",
         "Contul nu se potriveste cu datele curente. Reinstaleaza jocul sau schimba contul pentru a "
         "continua"},
        {Message::FirstBan,
         "Your account has been erased for trying to cheat. This is your last warning. Please contact " + s,
         "Contul tau a fost resetat pentru ca am detectat o tentativa de frauda. Acesta este ultimul "
         "avertisment. "
         "Contacteaza " +
             s + " pentru alte informatii."},
        {Message::PermanentBan, "Your account has been permanently banned. Please contact " + s,
         "Contul tau a fost blocat permanent. Contacteaza " + s + " pentru alte informatii."},
        {Message::Root, "Root detected. Unable to purchase diamonds. Please contact " + s,
         "Root detectat. Imposibil de cumparat diamante. Contacteaza " + s + " pentru alte informatii."},
    };
    for (const Case& c : cases) {
        // The amount is passed for every message, but only the referral texts show it; the other
        // expected texts hold no number, so it must have no effect there.
        EXPECT_EQ(VersionControlMenu::MessageText(c.message, "English", 100000), c.english);
        EXPECT_EQ(VersionControlMenu::MessageText(c.message, "Romanian", 100000), c.romanian);
        EXPECT_FALSE(VersionControlMenu::TitleText(c.message, "Romanian").empty());
        // Titles are not compared with fixed wording. Differing between the languages is enough to
        // catch one that was left untranslated.
        EXPECT_NE(VersionControlMenu::TitleText(c.message, "English"),
                  VersionControlMenu::TitleText(c.message, "Romanian"));
    }
}

TEST_F(AccountWindowTest, EachShowSetsStateTextAndOpensTheWindow) {
    struct Case {
        const char* what;
        std::function<void(VersionControlMenu&)> show;
        State state;
        Message message;
        // One for the clone and permanent ban messages, which take the player out of the game
        // services; the other four leave the sign-in alone.
        std::size_t signOuts;
    };
    const Case cases[] = {
        {"update", [](VersionControlMenu& w) { w.ShowUpdateWindow(); }, State::Update, Message::Update, 0},
        {"connection", [](VersionControlMenu& w) { w.ShowConnectionWindow(); }, State::InternetConnection,
         Message::Connection, 0},
        {"referral", [](VersionControlMenu& w) { w.ShowReferralSuccess(50000); }, State::RewardReferral,
         Message::Referral, 0},
        {"clone", [](VersionControlMenu& w) { w.ShowCloneAccountWindow(); }, State::Clone, Message::Clone, 1},
        {"permanent ban", [](VersionControlMenu& w) { w.ShowBannedWindow(2); }, State::Ban,
         Message::PermanentBan, 1},
        {"root", [](VersionControlMenu& w) { w.ShowRootWindow(); }, State::Root, Message::Root, 0},
    };
    for (const std::string language : {"English", "Romanian"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(language + " " + c.what);
            // The framework runs SetUp once per test, so each row rebuilds the world by hand. The
            // calls stay paired, since the framework's own TearDown closes the last SetUp.
            // Pointers taken from the row before are no longer valid after this.
            TearDown();
            SetUp();
            // Set after SetUp, which has just put the player's values back to their defaults, and
            // before the show call, so the window opens in the right language.
            NewPlayer::languageOverride = language;
            player->language = language;
            // Without this check, a panel that was open from the start would make the later checks
            // pass.
            ASSERT_FALSE(Panel()->activeSelf());
            c.show(*window);
            Settle();
            EXPECT_EQ(window->state, c.state);
            EXPECT_TRUE(Panel()->activeSelf());
            EXPECT_TRUE(window->IsOpen());
            EXPECT_EQ(Shown(), VersionControlMenu::MessageText(c.message, language, 50000));
            EXPECT_EQ(SignOuts(), c.signOuts);
        }
    }
}

TEST_F(AccountWindowTest, TheButtonActsByState) {
    // The effects exclude one another: a store press must not quit, and neither a close press nor
    // a quit press may open a page.
    enum class Effect { Store, Close, Quit };
    struct Case {
        std::function<void(VersionControlMenu&)> show;
        Effect effect;
    };
    const Case cases[] = {
        {[](VersionControlMenu& w) { w.ShowUpdateWindow(); }, Effect::Store},
        {[](VersionControlMenu& w) { w.ShowConnectionWindow(); }, Effect::Quit},
        {[](VersionControlMenu& w) { w.ShowReferralSuccess(10); }, Effect::Close},
        {[](VersionControlMenu& w) { w.ShowCloneAccountWindow(); }, Effect::Quit},
        {[](VersionControlMenu& w) { w.ShowBannedWindow(3); }, Effect::Quit},
        {[](VersionControlMenu& w) { w.ShowRootWindow(); }, Effect::Close},
    };
    const std::string store = OnlineSettings::Get().invitationLink.storePage;
    int index = 0;
    for (const Case& c : cases) {
        // The rows carry no name, so their number marks a failure: 0 is the update window and 5
        // the root window.
        SCOPED_TRACE(index++);
        TearDown();
        SetUp();
        c.show(*window);
        Settle();
        PressButton();
        Settle();
        switch (c.effect) {
            case Effect::Store:
                // The window stays, and pressing again opens the page again.
                EXPECT_TRUE(Panel()->activeSelf());
                // A second press that works shows that the first one did not use up the button, so
                // the same page is recorded twice.
                PressButton();
                EXPECT_EQ(openedUrls, (std::vector<std::string>{store, store}));
                EXPECT_FALSE(Application::quitRequested());
                break;
            case Effect::Close:
                EXPECT_FALSE(Panel()->activeSelf());
                EXPECT_FALSE(Application::quitRequested());
                EXPECT_TRUE(openedUrls.empty());
                break;
            case Effect::Quit:
                EXPECT_TRUE(Application::quitRequested());
                EXPECT_TRUE(openedUrls.empty());
                break;
        }
    }
}

TEST_F(AccountWindowTest, BanWindowsFollowTheBanCountAcrossStarts) {
    struct Case {
        // Zero or less shows nothing, 1 is a warning shown at a single start, and 2 or more is
        // permanent and comes back at both starts.
        int bans;
        bool firstStart, secondStart;  // window shown at each start
        // Not looked at in the rows for 0 and -1, where neither start shows a window.
        Message message;
    };
    const Case cases[] = {
        {0, false, false, Message::PermanentBan}, {-1, false, false, Message::PermanentBan},
        {1, true, false, Message::FirstBan},      {2, true, true, Message::PermanentBan},
        {3, true, true, Message::PermanentBan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bans);
        TearDown();
        SetUp();
        for (bool shown : {c.firstStart, c.secondStart}) {
            // A start: a fresh garage window, the preferences as the last start left them.
            Destroy(window->gameObject());
            // Lets the destroyed window go before the new one is built, so lookups by name do not
            // meet the old objects.
            Frame();
            // Reopening the preferences from their file shows that the mark for a shown warning
            // outlives a restart and is not just kept in memory.
            Prefs::Close();
            Prefs::Open(P("prefs.json"));
            // Each start is judged on its own sign-outs; without this the second would also count
            // those of the first.
            fakes.gameServices->Calls().Clear();
            window = BuildWindow();
            window->ShowBannedWindow(c.bans);
            Settle();
            // Holds even where the panel stays closed, so the state alone does not tell whether a
            // message is up.
            EXPECT_EQ(window->state, State::Ban);
            EXPECT_EQ(Panel()->activeSelf(), shown);
            EXPECT_EQ(SignOuts(), shown ? 1u : 0u);
            if (shown) {
                EXPECT_EQ(Shown(), VersionControlMenu::MessageText(c.message, "English"));
            }
        }
        // With 1 ban the first start stores 1 and the second finds it and stays closed. With 2 the
        // key stays 0, as a permanent ban is not limited to one showing.
        EXPECT_EQ(Prefs::GetInt(VersionControlMenu::kBanShownKey, 0), c.bans == 1 ? 1 : 0);
    }
}

TEST_F(AccountWindowTest, ABanCheckWithNothingToShowLeavesAnOpenMessagesButtonAlone) {
    struct Case {
        int bans;
        State state;
    };
    // Shown first: a referral reward; then the start's ban check.
    const Case cases[] = {{0, State::RewardReferral}, {2, State::Ban}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bans);
        TearDown();
        SetUp();
        window->ShowReferralSuccess(500);
        // Follows the referral call with no frame in between, so the ban check meets a message
        // that has only just been asked to open.
        window->ShowBannedWindow(c.bans);
        Settle();
        EXPECT_EQ(window->state, c.state);
        PressButton();
        Settle();
        // With 0 bans the press still does the referral's job and closes the panel. With 2 the ban
        // has taken the window over, so the press asks to quit and the panel stays.
        EXPECT_EQ(Application::quitRequested(), c.state == State::Ban);
        EXPECT_EQ(Panel()->activeSelf(), c.state == State::Ban);
    }
}

TEST_F(AccountWindowTest, TheGameManagerFindsTheWindowOnceTheGarageHasIt) {
    // The window from SetUp has to go first, or the manager could find it at once and its repeated
    // search would not be exercised.
    Destroy(window->gameObject());
    Frame();
    player->bans = 2;
    GameObject::Create("GameManager")->AddComponent<GameManager>();
    for (int n = 0; n < 5; ++n) Frame();  // no garage yet: it keeps looking
    window = BuildWindow();
    // These frames cover both the manager's search and the opening animation.
    Settle();
    EXPECT_EQ(window->state, State::Ban);
    EXPECT_TRUE(Panel()->activeSelf());
    EXPECT_EQ(Shown(), VersionControlMenu::MessageText(Message::PermanentBan, "English"));
}

TEST_F(AccountWindowTest, AnOpenWindowFollowsALanguageSwitch) {
    window->ShowReferralSuccess(7);
    Settle();
    EXPECT_EQ(Shown(), "You received 7 coins");
    player->language = "Romanian";
    // One frame is enough and no new show call is needed: the open window picks up the change
    // itself and still knows the amount, 7.
    Frame();
    EXPECT_EQ(Shown(), "Ai primit 7 de monede");
}

TEST_F(AccountWindowTest, TheWindowComesOutAboveWhatWasBuiltAfterIt) {
    Transform* canvas = window->transform()->parent();
    ui::MakeStretched(canvas, "OverlayBossPanel");
    window->ShowConnectionWindow();
    // Later children are drawn over earlier ones, so the show call must move the window to the
    // last place, which the other panel held until then.
    EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), window->transform());
}

// ---- the account check ----

class AccountCheckTest : public AccountWindowTest {};

TEST_F(AccountCheckTest, BindsMatchesOrBlocks) {
    using Outcome = NewPlayerIDResolver::Outcome;
    struct Case {
        const char* what;
        bool cloud, games;
        const char* user;
        const char* profileId;
        Outcome outcome;
        const char* idAfter;
    };
    // An empty id and "_" both count as not yet bound. The first three rows use differing ids to
    // show that a missing sign-in gives no verdict: the profile is neither bound nor blocked.
    const Case cases[] = {
        {"not signed in to the game services", true, false, "A", "B", Outcome::NotSignedIn, "B"},
        {"cloud unavailable", false, true, "A", "B", Outcome::NotSignedIn, "B"},
        {"no cloud user", true, true, "_", "B", Outcome::NotSignedIn, "B"},
        {"empty id is bound", true, true, "A", "", Outcome::Bound, "A"},
        {"placeholder id is bound", true, true, "A", "_", Outcome::Bound, "A"},
        {"same account", true, true, "A", "A", Outcome::Matches, "A"},
        {"another account", true, true, "A", "B", Outcome::Clone, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Connect(c.cloud, c.user, c.games);
        player->id = c.profileId;
        EXPECT_EQ(NewPlayerIDResolver::Resolve(), c.outcome);
        Settle();
        // A mismatch must leave the id alone; taking over A here would hand B's profile to the
        // wrong account.
        EXPECT_EQ(player->id, c.idAfter);
        const bool clone = c.outcome == Outcome::Clone;
        EXPECT_EQ(player->cloneAccount, clone);
        EXPECT_EQ(Panel()->activeSelf(), clone);
        EXPECT_EQ(SignOuts(), clone ? 1u : 0u);
        if (clone) {
            EXPECT_EQ(window->state, State::Clone);
        }
    }
}

TEST_F(AccountCheckTest, ABoundIdIsWrittenWithTheNextProfileSave) {
    Connect(true, "A");
    player->id = "";
    // The window builder places the check: building the garage runs it.
    window = BuildWindow();
    EXPECT_EQ(player->id, "A");
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    // Reading the file back shows that the bound id reached the disk and not just the player
    // object.
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->id, "A");
}

TEST_F(AccountCheckTest, AnotherAccountsProfileIsNeverWrittenAgain) {
    // The profile on disk belongs to account B, with its catalogue and selection.
    player->id = "B";
    player->vehicle[0] = true;
    selector->vehicleID = 1;
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    ASSERT_EQ(SaveSystem::Save(), SaveResult::Saved);
    // Tiles count from 1 and tile indexes from 0, and the file number is taken from the mapping
    // instead of being assumed equal to either.
    for (int t = 0; t < 8; ++t)
        SaveSystem::Save(*VehicleAtTile(t + 1), VehicleMapping::FileIndexOfTileIndex(t));
    // Drops the calls recorded so far, so the upload check at the end covers what happens from the
    // connection onwards.
    fakes.fileStore->Calls().Clear();

    Connect(true, "A");
    window = BuildWindow();  // the garage opens signed in to A
    ASSERT_TRUE(player->cloneAccount);
    // Taken once the block is in place, so the comparison at the end covers the save attempts
    // below.
    const auto before = Snapshot();

    // Everything that saves: purchases and upgrades, pause, the reset for cheating, a restore.
    player->CreditCoins(5000);
    // The data in memory must differ from the disk, or a save that got through could write the
    // same bytes and go unnoticed.
    VehicleAtTile(1)->rankEngine = 4;
    EXPECT_EQ(SaveSystem::Save(*player), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::Save(*VehicleAtTile(1), 0), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::Save(*CatalogueObjects::CharacterAt(0), 0), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::Save(*CatalogueObjects::LevelAt(0), 0), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::Save(), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::SaveLocalOnly(), SaveResult::Skipped);
    EXPECT_EQ(SaveSystem::SaveLocalOnly(NewPlayerData(*player)), SaveResult::Skipped);
    // This call and the next give no result to check here, so the snapshot has to show that they
    // wrote nothing.
    player->ResetForCheating();
    VehicleManager::instance->LoadVehicleDataLOCAL();
    Frame();

    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(StoreCalls("PutBytes").empty());
}

}  // namespace
