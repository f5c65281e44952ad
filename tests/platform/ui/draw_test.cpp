// Pixel checks of canvas drawing on a software renderer.
#include <gtest/gtest.h>

#include "offscreen.h"
#include "platform/core/core.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// A 200x100 canvas drawn 1:1 onto a 200x100 surface.
struct DrawFixture {
    Engine engine;
    test::Offscreen screen{200, 100};
    Canvas* canvas;
    DrawFixture() {
        // The screen size is static and shared by every canvas. With the reference resolution
        // equal to it, one canvas unit is one pixel, which all the coordinates below rely on.
        Canvas::SetScreenSize(200, 100);
        canvas = ui::CreateCanvas("Canvas");
        canvas->referenceResolution = {200, 100};
    }
    // Puts the static size back so that tests outside this fixture do not inherit the small
    // screen.
    ~DrawFixture() { Canvas::SetScreenSize(1920, 1080); }
    // Clears first, so a test can change something and draw again without leftovers from the
    // previous picture. Pixels are read after Present.
    void Draw() {
        screen.Clear();
        canvas->DrawScreen(screen.g());
        screen.Present();
    }
    Image* FullImage(Color c) {
        // The stretched rectangle covers the whole canvas, so fill shares translate directly into
        // pixels of 200 by 100.
        Image* img = ui::MakeStretched(canvas->transform(), "Image")->gameObject()->AddComponent<Image>(c);
        return img;
    }
    // Looks at the red channel alone: red and white count as lit, green and black as dark.
    bool Lit(int x, int y) { return screen.Red(x, y) > 128; }
};

// One fill setting with sample pixels that must be lit or dark. Pixel rows count from the top, so
// y = 80 lies near the bottom.
struct FillCase {
    const char* what;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<int, int>> lit, dark;
};

TEST(ImageFill, LightsOnlyTheFilledShare) {
    using M = Image::FillMethod;
    // Samples keep clear of the fill edges. Half of 200 puts the edge at x = 100, probed at 95 and
    // 105; a quarter from the bottom starts at y = 75, probed at 80 and 70. Radial fills turn
    // around the centre (100, 50): a clockwise quarter from the top is the upper right, and three
    // quarters from the right leave only that quadrant dark.
    const FillCase cases[] = {
        {"half horizontal from the left",
         M::Horizontal,
         Image::Left,
         true,
         0.5f,
         {{5, 50}, {95, 50}, {95, 5}},
         {{105, 50}, {195, 50}, {105, 95}}},
        {"half horizontal from the right",
         M::Horizontal,
         Image::Right,
         true,
         0.5f,
         {{105, 50}, {195, 50}},
         {{5, 50}, {95, 50}}},
        {"a quarter from the bottom",
         M::Vertical,
         Image::Bottom,
         true,
         0.25f,
         {{100, 80}, {5, 95}},
         {{100, 70}, {100, 20}}},
        {"nothing at zero", M::Horizontal, Image::Left, true, 0.0f, {}, {{5, 50}, {100, 50}}},
        {"radial quarter from the top, clockwise",
         M::Radial360,
         Image::Origin360Top,
         true,
         0.25f,
         {{150, 25}, {190, 5}},
         {{50, 25}, {50, 75}, {150, 75}}},
        {"radial quarter from the top, counter-clockwise",
         M::Radial360,
         Image::Origin360Top,
         false,
         0.25f,
         {{50, 25}},
         {{150, 25}, {50, 75}, {150, 75}}},
        {"radial half from the bottom, clockwise",
         M::Radial360,
         Image::Origin360Bottom,
         true,
         0.5f,
         {{50, 25}, {50, 75}},
         {{150, 25}, {150, 75}}},
        {"radial three quarters from the right",
         M::Radial360,
         Image::Origin360Right,
         true,
         0.75f,
         {{150, 75}, {50, 75}, {50, 25}},
         {{150, 25}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each row keeps the image settings of one case out of the next.
        DrawFixture f;
        Image* img = f.FullImage(Color::red());
        img->type = Image::Type::Filled;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        f.Draw();
        for (auto [x, y] : c.lit) EXPECT_TRUE(f.Lit(x, y)) << "expected lit at " << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_FALSE(f.Lit(x, y)) << "expected dark at " << x << "," << y;
    }
}

TEST(ImageFill, RoundedBarKeepsItsFillEdge) {
    DrawFixture f;
    Image* img = f.FullImage(Color::red());
    // With radius 20 the corner arc is centred on (20, 20). Pixel (1, 1) is about 27 away from it,
    // so it lies outside the rounded shape even though it is within the filled half.
    img->cornerRadius = 20;
    img->type = Image::Type::Filled;
    img->fillAmount = 0.5f;
    f.Draw();
    EXPECT_TRUE(f.Lit(60, 50));
    EXPECT_TRUE(f.Lit(98, 50));
    EXPECT_FALSE(f.Lit(102, 50));
    // The rounded corner itself stays empty.
    EXPECT_FALSE(f.Lit(1, 1));
}

TEST(CanvasDraw, LaterSiblingsOnTopHiddenSkippedGroupsFade) {
    DrawFixture f;
    // Back covers x from 0 to 100 and Front from 50 to 150, so the samples at 25, 75 and 125 see
    // Back alone, the overlap and Front alone.
    ui::MakeImage(f.canvas->transform(), "Back", Color::red(), ui::kBottomLeft, {0, 0}, {100, 100});
    ui::MakeImage(f.canvas->transform(), "Front", Color::green(), ui::kBottomLeft, {50, 0}, {100, 100});
    // Created after the two images and as wide as the canvas, so if inactive objects were drawn it
    // would turn those samples white.
    Image* hidden =
        ui::MakeImage(f.canvas->transform(), "Hidden", Color::white(), ui::kBottomLeft, {0, 0}, {200, 100});
    hidden->gameObject()->SetActive(false);
    RectTransform* faded = ui::MakeRect(f.canvas->transform(), "Faded", ui::kBottomLeft, {150, 0}, {50, 100});
    // The alpha is set on the parent while the image inside stays opaque white, so the grey in the
    // picture can only come from the group: half of 255 is about 128.
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    ui::MakeImage(faded->transform(), "Inner", Color::white(), ui::kCenter, {0, 0}, {50, 100});
    f.Draw();
    EXPECT_EQ(f.screen.At(25, 50), 0xFF0000u);
    EXPECT_EQ(f.screen.At(75, 50), 0x00FF00u);  // the later sibling covers the overlap
    EXPECT_EQ(f.screen.At(125, 50), 0x00FF00u);
    EXPECT_NEAR(f.screen.Red(175, 50), 128, 3);  // white at half alpha over black
}

TEST(CanvasDraw, RectMaskClipsChildren) {
    DrawFixture f;
    // The view is transparent, so the lit pixels come from its child and not from the mask's own
    // image.
    Image* view =
        ui::MakeImage(f.canvas->transform(), "View", Color::clear(), ui::kBottomLeft, {50, 0}, {100, 100});
    view->gameObject()->AddComponent<RectMask>();
    // Centred on the view, this image would span x from 0 to 200. The mask keeps 50 to 150, which
    // leaves 40 and 160 dark.
    ui::MakeImage(view->transform(), "Wide", Color::red(), ui::kCenter, {0, 0}, {200, 100});
    f.Draw();
    EXPECT_TRUE(f.Lit(60, 50));
    EXPECT_FALSE(f.Lit(40, 50));
    EXPECT_FALSE(f.Lit(160, 50));
}

// Bounding box of the pixels a text lit.
struct Box {
    // The bounds start inverted, so the first lit pixel sets all four. If nothing is lit, x1 stays
    // at -1, which is what empty() tests.
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    bool empty() const { return x1 < 0; }
};
// Scans the whole surface and widens the box for each pixel whose red is over 100. That is a lower
// bar than Lit uses, so fainter edge pixels of glyphs count too. The bounds are inclusive.
Box LitBox(test::Offscreen& s) {
    Box b;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.Red(x, y) > 100) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST(TextDraw, AlignmentPlacesTheLineInItsRectangle) {
    struct Case {
        TextAnchor anchor;
        int column, row;  // which third the text should sit in
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},
                          {TextAnchor::MiddleCenter, 1, 1},
                          {TextAnchor::LowerRight, 2, 2},
                          {TextAnchor::UpperRight, 2, 0},
                          {TextAnchor::LowerLeft, 0, 2}};
    // The canvas is split into thirds of about 66.7 by 33.3 pixels. Lower limits use 66 and 33 and
    // upper limits 67 and 34, so rounding cannot fail a correct placement: LowerRight needs x0 of
    // at least 132 and y0 of at least 66.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        DrawFixture f;
        Text* t = ui::MakeText(f.canvas->transform(), "Label", "Hi", 20, Color::red(), c.anchor,
                               ui::kBottomLeft, {0, 0}, {200, 100});
        ASSERT_NE(t, nullptr);
        f.Draw();
        Box b = LitBox(f.screen);
        ASSERT_FALSE(b.empty()) << "text drew nothing";
        // Text wider than a third could not fit in one column, so this is checked before the
        // position.
        EXPECT_LT(b.x1 - b.x0, 66);
        EXPECT_GE(b.x0, c.column * 66);
        EXPECT_LE(b.x1, (c.column + 1) * 67);
        EXPECT_GE(b.y0, c.row * 33);
        EXPECT_LE(b.y1, (c.row + 1) * 34);
    }
}

TEST(TextDraw, WrapsInsideTheWidthAndBestFitShrinks) {
    DrawFixture f;
    Text* t = ui::MakeText(f.canvas->transform(), "Label", "one two three four five six", 20, Color::red(),
                           TextAnchor::UpperLeft, ui::kBottomLeft, {10, 0}, {80, 100});
    f.Draw();
    Box b = LitBox(f.screen);
    ASSERT_FALSE(b.empty());
    // The rectangle starts at x = 10 and is 80 wide, so wrapped text has to stay between 10 and
    // 90.
    EXPECT_GE(b.x0, 10);
    EXPECT_LE(b.x1, 90);
    EXPECT_GT(b.y1 - b.y0, 40) << "expected several lines";

    // The same label is reused for best fit. The size may range from 6 to 60, but the box is now
    // only 20 units high, so the upper limit is out of reach and the height decides.
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 6;
    t->resizeTextMaxSize = 60;
    t->text = "Fit";
    // The rectangle is anchored at the bottom left, so cutting its height to 20 leaves pixel rows
    // 80 to 99.
    t->GetComponent<RectTransform>()->sizeDelta = {80, 20};
    f.Draw();
    // This reports the size used by the latest draw, so it has to be read after Draw.
    EXPECT_GT(t->lastDrawnFontSize(), 6);
    EXPECT_LE(t->lastDrawnFontSize(), 20);
    Box fit = LitBox(f.screen);
    ASSERT_FALSE(fit.empty());
    EXPECT_GE(fit.y0, 80);  // inside the 20-unit box at the bottom
}

// A counter places its "+N" by the digits' preferred width; a single line is measured directly, and
// every kind of text must measure as its wrapped lines do.
TEST(TextDraw, PreferredSizeIsTheWidestLineTimesTheLines) {
    DrawFixture f;
    Text* t = ui::MakeText(f.canvas->transform(), "Label", "", 20, Color::red(), TextAnchor::UpperLeft,
                           ui::kBottomLeft, {0, 0}, {200, 100});
    struct Case {
        const char* text;
        bool wrap;
        float maxWidth;
    };
    // The last three rows vary wrapping and width separately: wrapping with width 60 breaks lines,
    // wrapping with width 0 means no limit, and a width without wrapping is ignored.
    for (const Case& c : std::vector<Case>{{"1 000", false, 0},
                                           {"", false, 0},
                                           {"12 345\r", false, 0},
                                           {"one\ntwo three", false, 0},
                                           {"one two three four", true, 60},
                                           {"one two three four", true, 0},
                                           {"one two three four", false, 60}}) {
        SCOPED_TRACE(c.text);
        t->text = c.text;
        t->wrap = c.wrap;
        t->lineSpacing = 1.5f;
        // The expected size is built from the wrapped lines themselves, with the rule that
        // wrapping needs both the flag and a positive width.
        const auto lines = ui::WrapText(t->text, t->bold, t->fontSize, c.maxWidth, c.wrap && c.maxWidth > 0);
        float widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, float(ui::TextLineWidth(t->bold, t->fontSize, line)));
        const Vector2 size = t->PreferredSize(c.maxWidth);
        // Exact equality is intended: a shortcut for single lines must give the very same width as
        // measuring line by line.
        EXPECT_EQ(size.x, widest);
        // The height counts every line, the last included, at the full spacing: two lines at 1.5
        // make three line heights. The spacing has a floor of 0.1, which 1.5 does not reach.
        EXPECT_EQ(size.y,
                  lines.size() * ui::TextLineHeight(t->bold, t->fontSize) * std::max(0.1f, t->lineSpacing));
    }
}

TEST(SliderDraw, FillFollowsTheValue) {
    DrawFixture f;
    Slider* s = ui::MakeSlider(f.canvas->transform(), "Slider", Color::clear(), Color::red(), ui::kBottomLeft,
                               {0, 0}, {200, 100});
    s->minValue = 10;
    s->maxValue = 20;
    // (12.5 - 10) / (20 - 10) is 0.25, so the fill ends at x = 50 of 200, between the samples at
    // 45 and 55.
    s->value = 12.5f;  // a quarter
    // Square corners keep rounding out of the samples near the fill's edge.
    s->fillRect->GetComponent<Image>()->cornerRadius = 0;
    f.Draw();
    EXPECT_TRUE(f.Lit(45, 50));
    EXPECT_FALSE(f.Lit(55, 50));
    s->value = 99;  // out of range: shown full, and clamped
    f.Draw();
    EXPECT_TRUE(f.Lit(195, 50));
    // The stored value itself comes back as maxValue, so the clamp is not limited to what is
    // drawn.
    EXPECT_FLOAT_EQ(s->value, 20);
}

}  // namespace
