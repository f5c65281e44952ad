/*
 * Feeds pointers, SDL events and keys into Input and checks which UI control hears about them.
 * Scene builds an engine, an input system and a canvas, and its buttons append to one shared log,
 * so a test compares a whole ordered list and an extra, missing or misplaced event fails it.
 * PointerDown, PointerMove and PointerUp act at once, while HandleEvent, QueueKeyDown and
 * QueueKeyUp need an Engine::Tick before their effect shows. Positions are written in canvas units
 * with y up and turned into screen points by Scene::P.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A 1920x1080 screen (one reference unit per pixel) with an input system.
struct Scene {
    Engine engine;
    // Borrowed pointer: the object itself is handed to the engine, so it must not be deleted here.
    Input* input;
    Canvas* canvas;
    // Filled in firing order by the buttons made with AddButton, which lets tests check order
    // between controls as well as within one.
    std::vector<std::string> events;
    Scene() {
        // The screen size is static, so a size left by an earlier test would otherwise carry over
        // into this one.
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        // Taken before the move below, after which `in` is empty.
        input = in.get();
        engine.AdoptSystem(std::move(in));
        canvas = ui::CreateCanvas("Canvas");
    }
    // A button whose presses, releases and clicks are logged as "<name> down/up/click".
    Button* AddButton(const std::string& name, Vector2 pos, Vector2 size = {200, 100},
                      Transform* parent = nullptr) {
        // The name serves both as object name, by which key controls find a button, and as
        // caption. Without a parent the button goes straight onto the scene's canvas.
        Button* b = ui::MakeButton(parent ? parent : canvas->transform(), name, name, Color::white(),
                                   ui::kBottomLeft, pos, size);
        // The listeners hold `this`, so a Scene must stay where it was built while its buttons can
        // fire. The name is captured by value because the reference parameter may not outlive this
        // call.
        b->onPointerDown.AddListener([this, name] { events.push_back(name + " down"); });
        b->onPointerUp.AddListener([this, name] { events.push_back(name + " up"); });
        b->onClick.AddListener([this, name] { events.push_back(name + " click"); });
        return b;
    }
    // Screen point of canvas coordinates (y up).
    static Vector2 P(float x, float y) { return {x, 1080 - y}; }
    // Both calls use the default pointer and the same point, and no frame passes between them, so
    // the log is complete on return.
    void Tap(Vector2 p) {
        input->PointerDown(p);
        input->PointerUp(p);
    }
};

using Events = std::vector<std::string>;

struct CoverCase {
    const char* what;
    // Runs once both buttons exist and before the tap; it gets the upper one, and the scene for
    // cases that add canvases.
    std::function<void(Scene&, Button* top)> change;
    // The entire log after one tap. An empty list means the tap was swallowed: neither the top
    // button nor the one beneath may react.
    Events expected;
};

// Two kinds of change must stay apart. Hiding a button, disabling its graphic or turning off its
// raycasts lets the tap fall through to the button below. Taking away only its interactability
// leaves it in the way, so nobody gets the tap.
TEST(PointerRouting, TopmostTargetWinsUnlessItLetsThePointerThrough) {
    const CoverCase cases[] = {
        {"the later sibling is on top", [](Scene&, Button*) {}, {"Top down", "Top up", "Top click"}},
        {"hidden object",
         [](Scene&, Button* t) { t->gameObject()->SetActive(false); },
         {"Bottom down", "Bottom up", "Bottom click"}},
        {"disabled graphic",
         [](Scene&, Button* t) { t->GetComponent<Image>()->SetEnabled(false); },
         {"Bottom down", "Bottom up", "Bottom click"}},
        {"graphic not a raycast target",
         [](Scene&, Button* t) { t->GetComponent<Image>()->raycastTarget = false; },
         {"Bottom down", "Bottom up", "Bottom click"}},
        {"group that does not block",
         [](Scene&, Button* t) { t->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {"Bottom down", "Bottom up", "Bottom click"}},
        {"group faded out to nothing",
         [](Scene&, Button* t) { t->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; },
         {"Bottom down", "Bottom up", "Bottom click"}},
        {"transparent image still catches taps",
         [](Scene&, Button* t) { t->GetComponent<Image>()->color.a = 0; },
         {"Top down", "Top up", "Top click"}},
        {"not interactable: swallows the tap", [](Scene&, Button* t) { t->interactable = false; }, {}},
        {"group not interactable: swallows the tap",
         [](Scene&, Button* t) { t->gameObject()->AddComponent<CanvasGroup>()->interactable = false; },
         {}},
        {"a higher canvas covers it",
         [](Scene& s, Button*) {
             Canvas* over = ui::CreateCanvas("Overlay", 5);
             // The image covers the full screen and is invisible, yet it has to block: what counts
             // is being a raycast target, not the colour's alpha.
             ui::MakeImage(over->transform(), "Blocker", Color::clear(), ui::kBottomLeft, {0, 0},
                           {1920, 1080});
             (void)s;
         },
         {}},
        {"a later canvas with the same order covers it",
         [](Scene& s, Button*) {
             // With equal order the canvas created later wins, so the big button here gets the tap
             // instead of "Top".
             Canvas* over = ui::CreateCanvas("Overlay", 0);
             s.AddButton("Other", {0, 0}, {1920, 1080}, over->transform());
         },
         {"Other down", "Other up", "Other click"}},
        {"a lower canvas does not",
         [](Scene& s, Button*) {
             // Also covers the full screen, but the negative order puts it beneath the scene's
             // canvas, so it must stay silent.
             Canvas* under = ui::CreateCanvas("Under", -1);
             s.AddButton("Other", {0, 0}, {1920, 1080}, under->transform());
         },
         {"Top down", "Top up", "Top click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, since the changes alter buttons and add canvases that would
        // spoil the next one.
        Scene s;
        s.AddButton("Bottom", {100, 100});
        Button* top = s.AddButton("Top", {150, 120});
        c.change(s, top);
        // "Bottom" spans x 100 to 300 and y 100 to 200, "Top" x 150 to 350 and y 120 to 220.
        // Canvas point (200, 150) becomes screen point (200, 930).
        s.Tap(Scene::P(200, 150));  // inside both
        EXPECT_EQ(s.events, c.expected);
    }
}

// A press belongs to the button it began on. That button gets the up wherever the pointer is let
// go, and a click only if the release is over it; a button merely crossed on the way hears
// nothing.
TEST(PointerRouting, ReleaseElsewhereIsNoTapButStillAPointerUp) {
    Scene s;
    s.AddButton("Gas", {100, 100});
    s.AddButton("Brake", {600, 100});
    s.input->PointerDown(Scene::P(150, 150));
    s.input->PointerMove(Scene::P(400, 150));
    s.input->PointerMove(Scene::P(650, 150));  // over another button
    s.input->PointerUp(Scene::P(650, 150));
    EXPECT_EQ(s.events, (Events{"Gas down", "Gas up"}));
    // Coming back onto the button before letting go is a tap again.
    s.events.clear();
    s.input->PointerDown(Scene::P(150, 150));
    // x = 900 lies to the right of both buttons, so the pointer is over neither before it returns.
    s.input->PointerMove(Scene::P(900, 150));
    s.input->PointerMove(Scene::P(160, 160));
    s.input->PointerUp(Scene::P(160, 160));
    EXPECT_EQ(s.events, (Events{"Gas down", "Gas up", "Gas click"}));
}

// The third argument of PointerDown and second of PointerUp tell fingers apart; each finger keeps
// its own pressed control.
TEST(PointerRouting, HeldControlsGetDownThenUpAcrossFramesAndFingers) {
    Scene s;
    Button* gas = s.AddButton("Gas", {100, 100});
    s.AddButton("Brake", {600, 100});
    s.input->PointerDown(Scene::P(150, 150), 1);
    // Frames without input must neither end the press nor repeat it: the log below holds a single
    // "Gas down".
    for (int i = 0; i < 10; ++i) s.engine.Tick(kFrame);
    EXPECT_TRUE(gas->isHeld());
    EXPECT_TRUE(gas->isPressed());
    s.input->PointerDown(Scene::P(650, 150), 2);  // a second finger on the other pedal
    s.input->PointerUp(Scene::P(150, 150), 1);
    s.input->PointerUp(Scene::P(650, 150), 2);
    EXPECT_EQ(s.events, (Events{"Gas down", "Brake down", "Gas up", "Gas click", "Brake up", "Brake click"}));
    EXPECT_FALSE(gas->isHeld());
    // A control that became non-interactable while held still hears the release.
    s.events.clear();
    s.input->PointerDown(Scene::P(150, 150));
    // Changed between press and release. The up still has to arrive, or a held pedal would stay
    // stuck, but the click is withheld.
    gas->interactable = false;
    s.input->PointerUp(Scene::P(150, 150));
    EXPECT_EQ(s.events, (Events{"Gas down", "Gas up"}));
}

TEST(PointerRouting, SdlEventsAreHandledAtTheStartOfTheNextFrame) {
    Scene s;
    s.AddButton("Pause", {100, 100});
    SDL_Event down{}, up{}, synthetic{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 150;
    // SDL counts y from the top, hence 930 for canvas height 150.
    down.button.y = 1080 - 150;
    up = down;
    up.type = SDL_MOUSEBUTTONUP;
    synthetic = down;
    // SDL can report a touch a second time as a mouse event. Were this copy not ignored, the log
    // would show more than one press.
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // the mouse copy of a touch
    s.input->HandleEvent(synthetic);
    s.input->HandleEvent(down);
    s.input->HandleEvent(up);
    // HandleEvent only stores the events; the buttons hear of them in the tick that follows.
    EXPECT_TRUE(s.events.empty());
    // Press and release arrive within one frame and are both played in order, so a very short tap
    // is not lost.
    s.engine.Tick(kFrame);
    EXPECT_EQ(s.events, (Events{"Pause down", "Pause up", "Pause click"}));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window from 0 to 1, so pixels are divided by
    // the screen size.
    finger.tfinger.x = 150.0f / 1920;
    finger.tfinger.y = (1080 - 150.0f) / 1080;
    s.input->HandleEvent(finger);
    finger.type = SDL_FINGERUP;
    s.input->HandleEvent(finger);
    // Clearing after queueing is fine because nothing is logged until the tick.
    s.events.clear();
    s.engine.Tick(kFrame);
    EXPECT_EQ(s.events, (Events{"Pause down", "Pause up", "Pause click"}));
}

// Touch as a phone player uses it, through SDL finger events: each step is one finger going down
// or up on a control, followed by a frame; after each step the held state of the pedal is checked.
struct FingerStep {
    SDL_EventType type;
    // An id may come back after its finger was lifted, as 12 does when it taps boost twice.
    SDL_FingerID finger;
    const char* on;  // "ButtonGas", "ButtonBoost" or "ButtonBrake"
    // Compared after the frame that handles this step, so it describes the gas pedal whichever
    // control the step touched.
    bool gasHeldAfter;
};
struct FingerCase {
    const char* what;
    std::vector<FingerStep> steps;
    Events expected;
};

// A control shared by fingers sends one down for the first and one up for the last, but a click
// for each finger lifted over it. With fingers 1 and 2 on the gas the log reads down, click, up,
// click, and the pedal is held until finger 2 leaves.
TEST(PointerRouting, SeveralFingersEachHoldOrTapTheirOwnControl) {
    const FingerCase cases[] = {
        {"gas held by one finger while another taps boost",
         {{SDL_FINGERDOWN, 11, "ButtonGas", true},
          {SDL_FINGERDOWN, 12, "ButtonBoost", true},
          {SDL_FINGERUP, 12, "ButtonBoost", true},
          {SDL_FINGERDOWN, 12, "ButtonBoost", true},
          {SDL_FINGERUP, 12, "ButtonBoost", true},
          {SDL_FINGERUP, 11, "ButtonGas", false}},
         {"ButtonGas down", "ButtonBoost down", "ButtonBoost up", "ButtonBoost click", "ButtonBoost down",
          "ButtonBoost up", "ButtonBoost click", "ButtonGas up", "ButtonGas click"}},
        {"two fingers on the gas: the pedal lets go with the last one",
         {{SDL_FINGERDOWN, 1, "ButtonGas", true},
          {SDL_FINGERDOWN, 2, "ButtonGas", true},
          {SDL_FINGERUP, 1, "ButtonGas", true},
          {SDL_FINGERUP, 2, "ButtonGas", false}},
         {"ButtonGas down", "ButtonGas click", "ButtonGas up", "ButtonGas click"}},
        {"gas and brake held together, released in the order they were pressed",
         {{SDL_FINGERDOWN, 5, "ButtonBrake", false},
          {SDL_FINGERDOWN, 6, "ButtonGas", true},
          {SDL_FINGERUP, 5, "ButtonBrake", true},
          {SDL_FINGERUP, 6, "ButtonGas", false}},
         {"ButtonBrake down", "ButtonGas down", "ButtonBrake up", "ButtonBrake click", "ButtonGas up",
          "ButtonGas click"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        // The three rectangles do not overlap, so a touch at the centre of one reaches that
        // control alone.
        std::map<std::string, Button*> buttons{
            {"ButtonGas", s.AddButton("ButtonGas", {1600, 40}, {220, 330})},
            {"ButtonBoost", s.AddButton("ButtonBoost", {1300, 70}, {150, 150})},
            {"ButtonBrake", s.AddButton("ButtonBrake", {50, 40}, {250, 250})}};
        for (const FingerStep& st : c.steps) {
            // at() throws on a name missing from the map, where operator[] would insert a null
            // button.
            RectTransform* rt = buttons.at(st.on)->GetComponent<RectTransform>();
            // Already in screen pixels with y down, so it is scaled without a flip. The gas
            // pedal's centre, canvas (1710, 205), is screen (1710, 875), which gives x = 0.890625.
            Vector2 centre = rt->screenCenter();
            SDL_Event e{};
            e.type = st.type;
            e.tfinger.fingerId = st.finger;
            e.tfinger.x = centre.x / 1920;
            e.tfinger.y = centre.y / 1080;
            s.input->HandleEvent(e);
            s.engine.Tick(kFrame);
            EXPECT_EQ(buttons.at("ButtonGas")->isHeld(), st.gasHeldAfter) << "after finger " << st.finger;
        }
        EXPECT_EQ(s.events, c.expected);
        // Each finger that went down must be forgotten once lifted, or later touches would be
        // counted against stale ones.
        EXPECT_EQ(s.input->pointersDown(), 0);
    }
}

// A press on a button inside a scroll view turns into a drag once the pointer has moved far
// enough. From then on it moves the content, and the button gets its up but no click.
TEST(PointerRouting, DragOnAScrollViewScrollsAndCancelsTheButtonPress) {
    Scene s;
    RectTransform* content = nullptr;
    ScrollRect* view = ui::MakeScrollView(s.canvas->transform(), "List", Color::white(), ui::kBottomLeft,
                                          {0, 0}, {600, 300}, &content);
    // 1800 units of content in a view 600 wide leave 1200 to scroll, so the drag below stays away
    // from the end.
    content->Place(ui::kTopLeft, {0, 0}, {1800, 300}, Vector2{0, 1});
    view->vertical = false;
    // Without inertia the content stops where the pointer left it, which makes the final position
    // exact.
    view->inertia = false;
    s.AddButton("Card", {50, 50}, {200, 200}, content->transform());
    s.input->PointerDown(Scene::P(100, 100));
    s.input->PointerMove(Scene::P(95, 100));  // under the drag threshold: still a press
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0.0f);
    // Now 20 pixels from the press, against 5 before. Scrolling counts from this point: going from
    // 80 to -20 moves the content by -100, not by the -120 measured from the press.
    s.input->PointerMove(Scene::P(80, 100));  // the drag starts here
    s.input->PointerMove(Scene::P(-20, 100));
    s.input->PointerUp(Scene::P(-20, 100));
    EXPECT_EQ(s.events, (Events{"Card down", "Card up"}));
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -100.0f);
}

TEST(PointerRouting, SliderAndToggleFollowThePointer) {
    Scene s;
    Slider* slider = ui::MakeSlider(s.canvas->transform(), "Volume", Color::white(), Color::red(),
                                    ui::kBottomLeft, {100, 100}, {400, 40});
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The press alone already sets the value. The track runs from x = 100 to 500, so 200 gives
    // 100/400 = 0.25 and 400 gives 0.75; 900 lies past the end and is clamped to 1. The release
    // reports nothing new.
    s.input->PointerDown(Scene::P(200, 120));
    s.input->PointerMove(Scene::P(400, 120));
    s.input->PointerMove(Scene::P(900, 120));
    s.input->PointerUp(Scene::P(900, 120));
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1.0f}));

    Toggle* t = ui::MakeToggle(s.canvas->transform(), "Music", Color::white(), Color::green(),
                               ui::kBottomLeft, {700, 700}, 80);
    // The tap flips the state, so the checks below mean nothing unless it starts out on.
    ASSERT_TRUE(t->isOn);
    s.Tap(Scene::P(740, 740));
    EXPECT_FALSE(t->isOn);
    // No frame is ticked here, so the canvases are brought up to date by hand before the graphic
    // is read.
    Canvas::ForceUpdateCanvases();
    EXPECT_FALSE(t->graphic->enabled());
}

TEST(Keys, BackKeyIsSeenForOneFrame) {
    Scene s;
    struct Watcher : Component {
        ROV_COMPONENT(Watcher)
      public:
        // Must be set before the first tick, since Update writes through it without a check.
        std::vector<int>* frames = nullptr;
        void Update() override {
            if (Input::backKeyPressed()) frames->push_back(Time::frameCount);
        }
    };
    std::vector<int> frames;
    GameObject::Create("Watcher")->AddComponent<Watcher>()->frames = &frames;
    s.input->QueueKeyDown(KeyCode::Escape);
    s.engine.Tick(kFrame);
    // The counter still holds the number of the frame just run, the one in which Update saw the
    // key.
    int pressedAt = Time::frameCount;
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // The key is still down in this frame, but a second entry in `frames` would fail the test:
    // being held is not being pressed.
    s.engine.Tick(kFrame);
    s.input->QueueKeyUp(KeyCode::Escape);
    s.engine.Tick(kFrame);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_EQ(frames, std::vector<int>{pressedAt});
}

TEST(Keys, ControlKeysHoldTheNamedButtons) {
    Scene s;
    EXPECT_TRUE(s.input->keyControls.empty()) << "the engine knows no game's keys";
    // Maps a key to an object name, so a control takes part only if it was created under exactly
    // that name.
    s.input->keyControls = {
        {KeyCode::Right, "ButtonGas"}, {KeyCode::Left, "ButtonBrake"}, {KeyCode::P, "ButtonPause"}};
    s.AddButton("ButtonGas", {100, 100});
    s.AddButton("ButtonBrake", {400, 100});
    Button* pause = s.AddButton("ButtonPause", {700, 100});
    s.input->QueueKeyDown(KeyCode::Right);
    s.input->QueueKeyDown(KeyCode::Left);
    s.engine.Tick(kFrame);
    // A second frame with both keys held must not log another down.
    s.engine.Tick(kFrame);
    s.input->QueueKeyUp(KeyCode::Right);
    s.input->QueueKeyUp(KeyCode::Left);
    s.engine.Tick(kFrame);
    EXPECT_EQ(s.events, (Events{"ButtonGas down", "ButtonBrake down", "ButtonGas up", "ButtonGas click",
                                "ButtonBrake up", "ButtonBrake click"}));
    // Hidden controls are not pressed; the table is data the game may change.
    s.events.clear();
    pause->gameObject()->SetActive(false);
    s.input->QueueKeyDown(KeyCode::P);
    // Added after P was queued but before the frame that handles the keys, so a change to the
    // table works at once.
    s.input->keyControls[KeyCode::Space] = "ButtonBrake";
    s.input->QueueKeyDown(KeyCode::Space);
    s.engine.Tick(kFrame);
    // P finds its button hidden and logs nothing. Space has no key up queued, so the brake is
    // pressed and stays down.
    EXPECT_EQ(s.events, (Events{"ButtonBrake down"}));
}

}  // namespace
