// The start-up and garage scenes as the game builds them: the start-up reaching the garage with
// and without the game services, the garage's play, panel, sound and quit controls tapped through
// the input system (so a control hidden under the opening overlay or a panel does not count).
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "content/garage_scene.h"
#include "content/startup_scene.h"
#include "driving/game_manager.h"
#include "garage/garage_panels.h"
#include "garage/info_panels.h"
#include "online/connection_manager.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/services/fake.h"
#include "platform/ui/ui.h"
#include "presentation/audio_manager.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/save_system_cloud.h"
#include "profile/selector_manager.h"

using namespace rov;

namespace {

class ScenesTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("rovanta-scenes-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir.string();
        Application::ResetQuit();
        Prefs::Open((dir / "prefs.json").string());
        SaveSystem::loadedFromCloud = false;
        SaveSystemCloud::ResetFlags();
        GameManager::dayOfYearSource = [] { return 100; };
        Time::Reset();
        engine = std::make_unique<Engine>();
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        input = in.get();
        engine->AdoptSystem(std::move(in));
        SceneManager::ClearRegistry();
        SceneManager::Register(0, "Startup", [] { content::BuildStartupScene(); });
        SceneManager::Register(1, "Garage", [] { content::BuildGarageScene(); });
        // Levels stand in as empty scenes: only which one loads matters here.
        for (int level = 1; level <= 5; ++level)
            SceneManager::Register(level + 1, "Level" + std::to_string(level), [] {});
    }

    void TearDown() override {
        engine.reset();
        SceneManager::ClearRegistry();
        GenerateCharInfo::todaysLuck = {};
        GameManager::dayOfYearSource = {};
        SaveSystemCloud::SetAccountSource({});
        Time::Reset();
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }

    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) engine->Tick(0.02f);
    }
    int Scene() { return SceneManager::GetActiveScene().buildIndex; }
    // Ticks until `index` is the active scene or `limit` seconds have gone.
    // With fakes, each frame waits for the replies the frame asked for: they complete on a worker
    // thread, and frames of simulated time pass far faster than that thread on a busy machine.
    void RunUntilScene(int index, float limit, const FakeServices* fakes = nullptr) {
        for (float t = 0; t < limit && Scene() != index; t += 0.02f) {
            engine->Tick(0.02f);
            if (fakes) fakes->Settle();
        }
    }
    bool Shown(const std::string& name) { return GameObject::Find(name) != nullptr; }
    void Tap(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        ASSERT_TRUE(go) << name << " is not shown";
        Vector2 p = ui::RectOf(go)->screenCenter();
        input->PointerDown(p);
        engine->Tick(0.02f);
        input->PointerUp(p);
        engine->Tick(0.02f);
    }
    // The garage with its opening overlay gone.
    void OpenGarage() {
        SceneManager::LoadScene(1);
        Run(1.3f);
        ASSERT_FALSE(Shown("OverlayBossPanel"));
    }
};

TEST_F(ScenesTest, StartupLoadsTheProfileAndOpensTheGarageOffline) {
    SceneManager::LoadScene(0);
    Run(0.5f);
    EXPECT_EQ(Scene(), 0);  // the title stays up for a moment
    RunUntilScene(1, 5.0f);
    ASSERT_EQ(Scene(), 1);
    ASSERT_TRUE(NewPlayer::instance);
    EXPECT_EQ(NewPlayer::instance->coins, 1000);  // a new player on an empty data folder
    EXPECT_EQ(SelectorManager::instance->vehicleCount, GarageSkinCounts());
    ASSERT_TRUE(ConnectionManager::instance);
    EXPECT_FALSE(ConnectionManager::instance->gameServicesAvailable);
    EXPECT_FALSE(ConnectionManager::CloudUserPresent());
    // The label reported the load's steps, ending with the garage's code.
    const auto& trail = NewPlayer::instance->ERRORTEXT.trail();
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back(), "D19");
}

TEST_F(ScenesTest, StartupWithGameServicesMarksThemAvailable) {
    FakeServices fakes = FakeServices::Make();
    ScopedServices scoped(fakes.AsServices());
    SceneManager::LoadScene(0);
    engine->Tick(0.02f);
    fakes.Settle();
    RunUntilScene(1, 5.0f, &fakes);
    EXPECT_EQ(Scene(), 1);
    ASSERT_TRUE(ConnectionManager::instance);
    EXPECT_TRUE(ConnectionManager::instance->gameServicesAvailable);
}

TEST_F(ScenesTest, StartupGoesOnWhenTheSignInFails) {
    FakeServices fakes = FakeServices::Make();
    fakes.gameServices->authenticateOutcomes.SetDefault(Outcome<std::string>::Fail("no account"));
    ScopedServices scoped(fakes.AsServices());
    SceneManager::LoadScene(0);
    engine->Tick(0.02f);
    fakes.Settle();
    RunUntilScene(1, 5.0f, &fakes);
    EXPECT_EQ(Scene(), 1);
    EXPECT_FALSE(ConnectionManager::instance->gameServicesAvailable);
}

TEST_F(ScenesTest, LoadSelectedLevelNeedsAVehicleADriverAndALevel) {
    struct Case {
        int vehicle, character, level, scene;
    };
    const Case cases[] = {{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 2}, {3, 2, 5, 6}};
    for (const Case& c : cases) {
        OpenGarage();
        SelectorManager* sel = SelectorManager::instance.get();
        sel->vehicleID = c.vehicle;
        sel->characterID = c.character;
        sel->levelID = c.level;
        // A level starts at normal speed whatever the menu left the clock at.
        Time::timeScale = 0.0f;
        const bool loads = c.scene != 1;
        EXPECT_EQ(content::LoadSelectedLevel(), loads);
        EXPECT_EQ(Scene(), c.scene) << c.vehicle << c.character << c.level;
        if (loads) {
            EXPECT_EQ(Time::timeScale, 1.0f);
        }
        Time::timeScale = 1.0f;
    }
}

TEST_F(ScenesTest, PlayButtonSaysWhyForANewPlayerAndStartsTheLevelAfterABuy) {
    OpenGarage();
    ASSERT_EQ(SelectorManager::instance->vehicleID, 0);
    EXPECT_FALSE(Shown("PlayHint"));
    Tap("ButtonPlay");
    Run(0.1f);
    EXPECT_EQ(Scene(), 1);
    // It says why, for a few seconds.
    ASSERT_TRUE(Shown("PlayHintText"));
    EXPECT_EQ(GameObject::Find("PlayHintText")->GetComponent<Text>()->text,
              "Buy a vehicle first: tap its price");
    Run(3.5f);
    EXPECT_FALSE(Shown("PlayHint"));
    Tap("BoxVehicle1");
    Tap("BoxVehicle1");
    EXPECT_EQ(NewPlayer::instance->coins, 0);
    EXPECT_EQ(SelectorManager::instance->vehicleID, 1);
    Tap("ButtonPlay");
    Run(0.1f);
    EXPECT_EQ(Scene(), 2);
}

TEST_F(ScenesTest, OverlayCoversTheGarageUntilItGoes) {
    SceneManager::LoadScene(1);
    Run(0.3f);
    // The driver and level panels are up beneath the overlay; a tap reaches neither them nor the shop.
    EXPECT_TRUE(Shown("OverlayBossPanel") && Shown("ScrollCharacters") && Shown("ScrollLevels"));
    GameObject* shop = GameObject::Find("ButtonShop");
    ASSERT_TRUE(shop);
    Vector2 p = ui::RectOf(shop)->screenCenter();
    input->PointerDown(p);
    engine->Tick(0.02f);
    input->PointerUp(p);
    engine->Tick(0.02f);
    EXPECT_FALSE(Shown("ScrollShopGems"));
    EXPECT_FALSE(Shown("ButtonBack"));
    Run(1.0f);
    EXPECT_FALSE(Shown("OverlayBossPanel") || Shown("ScrollCharacters") || Shown("ScrollLevels"));
}

TEST_F(ScenesTest, PanelButtonsOpenOnePanelAtATimeAndBackClosesIt) {
    OpenGarage();
    EXPECT_FALSE(Shown("ButtonBack"));
    struct Case {
        const char* button;
        const char* panel;
    };
    const Case cases[] = {{"ButtonCharacters", "ScrollCharacters"},
                          {"ButtonLevels", "ScrollLevels"},
                          {"ButtonShop", "ScrollShopGems"}};
    for (const Case& c : cases) {
        Tap(c.button);
        for (const Case& other : cases) EXPECT_EQ(Shown(other.panel), other.panel == c.panel) << c.button;
        EXPECT_TRUE(Shown("ButtonBack"));
    }
    Tap("ButtonBack");
    for (const Case& c : cases) EXPECT_FALSE(Shown(c.panel));
    engine->Tick(0.02f);
    EXPECT_FALSE(Shown("ButtonBack"));
}

TEST_F(ScenesTest, SoundAndMusicSwitchesFlipTheirPreferences) {
    OpenGarage();
    ASSERT_TRUE(AudioManager::EffectsOn() && AudioManager::MusicOn());
    Tap("ButtonVolume");
    EXPECT_FALSE(AudioManager::EffectsOn());
    EXPECT_TRUE(AudioManager::MusicOn());
    Tap("ButtonMusic");
    EXPECT_FALSE(AudioManager::MusicOn());
    Tap("ButtonVolume");
    Tap("ButtonMusic");
    EXPECT_TRUE(AudioManager::EffectsOn() && AudioManager::MusicOn());
}

TEST_F(ScenesTest, BackKeyOffersToQuitAndTheWindowAnswers) {
    OpenGarage();
    EXPECT_FALSE(Shown("ExitPanel"));
    input->QueueKeyDown(KeyCode::Escape);
    Run(0.4f);
    input->QueueKeyUp(KeyCode::Escape);
    ASSERT_TRUE(Shown("ExitPanel"));
    Tap("ButtonExitNo");
    Run(0.4f);
    EXPECT_FALSE(Shown("ExitPanel"));
    EXPECT_FALSE(Application::quitRequested());

    input->QueueKeyDown(KeyCode::Escape);
    Run(0.4f);
    input->QueueKeyUp(KeyCode::Escape);
    Tap("ButtonExitYes");
    EXPECT_TRUE(Application::quitRequested());
}

// The back key closes what lies on top first; only with nothing open does it offer to quit.
TEST_F(ScenesTest, BackKeyClosesTheTopmostWindowOrPanelBeforeOfferingToQuit) {
    struct Case {
        const char* what;
        std::vector<const char*> taps;
        const char* shownBefore;  // what the taps opened, gone after the back key
    };
    const Case cases[] = {
        {"the shop", {"ButtonShop"}, "ScrollShopGems"},
        {"the driver panel", {"ButtonCharacters"}, "ScrollCharacters"},
        {"a purchase waiting for its second tap", {"BoxVehicle1"}, "BuyCancel"},
        {"the same opened from the vehicle's picture", {"ButtonVehicle1"}, "BuyCancel"},
        {"the god-mode offer", {"GodCounter"}, "BuyGodWindow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenGarage();
        for (const char* t : c.taps) {
            Tap(t);
            Run(0.3f);
        }
        ASSERT_TRUE(Shown(c.shownBefore));
        input->QueueKeyDown(KeyCode::Escape);
        Run(0.1f);
        input->QueueKeyUp(KeyCode::Escape);
        Run(0.3f);
        EXPECT_FALSE(Shown(c.shownBefore));
        EXPECT_FALSE(Shown("ExitPanel")) << "the quit window must wait for a second press";
        input->QueueKeyDown(KeyCode::Escape);
        Run(0.1f);
        input->QueueKeyUp(KeyCode::Escape);
        Run(0.4f);
        EXPECT_TRUE(Shown("ExitPanel"));
    }
}

TEST_F(ScenesTest, BackKeyDuringTheOverlayDoesNotOfferToQuit) {
    SceneManager::LoadScene(1);
    Run(0.2f);
    input->QueueKeyDown(KeyCode::Escape);
    Run(0.4f);
    input->QueueKeyUp(KeyCode::Escape);
    EXPECT_FALSE(Shown("ExitPanel"));
}

}  // namespace
