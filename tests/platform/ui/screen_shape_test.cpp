#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// Screen shapes from a small 4:3 window to a 20:9 phone: a canvas with a minimum width keeps at
// least that width (shrinking evenly), a circle stays round, and insets from outside the game
// (a banner) leave the rest to the children, scaled down evenly when it gets too small.
TEST(ScreenShape, MinimumWidthShrinksEvenlyAndKeepsCirclesRound) {
    struct Case {
        int w, h;
        float wantScale;
    };
    const Case cases[] = {{800, 600, 800.0f / 1700},
                          {1024, 768, 1024.0f / 1700},
                          {1280, 720, 720.0f / 1080},
                          {2400, 1080, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Engine engine;
        Canvas::SetScreenSize(c.w, c.h);
        Canvas* canvas = ui::CreateCanvas("Canvas");
        canvas->minimumWidth = 1700;
        EXPECT_NEAR(canvas->scaleFactor(), c.wantScale, 1e-4);
        EXPECT_GE(canvas->size().x, 1700 - 0.5f);
        Image* disc = ui::MakeImage(canvas->transform(), "Disc", Color::white(), ui::kBottomRight, {-20, 20},
                                    {150, 150}, 75);
        Canvas::ForceUpdateCanvases();
        Rect r = ui::RectOf(disc->gameObject())->screenRect();
        EXPECT_NEAR(r.width, r.height, 0.01f);
        EXPECT_NEAR(r.xMax(), c.w - 20 * c.wantScale, 0.5f);  // still hangs from its corner
        EXPECT_NEAR(r.yMax(), c.h - 20 * c.wantScale, 0.5f);
    }
}

TEST(ScreenShape, InsetsLeaveTheRestAndShrinkWhenTooLittleIsLeft) {
    struct Case {
        const char* what;
        int w, h;
        float bannerPx;
        Vector2 minimum;
        float wantScale;
    };
    const Case cases[] = {
        {"no banner, room enough", 1920, 1080, 0, {1920, 1080}, 1.0f},
        {"a banner takes the bottom", 1920, 1080, 110, {1920, 1080}, 970.0f / 1080},
        {"a narrow screen keeps the width", 1440, 1080, 0, {1920, 1080}, 1440.0f / 1920},
        {"a wide screen with a banner", 2400, 1080, 110, {1920, 1080}, 970.0f / 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        Canvas::SetScreenSize(c.w, c.h);
        Canvas* canvas = ui::CreateCanvas("Canvas");
        RectTransform* root = ui::MakeStretched(canvas->transform(), "Root");
        auto* insets = root->gameObject()->AddComponent<ScreenInsets>();
        const float banner = c.bannerPx;
        insets->bottom = [banner] { return banner; };
        insets->minimumSize = c.minimum;
        Image* play =
            ui::MakeImage(root->transform(), "Play", Color::white(), ui::kBottomRight, {-30, 40}, {590, 150});
        Image* top =
            ui::MakeImage(root->transform(), "Top", Color::white(), ui::kTopLeft, {30, -24}, {300, 84});
        Canvas::ForceUpdateCanvases();
        Rect p = ui::RectOf(play->gameObject())->screenRect();
        Rect t = ui::RectOf(top->gameObject())->screenRect();
        // The bottom control stands above the banner, the top one at the top, both at one scale.
        EXPECT_NEAR(p.yMax(), c.h - c.bannerPx - 40 * c.wantScale, 0.5f);
        EXPECT_NEAR(p.xMax(), c.w - 30 * c.wantScale, 0.5f);
        EXPECT_NEAR(t.y, 24 * c.wantScale, 0.5f);
        EXPECT_NEAR(p.width, 590 * c.wantScale, 0.5f);
        EXPECT_NEAR(t.height, 84 * c.wantScale, 0.5f);
    }
}

}  // namespace
