// The garage menu scene as the game builds it: every control and text the game, the tests and
// the scripts look up by name, and the menu row's language, privacy, account and leaderboard
// buttons tapped through the input system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/garage_scene.h"
#include "driving/game_manager.h"
#include "garage/info_panels.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "support/data_dir.h"

using namespace rov;

namespace {

// Loads the garage scene through the scene manager, as the game does, and drives it with pointer
// presses against fake services. SetUp resets the shared static state, creates the engine and its
// input, loads the scene and ticks until the opening overlay has gone; TearDown undoes this with
// the engine first. The tests then tap controls by name and read the labels, the profile or the
// calls recorded by the fake browser. Connection supplies the manager whose fields stand for an
// online account.
class GarageSceneTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    FakeServices fakes = FakeServices::Make();
    std::unique_ptr<ScopedServices> services;

    void SetUp() override {
        dir = test_support::OpenTestDataDir("rovanta-garage-scene-");
        Application::ResetQuit();
        SaveSystem::loadedFromCloud = false;
        SaveSystemCloud::ResetFlags();
        // The language is fixed because the tests compare exact English labels and expect the
        // first tap on the language button to give Romanian.
        NewPlayer::languageOverride = "English";
        // A fixed day keeps anything that depends on the date the same on every run.
        GameManager::dayOfYearSource = [] { return 100; };
        Time::Reset();
        services = std::make_unique<ScopedServices>(fakes.AsServices());
        engine = std::make_unique<Engine>();
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        // The raw pointer is taken before the move, because the engine owns the input system from
        // the next line on.
        input = in.get();
        engine->AdoptSystem(std::move(in));
        SceneManager::ClearRegistry();
        SceneManager::Register(1, "Garage", [] { content::BuildGarageScene(); });
        // Level n sits at index n + 1, since the garage holds index 1; level 5 is thus index 6.
        // The loaders are empty, so a level loaded by a test would build nothing.
        for (int level = 1; level <= 5; ++level)
            SceneManager::Register(level + 1, "Level" + std::to_string(level), [] {});
        // The ticks that follow cover about 1.3 seconds, a margin over the overlay's one second.
        // While the overlay is up, Tap would report the controls beneath it as covered.
        SceneManager::LoadScene(1);
        // The opening overlay goes after a second.
        for (float t = 0; t < 1.3f; t += 0.02f) engine->Tick(0.02f);
    }

    // The engine goes first, while the services and static sources its objects may use still
    // exist. The data directory is closed last, after everything that could still write to it.
    void TearDown() override {
        engine.reset();
        services.reset();
        SceneManager::ClearRegistry();
        GenerateCharInfo::todaysLuck = {};
        GameManager::dayOfYearSource = {};
        NewPlayer::languageOverride.clear();
        SaveSystemCloud::SetAccountSource({});
        Time::Reset();
        test_support::CloseTestDataDir(dir);
    }

    void Frame() { engine->Tick(0.02f); }
    // Press and release fall in separate frames, so the scene runs once with the pointer down and
    // once after it is lifted. A failed check returns from Tap without pressing, and the calling
    // test carries on.
    void Tap(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        ASSERT_TRUE(go) << name << " is not shown";
        // Only what a finger would reach: the topmost control at the centre must be this one.
        Vector2 p = ui::RectOf(go)->screenCenter();
        ASSERT_TRUE(Input::PressTargetAt(p) && Input::PressTargetAt(p)->gameObject() == go)
            << name << " is covered";
        input->PointerDown(p);
        Frame();
        input->PointerUp(p);
        Frame();
    }
    // A missing or hidden object gives a marker with its name instead of a null access, so the
    // failed comparison says which text was absent.
    std::string TextOf(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text " + name + ">";
    }
    // Created on first use. The return value relies on the component setting the static instance
    // as it is added.
    ConnectionManager* Connection() {
        if (!ConnectionManager::instance)
            GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();
        return ConnectionManager::instance.get();
    }
};

TEST_F(GarageSceneTest, EveryNameTheGameAndTheScriptsLookUpIsThere) {
    // Shown on the vehicle screen.
    std::vector<std::string> screen = {
        "ButtonPlay",    "ButtonCharacters", "ButtonLevels", "ButtonShop",        "UpgradeEngine",
        "UpgradeFuel",   "UpgradeGrip",      "ButtonDaily",  "ButtonLeaderboard", "ButtonShare",
        "ButtonPrivacy", "ButtonVolume",     "ButtonMusic",  "ButtonLanguage",    "ButtonHideName",
        "AccountName",   "AccountId",        "CoinText",     "GemText",           "GodText",
        "BoostText",     "RankEngine",       "SliderEngine", "RankFuel",          "SliderFuel",
        "RankGrip",      "SliderGrip",       "ExitUI"};
    for (int n = 1; n <= 8; ++n)
        for (const char* p : {"ButtonVehicle", "Vehicle", "BoxVehicle"})
            screen.push_back(p + std::to_string(n));
    for (const std::string& name : screen) EXPECT_TRUE(GameObject::Find(name)) << name;
    for (const char* tag : {"EnginePrice", "FuelPrice", "GripPrice"})
        EXPECT_TRUE(GameObject::FindWithTag(tag)) << tag;

    struct PanelCase {
        const char* button;
        std::vector<std::string> names;
    };
    std::vector<PanelCase> panels = {{"ButtonCharacters", {"ScrollCharacters", "ButtonBack"}},
                                     {"ButtonLevels", {"ScrollLevels", "ButtonBack"}},
                                     {"ButtonShop", {"ScrollShopGems", "BuyBoost", "BuyGod", "ButtonBack"}}};
    // The indexes rely on the order of the table above: 0 is drivers, 1 levels and 2 the shop.
    for (int n = 1; n <= 5; ++n) {
        for (const char* p : {"ButtonCharacter", "Character"})
            panels[0].names.push_back(p + std::to_string(n));
        for (const char* p : {"ButtonLevel", "Level"}) panels[1].names.push_back(p + std::to_string(n));
        // A new player owns driver 1 and level 1: their price boxes are gone.
        if (n > 1) {
            panels[0].names.push_back("BoxCharacter" + std::to_string(n));
            panels[1].names.push_back("BoxLevel" + std::to_string(n));
        }
    }
    for (int n = 1; n <= 6; ++n)
        for (const char* p : {"BuyCoin", "BuyGems"}) panels[2].names.push_back(p + std::to_string(n));
    // The panels are opened one after another without going back, so each menu button must stay
    // reachable while the previous panel is open.
    for (const PanelCase& c : panels) {
        Tap(c.button);
        for (const std::string& name : c.names)
            EXPECT_TRUE(GameObject::Find(name)) << c.button << ": " << name;
    }
    Tap("ButtonBack");

    // Held inactive until their moment: the cancel buttons, the colour wheels, the quit window's
    // answers and the account window's text and button.
    GameObject* canvas = GameObject::Find("GarageCanvas");
    ASSERT_TRUE(canvas);
    std::vector<std::string> held = {"UpgradeCancel", "BuyCancel",    "BuyCoinCancel",
                                     "ButtonExitYes", "ButtonExitNo", "OverlayBossPanel"};
    for (int n = 1; n <= 8; ++n) held.push_back("ColorWheelVehicle" + std::to_string(n));
    std::vector<std::string> all;
    // A lookup by name passes over inactive objects, so the whole tree under the canvas is walked
    // with a stack and every name collected, active or not.
    std::vector<Transform*> stack = {canvas->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        all.push_back(t->gameObject()->name);
        for (Transform* child : t->children()) stack.push_back(child);
    }
    for (const std::string& name : held)
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
}

TEST_F(GarageSceneTest, LanguageButtonSwitchesEveryShownTextAndHiddenPanelsFollow) {
    ASSERT_EQ(NewPlayer::instance->language, "English");
    EXPECT_EQ(TextOf("ButtonPlayLabel"), "PLAY");
    EXPECT_EQ(TextOf("TuningTitle"), "Tuning");
    EXPECT_EQ(TextOf("ButtonLanguageCode"), "EN");
    // One button moves between the two languages: this tap gives Romanian and the second one below
    // returns to English.
    Tap("ButtonLanguage");
    EXPECT_EQ(NewPlayer::instance->language, "Romanian");
    EXPECT_EQ(TextOf("ButtonPlayLabel"), "JOACĂ");
    EXPECT_EQ(TextOf("TuningTitle"), "Reglaje");
    EXPECT_EQ(TextOf("ButtonLanguageCode"), "RO");
    // The account line is a status message rather than a fixed label, and it must be translated
    // too.
    EXPECT_EQ(TextOf("AccountName"), "fara conexiune la internet");
    // The shop was hidden while the language changed; its texts follow when it opens.
    Tap("ButtonShop");
    EXPECT_EQ(TextOf("ScrollShopGemsTitle"), "Magazin");
    Tap("ButtonBack");
    Tap("ButtonLanguage");
    EXPECT_EQ(NewPlayer::instance->language, "English");
    EXPECT_EQ(TextOf("ButtonPlayLabel"), "PLAY");
    EXPECT_EQ(TextOf("AccountName"), "no internet connection");
}

TEST_F(GarageSceneTest, PrivacyButtonOpensThePrivacyPage) {
    Tap("ButtonPrivacy");
    auto opened = fakes.browser->Calls().Of("OpenUrl");
    ASSERT_EQ(opened.size(), 1u);
    const std::string url = opened[0].args["url"];
    // The first 8 characters are the scheme and the last 13 are "/privacy.html". The host between
    // them is left open, so moving the page to another site does not break the test.
    EXPECT_EQ(url.substr(0, 8), "https://");
    EXPECT_EQ(url.substr(url.size() - 13), "/privacy.html");
}

TEST_F(GarageSceneTest, AccountLabelAndLeaderboardFollowTheConnectionState) {
    ConnectionManager* c = Connection();
    // The signed-in state is set by hand in two places, the fake game services and the manager's
    // own fields. The frame below lets the labels pick it up.
    fakes.gameServices->SetAuthenticated(true);
    c->gameServicesAvailable = c->cloudAvailable = true;
    c->cloudUserID = "player-42";
    c->cloudUserIDStars = ConnectionManager::StarsFor(c->cloudUserID);
    c->cloudUserName = "Ana";
    c->useSite = "https://boards.example/top";
    Frame();
    EXPECT_EQ(TextOf("AccountName"), "Ana");
    // One star stands for each character, so "player-42" gives nine. The id starts hidden, and the
    // eye button reveals it.
    EXPECT_EQ(TextOf("AccountId"), "*********");
    Tap("ButtonHideName");
    EXPECT_EQ(TextOf("AccountId"), "player-42");
    Tap("ButtonLeaderboard");
    auto opened = fakes.browser->Calls().Of("OpenUrl");
    ASSERT_EQ(opened.size(), 1u);
    // The address is useSite followed by the query, and it carries the real id rather than the
    // stars.
    EXPECT_EQ(opened[0].args["url"], "https://boards.example/top?currentUser=player-42");
}

// A cloud id is 28 characters. Shown as stars or in full, and the offline line in either
// language, the account texts must fit their own box at the smallest size they may shrink to,
// and that box must end before the eye button: before, the stars ran on under it.
TEST_F(GarageSceneTest, AccountTextsFitThePillClearOfTheEyeButton) {
    ConnectionManager* c = Connection();
    fakes.gameServices->SetAuthenticated(true);
    c->gameServicesAvailable = c->cloudAvailable = true;
    c->cloudUserID = "Wq8ZrT3mNcY1uXbL0pKd7sAfHe2J";
    // The length is what makes this id a useful worst case, so a shorter replacement stops the
    // test here.
    ASSERT_EQ(c->cloudUserID.size(), 28u);
    c->cloudUserIDStars = ConnectionManager::StarsFor(c->cloudUserID);
    c->cloudUserName = "Player Wq8ZrT";
    // The window's own size: letters are laid out in whole screen pixels, so a scaled-down
    // screen is where a tight line overflows first.
    Canvas::SetScreenSize(1280, 720);
    Frame();

    // Measures the text at its smallest allowed size in screen pixels. The scale is the box's
    // height on screen over its own height; at 2/3, a smallest size of 20 becomes 13. A text
    // without best fit cannot shrink, so its normal size is used. The font size is changed only
    // for the measurement and put back before returning.
    auto fitsAtSmallest = [](Text* t) {
        RectTransform* rt = ui::RectOf(t->gameObject());
        const float scale = rt->screenRect().height / rt->size().y;
        const int size = t->fontSize;
        const int smallest = t->resizeTextForBestFit ? t->resizeTextMinSize : size;
        t->fontSize = int(std::lround(float(smallest) * scale));
        const float width = t->PreferredSize().x;
        t->fontSize = size;
        return width <= rt->screenRect().width;
    };
    // Read once for all the cases, so it assumes that neither the eye button's tap nor the
    // language change moves it. It is in world units, as is the box edge compared with it.
    const float eyeLeft = ui::RectOf(GameObject::Find("ButtonHideName"))->worldRect().x;
    struct Case {
        const char* what;
        const char* object;
        bool tapEye;
        const char* language;
    };
    // The cases build on each other and their order matters: the stars are measured before the tap
    // that reveals the id, and the player's name before the sign-out that replaces it with the
    // offline line.
    const Case cases[] = {
        {"the id as stars", "AccountId", false, "English"},
        {"the id in full", "AccountId", true, "English"},
        {"the player's name", "AccountName", false, "English"},
        {"the Romanian offline line", "AccountName", false, "Romanian"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.tapEye) Tap("ButtonHideName");
        // The language button toggles, so a second Romanian case after this one would switch back
        // to English.
        if (std::string(k.language) == "Romanian") {
            fakes.gameServices->SetAuthenticated(false);
            Tap("ButtonLanguage");
        }
        Frame();
        GameObject* go = GameObject::Find(k.object);
        ASSERT_TRUE(go);
        Text* t = go->GetComponent<Text>();
        ASSERT_TRUE(t);
        ASSERT_FALSE(t->text.empty());
        EXPECT_TRUE(fitsAtSmallest(t)) << "'" << t->text << "' does not fit its box";
        EXPECT_LE(ui::RectOf(go)->worldRect().xMax(), eyeLeft) << "the box runs under the eye button";
    }
}

}  // namespace
