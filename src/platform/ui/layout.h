#pragma once
// Grid layout: places the active children of its object in rows and columns of equal cells.
#include <functional>

#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace rov {

class GridLayoutGroup : public Component, public CanvasLayoutHook {
    ROV_COMPONENT(GridLayoutGroup)
  public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    Padding padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    // Where the first child goes, and which way the following ones run first.
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    // Where the block of cells sits when it is smaller than the rectangle.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Grow or shrink the own rectangle to the cells (a scroll view's content).
    bool fitWidth = false;
    bool fitHeight = false;

    // Columns and rows used for `childCount` children in the current rectangle.
    std::pair<int, int> GridSize(int childCount) const;
    Vector2 PreferredSize(int childCount) const;
    void OnCanvasLayout() override;
    // Same as the canvas does before drawing; for code that reads positions at once.
    void SetLayout() { OnCanvasLayout(); }
};

// Covers the parent less insets that come from outside the game at run time (a banner strip, a
// display cut-out), given in screen pixels and re-read before every layout. The children anchor
// to the edges of what is left. When that is smaller than minimumSize (reference units) the
// object scales itself down evenly, so its children keep the room they were made for.
class ScreenInsets : public Component, public CanvasLayoutHook {
    ROV_COMPONENT(ScreenInsets)
  public:
    // Each returns pixels; empty means no inset on that edge.
    std::function<float()> left, bottom, right, top;
    Vector2 minimumSize{0, 0};
    void OnCanvasLayout() override;
};

}  // namespace rov
