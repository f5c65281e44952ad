/*
 * Checks layout arithmetic against rectangles worked out by hand: anchors, pivots, offsets, scale
 * and rotation of a RectTransform, the scaling of a canvas to the screen, and the cells of a grid.
 * Most cases are rows of a table, each run on freshly built objects so that nothing carries over.
 * worldRect() is compared in canvas units with y going up from the bottom left, while screenRect()
 * is in pixels with y going down from the top. The screen size is static state of Canvas, so the
 * fixture sets it before creating its canvas and restores it at the end.
 */
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

struct Fixture {
    Engine engine;
    Canvas* canvas;
    RectTransform* parent;
    explicit Fixture(int w = 1920, int h = 1080) {
        Canvas::SetScreenSize(w, h);
        canvas = ui::CreateCanvas("Canvas");
        // A 400x200 panel in the middle of the canvas: its bottom left is (760, 440) at 1920x1080.
        parent = ui::MakeRect(canvas->transform(), "Parent", ui::kCenter, {0, 0}, {400, 200});
    }
    // The grid tests below create a canvas without setting a screen size, so a size left over from
    // a case such as 800x600 would leak into them.
    ~Fixture() { Canvas::SetScreenSize(1920, 1080); }
};

// Compares with a small tolerance, since scaling and anchor fractions leave float rounding behind.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

struct AnchorCase {
    const char* what;
    // sizeDelta is added to the span between the anchors: with equal anchors it is the size
    // itself, with spread anchors it is the difference from the span and may be negative.
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta, scale;
    Rect expected;  // canvas units
};

TEST(RectTransform, AnchorMathsPlaceTheRectangleInTheParent) {
    // The parent covers x 760 to 1160 and y 440 to 640. For the top-left case the anchor is (760,
    // 640), the offset (10, -20) puts the top-left corner at (770, 620), and a height of 50 gives
    // the bottom at 570. For the insets case the span of 400x200 with a delta of (-20, -40) leaves
    // 380x160 around the centre (960, 540), so it starts at (770, 460).
    const AnchorCase cases[] = {
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {1, 1},
         {910, 515, 100, 50}},
        {"top-left corner, offset in",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -20},
         {100, 50},
         {1, 1},
         {770, 570, 100, 50}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {1, 1},
         {770, 460, 380, 160}},
        {"stretched across, fixed height",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 10},
         {0, 30},
         {1, 1},
         {760, 535, 400, 30}},
        {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {1, 1}, {1105, 445, 50, 50}},
        {"scaled about a centre pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {2, 2},
         {860, 490, 200, 100}},
        {"scaled about a corner pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {0.5f, 0.5f},
         {760, 440, 50, 25}},
        {"anchors spanning the right half",
         {0.5f, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {0, 0},
         {1, 1},
         {960, 440, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        RectTransform* rt = ui::CreateUIObject("Child", f.parent->transform())->GetComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.sizeDelta;
        // Scale works about the pivot: 100x50 doubled about the centre (960, 540) grows to both
        // sides and starts at (860, 490), while halving about a corner keeps that corner in place.
        rt->transform()->localScale = {c.scale.x, c.scale.y, 1};
        ExpectRect(rt->worldRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(RectTransform, OffsetsAndStretchAgreeWithAnchoredPositionAndSize) {
    Fixture f;
    RectTransform* rt = ui::CreateUIObject("Child", f.parent->transform())->GetComponent<RectTransform>();
    // An off-centre pivot is set first, because the anchored position then has to make up for it;
    // with a centred pivot a mistake in that sum could go unnoticed.
    rt->pivot = {0.25f, 0.75f};
    // The order is left, bottom, right, top. The rectangle starts at (760 + 10, 440 + 20) and
    // measures 400 - 10 - 30 by 200 - 20 - 40.
    rt->Stretch(10, 20, 30, 40);
    ExpectRect(rt->worldRect(), 770, 460, 360, 140);
    EXPECT_NEAR(rt->offsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, 20, 1e-4f);
    // The upper offsets are measured from the top-right anchor, so insets of 30 and 40 appear as
    // negative numbers.
    EXPECT_NEAR(rt->offsetMax().x, -30, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, -40, 1e-4f);
    // Axis 0 is the width. The anchors are still spread over the parent's 400 units here, so the
    // call has to reach a width of 100 in spite of that span.
    rt->SetSizeWithCurrentAnchors(0, 100);
    EXPECT_NEAR(rt->size().x, 100, 1e-4f);
}

TEST(RectTransform, RotationTurnsTheCornersAboutThePivot) {
    Fixture f;
    RectTransform* rt = ui::MakeRect(f.parent->transform(), "Needle", ui::kCenter, {0, 0}, {100, 20});
    // Changing the pivot leaves the anchored position at zero, so the left end of the needle moves
    // to the parent's centre and the body reaches from there to x + 100 before it is turned.
    rt->pivot = {0, 0.5f};
    // Degrees, counter-clockwise: a quarter turn takes an offset (x, y) from the pivot to (-y, x).
    rt->transform()->localRotation = 90;
    Vector2 c[4];
    rt->GetWorldCorners(c);
    // Pivot at the parent's centre (960, 540); the long side now points up.
    EXPECT_NEAR(c[0].x, 970, 1e-3f);  // bottom-left corner (0,-10) -> (10, 0)
    EXPECT_NEAR(c[0].y, 540, 1e-3f);
    EXPECT_NEAR(c[2].x, 950, 1e-3f);  // top-right corner (100, 10) -> (-10, 100)
    EXPECT_NEAR(c[2].y, 640, 1e-3f);
}

struct ScreenCase {
    int w, h;
    float canvasWidth;
    Rect screenOfCentred;  // the 100x50 centred child in pixels
};

TEST(RectTransform, CanvasScalesByHeightAndKeepsTheCentre) {
    // The scale is the screen height over 1080. At 1280x720 it is 2/3, so 100x50 units become
    // 66.7x33.3 pixels around (640, 360). At 800x600 it is 5/9, and 800 pixels divided by 5/9 give
    // the 1440 units.
    const ScreenCase cases[] = {
        {1920, 1080, 1920, {910, 515, 100, 50}},
        {1280, 720, 1920, {1280 / 2.0f - 100 / 3.0f, 360 - 50 / 3.0f, 200 / 3.0f, 100 / 3.0f}},
        // 4:3 narrows the canvas to 1440 units; the centre stays at the screen centre.
        {800, 600, 1440, {400 - 250 / 9.0f, 300 - 125 / 9.0f, 500 / 9.0f, 250 / 9.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Fixture f(c.w, c.h);
        EXPECT_NEAR(f.canvas->size().x, c.canvasWidth, 1e-2f);
        EXPECT_NEAR(f.canvas->size().y, 1080, 1e-3f);
        EXPECT_NEAR(f.canvas->scaleFactor(), c.h / 1080.0f, 1e-6f);
        RectTransform* rt = ui::MakeRect(f.parent->transform(), "Child", ui::kCenter, {0, 0}, {100, 50});
        ExpectRect(rt->screenRect(), c.screenOfCentred.x, c.screenOfCentred.y, c.screenOfCentred.width,
                   c.screenOfCentred.height);
        // Something anchored to the canvas's right edge touches the screen's right edge.
        RectTransform* edge = ui::MakeRect(f.canvas->transform(), "Edge", ui::kTopRight, {0, 0}, {10, 10});
        EXPECT_NEAR(edge->screenRect().xMax(), float(c.w), 1e-2f);
        // Zero here means the top of the screen, because screen y grows downwards.
        EXPECT_NEAR(edge->screenRect().y, 0.0f, 1e-2f);
        EXPECT_TRUE(rt->ContainsScreenPoint(rt->screenCenter()));
        // Two pixels past the right edge, clear of any rounding at the border itself.
        EXPECT_FALSE(rt->ContainsScreenPoint({rt->screenRect().xMax() + 2, rt->screenCenter().y}));
    }
}

// ---- grid --------------------------------------------------------------------------------------

struct GridCase {
    const char* what;
    GridLayoutGroup::Corner corner;
    GridLayoutGroup::Axis axis;
    GridLayoutGroup::Constraint constraint;
    // Not used to size the flexible case, which passes 0 and takes its column count from the
    // width.
    int count;
    // (column, row) of children 0..4, counted from the grid's top left.
    std::pair<int, int> cells[5];
};

TEST(GridLayoutGroup, PlacesChildrenByCornerAxisAndConstraint) {
    using G = GridLayoutGroup;
    // The start corner decides where child 0 goes, and the cells still count from the top left.
    // From the top right, child 0 takes column 2 and the short second row leaves column 0 empty.
    // From the bottom left, five children need two rows, so child 0 sits in row 1 and the short
    // row is on top.
    const GridCase cases[] = {
        {"3 columns from the top left",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         3,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {"3 columns from the top right",
         G::Corner::UpperRight,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         3,
         {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}},
        {"3 columns from the bottom left",
         G::Corner::LowerLeft,
         G::Axis::Horizontal,
         G::Constraint::FixedColumnCount,
         3,
         {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}}},
        {"2 rows, filling down first",
         G::Corner::UpperLeft,
         G::Axis::Vertical,
         G::Constraint::FixedRowCount,
         2,
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
        // 520 wide with 100 cells and 10 spacing fits 4 columns.
        {"flexible columns from the width",
         G::Corner::UpperLeft,
         G::Axis::Horizontal,
         G::Constraint::Flexible,
         0,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        Canvas* canvas = ui::CreateCanvas("Canvas");
        // Anchored at the canvas's bottom left, so the children's worldRect() values are also
        // positions within the grid.
        RectTransform* gridRt =
            ui::MakeRect(canvas->transform(), "Grid", ui::kBottomLeft, {0, 0}, {520, 400});
        auto* grid = gridRt->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 80};
        grid->spacing = {10, 20};
        // The first value is the left padding and the third the top padding, as the expected
        // positions below show.
        grid->padding = {5, 0, 7, 0};
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        std::vector<RectTransform*> kids;
        for (int i = 0; i < 5; ++i)
            kids.push_back(ui::MakeRect(gridRt->transform(), "Cell", ui::kCenter, {}, {1, 1}));
        // An inactive child takes no cell.
        ui::MakeRect(gridRt->transform(), "Hidden", ui::kCenter, {}, {1, 1})->gameObject()->SetActive(false);
        // The layout is run by hand, without a tick. It has to replace both the position and the
        // 1x1 size the children were made with.
        grid->SetLayout();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            Rect r = kids[size_t(i)]->worldRect();
            // One step is a cell plus its spacing: 100 + 10 across and 80 + 20 down. Cell (1, 1)
            // has its left at 5 + 110 = 115, its top at 400 - 7 - 100 = 293 and its bottom at 213.
            float left = 5 + c.cells[i].first * 110.0f;
            float top = 400 - 7 - c.cells[i].second * 100.0f;
            ExpectRect(r, left, top - 80, 100, 80);
        }
    }
}

TEST(GridLayoutGroup, FitsItsHeightToTheRowsAndCentresTheBlock) {
    Engine engine;
    Canvas* canvas = ui::CreateCanvas("Canvas");
    // Starts only 10 units high, so the height checked below can come only from fitHeight.
    RectTransform* gridRt = ui::MakeRect(canvas->transform(), "Grid", ui::kTopLeft, {0, 0}, {400, 10});
    auto* grid = gridRt->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->spacing = {0, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->fitHeight = true;
    // Seven children in three columns need three rows, the last holding a single child, hence 3 x
    // 100 plus 2 gaps of 10.
    for (int i = 0; i < 7; ++i) ui::MakeRect(gridRt->transform(), "Cell", ui::kCenter, {}, {1, 1});
    grid->SetLayout();
    EXPECT_NEAR(gridRt->size().y, 3 * 100 + 2 * 10, 1e-3f);
    // Three 100-wide columns centred in 400: the first starts 50 in.
    Rect first = gridRt->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>()->worldRect();
    EXPECT_NEAR(first.x, 50, 1e-3f);
}

}  // namespace
