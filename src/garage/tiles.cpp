/*
 * Decides which vehicle, character or level is chosen in the garage and shows that choice. A tap
 * or a swipe ends in SelectDeselect::AlterSelection, which stores the id in the SelectorManager
 * and in Prefs if the item is owned, then enlarges the tile and shrinks its siblings.
 * GarageCarousel turns a page number into that call, and the tile in turn sends its carousel to
 * its own page. Tile ids count from 1 while pages and list indexes count from 0, hence the many
 * steps of one. DeriveTileWiring fills in the ids, types and sibling lists that the selection code
 * relies on.
 */
#include "garage/tiles.h"

#include <cctype>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "garage/buyable_items.h"
#include "garage/garage_common.h"
#include "garage/upgrades.h"
#include "platform/core/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "profile/selector_manager.h"
#include "profile/vehicle_mapping.h"

namespace rov {

namespace {

// A type other than the two named ones, the empty string included, gets the level count.
int TileCount(const std::string& type) {
    return type == "Vehicle" ? VariablesNamespace::NUMBEROFVEHICLES
                             : (type == "Character" ? VariablesNamespace::NUMBEROFCHARACTERS
                                                    : VariablesNamespace::NUMBEROFLEVELS);
}

// Depth-first search that tests the root itself before its children and returns the first exact
// match, so "Vehicle1" does not find "Vehicle10". A null root gives null.
GameObject* FindBelow(Transform* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->gameObject()->name == name) return root->gameObject();
    for (Transform* c : root->children())
        if (GameObject* g = FindBelow(c, name)) return g;
    return nullptr;
}

}  // namespace

GarageCarousel* SelectDeselect::Carousel() const {
    if (carousel) return carousel.get();
    return GetComponentInParent<GarageCarousel>();
}

// The stored skin number is used directly as an index into `sprites`. The id check comes first
// because `vehicleSkin` is indexed by id - 1, and the default id of -2 would fall outside it.
void SelectDeselect::ShowSkin() {
    SelectorManager* s = garage::Selector();
    if (!s || !image || id < 1 || id > static_cast<int>(s->vehicleSkin.size())) return;
    const int skin = s->vehicleSkin[static_cast<size_t>(id - 1)];
    // A stored skin the tile has no picture for keeps the current one.
    if (skin >= 0 && skin < static_cast<int>(sprites.size()) && sprites[static_cast<size_t>(skin)])
        image->sprite = sprites[static_cast<size_t>(skin)];
}

// Restores the stored choice when the scene opens. The tile whose id matches the selector takes
// the selected look and shrinks its siblings; the others only hide their price boxes. Without a
// selector, vehicleID counts as 0, the same as no vehicle bought.
void SelectDeselect::Start() {
    SelectorManager* s = garage::Selector();
    const int vehicleID = s ? s->vehicleID : 0;
    if (type == "Vehicle") {
        isSelected = vehicleID == id;
        ShowSkin();
    } else if (type == "Character") {
        isSelected = s && s->characterID == id;
    } else if (type == "Level") {
        isSelected = s && s->levelID == id;
    } else if (type.empty()) {
        isSelected = false;
    }
    if (isSelected) {
        UpScale(mainTransform.get());
        UpScale(mainObject.get());
        isSelected = true;
        garage::SetActive(mainBox.get(), true);
        for (auto& o : secondaryObjects) {
            if (!o) continue;
            // The sibling is listed by its tap target, which sits below the tile, so the search
            // goes upwards to reach the component that holds the flag.
            auxSelectDeselect = o->GetComponentInParent<SelectDeselect>();
            if (auxSelectDeselect) auxSelectDeselect->isSelected = false;
        }
        for (auto& t : secondaryTransforms) DownScale(t.get());
    } else if (vehicleID != 0) {
        // Before the first vehicle is bought every box stays as authored, so all prices show.
        garage::SetActive(mainBox.get(), false);
    }
}

// The skin can change while the garage is open, so the chosen vehicle's tile reads it again on
// each update. Tiles of other vehicles keep the picture they have.
void SelectDeselect::Update() {
    if (type != "Vehicle") return;
    SelectorManager* s = garage::Selector();
    if (s && s->vehicleID == id) ShowSkin();
}

// An owned item becomes the stored choice; one not owned is only shown as selected, with its price
// box open. The stored choice is written before the visual step, since that step returns early
// when the tile is already selected.
void SelectDeselect::AlterSelection(const std::string& /*nickname*/) {
    SelectorManager* s = garage::Selector();
    if (!type.empty() && s) {
        if (type == "Vehicle") {
            // Ownership goes by the profile's vehicle number, while the selector and Prefs store
            // the tile number. The two can differ, so they must not be swapped here.
            if (garage::OwnsVehicleIndex(newPlayerVehicleID - 1)) {
                s->vehicleID = id;
                Prefs::SetInt("vehicleID", id);
                if (id >= 1 && id <= static_cast<int>(s->vehicleSkin.size()))
                    Prefs::SetInt(SelectorManager::SkinKey(id - 1),
                                  s->vehicleSkin[static_cast<size_t>(id - 1)]);
                AlterSelection();
            } else {
                garage::SetActive(mainBox.get(), true);
                AlterSelection();
            }
        } else if (type == "Character" || type == "Level") {
            const bool character = type == "Character";
            const bool owned =
                character ? garage::OwnsCharacterIndex(id - 1) : garage::OwnsLevelIndex(id - 1);
            if (owned) {
                (character ? s->characterID : s->levelID) = id;
                Prefs::SetInt(character ? "characterID" : "levelID", id);
            } else {
                // Selected on screen only: the stored choice stays, the price box offers the item.
                garage::SetActive(mainBox.get(), true);
            }
            AlterSelection();
        }
    }
    // Brings a tapped tile to the front; after a swipe it names the page the swipe ended on when
    // selectors are in tile order.
    if (GarageCarousel* c = Carousel()) c->GoToPage(id - 1);
}

void SelectDeselect::AlterSelection() {
    // Tapping the selected tile again leaves pending purchases and sibling boxes alone.
    if (isSelected) return;
    if (cancelButton) cancelButton->OnClick();
    const int n = TileCount(type);
    // A first tap on another item's price may still await its confirmation. Clearing `buying` on
    // the items of this type, inactive ones included, stops that purchase from carrying over to
    // the new selection.
    for (BuyableItem* item : FindObjectsOfType<BuyableItem>(true)) {
        const std::string& name = item->gameObject()->name;
        for (int k = 1; k <= n; ++k)
            if (name == type + std::to_string(k)) item->buying = false;
    }
    UpScale(mainTransform.get());
    UpScale(mainObject.get());
    isSelected = true;
    for (auto& o : secondaryObjects) {
        if (!o) continue;
        auxSelectDeselect = o->GetComponentInParent<SelectDeselect>();
        // Without this the sibling would still count as selected, and a later tap on it would stop
        // at the early return above.
        if (auxSelectDeselect) auxSelectDeselect->isSelected = false;
    }
    for (auto& t : secondaryTransforms) DownScale(t.get());
    for (auto& b : secondaryBoxes) garage::SetActive(b.get(), false);
}

void SelectDeselect::UpScale(GameObject* object) const {
    if (object) object->transform()->localScale = {scale, scale, scale};
}

// The shrunken size derives from the tile's own scale: with the defaults, 1.0 * 0.6 = 0.6.
void SelectDeselect::DownScale(GameObject* object) const {
    const float s = scale * scaleMultiplier;
    if (object) object->transform()->localScale = {s, s, s};
}

// Works on tiles marked isSelectionsPanel and depends on the naming scheme: the first letter gives
// the type and the digits give the id, so "Vehicle12" becomes type "Vehicle", id 12. The sibling
// lists are cleared first, so a second run does not double them.
void SelectDeselect::DeriveTileWiring(Transform* root) {
    if (!root) return;
    for (SelectDeselect* tile : root->gameObject()->GetComponentsInChildren<SelectDeselect>(true)) {
        if (!tile->isSelectionsPanel) continue;
        const std::string& name = tile->gameObject()->name;
        std::string digits;
        for (char c : name)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        // std::stoi throws on an empty string and on a number too large for int; one to three
        // digits avoid both.
        if (digits.empty() || digits.size() > 3) continue;
        tile->id = std::stoi(digits);
        switch (name.empty() ? '\0' : name[0]) {
            case 'V':
                tile->type = "Vehicle";
                break;
            case 'C':
                tile->type = "Character";
                break;
            case 'L':
                tile->type = "Level";
                break;
            default:
                break;
        }
        // A name with another first letter keeps the type already set on the tile; with none set
        // there is nothing to search for.
        if (tile->type.empty()) continue;
        const std::string& type = tile->type;
        const int n = TileCount(type);
        tile->newPlayerVehicleID = type == "Vehicle" ? VehicleMapping::ProfileVehicle(tile->id) : 0;
        tile->mainObject = FindBelow(root, "Button" + type + std::to_string(tile->id));
        tile->mainTransform = tile->gameObject();
        tile->mainBox = FindBelow(root, "Box" + type + std::to_string(tile->id));
        tile->secondaryObjects.clear();
        tile->secondaryTransforms.clear();
        tile->secondaryBoxes.clear();
        BuyableItem* item = tile->GetComponent<BuyableItem>();
        if (item) {
            item->id = tile->id;
            item->type = type;
            item->newPlayerVehicleID = VehicleMapping::ProfileVehicle(tile->id);
            item->otherButtons.clear();
        }
        // The other tiles in ascending order; the last slot is then the highest other number.
        for (int k = 1; k <= n; ++k) {
            if (k == tile->id) continue;
            const std::string num = std::to_string(k);
            // An object that is not found is still added, as null, which keeps the three lists in
            // step. With four tiles, tile 2 gets slots for 1, 3 and 4, in that order.
            tile->secondaryObjects.push_back(FindBelow(root, fmt::format("Button{}{}", type, num)));
            GameObject* visual = FindBelow(root, type + num);
            tile->secondaryTransforms.push_back(visual);
            tile->secondaryBoxes.push_back(FindBelow(root, fmt::format("Box{}{}", type, num)));
            if (item) item->otherButtons.push_back(visual ? visual->GetComponent<BuyableItem>() : nullptr);
        }
    }
}

// ------------------------------------------------------------------------------------------------

namespace garage {

// Sets a fixed size instead of multiplying the current one, so repeated presses do not add up.
void Selectable::UpScale() {
    transform()->localScale = {scaleMultiplier, scaleMultiplier, scaleMultiplier};
}

// Goes back to 1, not to the size the button had before the press.
void Selectable::DownScale() {
    transform()->localScale = {1, 1, 1};
}

void Selectable::Start() {
    Button* b = GetComponent<Button>();
    if (!b) return;
    // The listeners live on the button, so they hold a Ref and test it before use instead of
    // capturing a bare `this`.
    Ref<Selectable> self = this;
    b->onPointerDown.AddListener([self] {
        if (self) self->UpScale();
    });
    b->onPointerUp.AddListener([self] {
        if (self) self->DownScale();
    });
}

}  // namespace garage

// ------------------------------------------------------------------------------------------------

float GarageCarousel::PageStepFactor(const std::string& t) {
    if (t == "VEHICLE") return 0.6f;
    if (t == "CHARACTER") return 0.5f;
    if (t == "LEVEL") return 0.63f;
    if (t == "SHOP") return 0.39f;
    return 1.0f;
}

PagedScroll* GarageCarousel::Paging() const {
    return GetComponent<PagedScroll>();
}

// Spaces the pages by width * f, so neighbours show beside the current one when f is below 1. For
// "VEHICLE" with width 1000 and four pages, the content is 4000 wide, page 0 sits at 1000 - 2000 =
// -1000, page 1 at -400, and pageStep is 600. firstPagePosition is 2000 - 1000 = 1000, the exact
// opposite of page 0's position, so moving the content there centres that page. Change the tile
// formula and the paging values together.
void GarageCarousel::Layout() {
    PagedScroll* paging = Paging();
    ScrollRect* scroll = GetComponent<ScrollRect>();
    if (!paging || !scroll || !scroll->content) return;
    RectTransform* view = scroll->viewport ? scroll->viewport.get() : GetComponent<RectTransform>();
    if (!view) return;
    const float width = std::floor(view->size().x);
    const float n = static_cast<float>(pages.size());
    const float f = PageStepFactor(scrollType);
    RectTransform* content = scroll->content.get();
    content->Place({0.5f, 0.5f}, {0, content->anchoredPosition.y}, {n * width, content->size().y});
    for (size_t i = 0; i < pages.size(); ++i) {
        // A missing page keeps its slot, so the pages after it do not move up.
        if (!pages[i]) continue;
        RectTransform* tile = pages[i].get();
        tile->anchorMin = tile->anchorMax = {0.5f, 0.5f};
        tile->anchoredPosition.x = width + static_cast<float>(i) * width * f - (n * width) / 2;
    }
    paging->horizontal = true;
    paging->pageCount = static_cast<int>(pages.size());
    paging->pageStep = width * f;
    paging->firstPagePosition = n * width / 2 - width;
    paging->fastSwipeTime = fastSwipeTime;
    paging->fastSwipeDistance = fastSwipeDistance;
    paging->decelerationRate = decelerationRate;
}

// Ids become pages by subtracting 1. With nothing chosen, id 0 gives -1, which Start raises to 0.
// The shop opens on its second page.
int GarageCarousel::StartingPage() const {
    SelectorManager* s = garage::Selector();
    if (scrollType == "VEHICLE") return s ? s->vehicleID - 1 : 0;
    if (scrollType == "CHARACTER") return s ? s->characterID - 1 : 0;
    if (scrollType == "LEVEL") return s ? s->levelID - 1 : 0;
    if (scrollType == "SHOP") return 1;
    return startingPage;
}

// Layout has to run first: it gives the paging its page count, step and first position, which the
// jump to the starting page needs.
void GarageCarousel::Start() {
    Layout();
    PagedScroll* paging = Paging();
    if (!paging) return;
    paging->startingPage = std::max(0, StartingPage());
    paging->SetPageImmediately(paging->startingPage);
    // Keeps a repeated Start from adding a second listener, which would handle each swipe twice.
    if (!hooked_) {
        hooked_ = true;
        Ref<GarageCarousel> self = this;
        paging->onPageChangedBySwipe.AddListener([self](int page) {
            if (self) self->OnSwipe(page);
        });
    }
}

int GarageCarousel::currentPage() const {
    PagedScroll* paging = Paging();
    return paging ? paging->currentPage() : 0;
}

void GarageCarousel::GoToPage(int page) {
    if (PagedScroll* paging = Paging()) paging->GoToPage(page);
}

// OnSwipe is called directly because the listener added in Start is tied to swipes. It gets the
// page the paging reports after the move, not the sum computed here.
void GarageCarousel::Turn(int delta) {
    PagedScroll* paging = Paging();
    if (!paging) return;
    paging->GoToPage(paging->currentPage() + delta);
    OnSwipe(paging->currentPage());
}

// Selects the tile of the page now showing. A page without a selector changes no selection, but
// the cancel button is still clicked, for the shop as well.
void GarageCarousel::OnSwipe(int page) {
    const bool vehicle = scrollType == "VEHICLE";
    if (vehicle || scrollType == "CHARACTER" || scrollType == "LEVEL") {
        if (page >= 0 && page < static_cast<int>(selectors.size()) && selectors[static_cast<size_t>(page)]) {
            const std::string kind =
                vehicle ? "Vehicle" : (scrollType == "CHARACTER" ? "Character" : "Level");
            selectors[static_cast<size_t>(page)]->AlterSelection(kind + std::to_string(page + 1));
        }
        // An upgrade button skips its own refresh while `buying` is set. Clearing it lets the next
        // Update price the part again and drop a confirmation begun for the previous vehicle.
        if (vehicle)
            for (auto& b : upgradeButtons)
                if (b) b->buying = false;
    }
    if (cancelButton) cancelButton->OnClick();
}

}  // namespace rov
