// The level HUD built in code: every object the driving code looks up, the controls wired to the
// car, the pause window and the game-over panel; the driver characters' data file and templates;
// the background layers.
#include <cmath>
#include <memory>

#include "content/backgrounds.h"
#include "content/level_hud.h"
#include "driving/camera_controller.h"
#include "driving/death_ui.h"
#include "driving/driver.h"
#include "driving/revmeter.h"
#include "garage/characters.h"
#include "hud_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "presentation/sound_tables.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

// Adds a 1920 by 1080 screen, pointer input and a fuelled car to the world, then builds the HUD
// over them. Tests work the buttons through the pointer, at the place where each button really
// lies, so a button that is covered or hidden does not react.
class LevelHudTest : public HudTest {
  protected:
    Input* input = nullptr;
    CarController* car = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        // The plain pointer is taken before the engine takes over ownership; after the move the
        // local no longer holds the input.
        input = in.get();
        engine->AdoptSystem(std::move(in));
        MakeWorld();
        car = MakeCar({3, 0});
        // Sets both the tank size and its content, so the car starts full at 10 of 10.
        car->fuelCapacityCurrent = car->fuelCapacityMax = 10.0f;
        content::BuildLevelHud();
        // One frame passes before a test begins, so the new objects have been through an update
        // before anything is looked up or tapped.
        Frames(1);
    }
    // Finds active objects only. A missing name fails the test but returns the point (0, 0) rather
    // than crashing, so the remaining checks still run.
    Vector2 Centre(const std::string& name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_TRUE(go) << name;
        return go ? ui::RectOf(go)->screenCenter() : Vector2{};
    }
    void Press(const std::string& name) { input->PointerDown(Centre(name)); }
    void Release(const std::string& name) { input->PointerUp(Centre(name)); }
    // The point is read once, before the press, so the release lands on the same spot even if the
    // press hides or moves the button.
    void Tap(const std::string& name) {
        Vector2 p = Centre(name);
        input->PointerDown(p);
        input->PointerUp(p);
    }
};

TEST_F(LevelHudTest, EveryNamedObjectIsThereAndFindableWhenTheCarSetsUp) {
    // The car and the gauges look these up by name among active objects at set-up.
    for (const char* name : {"GameUI",
                             "PauseUI",
                             "DeathUI",
                             "DistanceTraveled",
                             "AirTimeValue",
                             "FuelImageSlider",
                             "FuelImageSliderParent",
                             "GodModeUI",
                             "CoinsGemsContainer",
                             "FlipValue",
                             "needleRev",
                             "needleSpeed",
                             "ButtonGas",
                             "ButtonBrake",
                             "ButtonBoost",
                             "ButtonGodMode",
                             "ButtonPause",
                             "CoinTextMain",
                             "GemTextMain",
                             "GodTextMain",
                             "BoostTextMain"})
        EXPECT_TRUE(GameObject::Find(name)) << name;
    EXPECT_TRUE(GameObject::Find("DistanceTraveled")->GetComponent<Text>());
    EXPECT_TRUE(GameObject::Find("AirTimeValue")->GetComponent<Text>());
    // The fuel gauge is drawn by fill amount, which has an effect only on an image of the Filled
    // type.
    EXPECT_EQ(GameObject::Find("FuelImageSlider")->GetComponent<Image>()->type, Image::Type::Filled);
    EXPECT_TRUE(GameObject::Find("FlipValue")->GetComponent<Text>() &&
                GameObject::Find("FlipValue")->GetComponent<Animator>());
    for (const char* name :
         {"GodModeUI", "GameUI", "FuelImageSliderParent", "CoinsGemsContainer", "PauseUI", "DeathUI"})
        EXPECT_TRUE(GameObject::Find(name)->GetComponent<Animator>()) << name;
    EXPECT_EQ(GameObject::FindWithTag("OPTIONS"), GameObject::Find("ButtonPause"));
    EXPECT_TRUE(Revmeter::instance);
    EXPECT_EQ(Revmeter::instance->needleTransform->gameObject()->name, "needleRev");

    // The windows' parts hang under their panels, hidden until shown.
    Transform* pause = GameObject::Find("PauseUI")->transform();
    // A path lookup from the parent's transform reaches sleeping children, which GameObject::Find
    // does not. That is why the buttons are found here although their panels are hidden.
    for (const char* name : {"ButtonResume", "ButtonRestartPause", "ButtonMenuPause"})
        EXPECT_TRUE(pause->Find(std::string("PausePanel/PauseWindow/") + name)) << name;
    Transform* death = GameObject::Find("DeathUI")->transform();
    for (const char* name : {"ButtonRevive", "ButtonRestartDeath", "ButtonMenuDeath"})
        EXPECT_TRUE(death->Find(std::string("DeathPanel/DeathWindow/") + name)) << name;
    // Stops the test here if there is no instance, because the lines below dereference it.
    ASSERT_TRUE(DeathUI::instance);
    EXPECT_EQ(DeathUI::instance->textCoinsCollected->gameObject()->name, "DeathCoins");
    EXPECT_EQ(DeathUI::instance->textDistanceTravelled->gameObject()->name, "DeathDistance");
    EXPECT_EQ(DeathUI::instance->textAirTime->gameObject()->name, "DeathAirTime");
    EXPECT_EQ(DeathUI::instance->reviveButton->gameObject()->name, "ButtonRevive");
    // Finding nothing proves the panels are asleep, since the path lookups above have shown that
    // they exist.
    EXPECT_FALSE(GameObject::Find("PausePanel"));
    EXPECT_FALSE(GameObject::Find("DeathPanel"));
}

// Holds each pedal down and lets it go in separate steps, checking the car's flags in between. The
// member pointer lets one loop check shouldDrive for the gas and shouldReverse for the brake.
TEST_F(LevelHudTest, PedalsPressAndReleaseLikeAFoot) {
    struct Case {
        const char* pedal;
        bool CarController::*flag;
    };
    const Case cases[] = {{"ButtonGas", &CarController::shouldDrive},
                          {"ButtonBrake", &CarController::shouldReverse}};
    for (const Case& c : cases) {
        // Releasing the first pedal leaves shouldStop true, so it is cleared each round. Otherwise
        // the check after the second release would pass without the pedal doing anything.
        car->shouldStop = false;
        Press(c.pedal);
        EXPECT_TRUE(car->*c.flag) << c.pedal;
        EXPECT_FALSE(car->shouldStop) << c.pedal;
        Release(c.pedal);
        EXPECT_FALSE(car->*c.flag) << c.pedal;
        EXPECT_TRUE(car->shouldStop) << c.pedal << ": released into braking to a stop";
    }
}

TEST_F(LevelHudTest, PowerUpButtonsReachTheCar) {
    player->CreditBoost(1);
    player->CreditGodMode(3.0f);
    // Read after the credit and compared as a difference, so the test does not depend on how many
    // boosts a new profile starts with.
    const int boosts = player->boost;
    Tap("ButtonBoost");
    EXPECT_TRUE(car->isBoosting);
    EXPECT_EQ(player->boost, boosts - 1);
    Tap("ButtonGodMode");
    EXPECT_TRUE(car->isGod);
    // The second tap turns god mode off again: the button is a toggle and does not start a fresh
    // period.
    Tap("ButtonGodMode");
    EXPECT_FALSE(car->isGod);
}

// With no god time left the god-mode button offers more; the run waits under the offer and goes
// on when it is answered.
TEST_F(LevelHudTest, GodButtonWithNoTimeLeftOffersMoreWhileTheRunWaits) {
    // Takes away far more than the 3 seconds other tests credit. The assertion after it confirms
    // the starting point, since any time left over would switch god mode on instead of opening the
    // offer.
    player->DebitGodMode(1000.0f);
    ASSERT_FALSE(player->godMode > 0.0f);
    EXPECT_FALSE(GameObject::Find("BuyGodWindow"));
    Tap("ButtonGodMode");
    EXPECT_FALSE(car->isGod);
    // Asserted because the cancel button tapped below exists only if the window opened.
    ASSERT_TRUE(GameObject::Find("BuyGodWindow"));
    EXPECT_TRUE(car->isPaused);
    Tap("BuyGodWindowCancel");
    // The window and the pause are checked a few frames after the tap, which leaves the closing
    // time to finish.
    for (int i = 0; i < 3; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_FALSE(GameObject::Find("BuyGodWindow"));
    EXPECT_FALSE(car->isPaused);
    // With time on the profile the same button switches god mode on, as before.
    player->CreditGodMode(3.0f);
    Tap("ButtonGodMode");
    EXPECT_TRUE(car->isGod);
    EXPECT_FALSE(GameObject::Find("BuyGodWindow"));
}

// Follows one pause from tap to resume. Sixty ticks of 1/60 are one second of real time, during
// which game time comes to a stop while the panel fades in to alpha 1 and the game HUD fades out
// to 0.
TEST_F(LevelHudTest, PauseWindowComesAndGoesAndTheRunCarriesOn) {
    Tap("ButtonPause");
    EXPECT_TRUE(car->isPaused);
    for (int i = 0; i < 60; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.0f) << "frozen";
    // The window animates on the unscaled clock.
    ASSERT_TRUE(GameObject::Find("PausePanel"));
    EXPECT_FLOAT_EQ(GameObject::Find("PausePanel")->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(GameObject::Find("GameUI")->GetComponent<CanvasGroup>()->alpha, 0.0f);
    Tap("ButtonPause");  // hidden behind the window: nothing happens
    Tap("ButtonResume");
    EXPECT_FALSE(car->isPaused);
    // Checked before another tick: the time scale is back to 1 as soon as resume is tapped, while
    // the panel needs some of the next 30 frames to fade and go to sleep.
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    for (int i = 0; i < 30; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_FALSE(GameObject::Find("PausePanel"));
    EXPECT_FLOAT_EQ(GameObject::Find("GameUI")->GetComponent<CanvasGroup>()->alpha, 1.0f);
}

TEST_F(LevelHudTest, SoundSwitchesInThePauseWindowShowTheirState) {
    // The level's audio manager is created before the window opens, so that the sound button has
    // something to switch.
    sound_tables::CreateLevelAudioManager();
    Tap("ButtonPause");
    // A third of a second lets the window come in, so the tap meets a button that is ready for it.
    for (int i = 0; i < 20; ++i) engine->Tick(1.0 / 60.0);
    Tap("ButtonVolume");
    Frames(1);
    // The stored preference is 1 for off and 2 for on, not 0 and 1. The label is read after a
    // frame so that it can catch up with the new value.
    EXPECT_EQ(Prefs::GetInt("Volume"), 1);
    EXPECT_EQ(GameObject::Find("ButtonVolumeLabel")->GetComponent<Text>()->text, "SOUND: OFF");
    Tap("ButtonVolume");
    Frames(1);
    EXPECT_EQ(Prefs::GetInt("Volume"), 2);
    EXPECT_EQ(GameObject::Find("ButtonVolumeLabel")->GetComponent<Text>()->text, "SOUND: ON");
}

// Restarts while the time scale is 0 and checks that the reloaded level does not stay frozen. The
// load on the next lines counts one and the restart counts the second, hence the 2 at the end.
TEST_F(LevelHudTest, RestartFromThePauseWindowRunsAtNormalSpeed) {
    int loads = 0;
    SceneManager::Register(2, "level1", [&loads] { ++loads; });
    SceneManager::LoadScene(2);
    // The HUD and car from SetUp were made before this load, so the test builds a new pair for the
    // loaded scene and points car at the new one.
    content::BuildLevelHud();
    car = MakeCar({3, 0});
    Frames(1);
    Tap("ButtonPause");
    for (int i = 0; i < 60; ++i) engine->Tick(1.0 / 60.0);
    ASSERT_FLOAT_EQ(Time::timeScale, 0.0f);
    Tap("ButtonRestartPause");
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "level1");
    // The registered loader captures the local counter by reference, so it must be gone before
    // this function returns.
    SceneManager::ClearRegistry();
}

// ---- characters ---------------------------------------------------------------------------------

TEST(CharacterFile, TheShippedFileHoldsFiveDistinctDrivers) {
    CharacterCatalog c;
    // Asserted, as the size is below, because the loop reads the entries and would prove nothing
    // on an empty catalogue.
    ASSERT_TRUE(CharacterCatalog::Load(CharacterCatalog::DefaultPath(), c));
    ASSERT_EQ(c.characters.size(), 5u);
    for (size_t i = 0; i < c.characters.size(); ++i) {
        const auto& d = c.characters[i];
        EXPECT_FALSE(d.nickname.empty());
        EXPECT_LT(d.baseAcceleration, d.maxAcceleration) << d.nickname;
        // The first driver has no one before it to be compared with. From the second on, each
        // ceiling must be strictly higher, so two equal ones fail.
        if (i > 0) {
            EXPECT_GT(d.maxAcceleration, c.characters[i - 1].maxAcceleration) << "later drivers go further";
        }
    }
}

// Breaks one thing at a time and checks two paths: Parse must refuse the text and say where the
// fault is, and Load must refuse the file yet still hand back a usable set.
TEST(CharacterFile, BadFilesAreRefusedNamingTheFieldAndTheBuiltInSetIsUsed) {
    const std::string good = *files::ReadText(CharacterCatalog::DefaultPath());
    // Replaces the first match in the shipped text, so a change to "baseAcceleration": 600 lands
    // on the first driver. The searched text must match the file exactly, spacing included: if it
    // is not found, replace throws out_of_range.
    auto with = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* field;
    };
    // The field column is the path the error must contain, with indexes counted from 0. Lowering
    // the first ceiling from 1000 to 500 puts it under that driver's base of 600, and the error
    // has to name the ceiling, not the base. A misspelt key is reported under its misspelt name.
    const Case cases[] = {
        {"not JSON", "{nope", "(document)"},
        {"four characters", "{\"characters\": []}", "characters"},
        {"a base below zero", with("\"baseAcceleration\": 600", "\"baseAcceleration\": -5"),
         "characters[0].baseAcceleration"},
        {"a ceiling under the base", with("\"maxAcceleration\": 1000", "\"maxAcceleration\": 500"),
         "characters[0].maxAcceleration"},
        {"a name that is a number", with("\"nickname\": \"Vlad\"", "\"nickname\": 7"),
         "characters[1].nickname"},
        {"an empty name", with("\"nickname\": \"Vlad\"", "\"nickname\": \"\""), "characters[1].nickname"},
        {"a bad colour", with("\"skin\": \"#F2C9A0\"", "\"skin\": \"pink\""), "characters[0].look.skin"},
        {"an unknown hat", with("\"headwear\": \"cap\"", "\"headwear\": \"crown\""),
         "characters[0].look.headwear"},
        {"a misspelt field", with("\"nickname\": \"Nora\"", "\"nickName\": \"Nora\""),
         "characters[0].nickName"},
    };
    for (const Case& c : cases) {
        CharacterCatalog out;
        std::string error;
        EXPECT_FALSE(CharacterCatalog::Parse("chars.json", c.text, out, error)) << c.what;
        // The file name passed to Parse serves only for the message here; no file of that name is
        // opened.
        EXPECT_NE(error.find("chars.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.what << ": " << error;
    }
    const auto dir = std::filesystem::temp_directory_path() / "rovanta-hud-chars";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "characters.json").string();
    // The text is still valid JSON, but a ceiling of 5 lies under the base of 600, so the refusal
    // comes from the range check and not from reading the file.
    ASSERT_TRUE(files::WriteAtomic(path, with("\"maxAcceleration\": 1000", "\"maxAcceleration\": 5")));
    LogCapture log;
    CharacterCatalog out;
    // False means that the file was not used, not that the result is empty: out holds the five
    // built-in drivers afterwards.
    EXPECT_FALSE(CharacterCatalog::Load(path, out));
    EXPECT_EQ(log.Count("using the built-in characters"), 1);
    EXPECT_EQ(out.characters.size(), 5u);
    EXPECT_EQ(out.characters[0].nickname, CharacterCatalog::BuiltIn().characters[0].nickname);
    EXPECT_FALSE(CharacterCatalog::Load((dir / "missing.json").string(), out));
    EXPECT_EQ(out.characters.size(), 5u);
    std::filesystem::remove_all(dir);
}

TEST_F(HudTest, CharacterTemplatesCarryTheRecordTheDriverAndTheHead) {
    auto templates = BuildCharacterTemplates();
    ASSERT_EQ(templates.size(), 5u);
    // Templates and definitions share one order, so templates[i] is compared with defs[i], and its
    // object is named with i + 1.
    const auto& defs = CharacterCatalog::Get().characters;
    for (size_t i = 0; i < templates.size(); ++i) {
        GameObject* t = templates[i].get();
        EXPECT_EQ(t->name, "Character" + std::to_string(i + 1));
        EXPECT_FALSE(t->activeSelf()) << "a template stays asleep";
        EXPECT_EQ(t->tag, "Driver");
        auto* d = t->GetComponent<Driver>();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->nickname, defs[i].nickname);
        EXPECT_FLOAT_EQ(d->baseAcceleration, defs[i].baseAcceleration);
        EXPECT_FLOAT_EQ(d->maxAcceleration, defs[i].maxAcceleration);
        EXPECT_EQ(t->GetComponent<Character>()->nickname, defs[i].nickname);
        // The cast gives null for any other collider shape, so the assertion checks both that a
        // head is set and that it is a circle.
        auto* head = dynamic_cast<CircleCollider2D*>(d->headCollider2D.get());
        ASSERT_TRUE(head);
        EXPECT_EQ(head->gameObject(), t) << "on the driver's own object, so the driver hears its contacts";
        EXPECT_GT(head->offset().y, 0.3f);
    }
    // A copy seated in a car wakes up as the level's driver.
    GameObject* seat = GameObject::Create("DriverHolder");
    // templates[2] is "Character3". The copy starts asleep like its template, so it has to be
    // activated before it can become Driver::instance.
    GameObject* copy = Instantiate(templates[2].get(), seat->transform());
    copy->SetActive(true);
    EXPECT_EQ(Driver::instance.get(), copy->GetComponent<Driver>());
    // The copied driver must refer to the collider on the copy. If it still pointed at the
    // template's, contacts of the seated head would not be matched.
    EXPECT_EQ(copy->GetComponent<Driver>()->headCollider2D->gameObject(), copy);
}

// ---- background ---------------------------------------------------------------------------------

TEST_F(HudTest, BackgroundLayersScrollAtTheirOwnRatesAndTheirPicturesTile) {
    GameObject* bg = content::BuildBackground(1);
    // Starting from 0 also requires the clouds, the first and slowest layer, to move at all. The
    // names run from far to near, so each rate must exceed the one before.
    float last = 0;
    for (const char* name : {"BackgroundClouds", "BackgroundFar", "BackgroundNear"}) {
        Transform* layer = bg->transform()->Find(name);
        ASSERT_TRUE(layer) << name;
        auto* p = layer->gameObject()->GetComponent<BackgroundParallax>();
        ASSERT_TRUE(p) << name;
        EXPECT_GT(p->parallaxEffect, last) << name << ": nearer layers move faster";
        last = p->parallaxEffect;
        EXPECT_FLOAT_EQ(p->positiveLimit, float(content::kLayerPeriod)) << "wraps by exactly one repeat";
    }
    // The first and last columns of a repeat join up, so the wrap shows no seam.
    for (int level = 1; level <= 5; ++level) {
        auto theme = content::ThemeForLevel(level);
        for (const Bitmap& img : {content::FarLayerPicture(theme), content::NearLayerPicture(theme)}) {
            // Counts the rows where one edge is mostly opaque and the other mostly clear: alpha 1
            // against 0 counts, 0.9 against 0.5 does not. A few rows may differ because the two
            // columns are neighbours in a sloping outline, not copies of each other.
            int mismatched = 0;
            for (int y = 0; y < img.height(); ++y) {
                float a = img.GetPixel(0, y).a, b = img.GetPixel(img.width() - 1, y).a;
                if (std::fabs(a - b) > 0.5f) ++mismatched;
            }
            EXPECT_LE(mismatched, 6) << "level " << level;
        }
    }
}

}  // namespace

namespace {

// Builds the presentation with no car in the scene and lets two frames pass, then adds the car.
// The camera and the parallax must cope with the wait and pick the car up by themselves within
// three frames.
TEST_F(HudTest, ALevelsPresentationFindsTheCarOnceItArrives) {
    MakeWorld();
    content::LevelPresentation p = content::BuildLevelPresentation(3);
    // All the pieces are asserted together, since every check below follows one of these pointers.
    ASSERT_TRUE(p.background && p.hud && p.audio && p.music && p.camera && p.trailingEdge);
    EXPECT_EQ(p.audio->gameObject()->name, "AudioManagerLevel");
    EXPECT_EQ(AudioManager::instance.get(), p.music);
    EXPECT_EQ(p.trailingEdge->gameObject()->tag, "Ground");
    EXPECT_EQ(Camera::main(), p.camera->GetComponent<Camera>());
    // A second level in the same process keeps the one music player.
    EXPECT_EQ(content::BuildLevelPresentation(3).music, p.music);
    Frames(2);
    CarController* car = MakeCar({4, 1});
    Frames(3);
    EXPECT_EQ(p.camera->target.get(), car->transform());
    auto* layer =
        p.background->transform()->Find("BackgroundNear")->gameObject()->GetComponent<BackgroundParallax>();
    EXPECT_TRUE(layer->cameraReady);
}

}  // namespace
