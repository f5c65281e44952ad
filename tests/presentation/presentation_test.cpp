// Texts in two languages, the scene switches of the menus and the privacy link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/level_hud.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "presentation/privacy_policy.h"
#include "presentation/scene_master.h"
#include "presentation/translate_manager.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "support/game_world.h"

using namespace rov;

namespace {

// Cases start without a profile: `player` stays null until MakePlayer runs, so a case can also
// look at texts that exist before one. The language override, the scene registry, the ad callbacks
// and `adsInitialised` are static and outlive a single case, so the fixture resets them around it.
class PresentationTest : public test_support::GameWorldTest {
  protected:
    PresentationTest() : GameWorldTest("rovanta-presentation-") {}
    NewPlayer* player = nullptr;

    void SetUp() override {
        GameWorldTest::SetUp();
        NewPlayer::languageOverride.clear();
        SceneManager::ClearRegistry();
        SceneMaster::ads = {};
    }

    // The ad callbacks go first and the scene registry last, after the base has taken its world
    // down. Both can hold lambdas that capture the fixture in SceneSwitchTest, so leaving either
    // in place would let a later case call into a destroyed object.
    void TearDown() override {
        SceneMaster::ads = {};
        ConnectionManager::adsInitialised = false;
        GameWorldTest::TearDown();
        SceneManager::ClearRegistry();
    }

    void MakePlayer(const std::string& language) {
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        engine->Tick(0.02f);  // its start picks the device's language; the case sets its own
        player->language = language;
    }

    // A label reading `initial` with the two lines "Hello" / "Salut".
    TranslatableText* Label(Transform* parent, const std::string& name, const std::string& initial = "-") {
        // The text gets `initial` before the translating component is added. A label that still
        // reads "-" afterwards therefore shows that no language was applied to it.
        Text* t = ui::MakeText(parent, name, initial, 30, Color::white(), TextAnchor::MiddleCenter,
                               ui::kCenter, {}, {200, 40});
        return t->gameObject()->AddComponent<TranslatableText>("Hello", "Salut");
    }
    static std::string TextOf(TranslatableText* t) {
        Text* label = t->GetComponent<Text>();
        // A missing Text gives a string that no case expects, so the comparison fails with a
        // readable message instead of dereferencing null.
        return label ? label->text : "<no text>";
    }
};

// ---- languages ---------------------------------------------------------------------------------

TEST_F(PresentationTest, TextShowsTheLineOfTheProfilesLanguage) {
    struct Case {
        const char* language;
        const char* shows;
    };
    // Only the two languages the game has texts for change a label.
    const Case cases[] = {
        {"English", "Hello"}, {"Romanian", "Salut"}, {"German", "-"}, {"romanian", "-"}, {"", "-"}};
    MakePlayer("English");
    Canvas* canvas = ui::CreateCanvas("Canvas");
    for (const Case& c : cases) {
        // The language has to be set before the label is made, because adding the component is
        // what applies it. No tick runs before the check below, so the line must be in place as
        // soon as Label returns.
        player->language = c.language;
        TranslatableText* t = Label(canvas->transform(), std::string("Label") + c.language);
        EXPECT_EQ(TextOf(t), c.shows) << c.language;
    }
}

TEST_F(PresentationTest, TextWithoutAProfileKeepsWhatItReads) {
    Canvas* canvas = ui::CreateCanvas("Canvas");
    TranslatableText* t = Label(canvas->transform(), "Early", "authored");
    // A frame without a NewPlayer must neither fail nor replace the authored text.
    engine->Tick(0.02f);
    EXPECT_EQ(TextOf(t), "authored");
    // Once the profile is there, enabling the text applies it.
    MakePlayer("Romanian");
    // Going off and on again enables the component a second time, now with a profile to read the
    // language from.
    t->gameObject()->SetActive(false);
    t->gameObject()->SetActive(true);
    EXPECT_EQ(TextOf(t), "Salut");
}

TEST_F(PresentationTest, ChangeLanguageTakesOnlyTheTwoLanguagesAndRefreshesNothing) {
    MakePlayer("English");
    Canvas* canvas = ui::CreateCanvas("Canvas");
    auto* manager = canvas->gameObject()->AddComponent<TranslateManager>();
    TranslatableText* t = Label(canvas->transform(), "Title");
    engine->Tick(0.02f);
    // The match is exact: other case, a trailing space and the empty string are refused like an
    // unknown language, and a refusal leaves the profile's language as it was.
    for (const char* refused : {"German", "ROMANIAN", "", "Romanian "}) {
        EXPECT_FALSE(manager->ChangeLanguage(refused)) << refused;
        EXPECT_EQ(player->language, "English") << refused;
    }
    EXPECT_TRUE(manager->ChangeLanguage("Romanian"));
    EXPECT_EQ(player->language, "Romanian");
    // The frame in between shows that the ordinary update does not refresh the label either. The
    // profile already says Romanian while the label still reads "Hello".
    engine->Tick(0.02f);
    EXPECT_EQ(TextOf(t), "Hello");  // only translateTexts (or enabling) refreshes
    manager->translateTexts();
    EXPECT_EQ(TextOf(t), "Salut");
    EXPECT_TRUE(manager->ChangeLanguage("English"));
    manager->translateTexts();
    EXPECT_EQ(TextOf(t), "Hello");
}

TEST_F(PresentationTest, TranslateTextsChangesShownTextsAndHiddenOnesFollowWhenShown) {
    MakePlayer("English");
    Canvas* canvas = ui::CreateCanvas("Canvas");
    auto* manager = canvas->gameObject()->AddComponent<TranslateManager>();
    TranslatableText* shown = Label(canvas->transform(), "Shown");
    RectTransform* panel = ui::MakeRect(canvas->transform(), "Panel", ui::kCenter, {}, {400, 400});
    TranslatableText* hidden = Label(panel->transform(), "OnPanel");
    // The panel is hidden only after its label was made, so that label has already taken the
    // English line. This is why it reads "Hello" further down and not "-".
    panel->gameObject()->SetActive(false);
    // The manager collects its texts when it starts, which needs this frame. With the panel
    // already hidden, only the label named "Shown" is counted.
    engine->Tick(0.02f);
    // The start only collects the shown texts.
    EXPECT_EQ(manager->translatableTexts.size(), 1u);

    ASSERT_TRUE(manager->ChangeLanguage("Romanian"));
    manager->translateTexts();
    EXPECT_EQ(TextOf(shown), "Salut");
    EXPECT_EQ(TextOf(hidden), "Hello");
    // Showing the panel enables its label, which reads the current language by itself. No second
    // translateTexts call is needed.
    panel->gameObject()->SetActive(true);
    EXPECT_EQ(TextOf(hidden), "Salut");
}

TEST_F(PresentationTest, LevelHudTextsFollowTheLanguage) {
    struct Case {
        const char* object;
        const char* english;
        const char* romanian;
    };
    const Case cases[] = {{"PauseTitle", "PAUSED", "PAUZĂ"},
                          {"ButtonResumeLabel", "RESUME", "CONTINUĂ"},
                          {"DeathTitle", "RUN OVER", "CURSĂ ÎNCHEIATĂ"},
                          {"DeathCoinsCaption", "COINS", "MONEDE"},
                          {"ButtonMenuDeathLabel", "GARAGE", "GARAJ"},
                          {"GodModeLabel", "GOD MODE", "INVINCIBIL"}};
    // The profile must exist before the HUD is built, since the labels take their language while
    // they are being created.
    MakePlayer("Romanian");
    GameObject* hud = content::BuildLevelHud();
    auto* manager = hud->AddComponent<TranslateManager>();
    auto text = [hud](const char* name) {
        // The `true` includes inactive children. Without it the labels of the hidden windows would
        // come back as "<missing>".
        for (Text* t : hud->GetComponentsInChildren<Text>(true))
            if (t->gameObject()->name == name) return t->text;
        return std::string("<missing>");
    };
    // Built in Romanian, the hidden windows included.
    for (const Case& c : cases) EXPECT_EQ(text(c.object), c.romanian) << c.object;
    // From here the profile is English, but translateTexts reaches only shown labels, so the
    // hidden windows keep their Romanian lines until they are activated below.
    ASSERT_TRUE(manager->ChangeLanguage("English"));
    manager->translateTexts();
    // The windows are hidden until a pause or the end of a run; they follow when shown.
    EXPECT_EQ(text("PauseTitle"), "PAUZĂ");
    for (const char* path : {"PauseUI/PausePanel", "DeathUI/DeathPanel", "GameUI/GodModeUI/GodModeBanner"}) {
        Transform* t = hud->transform()->Find(path);
        ASSERT_TRUE(t) << path;
        // Activating a window enables the labels under it, and each then picks up the English line
        // without another call to the manager.
        t->gameObject()->SetActive(true);
    }
    for (const Case& c : cases) EXPECT_EQ(text(c.object), c.english) << c.object;
}

TEST(LevelHudSwitchText, SoundAndMusicLabelsInBothLanguages) {
    struct Case {
        bool music, on;
        const char* language;
        const char* text;
    };
    // An unsupported language falls back to English here: German with music on gives "MUSIC: ON".
    // A TranslatableText behaves differently and keeps the text it had.
    const Case cases[] = {{false, true, "English", "SOUND: ON"},  {false, false, "English", "SOUND: OFF"},
                          {true, true, "English", "MUSIC: ON"},   {true, false, "Romanian", "MUZICĂ: NU"},
                          {false, true, "Romanian", "SUNET: DA"}, {true, true, "German", "MUSIC: ON"}};
    for (const Case& c : cases)
        EXPECT_EQ(content::LevelHud::SwitchText(c.music, c.on, c.language), c.text) << c.language;
}

// ---- scene switching ---------------------------------------------------------------------------

class SceneSwitchTest : public PresentationTest {
  protected:
    // Points at the switcher of the scene built last. Build assigns it anew on each load, so a
    // copy taken before a load must not be used after it.
    SceneMaster* master = nullptr;
    SelectorManager* selector = nullptr;
    // Ad requests in the order they were made, so the cases can check the sequence as well as
    // which calls happened.
    std::vector<std::string> adCalls;

    void SetUp() override {
        PresentationTest::SetUp();
        // Seven scenes exist, 0 to 6, and share one builder. With level plus one as the scene
        // index, level 5 is the highest that can start.
        for (int index = 0; index <= 6; ++index)
            SceneManager::Register(index, "Scene" + std::to_string(index), [this] { Build(); });
        // Loading the garage runs Build, which sets `master` and `selector`. Both are null before
        // this line.
        SceneManager::LoadScene(1);
        SceneMaster::ads.hideBanner = [this] { adCalls.push_back("hideBanner"); };
        SceneMaster::ads.loadInterstitial = [this] { adCalls.push_back("loadInterstitial"); };
        SceneMaster::ads.loadRewardedVideo = [this] { adCalls.push_back("loadRewardedVideo"); };
    }
    // Every scene holds a switcher; the selection survives the loads.
    void Build() {
        // Build runs on each load, but the selection is created only the first time and then kept
        // across loads. Without DontDestroyOnLoad the next load would destroy it and leave
        // `selector` pointing at a dead object.
        if (!selector) {
            GameObject* keep = GameObject::Create("SelectorManager");
            DontDestroyOnLoad(keep);
            selector = keep->AddComponent<SelectorManager>();
        }
        master = GameObject::Create("SceneMaster")->AddComponent<SceneMaster>();
    }
    int Scene() const { return SceneManager::GetActiveScene().buildIndex; }
    // Sets up the connection state under which ad requests are expected: both services available,
    // a user id, `useAds` at "yes" and the static initialised flag. TearDown clears the static
    // flag again.
    void AllowAds() {
        GameObject* go = GameObject::Create("ConnectionManager");
        auto* c = go->AddComponent<ConnectionManager>();
        c->cloudAvailable = true;
        c->gameServicesAvailable = true;
        c->cloudUserID = "user-1";
        c->useAds = "yes";
        ConnectionManager::adsInitialised = true;
    }
};

TEST_F(SceneSwitchTest, LoadSelectedLevelNeedsEveryChoiceAndStartsLevelPlusOne) {
    struct Case {
        int vehicle, character, level;
        int scene;  // 1 = stays in the garage
    };
    // Zero means nothing chosen, and a single zero is enough to refuse the start. The row 4, 3, 5
    // has all three choices and loads scene 5 + 1 = 6.
    const Case cases[] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 2}, {4, 3, 5, 6}};
    for (const Case& c : cases) {
        // An earlier row may have left a level scene active, so each row goes back to the garage
        // first. This load also gives `master` a fresh switcher.
        SceneManager::LoadScene(1);
        // The fake adds up its calls over the whole case, so they are cleared for the count below
        // to cover this row alone.
        fakes.database->Calls().Clear();
        selector->vehicleID = c.vehicle;
        selector->characterID = c.character;
        selector->levelID = c.level;
        // Time starts out stopped so that both outcomes can be told apart: a start sets the scale
        // to 1, a refusal leaves it at 0.
        Time::timeScale = 0.0f;
        const bool starts = c.scene != 1;
        EXPECT_EQ(master->LoadSelectedLevel(), starts);
        EXPECT_EQ(Scene(), c.scene) << c.vehicle << c.character << c.level;
        // A start takes the realtime database offline and runs at normal speed; a refusal
        // touches neither.
        EXPECT_EQ(fakes.database->Calls().Count("GoOffline"), starts ? 1u : 0u);
        EXPECT_EQ(Time::timeScale, starts ? 1.0f : 0.0f);
    }
}

TEST_F(SceneSwitchTest, LoadSelectedLevelOfALevelWithoutASceneStaysInTheGarage) {
    selector->vehicleID = selector->characterID = 1;
    // Level 9 would need scene 10, and nothing is registered above 6. The call must report false
    // and leave the garage loaded.
    selector->levelID = 9;
    EXPECT_FALSE(master->LoadSelectedLevel());
    EXPECT_EQ(Scene(), 1);
}

TEST_F(SceneSwitchTest, ReloadSceneFromAPauseRunsAtNormalSpeed) {
    SceneManager::LoadScene(3);
    // A Ref turns false once its object is destroyed, which a raw pointer cannot show. `master`
    // itself is no use for the check, because the reload points it at the new switcher.
    Ref<SceneMaster> before = master;
    Time::timeScale = 0.0f;
    master->ReloadScene();
    EXPECT_EQ(Scene(), 3);
    EXPECT_FALSE(before);  // the scene was built anew
    EXPECT_EQ(Time::timeScale, 1.0f);
    // Checks the effect as well as the setting: after a frame at normal speed, deltaTime is
    // positive again.
    engine->Tick(0.02f);
    EXPECT_GT(Time::deltaTime, 0.0f);
}

TEST_F(SceneSwitchTest, LoadMenuFromAPauseOpensTheGarageAtNormalSpeed) {
    SceneManager::LoadScene(4);
    // The pause leaves the time scale at 0, and scene loads do not reset it by themselves in this
    // setup, so LoadMenu has to do it or the garage would stand still.
    Time::timeScale = 0.0f;
    master->LoadMenu();
    EXPECT_EQ(Scene(), 1);
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(SceneSwitchTest, AdRequestsOnlyWhileAdsAreAllowed) {
    selector->vehicleID = selector->characterID = selector->levelID = 1;
    // Runs before AllowAds, so both the level start and the reload must go through without a
    // single ad request.
    master->LoadSelectedLevel();
    master->ReloadScene();
    EXPECT_TRUE(adCalls.empty());

    AllowAds();
    // The first half ended in scene 2, so the garage is loaded again to make the next start the
    // same as a player's.
    SceneManager::LoadScene(1);
    master->LoadSelectedLevel();
    // Starting a level hides the banner and loads both ad kinds. A reload, checked below, hides
    // the banner and loads the rewarded video but no interstitial.
    EXPECT_EQ(adCalls, (std::vector<std::string>{"hideBanner", "loadInterstitial", "loadRewardedVideo"}));
    adCalls.clear();
    master->ReloadScene();
    EXPECT_EQ(adCalls, (std::vector<std::string>{"hideBanner", "loadRewardedVideo"}));
}

// ---- privacy link ------------------------------------------------------------------------------

TEST_F(PresentationTest, PrivacyButtonOpensTheConfiguredPageInTheBrowser) {
    const auto file = dir / "presentation.json";
    {
        // The inner block closes the stream before Load opens the file. Otherwise the text could
        // still sit in the buffer and Load would read an empty file.
        std::ofstream out(file);
        out << R"({"privacyPolicyUrl": "https://legal.rovanta.example/game/privacy.html"})";
    }
    ASSERT_TRUE(PresentationSettings::Load(file.string()));
    auto* policy = GameObject::Create("Privacy")->AddComponent<PrivacyPolicy>();
    EXPECT_TRUE(policy->SearchForPrivacy());
    auto calls = fakes.browser->Calls().Of("OpenUrl");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args["url"], "https://legal.rovanta.example/game/privacy.html");
    // A browser that does not take it is reported, not passed off as opened.
    fakes.browser->SetResult(false);
    EXPECT_FALSE(policy->SearchForPrivacy());
    // The loaded settings are static, so the shipped page is put back for the tests that run after
    // this one.
    PresentationSettings::Load(PresentationSettings::DefaultPath());
}

TEST(PresentationSettingsTest, RefusesAnythingButAnHttpPrivacyPage) {
    struct Case {
        const char* json;
        bool ok;
    };
    // Accepted are http and https addresses with a host that end in "/privacy.html". The refused
    // rows each break one rule, among them another page, a query after the name, another scheme,
    // an empty host, a space, a value that is no string, an unknown or extra key, and a root that
    // is no object.
    const Case cases[] = {
        {R"({"privacyPolicyUrl": "https://a.example/privacy.html"})", true},
        {R"({"privacyPolicyUrl": "http://a.example/x/privacy.html"})", true},
        {R"({"privacyPolicyUrl": "https://a.example/terms.html"})", false},
        {R"({"privacyPolicyUrl": "https://a.example/privacy.html?x=1"})", false},
        {R"({"privacyPolicyUrl": "file:///etc/privacy.html"})", false},
        {R"({"privacyPolicyUrl": "javascript:alert(1)//privacy.html"})", false},
        {R"({"privacyPolicyUrl": "https:///privacy.html"})", false},
        {R"({"privacyPolicyUrl": "https://a.example/my privacy.html"})", false},
        {R"({"privacyPolicyUrl": 7})", false},
        {R"({"privacyUrl": "https://a.example/privacy.html"})", false},
        {R"({"privacyPolicyUrl": "https://a.example/privacy.html", "extra": 1})", false},
        {R"(["https://a.example/privacy.html"])", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        PresentationSettings out;
        std::string error;
        EXPECT_EQ(PresentationSettings::Parse("presentation.json", c.json, out, error), c.ok) << c.json;
        if (!c.ok) {
            // A refusal must name the file it came from, so that the message can be traced to its
            // source.
            EXPECT_NE(error.find("presentation.json"), std::string::npos) << error;
        }
    }
}

TEST(PresentationSettingsTest, ShippedFileLoadsAndABadFileFallsBackToTheBuiltInPage) {
    EXPECT_TRUE(PresentationSettings::Load(PresentationSettings::DefaultPath()));
    const std::string shipped = PresentationSettings::Get().privacyPolicyUrl;
    // "/privacy.html" has 13 characters. The size is compared first because substr would throw if
    // the start position were past the end, and the strict comparison also asks for something
    // before the page name.
    EXPECT_TRUE(shipped.size() > 13 && shipped.substr(shipped.size() - 13) == "/privacy.html") << shipped;
    // A failed load still changes the settings: it returns false and puts the built-in defaults in
    // place, so the shipped page loaded above does not linger.
    EXPECT_FALSE(PresentationSettings::Load("/nonexistent/presentation.json"));
    EXPECT_EQ(PresentationSettings::Get().privacyPolicyUrl,
              PresentationSettings::Defaults().privacyPolicyUrl);
    // Undoes the fallback, since the settings are shared by the whole test program.
    PresentationSettings::Load(PresentationSettings::DefaultPath());
}

}  // namespace
