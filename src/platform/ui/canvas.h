#pragma once
// Screen-space UI: canvases, rectangle transforms, groups, masks and the Graphic base.
//
// Spaces:
//  - local: a RectTransform's own space in reference units, y up, origin at its pivot;
//    rect() is its rectangle there.
//  - canvas (reference units): y up, (0,0) at the canvas's bottom left; the canvas is
//    screenWidth/scale x 1080 units, scale = screenHeight / 1080 (scaled by height). At 16:9 that
//    is exactly 1920x1080; other aspect ratios widen or narrow the canvas equally on both sides,
//    so the reference centre stays at the screen centre. A canvas with a minimumWidth scales down
//    on narrow screens so it keeps at least that width (and gets taller than 1080 units).
//  - screen: pixels, origin at the top left, y down (what Graphics draws in).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/screen_layer.h"
#include "platform/ui/affine.h"

namespace rov {

class Canvas;
class CanvasGroup;
class Graphic;

// A list of listeners, called in the order they were added. Safe against listeners that add
// or remove listeners, or destroy the sender, while it runs.
template <typename... A>
class UIEvent {
  public:
    using Listener = std::function<void(A...)>;
    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke(A... args) const {
        auto copy = listeners_;
        for (auto& fn : copy)
            if (fn) fn(args...);
    }

  private:
    std::vector<Listener> listeners_;
};

class RectTransform : public Component {
    ROV_COMPONENT(RectTransform)
  public:
    // Fractions of the parent rectangle the corners hang from; equal values make a fixed-size
    // rectangle placed relative to that point.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // The point (fraction of the own rectangle) that sits at the anchored position and that
    // scale and rotation (from the Transform) act about.
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    // Size minus the anchors' span.
    Vector2 sizeDelta{100, 100};

    // The rectangle in local space (origin at the pivot).
    Rect rect() const;
    Vector2 size() const;
    // Where the pivot sits in the parent's local space.
    Vector2 localPivotPosition() const;
    Affine2 localToCanvas() const;
    Affine2 localToScreen() const;
    // Corners in canvas reference units: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector2 out[4]) const;
    // Bounding box in canvas reference units (y up, bottom-left origin).
    Rect worldRect() const;
    // Bounding box in screen pixels (y down, top-left origin).
    Rect screenRect() const;
    Vector2 screenCenter() const;
    bool ContainsScreenPoint(Vector2 screenPx) const;
    std::optional<Vector2> ScreenToLocal(Vector2 screenPx) const;
    Canvas* canvas() const;

    // Edge offsets from the anchors, as an editor shows them for stretched rectangles.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsets(Vector2 offsetMinValue, Vector2 offsetMaxValue);
    // Sets sizeDelta so the rectangle gets this size along x (0) or y (1) with its anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Stretch over the whole parent with insets (left, bottom, right, top).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Fixed size hanging from one anchor point, pivot at the same fraction unless given.
    void Place(Vector2 anchor, Vector2 position, Vector2 sizeValue, std::optional<Vector2> pivotValue = {});

    // The size of the parent space (the canvas for a root object).
    Vector2 parentSize() const;
};

// Multiplies alpha into everything below it and can make that whole subtree non-interactable
// or transparent to pointers.
class CanvasGroup : public Component {
    ROV_COMPONENT(CanvasGroup)
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Starts a fresh chain instead of multiplying with groups above.
    bool ignoreParentGroups = false;
};

// Clips the drawing of its children (and pointer hits on them) to its own rectangle's screen box.
class RectMask : public Component {
    ROV_COMPONENT(RectMask)
};

// Mixin of components that tidy up positions or visuals right before the canvas draws or is
// hit-tested (layout groups, sliders, button tints). Called parents first.
class CanvasLayoutHook {
  public:
    virtual ~CanvasLayoutHook() = default;
    virtual void OnCanvasLayout() = 0;
};

// Everything a graphic needs to draw itself.
struct UIDrawContext {
    Graphics& g;
    Affine2 toScreen;    // local -> screen pixels
    Rect localRect;      // rectangle in local space
    float alpha = 1.0f;  // product of CanvasGroup alphas
};

// Base of everything a canvas draws; a Graphic with raycastTarget is what pointers hit.
class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycastTarget = true;
    // A runtime multiplier set by buttons and toggles (their state colours); not saved art.
    Color tint = Color::white();

    virtual void Draw(UIDrawContext& ctx) = 0;
    // Hit test in local space; the default is the whole rectangle.
    virtual bool HitsLocal(Vector2 local, const Rect& localRect) const { return localRect.Contains(local); }
    // Adds to `key` everything of this graphic that decides its pixels (apart from where the
    // canvas puts it), so an unchanged key means unchanged pixels. False = cannot tell: the
    // graphic is drawn live every frame, and so is everything drawn after it.
    virtual bool AppendDrawKey(DrawKey& /*key*/) const { return false; }
    Color drawColor(float groupAlpha) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
    }
};

// One visited node of a canvas walk.
struct UINode {
    GameObject* go = nullptr;
    Affine2 toScreen;
    Rect localRect;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;  // screen pixels
};

class Canvas : public ScreenLayer, private DeferredDrawer {
    ROV_COMPONENT(Canvas)
  public:
    Vector2 referenceResolution{1920, 1080};
    // The canvas is scaled by height, except that it never gets narrower than this many reference
    // units: on squarer screens it shrinks evenly instead (0 = scaled by height only). Elements
    // anchored to the edges keep their room; circles stay round.
    float minimumWidth = 0;

    void DrawScreen(Graphics& g) override;
    bool drawsInScreenPass() const override { return isRootCanvas(); }

    bool isRootCanvas() const;
    // Screen pixels per reference unit.
    float scaleFactor() const;
    // Canvas size in reference units.
    Vector2 size() const;
    // canvas (reference units, y up) -> screen pixels (y down)
    Affine2 canvasToScreen() const;

    // Active nodes of this canvas in draw order (parents before children, earlier siblings
    // first). Runs the layout hooks first unless told not to.
    std::vector<UINode> Walk(bool runLayout = true) const;
    void RunLayout() const;

    // The topmost raycast-target graphic under a screen point on this canvas, or null.
    Graphic* RaycastGraphic(Vector2 screenPx, const UINode** nodeOut = nullptr) const;

    // The output size every canvas lays itself out for; updated by each draw, settable when
    // nothing draws (headless runs without pictures, tests).
    static void SetScreenSize(int width, int height);
    static int screenWidth();
    static int screenHeight();
    // Brings every root canvas's layout up to date.
    static void ForceUpdateCanvases();
    // Active root canvases, topmost first (higher sortingOrder first, then later ones first).
    static std::vector<Canvas*> RootCanvasesTopFirst();

  private:
    // One graphic of the last draw, as the frame cache may ask for it later in the frame.
    struct DrawItem {
        Graphic* graphic;
        Affine2 toScreen;
        Rect localRect;
        float alpha;
        std::optional<Rect> clip;
    };
    void DrawDeferred(Graphics& g, int item) override;
    mutable std::vector<UINode> scratch_;
    std::vector<DrawItem> items_;
};

// UI-space helpers shared by widgets.
namespace ui {
// The own-space layout of an object under a parent space.
struct Space {
    Affine2 toCanvas;
    Rect rect;
};
Space SpaceOf(const Transform* t);
// Creates an object with a RectTransform under `parent` (a canvas or another UI object).
GameObject* CreateUIObject(const std::string& name, Transform* parent);
RectTransform* RectOf(GameObject* go);
// Effective interactable flag from the CanvasGroups above an object (and the object's own).
bool GroupsAllowInteraction(const GameObject* go);
}  // namespace ui

}  // namespace rov
