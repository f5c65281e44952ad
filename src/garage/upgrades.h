#pragma once
// Upgrades: the price table of the three parts (engine, fuel tank, grip), the step that raises a
// part, and the upgrade buttons with their two-tap purchase.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

class Animator;
class Image;
class Text;
class Vehicle;
class GarageCarousel;

// Switches groups of objects on and off (opens the coin shop).
class UIToggle : public Component {
    ROV_COMPONENT(UIToggle)
  public:
    std::vector<Ref<GameObject>> activeObjects;
    std::vector<Ref<GameObject>> inactiveObjects;
    void Toggle();
};

enum class UpgradePart { Engine, Fuel, Grip };

// Pricing and raising of the selected vehicle's parts; one per garage scene.
class PowerUpVehiclePart : public Component {
    ROV_COMPONENT(PowerUpVehiclePart)
  public:
    static constexpr int LEVELCAP = 6;
    static constexpr int RANKCAP = 5;
    static inline Ref<PowerUpVehiclePart> instance;

    // Rows 1..5 price the step from level r to r + 1 within a rank; row 0 the step from level 6 to
    // level 1 of the next rank. Column = rank - 1.
    std::array<std::array<std::uint32_t, 5>, 6> matrixPrice{{
        {100, 1750, 6000, 17500, 60000},
        {200, 2000, 6750, 20000, 67500},
        {350, 2500, 7500, 25000, 75000},
        {500, 3250, 8250, 32500, 82500},
        {750, 4000, 9000, 40000, 90000},
        {1000, 5000, 10000, 50000, 100000},
    }};
    Ref<GarageCarousel> scrollSnap;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance.get() == this) instance = nullptr;
    }

    // Price multiplier of a vehicle tile: the tile number, 6.5 for tile 7, 7 for tile 8.
    static float Multiplier(int tile);
    // Cost of the next step of a part at (rank, level) on `tile`; 0 when fully upgraded and for a
    // state outside the table (ranks 1..5, levels 1..6), which can then not be bought either.
    std::uint32_t Cost(int tile, int rank, int level) const;
    // For the selected vehicle. With no vehicle selected yet, the price of a new vehicle's first
    // step on tile 1 (what the panels show for a vehicle not owned).
    std::uint32_t GetEngineUpgradeCost() const { return GetCost(UpgradePart::Engine); }
    std::uint32_t GetFuelUpgradeCost() const { return GetCost(UpgradePart::Fuel); }
    std::uint32_t GetGripUpgradeCost() const { return GetCost(UpgradePart::Grip); }
    std::uint32_t GetCost(UpgradePart part) const;

    // Raise the part of the selected vehicle by one step and save the vehicle record.
    void PowerEngine() { Power(UpgradePart::Engine); }
    void PowerFuel() { Power(UpgradePart::Fuel); }
    void PowerGrip() { Power(UpgradePart::Grip); }
    void Power(UpgradePart part);

    // One step on a (rank, level) pair: level up to 6, then level 1 of the next rank; nothing at
    // rank 5 level 6 or outside the table. True when it moved.
    static bool Advance(std::uint16_t& rank, std::uint16_t& level);
    // The selected vehicle's live record, or null (nothing selected, no catalogue).
    static Vehicle* SelectedVehicle();
};

// Visuals of an upgrade button.
class UpgradePartTemplate : public Component {
    ROV_COMPONENT(UpgradePartTemplate)
  public:
    Ref<Image> backgroundImage;
    Ref<Text> priceText;
    Ref<Image> buyState;
    Ref<Animator> animator;  // "Check", "Shop", "Upgrade", "MAX"
    Ref<GameObject> questionMark;
};

class UpgradableVehiclePart : public Component {
    ROV_COMPONENT(UpgradableVehiclePart)
  public:
    enum class EnumState { canBuy = 0, shouldBuy = 1, cannotBuy = 2, MAX = 3 };

    Ref<UIToggle> toggle;
    Ref<UpgradePartTemplate> templ;  // the button's visuals
    EnumState state = EnumState::canBuy;
    std::string typeOfPart;  // "Engine", "Fuel" or "Grip"
    std::uint32_t price = 0;
    bool buying = false;
    Ref<GarageCarousel> scrollSnap;
    Ref<GameObject> cancelButton;
    std::vector<Ref<UpgradableVehiclePart>> otherButtons;

    void Update() override;

    void TryBuy();
    void CheckPrice();
    void CheckMorphNeed();
    void CancelOtherButtons();
    void MorphButtonInBuyState();
    void MorphButtonInCheckState();
    void MorphButtonInShopState();
    void BuyEngine() { BuyPart(UpgradePart::Engine); }
    void BuyFuel() { BuyPart(UpgradePart::Fuel); }
    void BuyGrip() { BuyPart(UpgradePart::Grip); }

  private:
    void BuyPart(UpgradePart part);
    void Play(const char* state);
    void SetPriceText(const std::string& text, bool shortfall);
    bool PageVehicleOwned() const;
};

class UpgradeCancelButton : public Component {
    ROV_COMPONENT(UpgradeCancelButton)
  public:
    std::vector<Ref<UpgradableVehiclePart>> buying;
    void OnClick();
};

}  // namespace rov
