/*
 * Builds small screens and checks which layout problems the checker reports. A Screen owns the
 * engine, the input system and the canvas; a case adds controls and texts to it, and CheckScreen
 * then returns its problems as messages that quote control names. The tests look only for those
 * quoted names, so the rest of the wording may change. Creation order matters in the cases with
 * overlays, because what is added later is drawn on top.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/layout_check.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// A 1920x1080 screen with an input system (the check asks it what a press would reach).
struct Screen {
    // Declared first so that it exists before the constructor body adopts the input system and
    // creates the canvas.
    Engine engine;
    Canvas* canvas;
    Screen() {
        Canvas::SetScreenSize(1920, 1080);
        engine.AdoptSystem(std::make_unique<Input>());
        canvas = ui::CreateCanvas("Canvas");
    }
    // Positions count from the bottom left corner of the parent, which is the canvas unless
    // another is given.
    Button* Add(const std::string& name, Vector2 pos, Vector2 size = {200, 100},
                Transform* parent = nullptr) {
        return ui::MakeButton(parent ? parent : canvas->transform(), name, "", Color::white(),
                              ui::kBottomLeft, pos, size);
    }
    std::vector<std::string> Problems() { return layout_check::CheckScreen().problems; }
};

// Both names must occur in the same message. The quotes keep a short name such as A from matching
// inside other words; an empty b asks for a alone.
bool Mentions(const std::vector<std::string>& problems, const std::string& a, const std::string& b = {}) {
    for (const auto& p : problems)
        if (p.find("'" + a + "'") != std::string::npos &&
            (b.empty() || p.find("'" + b + "'") != std::string::npos))
            return true;
    return false;
}

struct Case {
    const char* what;
    std::function<void(Screen&)> build;
    // Names a problem must mention (both), or none when the screen is fine.
    const char* first;
    const char* second;
};

TEST(LayoutCheck, FindsOverlapsOffScreenControlsAndTextsThatDoNotFit) {
    const Case cases[] = {
        {"two controls side by side",
         [](Screen& s) {
             // A covers x from 100 to 300 and B starts at 320, which leaves a gap of 20.
             s.Add("A", {100, 100});
             s.Add("B", {320, 100});
         },
         nullptr, nullptr},
        {"two controls covering each other in part",
         [](Screen& s) {
             // A ends at (300, 200) and B starts at (250, 150), so they share a 50 by 50 corner.
             s.Add("A", {100, 100});
             s.Add("B", {250, 150});
         },
         "A", "B"},
        {"a price tag laid whole on its card",
         [](Screen& s) {
             Button* card = s.Add("Card", {100, 100}, {600, 400});
             // The tag is a child of the card and lies wholly inside it; an overlap of that kind
             // is allowed.
             s.Add("Tag", {20, 20}, {200, 80}, card->transform());
             s.Add("Loose", {800, 100});
         },
         nullptr, nullptr},
        {"a control past the right edge",
         [](Screen& s) {
             // The button ends at 1800 + 200 = 2000, beyond the screen width of 1920.
             s.Add("Edge", {1800, 100});
         },
         "Edge", nullptr},
        {"a control behind a window's dimming is not looked at",
         [](Screen& s) {
             s.Add("A", {100, 100});
             s.Add("B", {250, 150});
             Image* dim = ui::MakeImage(s.canvas->transform(), "Dim", Color(0, 0, 0, 0.5f), ui::kCenter, {},
                                        {4000, 3000});
             // The dimming has to take presses for the overlapping A and B beneath it to be out of
             // reach. Ok is added afterwards and so lies above it.
             dim->raycastTarget = true;
             s.Add("Ok", {900, 500}, {200, 100});
         },
         nullptr, nullptr},
        {"a label too long for its box",
         [](Screen& s) {
             Text* t =
                 ui::MakeText(s.canvas->transform(), "Long", "A label far too long for this", 40,
                              Color::white(), TextAnchor::MiddleLeft, ui::kBottomLeft, {100, 600}, {200, 50});
             // With wrapping off the text stays on one line, which is wider than the 200 units of
             // its box.
             t->wrap = false;
         },
         "Long", nullptr},
        {"the same label allowed to shrink to fit",
         [](Screen& s) {
             Text* t =
                 ui::MakeText(s.canvas->transform(), "Long", "A label far too long for this", 40,
                              Color::white(), TextAnchor::MiddleLeft, ui::kBottomLeft, {100, 600}, {400, 50});
             t->wrap = false;
             // The size may drop from 40 to as low as 10, which lets the line fit into 400 units.
             t->resizeTextForBestFit = true;
             t->resizeTextMinSize = 10;
         },
         nullptr, nullptr},
        {"a label running onto a control beside it",
         [](Screen& s) {
             s.Add("Button", {400, 600});
             // The box runs from 100 to 500 and the text is aligned to its right end, so the last
             // letters lie on the button, which starts at 400.
             Text* t = ui::MakeText(s.canvas->transform(), "Caption", "Caption", 40, Color::white(),
                                    TextAnchor::MiddleRight, ui::kBottomLeft, {100, 620}, {400, 60});
             t->wrap = false;
         },
         "Caption", "Button"},
        {"a label under a panel drawn over it is hidden, not a problem",
         [](Screen& s) {
             Text* t =
                 ui::MakeText(s.canvas->transform(), "Under", "A label far too long for this", 40,
                              Color::white(), TextAnchor::MiddleLeft, ui::kBottomLeft, {100, 600}, {200, 50});
             t->wrap = false;
             // The panel covers x 0 to 900 and y 400 to 900, which takes in the whole box of the
             // label, and it is created later, so it is drawn over it.
             Image* panel = ui::MakeImage(s.canvas->transform(), "Panel", Color::white(), ui::kBottomLeft,
                                          {0, 400}, {900, 500});
             panel->raycastTarget = true;
         },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new screen for each case, so that controls from an earlier one cannot cause problems
        // in the next.
        Screen s;
        c.build(s);
        auto problems = s.Problems();
        if (!c.first) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            EXPECT_TRUE(Mentions(problems, c.first, c.second ? c.second : ""))
                << (problems.empty() ? std::string("no problem found") : problems.front());
        }
    }
}

TEST(LayoutCheck, ACarouselNeighbourMayPeekInButAHalfCutPageMayNot) {
    // The neighbour is 400 wide, so 80 shows a fifth of it and 300 shows three quarters.
    for (float shown : {80.0f, 300.0f}) {
        SCOPED_TRACE(shown);
        Screen s;
        RectTransform* content = nullptr;
        ScrollRect* view = ui::MakeScrollView(s.canvas->transform(), "View", Color(1, 1, 1, 0.01f),
                                              ui::kBottomLeft, {100, 100}, {1000, 400}, &content);
        view->vertical = false;
        // The content is twice as wide as the view, so part of it lies beyond the right edge and
        // is cut off there.
        content->Place(ui::kBottomLeft, {0, 0}, {2000, 400});
        s.Add("Page", {100, 50}, {700, 300}, content->transform());
        // The neighbour starts `shown` units before the view's right edge.
        s.Add("Next", {1000 - shown, 50}, {400, 300}, content->transform());
        auto problems = s.Problems();
        // With 80 shown, Next spans 920 to 1320 and must not be named; with 300 it spans 700 to
        // 1100 and must be. The 200 is half its width and separates the two rounds.
        EXPECT_EQ(Mentions(problems, "Next"), shown > 200) << (problems.empty() ? "" : problems.front());
    }
}

}  // namespace
