/*
 * Arranges rectangles during the canvas layout pass. The grid collects its live children,
 * optionally resizes itself to them, works out columns and rows, and writes anchors, size and
 * position into each child. The insets component converts pixel margins to canvas units and fits
 * its own rectangle into what remains. Both overwrite these fields on each pass, so values set
 * elsewhere don't last.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace rov {
namespace {

std::vector<RectTransform*> LaidOutChildren(const GameObject* go) {
    std::vector<RectTransform*> out;
    for (Transform* t : go->transform()->children()) {
        GameObject* c = t->gameObject();
        if (!c->activeSelf() || c->markedForDestroy()) continue;
        if (auto* rt = c->GetComponent<RectTransform>()) out.push_back(rt);
    }
    return out;
}

// Rounds up for positive b: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}

}  // namespace

std::pair<int, int> GridLayoutGroup::GridSize(int n) const {
    int cols = 1, rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cols = std::max(1, constraintCount);
        rows = std::max(1, CeilDiv(n, cols));
    } else if (constraint == Constraint::FixedRowCount) {
        rows = std::max(1, constraintCount);
        cols = std::max(1, CeilDiv(n, rows));
    } else {
        Rect r = GetComponent<RectTransform>() ? GetComponent<RectTransform>()->rect() : Rect{};
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        if (startAxis == Axis::Horizontal) {
            // The last cell has no gap after it, so one spacing is added before dividing: 320
            // units, cells of 100 and gaps of 10 give 330 / 110 = 3. The small term keeps rounding
            // error from losing a column that just fits.
            cols =
                stepX > 0
                    ? std::max(1, int(std::floor(
                                      (r.width - padding.left - padding.right + spacing.x + 1e-3f) / stepX)))
                    : 1;
            rows = std::max(1, CeilDiv(n, cols));
        } else {
            rows =
                stepY > 0
                    ? std::max(1, int(std::floor(
                                      (r.height - padding.top - padding.bottom + spacing.y + 1e-3f) / stepY)))
                    : 1;
            cols = std::max(1, CeilDiv(n, rows));
        }
    }
    return {cols, rows};
}

Vector2 GridLayoutGroup::PreferredSize(int n) const {
    auto [cols, rows] = GridSize(n);
    // Columns or rows that no child reaches are not measured: 2 children in a 3-column grid
    // measure 2 columns wide. With no children the GridSize result stands.
    if (n > 0) {
        if (startAxis == Axis::Horizontal) {
            cols = std::min(cols, n);
            rows = CeilDiv(n, cols);
        } else {
            rows = std::min(rows, n);
            cols = CeilDiv(n, rows);
        }
    }
    return {padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y};
}

void GridLayoutGroup::OnCanvasLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    auto children = LaidOutChildren(gameObject());
    int n = int(children.size());
    if (fitWidth || fitHeight) {
        Vector2 want = PreferredSize(n);
        if (fitWidth) self->SetSizeWithCurrentAnchors(0, want.x);
        if (fitHeight) self->SetSizeWithCurrentAnchors(1, want.y);
    }
    if (n == 0) return;
    // Read after the fitting above, because a Flexible grid counts its cells from this rectangle.
    Rect r = self->rect();
    auto [cols, rows] = GridSize(n);
    int perMain = startAxis == Axis::Horizontal ? cols : rows;
    int countX, countY;
    // countX and countY are the cells in use, for aligning the block; perMain keeps the full line
    // length for placing.
    if (startAxis == Axis::Horizontal) {
        countX = std::clamp(cols, 1, n);
        countY = std::clamp(CeilDiv(n, perMain), 1, n);
    } else {
        countY = std::clamp(rows, 1, n);
        countX = std::clamp(CeilDiv(n, perMain), 1, n);
    }
    float needW = countX * cellSize.x + (countX - 1) * spacing.x;
    float needH = countY * cellSize.y + (countY - 1) * spacing.y;
    // Alignment values are read row by row in threes: 4 gives column 1 and row 1, so half the
    // spare room goes before the block on both axes.
    int col = int(childAlignment) % 3, row = int(childAlignment) / 3;
    float x0 = padding.left + (r.width - padding.left - padding.right - needW) * (col * 0.5f);
    float y0 = padding.top + (r.height - padding.top - padding.bottom - needH) * (row * 0.5f);
    int corner = int(startCorner);
    for (int i = 0; i < n; ++i) {
        int px, py;
        if (startAxis == Axis::Horizontal) {
            px = i % perMain;
            py = i / perMain;
        } else {
            px = i / perMain;
            py = i % perMain;
        }
        // Odd corners mirror the columns and the lower two mirror the rows, so LowerRight (3) does
        // both.
        if (corner % 2 == 1) px = countX - 1 - px;
        if (corner / 2 == 1) py = countY - 1 - py;
        RectTransform* c = children[size_t(i)];
        float x = x0 + px * (cellSize.x + spacing.x);
        float y = y0 + py * (cellSize.y + spacing.y);  // down from the top edge
        c->anchorMin = c->anchorMax = {0, 1};
        c->sizeDelta = cellSize;
        // y points up from the top-left anchor, hence the minus. Without padding or spare room, a
        // centred pivot and a 100 x 100 cell put the first child at (50, -50).
        c->anchoredPosition = {x + c->pivot.x * cellSize.x, -(y + (1 - c->pivot.y) * cellSize.y)};
    }
}

void ScreenInsets::OnCanvasLayout() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    Canvas* c = rt->canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    auto units = [scale](const std::function<float()>& f) {
        if (!f || scale <= 0) return 0.0f;
        const float px = f();
        // Negative, NaN and infinite readings count as no inset. At a scale of 1.5, 90 pixels
        // become 60 units.
        return px > 0 && std::isfinite(px) ? px / scale : 0.0f;
    };
    const float l = units(left), b = units(bottom), r = units(right), t = units(top);
    const Vector2 parent = rt->parentSize();
    const Vector2 room{std::max(1.0f, parent.x - l - r), std::max(1.0f, parent.y - b - t)};
    float k = 1.0f;
    if (minimumSize.x > 0) k = std::min(k, room.x / minimumSize.x);
    if (minimumSize.y > 0) k = std::min(k, room.y / minimumSize.y);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {l, b};
    // Dividing by k offsets the scale set below: 400 units of room for a minimum of 800 give k =
    // 0.5, so the children see 800 units that still cover 400. The bottom-left pivot holds that
    // corner in place.
    rt->sizeDelta = room / k;
    transform()->localScale = {k, k, 1};
}

}  // namespace rov
