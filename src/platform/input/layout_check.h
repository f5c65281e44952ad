#pragma once
// A look at the screen as it is now, the way a player's finger and eye meet it:
//  - every control a tap can reach (a Selectable that is interactable and that a press at some
//    point of its box lands on) lies fully on the screen, and inside its scroll view unless only
//    its edge peeks in (a carousel's neighbour);
//  - no two such controls cover each other in part (a control laid whole on another one, such
//    as a price tag on its tile, is one piece);
//  - every visible text fits its rectangle at its size (or its smallest best-fit size);
//  - no visible text runs onto a control it does not belong to (it may lie whole on one).
// Controls hidden behind a window's dimming are not reachable and so not looked at.
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace rov::layout_check {

struct Control {
    std::string name;
    Rect box;  // screen pixels, clipped to its scroll view
};

struct Report {
    std::vector<Control> controls;      // the reachable ones
    std::vector<std::string> problems;  // one line each, naming the objects
};

// Pixels of overlap (each way) that still count as touching, not overlapping.
inline constexpr float kTolerance = 1.5f;

Report CheckScreen();

}  // namespace rov::layout_check
