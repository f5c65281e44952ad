/*
 * Plays animation states in small, fixed time steps and checks what they leave on the scene
 * objects. The Window fixture sets up an engine and a closed window; tests open or close it
 * through Play, SetTrigger or activation, tick the engine, then read alpha, scale and the active
 * flag. The last two tests build their own clips and call Step on the animator instead of ticking.
 * Time::timeScale is global, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// At this step the 0.25 s opening takes five frames and the 0.2 s closing takes four.
constexpr double kFrame = 0.05;

struct Window {
    Engine engine;
    GameObject* go;
    Animator* anim;
    CanvasGroup* group;
    Window() {
        Canvas* canvas = ui::CreateCanvas("Canvas");
        go = ui::MakeRect(canvas->transform(), "Window", ui::kCenter, {}, {400, 300})->gameObject();
        anim = go->AddComponent<Animator>();
        anim->AddWindowStates(0.25f, 0.2f);
        // The constructor adds no CanvasGroup by hand, so the lookup has to come after the
        // animator and its window states are set up.
        group = go->GetComponent<CanvasGroup>();
        // Hiding the window and ticking once gives every test the same start: a closed window with
        // the engine already running.
        go->SetActive(false);
        engine.Tick(kFrame);
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. In floating point 0.3 / 0.05 comes out just
        // under 6, and plain truncation would lose a frame.
        for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) engine.Tick(kFrame);
    }
};

TEST(Animator, AwakeOpensAWindowAndSleepClosesIt) {
    Window w;
    ASSERT_NE(w.group, nullptr);
    EXPECT_TRUE(w.anim->Play("Awake"));
    EXPECT_TRUE(w.go->activeSelf());
    EXPECT_NEAR(w.group->alpha, 0.0f, 1e-4f);  // fades in from nothing
    EXPECT_LT(w.go->transform()->localScale.x, 0.9f);
    w.Run(0.1);
    EXPECT_GT(w.group->alpha, 0.2f);
    EXPECT_LT(w.group->alpha, 1.0f);
    // This makes 0.4 s in total, past the 0.25 s opening, so the final pose must be exact and the
    // state finished.
    w.Run(0.3);
    EXPECT_FLOAT_EQ(w.group->alpha, 1.0f);
    EXPECT_FLOAT_EQ(w.go->transform()->localScale.x, 1.0f);
    EXPECT_FALSE(w.anim->isPlaying());

    EXPECT_TRUE(w.anim->Play("Sleep"));
    // Halfway through the 0.2 s closing the object must still be active, because it is switched
    // off only when the fade has ended.
    w.Run(0.1);
    EXPECT_TRUE(w.go->activeSelf());
    EXPECT_LT(w.group->alpha, 1.0f);
    w.Run(0.2);
    EXPECT_FALSE(w.go->activeSelf());
    EXPECT_EQ(w.anim->currentState(), "Sleep");

    // Opening again after a close starts from the beginning.
    w.anim->Play("Awake");
    EXPECT_TRUE(w.go->activeSelf());
    EXPECT_NEAR(w.group->alpha, 0.0f, 1e-4f);
}

TEST(Animator, UnknownStateIsIgnoredWithOneLogLine) {
    Window w;
    w.anim->Play("Awake");
    w.Run(0.5);
    // Capturing starts after the window has opened, so the single line counted belongs to the
    // unknown state.
    LogCapture log;
    EXPECT_FALSE(w.anim->Play("Explode"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count("Explode"), 1);
    EXPECT_EQ(w.anim->currentState(), "Awake");
    EXPECT_TRUE(w.go->activeSelf());
    EXPECT_FLOAT_EQ(w.group->alpha, 1.0f);
}

TEST(Animator, UnscaledModeAnimatesWhileTheGameIsPaused) {
    for (auto mode : {Animator::UpdateMode::Normal, Animator::UpdateMode::UnscaledTime}) {
        SCOPED_TRACE(int(mode));
        Window w;
        w.anim->updateMode = mode;
        // Set after the fixture is built, so its first tick still runs at normal speed. At scale 0
        // the Normal mode stays on the opening pose, while UnscaledTime gets through the 0.25 s
        // opening.
        Time::timeScale = 0.0f;
        w.anim->Play("Awake");
        w.Run(0.5);
        if (mode == Animator::UpdateMode::Normal)
            EXPECT_NEAR(w.group->alpha, 0.0f, 1e-4f);
        else
            EXPECT_FLOAT_EQ(w.group->alpha, 1.0f);
        // Restored inside the loop for the next mode and for later tests. The checks above are
        // EXPECT, not ASSERT, so a failed one still reaches this line.
        Time::timeScale = 1.0f;
    }
}

TEST(Animator, PlayKeepsARunningStateAndSetTriggerRestartsIt) {
    Window w;
    w.anim->Play("Awake");
    w.Run(0.1);
    float t = w.anim->stateTime();
    ASSERT_GT(t, 0.0f);
    w.anim->Play("Awake");  // content may ask every frame
    EXPECT_FLOAT_EQ(w.anim->stateTime(), t);
    // Unlike Play, the trigger rewinds a state that is already running.
    w.anim->SetTrigger("Awake");
    EXPECT_FLOAT_EQ(w.anim->stateTime(), 0.0f);
    w.Run(0.5);
    ASSERT_FALSE(w.anim->isPlaying());
    w.anim->Play("Awake");  // finished: plays again
    EXPECT_TRUE(w.anim->isPlaying());
}

TEST(Animator, ActivatingTheObjectPlaysTheDefaultState) {
    Window w;
    w.go->SetActive(true);
    EXPECT_EQ(w.anim->currentState(), "Awake");
    // The first pose is applied on activation itself, with no tick in between, so the window does
    // not show at full alpha first.
    EXPECT_NEAR(w.group->alpha, 0.0f, 1e-4f);
}

TEST(Animator, LoopingClipDrivesChildrenByPath) {
    Engine engine;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    RectTransform* root = ui::MakeRect(canvas->transform(), "Root", ui::kCenter, {}, {100, 100});
    RectTransform* panel = ui::MakeRect(root->transform(), "Panel", ui::kCenter, {}, {10, 10});
    Image* img = ui::MakeImage(panel->transform(), "Dot", Color::white(), ui::kCenter, {}, {5, 5});
    auto* anim = root->gameObject()->AddComponent<Animator>();
    AnimationClip bob;
    // Paths are relative to the animator's object, so "Panel/Dot" reaches a grandchild. Each key
    // pairs a time in seconds with a value.
    bob.Position("Panel", {{0.0f, {0, 0}}, {0.5f, {0, 100}}, {1.0f, {0, 0}}})
        .Colour("Panel/Dot", {{0.0f, Color::red()}, {1.0f, Color::green()}})
        .Rotation("Panel", {{0.0f, 0.0f}, {1.0f, 360.0f}});
    bob.loop = true;
    anim->AddState("Bob", bob);
    anim->Play("Bob");
    // A quarter second in, the position is halfway to its 0.5 s key (50 of 100), red has dropped
    // from 1 to 0.75 and the rotation is 90 of 360 degrees.
    anim->Step(0.25f);
    EXPECT_NEAR(panel->anchoredPosition.y, 50, 1e-3f);
    EXPECT_NEAR(img->color.r, 0.75f, 1e-4f);
    EXPECT_NEAR(panel->transform()->localRotation, 90, 1e-3f);
    anim->Step(1.0f);  // wraps to 0.25 again
    EXPECT_NEAR(panel->anchoredPosition.y, 50, 1e-3f);
    EXPECT_TRUE(anim->isPlaying());
}

TEST(Animator, ClipWithoutAGroupFadesTheGraphicsAndCanChainToNext) {
    Engine engine;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    Text* label = ui::MakeText(canvas->transform(), "Flip", "+300", 40, Color::white(),
                               TextAnchor::MiddleCenter, ui::kCenter, {}, {200, 60});
    auto* anim = label->gameObject()->AddComponent<Animator>();
    AnimationClip show;
    show.Alpha("", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    show.next = "Idle";
    AnimationClip idle;
    idle.Scale("", {{0.0f, {2, 2}}});
    anim->AddState("FlipAwake", show);
    anim->AddState("Idle", idle);
    anim->Play("FlipAwake");
    anim->Step(0.5f);
    EXPECT_NEAR(label->color.a, 0.5f, 1e-4f);
    // The total of 1.1 s passes the clip's end at 1.0, so "Idle" takes over, and its single key
    // sets the scale within this same step.
    anim->Step(0.6f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_FLOAT_EQ(label->transform()->localScale.x, 2.0f);
}

}  // namespace
