/*
 * Lays out a tree of UI objects and draws or hit-tests it. Layout composes spaces: SpaceOf climbs
 * from one object to its root canvas, while Visit goes down the whole tree, and both place
 * children through ChildSpace, so a queried rectangle agrees with the drawn one. Walk runs the
 * layout hooks and then Visit, giving a flat list in draw order; DrawScreen goes through it
 * forwards and RaycastGraphic backwards. Both keep that list in scratch_, so each replaces what
 * the other left there. All scales derive from one shared screen size, which has to be set before
 * a walk.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace rov {
namespace {

// Output size in pixels, shared by all canvases. SetScreenSize is the only writer and refuses
// sizes that are not positive, which keeps the scales divided by below from being zero.
int gScreenW = 1920, gScreenH = 1080;

const float kDefaultRefHeight = 1080.0f;

// A disabled canvas counts as absent: its object is then laid out as an ordinary child of whatever
// lies above it.
Canvas* EnabledCanvasOn(const GameObject* go) {
    for (Canvas* c : go->GetComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}

// The space of an object when its parent's space is known.
ui::Space ChildSpace(const ui::Space& parent, const Transform* t) {
    const GameObject* go = t->gameObject();
    ui::Space s;
    Vector2 scale{t->localScale.x, t->localScale.y};
    if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
        Vector2 ps{parent.rect.width, parent.rect.height};
        Vector2 pmin{parent.rect.x, parent.rect.y};
        // Anchors are fractions of the parent rectangle, offset by its corner because the parent's
        // origin is its pivot. Example: parent {-960, -540, 1920, 1080}, anchors (0,0) to (1,0),
        // sizeDelta (-40, 100), pivot (0.5, 0) and anchoredPosition (0, 20) give a size of 1880 x
        // 100 with the pivot at (0, -520).
        Vector2 aMin{pmin.x + ps.x * rt->anchorMin.x, pmin.y + ps.y * rt->anchorMin.y};
        Vector2 aMax{pmin.x + ps.x * rt->anchorMax.x, pmin.y + ps.y * rt->anchorMax.y};
        Vector2 size = (aMax - aMin) + rt->sizeDelta;
        Vector2 pos{aMin.x + (aMax.x - aMin.x) * rt->pivot.x + rt->anchoredPosition.x,
                    aMin.y + (aMax.y - aMin.y) * rt->pivot.y + rt->anchoredPosition.y};
        // The pivot becomes the local origin, so the rotation and scale in the matrix below turn
        // and grow the rectangle about it.
        s.rect = Rect{-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
        s.toCanvas = parent.toCanvas * Affine2::TRS(pos, t->localRotation, scale);
    } else {
        // A plain object inside a canvas passes its parent's rectangle on.
        s.rect = parent.rect;
        s.toCanvas =
            parent.toCanvas * Affine2::TRS({t->localPosition.x, t->localPosition.y}, t->localRotation, scale);
    }
    return s;
}

// The root's own position, rotation and scale are not used; the screen alone decides its place.
// The translation puts the bottom left corner at canvas (0,0): with 1920 x 1080 and a centred
// pivot the rectangle starts at (-960, -540) and is moved by (960, 540).
ui::Space RootCanvasSpace(const Canvas* canvas) {
    Vector2 size = canvas->size();
    Vector2 pivot{0.5f, 0.5f};
    if (auto* rt = canvas->GetComponent<RectTransform>()) pivot = rt->pivot;
    ui::Space s;
    s.rect = Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    s.toCanvas = Affine2::Translate({pivot.x * size.x, pivot.y * size.y});
    return s;
}

// Objects outside any canvas measure themselves against a full-screen space.
ui::Space DetachedSpace() {
    // The height is fixed at 1080 units and only the width follows the screen: 1280 x 720 gives
    // 1920 units, 2560 x 1080 gives 2560.
    float scale = gScreenH / kDefaultRefHeight;
    ui::Space s;
    s.rect = Rect{0, 0, gScreenW / scale, kDefaultRefHeight};
    return s;
}

// A null first argument means "no clip yet". Rectangles that don't meet give an empty rectangle,
// not null, since null would lift the clipping: x ranges 0..100 and 150..200 yield width max(0,
// -50) = 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Checking activeSelf is enough because the descent stops at the first inactive object.
void RunLayoutFrom(GameObject* go) {
    if (!go->activeSelf()) return;
    // Hooks may add components while they run, so the loop goes over a copy of the pointers. The
    // enabled and destroy marks are read just before each call, so a hook can still switch off a
    // later one.
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (Component* c : comps)
        if (auto* hook = dynamic_cast<CanvasLayoutHook*>(c); hook && c->enabled() && !c->markedForDestroy())
            hook->OnCanvasLayout();
    // Copied after this object's hooks have run: children they created are laid out in this pass,
    // and hooks further down can change the child list without disturbing the loop.
    std::vector<Transform*> kids = go->transform()->children();
    for (Transform* k : kids) RunLayoutFrom(k->gameObject());
}

// What a node hands down to its children. Each level changes its own copy, so siblings don't
// affect one another.
struct Inherited {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocks = true;
    std::optional<Rect> clip;
};

// Appends the object before its children, so the order of the list is the drawing order. The
// caller must have checked that the starting object is active; only children are tested here. A
// nested canvas gets no special treatment and is placed in the root's units.
void Visit(GameObject* go, const ui::Space& space, const Inherited& in, const Affine2& canvasToScreen,
           std::vector<UINode>& out) {
    Inherited mine = in;
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Groups on one object apply in component order. Two groups of 0.5 give 0.25; one that
        // ignores its parents replaces the value reached so far. The clip is not a group setting
        // and survives such a reset.
        if (g->ignoreParentGroups) {
            mine.alpha = g->alpha;
            mine.interactable = g->interactable;
            mine.blocks = g->blocksRaycasts;
        } else {
            mine.alpha *= g->alpha;
            mine.interactable = mine.interactable && g->interactable;
            mine.blocks = mine.blocks && g->blocksRaycasts;
        }
    }
    UINode node;
    node.go = go;
    node.toScreen = canvasToScreen * space.toCanvas;
    node.localRect = space.rect;
    // Only the node's value is clamped, while the raw product goes on down: under a group of 2, a
    // child group of 0.5 comes out at 1, not 0.5.
    node.alpha = Mathf::Clamp01(mine.alpha);
    node.interactable = mine.interactable;
    node.blocksRaycasts = mine.blocks;
    // The node takes the clip from above, not its own mask's, so a mask never cuts graphics on its
    // own object. The mask narrows only what the children inherit.
    node.clip = in.clip;
    out.push_back(node);
    if (auto* mask = go->GetComponent<RectMask>(); mask && mask->enabled())
        mine.clip = Intersect(in.clip, BoundsOf(node.toScreen, space.rect));
    for (Transform* child : go->transform()->children()) {
        GameObject* cg = child->gameObject();
        if (!cg->activeSelf() || cg->markedForDestroy()) continue;
        Visit(cg, ChildSpace(space, child), mine, canvasToScreen, out);
    }
}

}  // namespace

// ---- RectTransform ---------------------------------------------------------------------------

namespace ui {
// The recursion ends at an enabled root canvas or, without one, at the detached space. Nothing is
// cached: each call recomputes the whole chain, so results follow field changes at once but cost
// grows with depth.
Space SpaceOf(const Transform* t) {
    const GameObject* go = t->gameObject();
    if (Canvas* c = EnabledCanvasOn(go); c && c->isRootCanvas()) return RootCanvasSpace(c);
    Space parent = t->parent() ? SpaceOf(t->parent()) : DetachedSpace();
    return ChildSpace(parent, t);
}

GameObject* CreateUIObject(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

// Adding the component changes how ChildSpace places the object: from then on anchors and
// anchoredPosition count instead of localPosition.
RectTransform* RectOf(GameObject* go) {
    if (!go) return nullptr;
    if (auto* rt = go->GetComponent<RectTransform>()) return rt;
    return go->AddComponent<RectTransform>();
}

// Climbs to the top of the hierarchy, past canvases too. A group that ignores its parents ends the
// climb only after all groups on its object have been asked, so its own interactable flag still
// counts.
bool GroupsAllowInteraction(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}
}  // namespace ui

Rect RectTransform::rect() const {
    return ui::SpaceOf(transform()).rect;
}
Vector2 RectTransform::size() const {
    Rect r = rect();
    return {r.width, r.height};
}

Vector2 RectTransform::parentSize() const {
    const Transform* p = transform()->parent();
    ui::Space s = p ? ui::SpaceOf(p) : DetachedSpace();
    return {s.rect.width, s.rect.height};
}

// Repeats the position formula of ChildSpace; the two must change together or this stops matching
// where the object is drawn.
Vector2 RectTransform::localPivotPosition() const {
    const Transform* p = transform()->parent();
    ui::Space ps = p ? ui::SpaceOf(p) : DetachedSpace();
    Vector2 size{ps.rect.width, ps.rect.height};
    Vector2 aMin{ps.rect.x + size.x * anchorMin.x, ps.rect.y + size.y * anchorMin.y};
    Vector2 aMax{ps.rect.x + size.x * anchorMax.x, ps.rect.y + size.y * anchorMax.y};
    return {aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
            aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
}

Affine2 RectTransform::localToCanvas() const {
    return ui::SpaceOf(transform()).toCanvas;
}

// Keeps climbing after a match, so the outermost enabled canvas wins. That is the root canvas at
// which SpaceOf stops, so localToScreen combines matrices of the same canvas.
Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) found = c;
    return found;
}

Affine2 RectTransform::localToScreen() const {
    Canvas* c = canvas();
    Affine2 toScreen;
    if (c) {
        toScreen = c->canvasToScreen();
    } else {
        // Must be the same scale as in DetachedSpace, since localToCanvas measures in those units
        // when there is no canvas.
        float s = gScreenH / kDefaultRefHeight;
        toScreen = Affine2{s, 0, 0, -s, 0, static_cast<float>(gScreenH)};
    }
    return toScreen * localToCanvas();
}

// Maps each corner separately, so a rotated rectangle stays rotated here, while worldRect returns
// the box around it.
void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    ui::Space s = ui::SpaceOf(transform());
    const Rect& r = s.rect;
    out[0] = s.toCanvas.Apply({r.x, r.y});
    out[1] = s.toCanvas.Apply({r.x, r.yMax()});
    out[2] = s.toCanvas.Apply({r.xMax(), r.yMax()});
    out[3] = s.toCanvas.Apply({r.xMax(), r.y});
}

Rect RectTransform::worldRect() const {
    ui::Space s = ui::SpaceOf(transform());
    return BoundsOf(s.toCanvas, s.rect);
}

Rect RectTransform::screenRect() const {
    return BoundsOf(localToScreen(), rect());
}

Vector2 RectTransform::screenCenter() const {
    return localToScreen().Apply(rect().center());
}

// Gives nothing when the matrix has no inverse, for instance when a scale of zero has flattened
// the object.
std::optional<Vector2> RectTransform::ScreenToLocal(Vector2 screenPx) const {
    auto inv = localToScreen().Inverse();
    if (!inv) return std::nullopt;
    return inv->Apply(screenPx);
}

// Tests in local space, so rotation is followed exactly. Masks and groups are not considered;
// RaycastGraphic does that.
bool RectTransform::ContainsScreenPoint(Vector2 screenPx) const {
    auto local = ScreenToLocal(screenPx);
    return local && rect().Contains(*local);
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}
// Inverse of offsetMin and offsetMax. sizeDelta has to be set first because the position is
// derived from it: offsets 10 and -20 with pivot 0.5 give sizeDelta -30 and position 10 - 15 = -5.
void RectTransform::SetOffsets(Vector2 mn, Vector2 mx) {
    sizeDelta = mx - mn;
    anchoredPosition = {mn.x + sizeDelta.x * pivot.x, mn.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float value) {
    // Uses the parent's size at this moment; with spread anchors a later parent resize changes the
    // result again. Example: parent 800 wide, anchors 0 to 1 and value 300 store -500.
    Vector2 ps = parentSize();
    if (axis == 0)
        sizeDelta.x = value - ps.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = value - ps.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Right and top are negated so that positive insets on all four sides move the edges inwards.
    SetOffsets({left, bottom}, {-right, -top});
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 sizeValue,
                          std::optional<Vector2> pivotValue) {
    anchorMin = anchorMax = anchor;
    // With the default pivot, anchor (1,1) and position (-20, -20) put the top right corner 20
    // units inside the parent's.
    pivot = pivotValue.value_or(anchor);
    anchoredPosition = position;
    sizeDelta = sizeValue;
}

// ---- Canvas ----------------------------------------------------------------------------------

void Canvas::SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        gScreenW = width;
        gScreenH = height;
    }
}
int Canvas::screenWidth() {
    return gScreenW;
}
int Canvas::screenHeight() {
    return gScreenH;
}

// Looks only at ancestors, not at whether this canvas is itself enabled; callers that care test
// that separately.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (EnabledCanvasOn(t->gameObject())) return false;
    return true;
}

float Canvas::scaleFactor() const {
    float refH = referenceResolution.y > 0 ? referenceResolution.y : kDefaultRefHeight;
    float s = gScreenH / refH;
    // Example: 1080 x 1080 pixels with minimumWidth 1440 gives min(1, 0.75) = 0.75, so size()
    // becomes 1440 x 1440.
    if (minimumWidth > 0) s = std::min(s, gScreenW / minimumWidth);
    return s;
}

Vector2 Canvas::size() const {
    float s = scaleFactor();
    return {gScreenW / s, gScreenH / s};
}

Affine2 Canvas::canvasToScreen() const {
    float s = scaleFactor();
    // The negative y scale and the offset by the screen height flip the axis: canvas y = 0 lands
    // on the bottom pixel edge, the canvas top on 0.
    return Affine2{s, 0, 0, -s, 0, static_cast<float>(gScreenH)};
}

void Canvas::RunLayout() const {
    RunLayoutFrom(gameObject());
}

std::vector<UINode> Canvas::Walk(bool runLayout) const {
    std::vector<UINode> out;
    if (!gameObject()->activeInHierarchy()) return out;
    // Has to come before Visit: the nodes hold finished matrices and would miss anything a hook
    // moves afterwards.
    if (runLayout) RunLayout();
    Visit(gameObject(), ui::SpaceOf(transform()), Inherited{}, canvasToScreen(), out);
    return out;
}

namespace {
bool SameClip(const std::optional<Rect>& a, const std::optional<Rect>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height));
}

// Where and how a graphic is drawn, plus the graphic's own key; a unique value when the graphic
// cannot describe itself.
uint64_t ItemKey(const Graphic* gr, const Affine2& m, const Rect& r, float alpha,
                 const std::optional<Rect>& clip) {
    // Rises with each graphic that can't describe itself, so such a key differs from the one it
    // had last frame.
    static uint64_t uncacheable = 0;
    DrawKey k;
    k.Put(gr);
    k.Put(m);
    k.Put(r);
    k.Put(alpha);
    k.Put(clip.has_value());
    if (clip) k.Put(*clip);
    if (!gr->AppendDrawKey(k)) k.Put(++uncacheable);
    return k.value;
}
}  // namespace

void Canvas::DrawScreen(Graphics& g) {
    if (!isRootCanvas()) return;
    // Must precede the walk, because scales and canvas sizes are computed from it.
    SetScreenSize(g.width(), g.height());
    scratch_ = Walk(true);
    // Draws still pending refer to indices in items_, so they have to be carried out before the
    // list is emptied.
    g.FlushDeferredOf(this);  // item numbers start again below
    items_.clear();
    const std::optional<Rect> outerClip = g.clip();
    for (const UINode& node : scratch_) {
        if (node.alpha <= 0.0f) continue;
        auto graphics = node.go->GetComponents<Graphic>();
        if (graphics.empty()) continue;
        std::optional<Rect> want = outerClip;
        if (node.clip) want = Intersect(outerClip, *node.clip);
        for (Graphic* gr : graphics) {
            if (!gr->enabled()) continue;
            // Recorded before TrackDraw is told the index, so DrawDeferred can find the item
            // whether it is drawn now or asked for later.
            items_.push_back({gr, node.toScreen, node.localRect, node.alpha, want});
            const int index = static_cast<int>(items_.size()) - 1;
            if (g.TrackDraw(ItemKey(gr, node.toScreen, node.localRect, node.alpha, want), this, index))
                DrawDeferred(g, index);
        }
    }
    // DrawDeferred leaves the clip of its last item set; the caller gets back the one it came
    // with.
    if (!SameClip(g.clip(), outerClip)) g.SetClip(outerClip);
    // items_ stays filled, as its entries may still be requested. They hold plain pointers, so the
    // graphics must outlive that.
    scratch_.clear();
}

void Canvas::DrawDeferred(Graphics& g, int item) {
    if (item < 0 || item >= static_cast<int>(items_.size())) return;
    const DrawItem& it = items_[static_cast<size_t>(item)];
    if (!SameClip(g.clip(), it.clip)) g.SetClip(it.clip);
    UIDrawContext ctx{g, it.toScreen, it.localRect, it.alpha};
    it.graphic->Draw(ctx);
}

// The last node drawn lies on top, so nodes, and the graphics within each, are searched from the
// end. The layout hooks run on each call. The clip is tested in screen pixels, the graphic in
// local units. The pointer put in nodeOut leads into scratch_ and holds only until the next
// raycast or draw of this canvas. A non-interactable node can still be returned.
Graphic* Canvas::RaycastGraphic(Vector2 p, const UINode** nodeOut) const {
    scratch_ = Walk(true);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        const UINode& node = *it;
        if (!node.blocksRaycasts || node.alpha <= 0.0f) continue;
        if (node.clip && !node.clip->Contains(p)) continue;
        auto graphics = node.go->GetComponents<Graphic>();
        if (graphics.empty()) continue;
        auto inv = node.toScreen.Inverse();
        if (!inv) continue;
        Vector2 local = inv->Apply(p);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!(*g)->enabled() || !(*g)->raycastTarget) continue;
            if ((*g)->HitsLocal(local, node.localRect)) {
                if (nodeOut) *nodeOut = &node;
                return *g;
            }
        }
    }
    return nullptr;
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : RootCanvasesTopFirst()) c->RunLayout();
}

std::vector<Canvas*> Canvas::RootCanvasesTopFirst() {
    std::vector<Canvas*> out;
    // Without a running engine there are no objects to search, so the list is empty.
    if (!Engine::TryCurrent()) return out;
    for (Canvas* c : FindObjectsOfType<Canvas>())
        if (c->enabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->creationSerial() > b->creationSerial();
    });
    return out;
}

}  // namespace rov
