// The garage's account label (name, id as stars until shown, the offline note in the profile's
// language) and the leaderboard button (web page or the game services' list).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "online/connection_manager.h"
#include "online/debug_only.h"
#include "online/get_connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "profile/new_player.h"
#include "support/game_world.h"

using namespace rov;

namespace {

// SetUp creates the profile and the connection manager, and the tests then overwrite their fields
// to pose as a given sign-in state. The label is read after a tick, while the leaderboard button
// acts at once and is judged by the calls the fake browser and fake game services recorded.
class AccountTest : public test_support::GameWorldTest {
  protected:
    AccountTest() : GameWorldTest("rovanta-account-") {}
    NewPlayer* player = nullptr;
    ConnectionManager* connection = nullptr;

    void SetUp() override {
        GameWorldTest::SetUp();
        // The override is static and would carry over from another test, so it is cleared before
        // the profile object exists.
        NewPlayer::languageOverride.clear();
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        connection = GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        // This tick lets both components start up first, so the language and sign-in fields set by
        // hand afterwards are not replaced by start-up values.
        engine->Tick(0.02f);
        player->language = "English";
    }

    // Signed in to the game services, with a cloud user behind it when `id` is not "_".
    void SignIn(bool gameServices, const std::string& id, const std::string& name = "Ana") {
        fakes.gameServices->SetAuthenticated(gameServices);
        connection->gameServicesAvailable = gameServices;
        // Cloud availability follows from the id alone, so a row can have a cloud user without
        // game services, such as false with "abc". That mix must still count as offline.
        connection->cloudAvailable = id != ConnectionManager::kNoUser;
        connection->cloudUserID = id;
        // The masked id is stored beside the real one and has to change with it. It holds one star
        // per character, so "abc" gives "***" and "_" gives "*".
        connection->cloudUserIDStars = ConnectionManager::StarsFor(id);
        connection->cloudUserName = id != ConnectionManager::kNoUser ? name : ConnectionManager::kNoUser;
    }

    // No tick runs in here, so a caller can still set `hidden` before the label first writes its
    // texts.
    DEBUGONLY* Label() {
        Canvas* canvas = ui::CreateCanvas("Canvas");
        auto* label = canvas->gameObject()->AddComponent<DEBUGONLY>();
        label->AUTHSTATUS = ui::MakeText(canvas->transform(), "AccountName", "", 28, Color::white(),
                                         TextAnchor::MiddleLeft, ui::kCenter, {}, {300, 40});
        label->AUTHSTATUS2 = ui::MakeText(canvas->transform(), "AccountId", "", 28, Color::white(),
                                          TextAnchor::MiddleLeft, ui::kCenter, {0, -40}, {300, 40});
        return label;
    }
};

TEST_F(AccountTest, LabelShowsNameStarsIdOrTheOfflineNote) {
    const std::string id28 = "u7Qm2RkX9pLw0sTn4VbYc8HdE3fJ";
    ASSERT_EQ(id28.size(), 28u);
    struct Case {
        bool gameServices;
        std::string id;
        std::string language;
        bool hidden;
        std::string name, shownId;
    };
    // The name line needs both game services and a cloud user; otherwise it shows the offline
    // note. The id line shows stars whenever `hidden` is set, even offline, and follows the same
    // rule as the name when it is not. German has no note here, so both lines end up empty.
    const Case cases[] = {
        {true, id28, "English", true, "Ana", std::string(28, '*')},
        {true, id28, "English", false, "Ana", id28},
        {true, "x", "English", true, "Ana", "*"},
        // The game services alone are not a signed-in player; neither is a cloud id without them.
        {true, "_", "English", false, "no internet connection", "no internet connection"},
        {false, "abc", "English", false, "no internet connection", "no internet connection"},
        {false, "abc", "English", true, "no internet connection", "***"},
        {false, "_", "Romanian", false, "fara conexiune la internet", "fara conexiune la internet"},
        {false, "_", "Romanian", true, "fara conexiune la internet", "*"},
        {false, "_", "German", false, "", ""},
    };
    // One label serves every row, so each row also checks that the texts of the row before are
    // replaced; the German row has to clear the Romanian note.
    DEBUGONLY* label = Label();
    for (const Case& c : cases) {
        SignIn(c.gameServices, c.id);
        player->language = c.language;
        label->hidden = c.hidden;
        engine->Tick(0.02f);
        EXPECT_EQ(label->AUTHSTATUS->text, c.name) << c.id << " " << c.language << " " << c.hidden;
        EXPECT_EQ(label->AUTHSTATUS2->text, c.shownId) << c.id << " " << c.language << " " << c.hidden;
    }
}

// HideName flips between the two views, and the tick after it lets the label write the new text.
// "player-42" has nine characters, hence nine stars.
TEST_F(AccountTest, HideNameShowsTheIdAndHidesItAgain) {
    SignIn(true, "player-42");
    DEBUGONLY* label = Label();
    EXPECT_TRUE(label->hidden);  // stars by default
    engine->Tick(0.02f);
    EXPECT_EQ(label->AUTHSTATUS2->text, "*********");
    label->HideName();
    engine->Tick(0.02f);
    EXPECT_EQ(label->AUTHSTATUS2->text, "player-42");
    label->HideName();
    engine->Tick(0.02f);
    EXPECT_EQ(label->AUTHSTATUS2->text, "*********");
}

TEST_F(AccountTest, LabelWithoutConnectionStateShowsTheOfflineNote) {
    DEBUGONLY* label = Label();
    Destroy(connection->gameObject());
    label->hidden = false;
    // Two ticks give the destroyed manager time to go and the label an update without it.
    engine->Tick(0.02f);
    engine->Tick(0.02f);
    // If the manager were still there, the offline note could come from its signed-out fields and
    // the missing-manager path would go untested.
    ASSERT_FALSE(ConnectionManager::instance);
    EXPECT_EQ(label->AUTHSTATUS->text, "no internet connection");
    EXPECT_EQ(label->AUTHSTATUS2->text, "no internet connection");
}

TEST_F(AccountTest, LeaderboardButtonOpensTheWebPageWithTheUserIdWhenOneIsSet) {
    struct Case {
        bool signedIn;
        std::string url;
    };
    // With a site set, being signed out does not block the button: the page opens with the
    // placeholder "_" as the user.
    const Case cases[] = {{true, "https://boards.example/top?currentUser=player-42"},
                          {false, "https://boards.example/top?currentUser=_"}};
    auto* button = GameObject::Create("ButtonLeaderboard")->AddComponent<GetConnectionManager>();
    connection->useSite = "https://boards.example/top";
    for (const Case& c : cases) {
        SignIn(c.signedIn, c.signedIn ? "player-42" : "_");
        // The fake keeps its calls from row to row, so they are cleared to make the single OpenUrl
        // belong to this row.
        fakes.browser->Calls().Clear();
        button->ShowLeaderboard();
        auto opened = fakes.browser->Calls().Of("OpenUrl");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].args["url"], c.url);
        // The web page replaces the game services' list.
        EXPECT_EQ(fakes.gameServices->Calls().Count("ShowLeaderboards"), 0u);
    }
}

// A site needs a web scheme and no spaces, so "yes" fails for lack of a scheme and the https
// address fails for its space. In SiteAddress the id is percent-encoded: & becomes %26, = becomes
// %3D and the space %20. A bare & would end the value and begin another parameter.
TEST_F(AccountTest, LeaderboardAddressThatIsNoWebPageIsNotOpened) {
    auto* button = GameObject::Create("ButtonLeaderboard")->AddComponent<GetConnectionManager>();
    SignIn(true, "player-42");
    // The recorded calls are not cleared between rows, so each zero count covers all the addresses
    // tried so far.
    for (const char* site :
         {"file:///etc/passwd", "javascript:alert(1)", "https://a.example/x y", "", "yes"}) {
        connection->useSite = site;
        button->ShowLeaderboard();
        EXPECT_EQ(fakes.browser->Calls().Count("OpenUrl"), 0u) << site;
        // Not the game services' list either: a site was meant.
        EXPECT_EQ(fakes.gameServices->Calls().Count("ShowLeaderboards"), 0u) << site;
    }
    // An id with characters that mean something in an address stays one query value.
    EXPECT_EQ(GetConnectionManager::SiteAddress("https://a.example/b", "a&b=c d"),
              "https://a.example/b?currentUser=a%26b%3Dc%20d");
}

TEST_F(AccountTest, LeaderboardButtonWithoutASiteOpensTheListOnlyForASignedInPlayer) {
    struct Case {
        bool gameServices;
        std::string id;
        bool opens;
    };
    // Opening the list takes both game services and a cloud id; either one alone is not enough.
    // Activate is still expected once in every row, also when no list follows.
    const Case cases[] = {{true, "player-42", true}, {true, "_", false}, {false, "player-42", false}};
    auto* button = GameObject::Create("ButtonLeaderboard")->AddComponent<GetConnectionManager>();
    for (const Case& c : cases) {
        SignIn(c.gameServices, c.id);
        fakes.gameServices->Calls().Clear();
        button->ShowLeaderboard();
        EXPECT_EQ(fakes.gameServices->Calls().Count("Activate"), 1u);
        EXPECT_EQ(fakes.gameServices->Calls().Count("ShowLeaderboards"), c.opens ? 1u : 0u) << c.id;
        EXPECT_EQ(fakes.browser->Calls().Count("OpenUrl"), 0u);
    }
}

}  // namespace
