// The game manager: the day's luck, the back key and background switches while driving, paused,
// dead and in the garage, the save on quit, the garage's opening overlay and the quit window.
#include <memory>

#include "driving/exit_menu.h"
#include "driving/luck.h"
#include "hud_fixture.h"
#include "online/banned_window_host.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

// The fixture gives the engine an input system of its own, so that tests can queue key events and
// let a frame deliver them. The engine owns that system, and the plain pointer kept here lasts
// only as long as the engine does.
class GameManagerTest : public HudTest {
  protected:
    Input* input = nullptr;
    void SetUp() override {
        HudTest::SetUp();
        auto in = std::make_unique<Input>();
        // The pointer is taken before the move, because afterwards the unique_ptr is empty.
        input = in.get();
        engine->AdoptSystem(std::move(in));
    }
    // Down and up each get a frame of their own, so that one call is one complete press and the
    // next call starts with the key released.
    void PressBack() {
        input->QueueKeyDown(KeyCode::Escape);
        Frames(1);
        input->QueueKeyUp(KeyCode::Escape);
        Frames(1);
    }
    // A window object whose animator has the window states.
    static Animator* AnimatedObject(const std::string& name, std::initializer_list<const char*> states,
                                    Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        auto* a = go->AddComponent<Animator>();
        // The clips are empty because the tests look only at the name of the current state.
        for (const char* s : states) a->AddState(s, AnimationClip{});
        return a;
    }
    // The vehicle file serves as the sign that a save took place. Tests that need a fresh answer
    // call ForgetSaves first, otherwise an earlier save would count.
    bool Saved() const { return std::filesystem::exists(dir / "vehicle0.data"); }
    void ForgetSaves() {
        // Removing a file that is not there is no error, so this works whether or not anything has
        // been saved.
        for (const char* f : {"vehicle0.data", "character0.data", "level0.data", "newPlayer.data"})
            std::filesystem::remove(dir / f);
    }
};

TEST_F(GameManagerTest, LuckIsTheSameSetForTheSameDayEverywhere) {
    struct Case {
        int day;
        luck::Table want;
    };
    // Pinned: every machine and compiler must draw exactly these on 1 and 2 February.
    const Case cases[] = {{32, {48, 10, 65, 38, 66}}, {33, {38, 40, 42, 25, 13}}};
    for (const Case& c : cases) {
        // The day is copied into the lambda, so the source stays valid after the loop variable has
        // gone.
        GameManager::dayOfYearSource = [d = c.day] { return d; };
        // Two starts of the game on that day: the same set each time.
        for (int start = 0; start < 2; ++start) {
            // The old engine is destroyed before the new one is built. Assigning directly would
            // construct the second while the first was still alive.
            engine.reset();
            engine = std::make_unique<Engine>();
            auto* manager = GameObject::Create("GameManager")->AddComponent<GameManager>();
            EXPECT_EQ(manager->luck, c.want) << "day " << c.day << ", start " << start;
        }
    }
    // 31 days of January plus 1 make 32. The second date is in a leap year, which changes nothing
    // before 29 February: 31 + 2 = 33.
    EXPECT_EQ(luck::DayOfYear(2025, 2, 1), 32);
    EXPECT_EQ(luck::DayOfYear(2024, 2, 2), 33);
}

TEST_F(GameManagerTest, LuckIsDrawnOncePerProcess) {
    MakeWorld();
    const luck::Table first = gm->luck;
    // From here on another draw would use day 200, so a changed table would give away that the
    // luck had been drawn again.
    GameManager::dayOfYearSource = [] { return 200; };
    gm->gameObject()->SetActive(false);
    // Switching the manager off and on is a likely way to set off a second draw by accident, so
    // the table is compared afterwards.
    gm->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(gm->luck, first);
    // A second manager removes itself and leaves the first one's luck alone.
    Ref<GameManager> second = GameObject::Create("GameManager2")->AddComponent<GameManager>();
    Frames(1);
    EXPECT_EQ(GameManager::instance.get(), gm);
    EXPECT_FALSE(second);  // the handle reads as null once the copy has removed itself
    EXPECT_EQ(gm->luck, first);
}

// ---- back key -----------------------------------------------------------------------------------

class BackKeyTest : public GameManagerTest {
  protected:
    CarController* car = nullptr;
    Animator *pauseUI = nullptr, *gameUI = nullptr, *exitWindow = nullptr;
    void SetUp() override {
        GameManagerTest::SetUp();
        MakeWorld();
    }
    // A level consists of a car, the HUD object that gives access to it, and the two screens. The
    // screens' animators start with no current state, so an empty name later means that nothing
    // was played on them.
    void Level() {
        car = MakeCar({40, 0});
        GameObject::Create("HUD")->AddComponent<GetCarController>();
        pauseUI = AnimatedObject("PauseUI", {"PauseUIAwake", "PauseUISleep"});
        gameUI = AnimatedObject("GameUI", {"GameUISleep", "GameUIAwake"});
    }
    // The garage has no car. An open gem shop is represented simply by an object with the shop's
    // name being present, and the overlay by the manager's flag.
    void Garage(bool shopOpen, bool overlayDone) {
        GameObject* exit = GameObject::Create("ExitUI");
        auto* menu = exit->AddComponent<ExitMenu>();
        exitWindow = AnimatedObject("ExitWindow", {"Awake", "Sleep"}, exit->transform());
        menu->animator = exitWindow;
        if (shopOpen) GameObject::Create("ScrollShopGems");
        gm->hidOverlay = overlayDone;
    }
};

// The press pauses the car, swaps the screens and saves at once, while time itself stops only
// later. Checking the time scale right after the press would be too early.
TEST_F(BackKeyTest, WhileDrivingPausesTheRunAndSwapsTheScreens) {
    Level();
    Frames(1);
    PressBack();
    EXPECT_TRUE(car->isPaused);
    EXPECT_EQ(pauseUI->currentState(), "PauseUIAwake");
    EXPECT_EQ(gameUI->currentState(), "GameUISleep");
    EXPECT_TRUE(Saved());
    // The freeze follows a moment later.
    for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.0f);
}

// In both states the press must write the save files but leave the flags, the screens and the
// level statistics as they were.
TEST_F(BackKeyTest, WhilePausedOrDeadOnlySaves) {
    struct Case {
        const char* what;
        bool paused, dead;
    };
    const Case cases[] = {{"paused", true, false}, {"dead", false, true}};
    for (const Case& c : cases) {
        Level();
        car->isPaused = c.paused;
        car->hasDied = c.dead;
        Frames(1);
        // Done after the first frame and just before the press, so that the file found later can
        // only come from the press.
        ForgetSaves();
        // The distance record is read beforehand because a pause would update it; an unchanged
        // value shows that the pause path was not taken.
        const float sums = LevelRecord(1)->kmMaxVehicle[0];
        PressBack();
        EXPECT_EQ(car->isPaused, c.paused) << c.what;
        EXPECT_TRUE(pauseUI->currentState().empty()) << c.what;
        EXPECT_TRUE(gameUI->currentState().empty()) << c.what;
        EXPECT_FLOAT_EQ(LevelRecord(1)->kmMaxVehicle[0], sums)
            << c.what << ": no pause, so no level statistics";
        EXPECT_TRUE(Saved()) << c.what;
        // Level builds objects with the same names for the next case, and a lookup by name could
        // otherwise return the old ones.
        for (const char* n : {"Car", "HUD", "PauseUI", "GameUI"}) DestroyImmediate(GameObject::Find(n));
    }
}

TEST_F(BackKeyTest, InTheGarageOffersToQuitOnlyOnceTheOverlayHasGoneAndNoShopIsOpen) {
    struct Case {
        const char* what;
        bool shopOpen, overlayDone, window;
    };
    // The quit window needs both conditions at once. Each of the other rows breaks just one of
    // them, so neither check can hide behind the other.
    const Case cases[] = {
        {"overlay gone", false, true, true},
        {"gem shop open", true, true, false},
        {"overlay still up", false, false, false},
    };
    selector->vehicleID = 1;
    for (const Case& c : cases) {
        Garage(c.shopOpen, c.overlayDone);
        Frames(1);
        ForgetSaves();
        PressBack();
        // Comparing with the expected flag covers both directions: the window must open in the
        // first case and stay shut in the others.
        EXPECT_EQ(exitWindow->currentState() == "Awake", c.window) << c.what;
        EXPECT_TRUE(Saved()) << c.what << ": saves whatever else happens";
        // The shop object exists in only one case, so every lookup is checked before destroying.
        for (const char* n : {"ExitUI", "ScrollShopGems"})
            if (GameObject* go = GameObject::Find(n)) DestroyImmediate(go);
    }
}

TEST_F(BackKeyTest, GoingToTheBackgroundActsLikeTheBackKeyAndComingBackDoesNothing) {
    Level();
    Frames(1);
    ForgetSaves();
    // False means the app returns to the front. It is sent first, while nothing is paused or
    // saved, so any effect would show.
    engine->BroadcastPause(false);
    EXPECT_FALSE(car->isPaused);
    EXPECT_FALSE(Saved());
    // True means the app goes to the background, which pauses and saves without a key event.
    engine->BroadcastPause(true);
    EXPECT_TRUE(car->isPaused);
    EXPECT_EQ(pauseUI->currentState(), "PauseUIAwake");
    EXPECT_TRUE(Saved());
}

// The two quits differ only in the overlay flag, so the flag alone decides whether the files are
// written.
TEST_F(BackKeyTest, QuitSavesOnlyAfterTheFirstOverlay) {
    Frames(1);
    ForgetSaves();
    engine->BroadcastQuit();
    EXPECT_FALSE(Saved()) << "the profile may still be settling";
    gm->hidOverlay = true;
    engine->BroadcastQuit();
    EXPECT_TRUE(Saved());
}

// ---- garage overlay and quit window ---------------------------------------------------------------

class OverlayTest : public GameManagerTest {
  protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        MakeWorld();
    }
    // The garage's pieces the overlay works on; the overlay starts with it.
    GameObject* Garage() {
        // Both lists are created before the overlay, so they are there to be hidden when it starts
        // working.
        GameObject::Create("ScrollCharacters");
        GameObject::Create("ScrollLevels");
        GameObject* overlay = GameObject::Create("OverlayBossPanel");
        overlay->AddComponent<OverlayBoss>();
        return overlay;
    }
    // An object counts as shown when a lookup by name returns it; once hidden it must no longer be
    // found.
    static bool Shown(const char* name) { return GameObject::Find(name) != nullptr; }
};

TEST_F(OverlayTest, FirstVisitHidesTheListsAndTheOverlayAfterASecond) {
    Garage();
    // Nine ticks make 0.9 s, just short of the second, and the three after the checks bring it to
    // 1.2 s. Both checks keep clear of the exact moment, where rounding could decide.
    for (int i = 0; i < 9; ++i) engine->Tick(0.1);
    EXPECT_TRUE(Shown("OverlayBossPanel") && Shown("ScrollCharacters") && Shown("ScrollLevels"));
    EXPECT_FALSE(gm->hidOverlay);
    for (int i = 0; i < 3; ++i) engine->Tick(0.1);
    // Joined with "or", so a single object left on screen is enough to fail.
    EXPECT_FALSE(Shown("OverlayBossPanel") || Shown("ScrollCharacters") || Shown("ScrollLevels"));
    EXPECT_TRUE(gm->hidOverlay);
}

TEST_F(OverlayTest, LaterVisitsHideTheListsAfterHalfASecondWithoutAds) {
    gm->hidOverlay = true;
    int banners = 0, interstitials = 0;
    // The counters are captured by reference while the hooks are static. They have to be cleared
    // at the end of the test, or they would refer to variables that no longer exist.
    OverlayBoss::ads.requestBanner = [&] { ++banners; };
    OverlayBoss::ads.showInterstitial = [&] { ++interstitials; };
    Garage();
    // 0.4 s is before the half second and the later 0.7 s is after it, but still short of the full
    // second a first visit takes. That tells the two delays apart.
    for (int i = 0; i < 4; ++i) engine->Tick(0.1);
    EXPECT_TRUE(Shown("OverlayBossPanel") && Shown("ScrollCharacters"));
    for (int i = 0; i < 3; ++i) engine->Tick(0.1);
    EXPECT_FALSE(Shown("OverlayBossPanel") || Shown("ScrollCharacters") || Shown("ScrollLevels"));
    EXPECT_EQ(banners + interstitials, 0) << "ads are not allowed without a signed-in player";
    OverlayBoss::ads = {};
}

TEST_F(OverlayTest, QuitWindowOpensClosesAndQuits) {
    GameObject* exit = GameObject::Create("ExitUI");
    auto* menu = exit->AddComponent<ExitMenu>();
    GameObject* window = GameObject::Create("ExitWindow", exit->transform());
    window->AddComponent<RectTransform>();
    auto* anim = window->AddComponent<Animator>();
    anim->AddWindowStates();
    menu->animator = anim;
    window->SetActive(false);
    menu->ShowWindow();
    // Half a second of frames lets the opening animation finish; the same wait after ResumeGame
    // gives the closing one time to switch the window off.
    for (int i = 0; i < 30; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_TRUE(window->activeSelf());
    menu->ResumeGame();
    for (int i = 0; i < 30; ++i) engine->Tick(1.0 / 60.0);
    EXPECT_FALSE(window->activeSelf());
    // Checked before ExitGame, so that closing the window is shown not to ask for a quit.
    EXPECT_FALSE(Application::quitRequested());
    menu->ExitGame();
    EXPECT_TRUE(Application::quitRequested());
    // The quit request is global and would otherwise carry over into later tests.
    Application::ResetQuit();
}

// A minimal account window that records the ban count it is given. It starts at -1, which no count
// can be, so a player with zero bans can still be told from a call that never came.
struct BanWindow : Component, BannedWindowHost {
    ROV_COMPONENT(BanWindow)
  public:
    int shown = -1;
    void ShowBannedWindow(int bans) override { shown = bans; }
};

TEST_F(OverlayTest, TheBanCountGoesToTheAccountWindowOnceItAppears) {
    // The manager runs for a few frames with no window present, so it has to keep looking until
    // one appears.
    Frames(3);
    GameObject* go = GameObject::Create("VersionControlUI");
    auto* window = go->AddComponent<BanWindow>();
    Frames(2);
    EXPECT_EQ(window->shown, player->bans);
    // Back to -1, so that a second automatic call would be noticed even though it would bring the
    // same count.
    window->shown = -1;
    Frames(3);
    EXPECT_EQ(window->shown, -1) << "asked once";
    // Calling UseBanInfo by hand delivers the count again; the limit of one applies to the
    // automatic request alone.
    gm->UseBanInfo();
    EXPECT_EQ(window->shown, player->bans);
}

}  // namespace
