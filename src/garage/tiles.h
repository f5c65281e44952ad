#pragma once
// Garage tiles and carousels: tapping or swiping changes the current selection, and the selected
// tile is shown enlarged with its siblings shrunk.
//
// A tile is built as
//   "Vehicle"+n          SelectDeselect + BuyableItem; the tile's visual (scaled)
//     "ButtonVehicle"+n  the tap target (never scaled itself)
//     "BoxVehicle"+n     the price box (BoxTemplate), while the item is not owned
// and likewise for "Character"+n and "Level"+n. The carousel (GarageCarousel) sits on the scroll
// view next to its ScrollRect and PagedScroll.
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/graphics.h"

namespace rov {

class Image;
class PagedScroll;
class RectTransform;
class BuyCancelButton;
class UpgradableVehiclePart;
class GarageCarousel;

class SelectDeselect : public Component {
    ROV_COMPONENT(SelectDeselect)
  public:
    int id = -2;
    int newPlayerVehicleID = 0;
    std::string type;
    Ref<GameObject> mainObject;
    Ref<GameObject> mainTransform;
    float scale = 1.0f;
    Ref<SelectDeselect> auxSelectDeselect;
    std::vector<Ref<GameObject>> secondaryObjects;
    std::vector<Ref<GameObject>> secondaryTransforms;
    bool isSelected = false;
    Ref<BuyCancelButton> cancelButton;
    Ref<GameObject> mainBox;
    std::vector<Ref<GameObject>> secondaryBoxes;
    bool isSelectionsPanel = true;
    Ref<Image> image;
    std::vector<SpriteRef> sprites;
    float scaleMultiplier = 0.6f;
    // The carousel this tile belongs to; the nearest one above the tile when unset.
    Ref<GarageCarousel> carousel;

    void Start() override;
    void Update() override;

    // Tap handler; `nickname` is type plus number, the tile acts on its own id and type.
    void AlterSelection(const std::string& nickname);
    // Shows this tile selected and its siblings deselected.
    void AlterSelection();
    void UpScale(GameObject* object) const;
    void DownScale(GameObject* object) const;

    // What the tile editor derives from the object names below `root`: ids, types, vehicle
    // numbers, sibling buttons, visuals and boxes, and the purchase tiles' sibling lists.
    static void DeriveTileWiring(Transform* root);

  private:
    GarageCarousel* Carousel() const;
    void ShowSkin();
};

namespace garage {
// A button decoration that grows while it is pressed. (The UI layer's control base is also
// called Selectable, hence the namespace.)
class Selectable : public Component {
    ROV_COMPONENT(Selectable)
  public:
    float scaleMultiplier = 1.2f;
    void UpScale();
    void DownScale();
    // Hooks the button on this object so a press grows it and a release shrinks it back.
    void Start() override;
};
}  // namespace garage

// The game side of a garage carousel: page layout, starting page and what a swipe selects.
class GarageCarousel : public Component {
    ROV_COMPONENT(GarageCarousel)
  public:
    // "VEHICLE", "CHARACTER", "LEVEL" or "SHOP".
    std::string scrollType;
    std::vector<Ref<SelectDeselect>> selectors;  // page order
    // The rectangles laid out as pages (the tiles; the shop's pages); page order.
    std::vector<Ref<RectTransform>> pages;
    std::vector<Ref<UpgradableVehiclePart>> upgradeButtons;  // vehicle carousel only
    Ref<BuyCancelButton> cancelButton;
    float fastSwipeTime = 0.3f;
    float fastSwipeDistance = 100.0f;
    float decelerationRate = 10.0f;
    // Used by carousels of another type.
    int startingPage = 0;

    static float PageStepFactor(const std::string& scrollType);

    void Start() override;
    // Places the pages and sets the paging for the view's current width.
    void Layout();
    int StartingPage() const;
    int currentPage() const;
    void GoToPage(int page);
    // What a swipe that ended on page `page` does (also the handler of the paging event).
    void OnSwipe(int page);
    // One page forward (+1) or back (-1), as a swipe would (the carousel's arrow buttons).
    void Turn(int delta);
    PagedScroll* Paging() const;

  private:
    bool hooked_ = false;
};

}  // namespace rov
