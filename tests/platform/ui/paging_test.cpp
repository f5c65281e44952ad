/*
 * Drives paged and plain scrolling with hand-made pointer events and fixed time steps, then checks
 * where the content ends up. Events go straight to the ScrollRect handlers, and engine ticks
 * between them supply the time from which speed, glides and inertia follow. The paged tests share
 * a carousel that records each page reported by a swipe, so the chosen page can be checked at
 * release and the content position after the glide. The last test covers a clamped list without
 * pages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/core.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

constexpr double kFrame = 0.02;

// Five pages 400 units apart in a 600-unit view, on a 1920x1080 screen (one unit = one pixel).
struct Carousel {
    Engine engine;
    ScrollRect* scroll;
    PagedScroll* pages;
    RectTransform* content;
    std::vector<int> swipes;
    Carousel() {
        Canvas::SetScreenSize(1920, 1080);
        Canvas* canvas = ui::CreateCanvas("Canvas");
        scroll = ui::MakeScrollView(canvas->transform(), "Carousel", Color::white(), ui::kCenter, {0, 0},
                                    {600, 300}, &content);
        content->Place(ui::kCenter, {0, 0}, {2400, 300});
        scroll->vertical = false;
        // Unrestricted lets a drag carry the content past the first and last page, so keeping the
        // result within 0 to 4 is left to PagedScroll.
        scroll->movementType = ScrollRect::MovementType::Unrestricted;
        pages = scroll->gameObject()->AddComponent<PagedScroll>();
        pages->pageCount = 5;
        pages->pageStep = 400;
        pages->firstPagePosition = 0;
        // The listener captures this, so a Carousel must stay where it was built; a copy would
        // still report to the original.
        pages->onPageChangedBySwipe.AddListener([this](int p) { swipes.push_back(p); });
        // Runs one frame so that the new components have been through the engine before a test
        // drives them.
        engine.Tick(kFrame);
    }
    PointerEventData At(float x) {
        PointerEventData e;
        // x is an offset from the middle of the 1920x1080 screen, which lies inside the view.
        e.position = {960 + x, 540};
        return e;
    }
    // A drag of `dx` pixels spread over `seconds`, in frames.
    void Drag(float dx, double seconds) {
        scroll->OnBeginDrag(At(0));
        // 0.1 s at 0.02 s a frame gives 5 steps. Rounding guards against a quotient just below a
        // whole number, and the minimum of 1 keeps the division below valid for very short drags.
        int frames = std::max(1, int(std::lround(seconds / kFrame)));
        for (int i = 1; i <= frames; ++i) {
            // The tick comes before the move, so each movement has a frame of time behind it and
            // the drag has a definite speed.
            engine.Tick(kFrame);
            scroll->OnDrag(At(dx * i / frames));
        }
        scroll->OnEndDrag(At(dx));
    }
    void Settle() {
        // The cap turns a glide that never ends into a failed check in the caller instead of a
        // hang.
        for (int i = 0; i < 300 && pages->isGliding(); ++i) engine.Tick(kFrame);
    }
    float x() const { return content->anchoredPosition.x; }
};

struct SwipeCase {
    const char* what;
    int startPage;
    float dx;
    double seconds;
    int expectedPage;
};

TEST(PagedScroll, SwipesTurnOnePageAndDragsEndOnTheNearest) {
    // Page n rests at x = -400n. A drag of -150 from page 0 covers 0.375 of a page, so the nearest
    // is still 0; turning to page 1 at 0.1 s but not at 0.6 s shows that speed decides. A fast
    // -700 is 1.75 pages and lands on 2. From page 3, -3000 reaches x = -4200, far past the last
    // page, and ends on 4.
    const SwipeCase cases[] = {
        {"fast swipe forward", 0, -150, 0.1, 1},
        {"fast swipe back", 2, 150, 0.1, 1},
        {"fast but short drag settles back", 1, -80, 0.1, 1},
        {"fast drag longer than the view goes to the nearest", 0, -700, 0.2, 2},
        {"slow short drag goes back", 0, -150, 0.6, 0},
        {"slow drag past half a page goes on", 0, -250, 0.6, 1},
        {"slow drag over several pages", 0, -1150, 1.0, 3},
        {"swipe forward at the last page stays", 4, -150, 0.1, 4},
        {"swipe back at the first page stays", 0, 150, 0.1, 0},
        {"slow drag far beyond the end clamps", 3, -3000, 1.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Carousel k;
        k.pages->SetPageImmediately(c.startPage);
        EXPECT_FLOAT_EQ(k.x(), -400.0f * c.startPage);
        k.Drag(c.dx, c.seconds);
        // Checked before Settle(), because the page is chosen at release and the glide only
        // follows it.
        EXPECT_EQ(k.pages->currentPage(), c.expectedPage);
        // Exactly one report per drag is expected, even when the page stays the same, as in the
        // swipes at either end.
        ASSERT_EQ(k.swipes.size(), 1u);
        EXPECT_EQ(k.swipes[0], c.expectedPage);
        k.Settle();
        EXPECT_FALSE(k.pages->isGliding());
        EXPECT_FLOAT_EQ(k.x(), -400.0f * c.expectedPage);
    }
}

TEST(PagedScroll, GlidesByAShareOfTheRemainingDistanceThenSnaps) {
    Carousel k;
    k.pages->GoToPage(1);
    EXPECT_EQ(k.pages->currentPage(), 1);  // current at once, before the content arrives
    EXPECT_TRUE(k.swipes.empty());         // a jump is not a swipe
    // rate 10 x 0.02 s = a fifth of the way each frame.
    k.engine.Tick(kFrame);
    EXPECT_NEAR(k.x(), -80.0f, 1e-3f);
    k.engine.Tick(kFrame);
    EXPECT_NEAR(k.x(), -144.0f, 1e-3f);
    float remaining = 400 - 144;
    int frames = 2;
    while (k.pages->isGliding() && frames < 500) {
        k.engine.Tick(kFrame);
        ++frames;
        remaining *= 0.8f;
        // Once less than 0.25 units remain the content snaps to the page, so the geometric formula
        // no longer describes it.
        if (remaining >= 0.25f) {
            EXPECT_NEAR(k.x(), -400 + remaining, 1e-2f);
        }
    }
    EXPECT_FLOAT_EQ(k.x(), -400.0f);
    // 256 * 0.8^n < 0.25 first at n = 32, so the glide took 34 frames in all.
    EXPECT_EQ(frames, 34);

    // A long frame covers the whole distance at once.
    k.pages->GoToPage(3);
    // 10 x 0.2 s would be twice the remaining distance, so the share has to stop at the whole or
    // the content would overshoot page 3.
    k.engine.Tick(0.2);
    EXPECT_FLOAT_EQ(k.x(), -1200.0f);
    EXPECT_FALSE(k.pages->isGliding());
}

TEST(PagedScroll, JumpsClampToTheEnds) {
    Carousel k;
    k.pages->GoToPage(9);
    EXPECT_EQ(k.pages->currentPage(), 4);
    k.pages->GoToPage(-3);
    EXPECT_EQ(k.pages->currentPage(), 0);
    k.pages->SetPageImmediately(2);
    k.pages->NextPage();
    EXPECT_EQ(k.pages->currentPage(), 3);
    // 610 / 400 is 1.525, which rounds to page 2. 5000 lies on the far side of the first page and
    // clamps to 0.
    EXPECT_EQ(k.pages->NearestPage(-610), 2);
    EXPECT_EQ(k.pages->NearestPage(5000), 0);
}

TEST(ScrollRect, ClampedDragStopsAtTheEndsAndInertiaGlides) {
    Engine engine;
    Canvas::SetScreenSize(1920, 1080);
    Canvas* canvas = ui::CreateCanvas("Canvas");
    RectTransform* content = nullptr;
    ScrollRect* s = ui::MakeScrollView(canvas->transform(), "List", Color::white(), ui::kCenter, {0, 0},
                                       {400, 400}, &content);
    // 1400 units of content in a 400-unit view leave a scroll range of 1000, the limit checked
    // below.
    content->Place(ui::kTopLeft, {0, 0}, {400, 1400}, Vector2{0, 1});
    s->horizontal = false;
    auto at = [](float y) {
        PointerEventData e;
        e.position = {960, 540 + y};
        return e;
    };
    // Dragging down at the top end does nothing: the content is already at its top.
    s->OnBeginDrag(at(0));
    s->OnDrag(at(300));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f);
    // Dragging up (screen y falls) scrolls; far past the end it stops at 1000.
    s->OnDrag(at(-200));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200.0f);
    s->OnDrag(at(-5000));
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1000.0f);
    // The normalized position is 1 at the top and 0 at the bottom, the reverse of
    // anchoredPosition.y here.
    EXPECT_NEAR(s->verticalNormalizedPosition(), 0.0f, 1e-4f);
    s->OnEndDrag(at(-5000));

    s->SetVerticalNormalizedPosition(1.0f);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 1e-3f);
    // A flick leaves velocity; the content keeps going and slows down.
    s->OnBeginDrag(at(0));
    // 20 pixels in each 0.02 s frame is a finger speed of 1000 pixels a second, fed in steadily so
    // that a velocity is there at release.
    for (int i = 1; i <= 5; ++i) {
        s->OnDrag(at(-20.0f * i));
        engine.Tick(0.02);
    }
    s->OnEndDrag(at(-100));
    float released = content->anchoredPosition.y;
    engine.Tick(0.02);
    float after1 = content->anchoredPosition.y;
    engine.Tick(0.02);
    float after2 = content->anchoredPosition.y;
    EXPECT_GT(after1, released);
    EXPECT_GT(after2 - after1, 0.0f);
    // The second step must be shorter than the first, which tells decaying inertia from a constant
    // drift.
    EXPECT_LT(after2 - after1, after1 - released);
}

}  // namespace
