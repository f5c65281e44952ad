#pragma once
// The garage's widgets built in code, one function per panel, each with the object names the
// garage logic, tests and scripts look up. Each builder places its panel for a full-screen
// 1920x1080 parent (a canvas or a stretched rectangle); the returned rectangle can be moved.
// The builders may run in any order; FinishGarageWiring then links the panels to each other.
//
//   BuildCounters          "Counters": "CoinText", "GemText", "GodText", "BoostText"
//   BuildVehicleCarousel   "ScrollVehicles": "Vehicle1".."Vehicle8", "ButtonVehicle"n,
//                          "BoxVehicle"n, "ColorWheelVehicle"n, arrows "PrevVehicle"/"NextVehicle"
//   BuildUpgradeButtons    "UpgradeButtons": "UpgradeEngine", "UpgradeFuel", "UpgradeGrip",
//                          "UpgradeCancel" (in "UpgradeCancelHolder")
//   BuildTuningPanel       "TuningPanel": tags "EnginePrice", "FuelPrice", "GripPrice"; "RankEngine",
//                          "SliderEngine", "RankFuel", "SliderFuel", "RankGrip", "SliderGrip"
//   BuildCharacterPanel    "ScrollCharacters": "Character1".."Character5", "ButtonCharacter"n,
//                          "BoxCharacter"n, the driver info
//   BuildLevelPanel        "ScrollLevels": "Level1".."Level5", "ButtonLevel"n, "BoxLevel"n, the
//                          level info
//   BuildShopPanel         "ScrollShopGems" (inactive until opened): "BuyGems1".."BuyGems6",
//                          "BuyBoost", "BuyGod", "BuyCoin1".."BuyCoin6", "BuyCoinCancel" (in
//                          "BuyCoinCancelHolder"); and "ShopToggle" beside it, the UIToggle that
//                          opens the shop when something is not affordable
//   BuildPurchaseCancel    "BuyCancelHolder" with "BuyCancel", shown while a tile purchase waits
//   BuildGodWindow         "BuyGodWindow" (inactive): "BuyGodWindowBuy", "BuyGodWindowCancel"
//   AddSelectionPicture    an image showing the selected vehicle, driver or level (ImageHolder)
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/math.h"
#include "platform/ui/canvas.h"

namespace rov {

class Button;
class RectTransform;
class BuyBoost;
class BuyCancelButton;
class BuyCoin;
class BuyCoinCancel;
class BuyGod;
class BuyGodWindow;
class BuyableItem;
class CollectiblesManager;
class GarageCarousel;
class GenerateCarTunings;
class GenerateCharInfo;
class GenerateLevelInfo;
class ImageHolder;
class PowerUpVehiclePart;
class SelectDeselect;
class UIToggle;
class UpgradableVehiclePart;
class UpgradeCancelButton;

// What the builders made, for the wiring and for the scene that holds them.
struct GarageWidgets {
    Ref<CollectiblesManager> counters;
    Ref<GarageCarousel> vehicles, characters, levels, shop;
    Ref<PowerUpVehiclePart> powerUp;
    std::vector<Ref<UpgradableVehiclePart>> upgrades;  // engine, fuel, grip
    Ref<UpgradeCancelButton> upgradeCancel;
    Ref<GenerateCarTunings> tunings;
    Ref<GenerateCharInfo> characterInfo;
    Ref<GenerateLevelInfo> levelInfo;
    Ref<GameObject> characterPanel, levelPanel, shopPanel;
    Ref<UIToggle> openShop;
    Ref<BuyBoost> boost;
    Ref<BuyGod> god;
    std::vector<Ref<BuyCoin>> coinPacks;
    Ref<BuyCoinCancel> coinCancel;
    // The gem packs sold for money; their purchases are started by the in-app purchase code,
    // which hooks these buttons (each has a child "Price" text for the store's price).
    std::vector<Ref<Button>> gemPacks;
    Ref<BuyCancelButton> buyCancel;
    Ref<BuyGodWindow> godWindow;
};

// On the shop carousel: the page in the middle of the view at full size, its neighbours drawn
// smaller the further they sit from the middle, so they show whole beside it instead of cut
// off by the view's edges.
class ShopPageFocus : public Component, public CanvasLayoutHook {
    ROV_COMPONENT(ShopPageFocus)
  public:
    Ref<GarageCarousel> carousel;
    float sideScale = 0.55f;
    void OnCanvasLayout() override;
};

RectTransform* BuildCounters(Transform* parent, GarageWidgets& w);
RectTransform* BuildVehicleCarousel(Transform* parent, GarageWidgets& w);
RectTransform* BuildUpgradeButtons(Transform* parent, GarageWidgets& w);
RectTransform* BuildTuningPanel(Transform* parent, GarageWidgets& w);
RectTransform* BuildCharacterPanel(Transform* parent, GarageWidgets& w);
RectTransform* BuildLevelPanel(Transform* parent, GarageWidgets& w);
RectTransform* BuildShopPanel(Transform* parent, GarageWidgets& w);
RectTransform* BuildPurchaseCancel(Transform* parent, GarageWidgets& w);
RectTransform* BuildGodWindow(Transform* parent, GarageWidgets& w);
// An image showing the picture of the selected "Vehicle", "Character" or "Level".
ImageHolder* AddSelectionPicture(Transform* parent, const std::string& name, const std::string& nickname,
                                 Vector2 anchor, Vector2 pos, Vector2 size);

// Links what the builders made: tile siblings and ids (from the object names), the purchase
// cancel button's tiles, the coin-shop toggle, the upgrade buttons' carousel and siblings, the
// panels' carousels and the shop buttons' partners. Puts the cancel buttons above everything
// else of their parents. Run once after the builders.
void FinishGarageWiring(GarageWidgets& w);

// Every builder above under `parent`, then the wiring: the garage's widgets in their default
// places. The scene adds the rest (background, play and panel buttons, settings).
GarageWidgets BuildGarageWidgets(Transform* parent);

// Skin counts of the vehicle tiles that the garage pictures provide (for
// SelectorManager::vehicleCount, which the start-up scene sets).
std::vector<int> GarageSkinCounts();

}  // namespace rov
