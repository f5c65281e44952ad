#include "platform/input/layout_check.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "platform/input/input.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace rov::layout_check {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlap(const Rect& a, const Rect& b) {
    Rect i = Intersect(a, b);
    return i.width > kTolerance && i.height > kTolerance;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kTolerance && inner.y >= outer.y - kTolerance &&
           inner.xMax() <= outer.xMax() + kTolerance && inner.yMax() <= outer.yMax() + kTolerance;
}

// A carousel's neighbour showing its edge: at most half of it is in view (its middle at or
// past the view's edge).
bool IsPeek(const Rect& full, const Rect& visible) {
    const float kPeek = 0.5f;
    return visible.width <= full.width * kPeek + kTolerance ||
           visible.height <= full.height * kPeek + kTolerance;
}

std::string Box(const Rect& r) {
    return fmt::format("[{:.0f},{:.0f} {:.0f}x{:.0f}]", r.x, r.y, r.width, r.height);
}

bool IsAncestor(const GameObject* a, const GameObject* b) {
    return b->transform()->IsChildOf(a->transform());
}

struct Live {
    Selectable* control;
    GameObject* go;
    Rect full;  // unclipped
    Rect box;   // clipped to its scroll view
    std::optional<Rect> clip;
};

}  // namespace

Report CheckScreen() {
    Report report;
    Canvas::ForceUpdateCanvases();
    const Rect screen{0, 0, float(Canvas::screenWidth()), float(Canvas::screenHeight())};
    std::vector<UINode> nodes;
    // Draw order over all canvases, back to front: what is drawn later lies on top.
    std::map<const GameObject*, size_t> drawOrder;
    auto canvases = Canvas::RootCanvasesTopFirst();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto walked = (*it)->Walk(false);
        for (const UINode& n : walked) drawOrder[n.go] = drawOrder.size();
        nodes.insert(nodes.end(), walked.begin(), walked.end());
    }
    auto orderOf = [&drawOrder](const GameObject* go) {
        auto found = drawOrder.find(go);
        return found == drawOrder.end() ? size_t(0) : found->second;
    };

    // Controls a press can reach at some point of their box.
    std::vector<Live> live;
    for (const UINode& n : nodes) {
        if (n.alpha <= 0.01f || !n.blocksRaycasts || !n.interactable) continue;
        Selectable* s = nullptr;
        for (auto& comp : n.go->components())
            if (auto* sel = dynamic_cast<Selectable*>(comp.get()); sel && sel->enabled()) s = sel;
        if (!s || !s->IsInteractable()) continue;
        Rect full = BoundsOf(n.toScreen, n.localRect);
        Rect box = n.clip ? Intersect(full, *n.clip) : full;
        if (box.width <= kTolerance || box.height <= kTolerance) continue;  // scrolled away
        bool reached = false;
        for (int i = 1; i <= 5 && !reached; i += 2)
            for (int j = 1; j <= 5 && !reached; j += 2) {
                Vector2 p{box.x + box.width * i / 6.0f, box.y + box.height * j / 6.0f};
                reached = Input::PressTargetAt(p) == s;
            }
        if (!reached) continue;
        live.push_back({s, n.go, full, box, n.clip});
        report.controls.push_back({n.go->name, box});
    }

    for (const Live& l : live) {
        if (!Inside(l.full, screen) && !(l.clip && Inside(l.box, screen) && Inside(l.full, *l.clip)))
            report.problems.push_back(fmt::format("'{}' {} is not fully on the {}x{} screen", l.go->name,
                                                  Box(l.full), screen.width, screen.height));
        else if (l.clip && !Inside(l.full, *l.clip) && !IsPeek(l.full, l.box))
            report.problems.push_back(
                fmt::format("'{}' {} is cut by its scroll view {}", l.go->name, Box(l.full), Box(*l.clip)));
    }
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            const Live &a = live[i], &b = live[j];
            if (IsAncestor(a.go, b.go) || IsAncestor(b.go, a.go)) continue;
            // A neighbour peeking in at a carousel's edge is a preview, under the page arrows.
            if ((a.clip && IsPeek(a.full, a.box)) || (b.clip && IsPeek(b.full, b.box))) continue;
            // A control laid on another one whole (a price tag on its tile's card) is one piece;
            // controls that cover each other in part are what a finger cannot tell apart.
            if (Overlap(a.box, b.box) && !Inside(a.box, b.box) && !Inside(b.box, a.box))
                report.problems.push_back(
                    fmt::format("'{}' {} overlaps '{}' {}", a.go->name, Box(a.box), b.go->name, Box(b.box)));
        }

    // Texts a player can see: drawn, and not under something else that takes the taps there
    // (a window's dimming, a card drawn over them).
    for (const UINode& n : nodes) {
        if (n.alpha <= 0.01f) continue;
        Text* t = n.go->GetComponent<Text>();
        if (!t || !t->enabled() || t->text.empty() || t->color.a * t->tint.a <= 0.01f) continue;
        Text::ScreenFit fit = t->FitOnScreen(n.toScreen, n.localRect);
        Rect ink = n.clip ? Intersect(fit.ink, *n.clip) : fit.ink;
        if (ink.width <= kTolerance || ink.height <= kTolerance) continue;
        Vector2 centre{ink.x + ink.width / 2, ink.y + ink.height / 2};
        // Hidden under something drawn after it (a window, a panel, a card)?
        Graphic* top = Input::Raycast(centre);
        const bool covered = top && !IsAncestor(top->gameObject(), n.go) && top->gameObject() != n.go &&
                             orderOf(top->gameObject()) > orderOf(n.go);
        if (covered) continue;
        if (!fit.fits)
            report.problems.push_back(fmt::format("text '{}' (\"{}\") does not fit its box {}", n.go->name,
                                                  t->text, Box(BoundsOf(n.toScreen, n.localRect))));
        for (const Live& l : live) {
            if (IsAncestor(l.go, n.go) || IsAncestor(n.go, l.go)) continue;
            if (l.clip && IsPeek(l.full, l.box)) continue;  // a neighbour's edge under the arrows
            if (Overlap(ink, l.box) && !Inside(ink, l.box))
                report.problems.push_back(fmt::format("text '{}' (\"{}\") {} runs onto '{}' {}", n.go->name,
                                                      t->text, Box(ink), l.go->name, Box(l.box)));
        }
    }
    return report;
}

}  // namespace rov::layout_check
