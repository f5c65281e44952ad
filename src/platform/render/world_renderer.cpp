/*
 * Keeps the live lists of world renderers and screen layers and hands each pass its drawable
 * members in back-to-front order. Constructors enter an object in its list and take a serial,
 * destructors remove it, and the ActiveInDrawOrder methods filter and sort a fresh vector of
 * non-owning pointers. Two geometry helpers follow, for culling boxes and for finding the part of
 * the screen covered by opaque boxes.
 */
#include "platform/render/world_renderer.h"

#include <algorithm>

#include "platform/render/registry.h"
#include "platform/render/screen_layer.h"

namespace rov {
namespace {
// Built on first use, so a renderer constructed during static initialisation already finds the
// list, and the list outlives that renderer.
render_detail::LiveList<WorldRenderer>& WorldList() {
    static render_detail::LiveList<WorldRenderer> list;
    return list;
}
render_detail::LiveList<ScreenLayer>& ScreenList() {
    static render_detail::LiveList<ScreenLayer> list;
    return list;
}
bool Drawable(const Component* c) {
    return c->gameObject() && !c->markedForDestroy() && c->isActiveAndEnabled();
}
}  // namespace

WorldRenderer::WorldRenderer() : serial_(render_detail::NextSerial()) {
    WorldList().Add(this, slot_);
}
// A copy registers itself and takes its own serial and slot; sharing the source's slot would break
// removal from the list.
WorldRenderer::WorldRenderer(const WorldRenderer& o)
    : Component(o), sortingOrder(o.sortingOrder), serial_(render_detail::NextSerial()) {
    WorldList().Add(this, slot_);
}
void WorldRenderer::RenewCreationSerial() {
    serial_ = render_detail::NextSerial();
}
WorldRenderer::~WorldRenderer() {
    WorldList().Remove(this, slot_);
}

std::vector<WorldRenderer*> WorldRenderer::ActiveInDrawOrder() {
    std::vector<WorldRenderer*> out;
    out.reserve(WorldList().items().size());
    for (WorldRenderer* r : WorldList().items())
        if (Drawable(r)) out.push_back(r);
    // The serial decides last because std::sort does not preserve the order of equal elements;
    // without it, ties could swap between frames.
    std::sort(out.begin(), out.end(), [](const WorldRenderer* a, const WorldRenderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        int qa = a->renderQueue(), qb = b->renderQueue();
        if (qa != qb) return qa < qb;
        return a->creationSerial() < b->creationSerial();
    });
    return out;
}

Rect BoundsOf(const Vector2* p, size_t n) {
    if (n == 0) return {};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Sweeps the boxes from left to right, with `reach` as the right end of the columns covered so
// far. `top` takes the largest y, since rows grow downwards and the band starts where the last box
// has begun. For a 100 x 50 screen, boxes x 0-60 from y 30 and x 60-100 from y 35, both down to
// 50, give 35.
std::optional<float> CoveredFromRow(std::vector<Rect>& boxes, float width, float height) {
    // Only boxes that reach the bottom edge can make a band along it.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [height](const Rect& b) { return b.yMax() < height || b.width <= 0; }),
                boxes.end());
    std::sort(boxes.begin(), boxes.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    float reach = 0, top = 0;
    bool any = false;
    for (const Rect& b : boxes) {
        if (reach >= width) break;
        if (b.xMax() <= reach) continue;
        if (b.x > reach) return std::nullopt;  // a gap (boxes that only meet count as touching)
        reach = b.xMax();
        top = any ? std::max(top, b.y) : b.y;
        any = true;
    }
    if (!any || reach < width) return std::nullopt;
    return std::max(top, 0.0f);
}

ScreenLayer::ScreenLayer() : serial_(render_detail::NextSerial()) {
    ScreenList().Add(this, slot_);
}
ScreenLayer::ScreenLayer(const ScreenLayer& o)
    : Component(o), sortingOrder(o.sortingOrder), serial_(render_detail::NextSerial()) {
    ScreenList().Add(this, slot_);
}
ScreenLayer::~ScreenLayer() {
    ScreenList().Remove(this, slot_);
}

std::vector<ScreenLayer*> ScreenLayer::ActiveInDrawOrder() {
    std::vector<ScreenLayer*> out;
    // The same filter as for world renderers, plus the layer's own say on whether it belongs to
    // this pass.
    for (ScreenLayer* l : ScreenList().items())
        if (Drawable(l) && l->drawsInScreenPass()) out.push_back(l);
    std::sort(out.begin(), out.end(), [](const ScreenLayer* a, const ScreenLayer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->creationSerial() < b->creationSerial();
    });
    return out;
}

}  // namespace rov
