// The frame cache: a frame drawn partly from the cached copy has exactly the pixels of the same
// frame drawn in full, whatever changes between frames.
#include <gtest/gtest.h>

#include <functional>

#include "offscreen.h"
#include "platform/core/core.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

const Color kBack = Color::RGB(0x204060);

// One canvas drawn on two surfaces each frame: with the frame cache and without it.
struct CacheFixture {
    // Declared first, so the engine is constructed before the surfaces and the UI objects made in
    // the constructor body, and destroyed after the surfaces.
    Engine engine;
    // Both surfaces match the screen size and the reference resolution, so one canvas unit is one
    // pixel and the coordinates below can be read as pixels.
    test::Offscreen cached{160, 90}, plain{160, 90};
    Canvas* canvas;
    Image* backdrop;
    Image* badge;
    Text* label;
    RectTransform* mover;
    CacheFixture() {
        Canvas::SetScreenSize(160, 90);
        // Only this surface opts out. The other keeps the default of Graphics, which must be on
        // for the cachedItems() checks to pass.
        plain.g().SetFrameCacheEnabled(false);
        canvas = ui::CreateCanvas("Canvas");
        canvas->referenceResolution = {160, 90};
        backdrop = ui::MakeStretched(canvas->transform(), "Backdrop")
                       ->gameObject()
                       ->AddComponent<Image>(Color(0.9f, 0.8f, 0.2f, 0.7f));
        // The panel combines a mask with a rounded, half-transparent background. The label and the
        // mover are its children, so both are drawn clipped to it.
        RectTransform* panel = ui::MakeStretched(canvas->transform(), "Panel", 10, 10, 60, 20);
        panel->gameObject()->AddComponent<RectMask>();
        auto* rounded = panel->gameObject()->AddComponent<Image>(Color(0.1f, 0.6f, 0.3f, 0.8f));
        rounded->cornerRadius = 12;
        label = ui::MakeStretched(panel->transform(), "Label", 4, 4, 4, 4)
                    ->gameObject()
                    ->AddComponent<Text>("Static text", 14, Color::white(), TextAnchor::MiddleLeft);
        RectTransform* badgeRect =
            ui::CreateUIObject("Badge", canvas->transform())->GetComponent<RectTransform>();
        badgeRect->Place({0, 0}, {120, 20}, {30, 30});
        badge = badgeRect->gameObject()->AddComponent<Image>(Color(1, 0, 0, 0.5f));
        mover = ui::CreateUIObject("Mover", panel->transform())->GetComponent<RectTransform>();
        mover->Place({0, 0}, {5, 5}, {20, 12});
        mover->gameObject()->AddComponent<Image>(Color(0, 0, 1, 0.6f));
        // Drawn last, over everything: a half-transparent veil.
        ui::MakeStretched(canvas->transform(), "Veil", 0, 0, 100, 60)
            ->gameObject()
            ->AddComponent<Image>(Color(0, 0, 0, 0.3f));
    }
    // The screen size is static state of Canvas and outlives the fixture, so it is put back for
    // tests that create a canvas without setting a size.
    ~CacheFixture() { Canvas::SetScreenSize(1920, 1080); }

    Color clear = kBack;
    // The world callback runs after BeginFrame and before the canvas, so what it draws lies under
    // the UI. An empty std::function must be skipped, because calling one throws.
    void DrawOn(test::Offscreen& s, const std::function<void(Graphics&)>& world) {
        s.g().BeginFrame(clear);
        if (world) world(s.g());
        canvas->DrawScreen(s.g());
        s.g().EndFrame();
        s.Present();
    }
    // Draws the frame on both surfaces; the pixels must agree.
    void Frame(const std::string& what, const std::function<void(Graphics&)>& world = {}) {
        // The engine is not ticked between the two draws, so both surfaces see the same canvas
        // state and any differing pixel comes from the drawing path.
        DrawOn(cached, world);
        DrawOn(plain, world);
        EXPECT_EQ(cached.Pixels(), plain.Pixels()) << what;
    }
};

TEST(FrameCache, CachedFramesMatchDrawnFramesThroughEveryKindOfChange) {
    CacheFixture f;
    f.Frame("first frame");
    f.Frame("second frame, the same");
    f.Frame("third frame, from the cache");
    // Equal pixels alone would also pass if the cache never took part. This check proves that the
    // third frame really used it.
    EXPECT_GT(f.cached.g().cachedItems(), 0);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and are not undone, apart from the hidden mover being shown
    // again. The badge, for instance, is still disabled when the group alpha is applied, so
    // reordering the steps changes what each one tests.
    const Step steps[] = {
        {"text changed", [&] { f.label->text = "Other text"; }},
        {"colour of the badge", [&] { f.badge->color = Color(0, 1, 0, 0.5f); }},
        {"tint of the backdrop (the first item)", [&] { f.backdrop->tint = Color(0.5f, 0.5f, 0.5f, 1); }},
        {"moved inside the mask",
         [&] {
             f.mover->anchoredPosition = {40, 8};
         }},
        {"moved half out of the mask",
         [&] {
             // The mask is 90 units wide (160 less insets of 10 and 60), so at x = 90 the mover
             // reaches past its edge and must be clipped alike in both drawings.
             f.mover->anchoredPosition = {90, 8};
         }},
        {"hidden", [&] { f.mover->gameObject()->SetActive(false); }},
        {"shown again", [&] { f.mover->gameObject()->SetActive(true); }},
        {"disabled graphic", [&] { f.badge->SetEnabled(false); }},
        {"group alpha", [&] { f.canvas->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f; }},
    };
    for (const Step& s : steps) {
        // Each change gets three frames: one that must notice it, one that is steady again, and
        // one that may come from the cache. The count is checked only after the third, since a
        // change may empty the cache for a while.
        s.change();
        f.Frame(std::string(s.what) + ", first frame");
        f.Frame(std::string(s.what) + ", steady");
        f.Frame(std::string(s.what) + ", from the cache");
        EXPECT_GT(f.cached.g().cachedItems(), 0) << s.what;
    }

    // Something changing every frame keeps what lies before it cached, and itself live.
    for (int i = 0; i < 6; ++i) {
        // x runs through 10, 17 and so on up to 45, so no two frames in a row are alike. The
        // backdrop lies before the mover in drawing order and does not change, which leaves
        // something to cache.
        f.mover->anchoredPosition = {float(10 + 7 * i), 6};
        f.Frame("moving every frame, frame " + std::to_string(i));
    }
    EXPECT_GT(f.cached.g().cachedItems(), 0);
}

TEST(FrameCache, AWorldDrawnUnderTheCanvasIsNeverTakenFromTheCache) {
    CacheFixture f;
    for (int i = 0; i < 4; ++i) {
        // A world drawn before the canvas, moving: nothing may come from the copy.
        f.Frame("world frame " + std::to_string(i), [i](Graphics& g) {
            g.FillRect({float(5 * i), 30, 40, 30}, Color(1, 1, 1, 1));
        });
        // The canvas itself does not change here, yet reusing its copy would bring back the world
        // rectangle where it stood a frame earlier.
        EXPECT_EQ(f.cached.g().cachedItems(), 0);
    }
    // Once the world is gone, the cache has to recover by the third unchanged frame, just as it
    // does after a start.
    f.Frame("no world");
    f.Frame("no world, steady");
    f.Frame("no world, from the cache");
    EXPECT_GT(f.cached.g().cachedItems(), 0);
}

TEST(FrameCache, ANewClearColourStartsAfresh) {
    CacheFixture f;
    for (int i = 0; i < 3; ++i) f.Frame("warm up");
    // The backdrop and the veil are half transparent, so the clear colour shows through them and
    // is baked into any cached copy. A copy made over the old colour would give wrong pixels.
    f.clear = Color::RGB(0x102030);
    f.Frame("new clear colour");
    // Zero is expected on the very first frame with the new colour, without a steady frame in
    // between.
    EXPECT_EQ(f.cached.g().cachedItems(), 0);
    f.Frame("new clear colour, steady");
    f.Frame("new clear colour, from the cache");
    EXPECT_GT(f.cached.g().cachedItems(), 0);
}

}  // namespace
