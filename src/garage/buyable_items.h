#pragma once
// Vehicles, drivers and levels the player does not own carry a price box on their garage tile:
// two taps buy them with coins, record the ownership, select the item and turn the tile into an
// owned one. Also the small garage pictures bound to the selection or to a preference.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/render/graphics.h"

namespace rov {

class Animator;
class Image;
class NewPlayer;
class Text;
class UIToggle;

// The price box of a tile.
class BoxTemplate : public Component {
    ROV_COMPONENT(BoxTemplate)
  public:
    Ref<Image> backgroundImage;
    Ref<Text> priceText;
    Ref<Image> buyState;
    Ref<Animator> animator;  // "Check", "Shop", "Confirm", "Bought"
};

class BuyableItem : public Component {
    ROV_COMPONENT(BuyableItem)
  public:
    enum class EnumState { canBuy = 0, shouldBuy = 1, cannotBuy = 2, BOUGHT = 3 };

    Ref<UIToggle> toggle;
    std::string type;  // "Vehicle", "Character" or "Level"
    int id = 0;        // tile number
    int newPlayerVehicleID = 0;
    bool bought = false;
    std::uint32_t price = 0;
    EnumState state = EnumState::BOUGHT;
    Ref<BoxTemplate> templ;
    std::array<std::uint32_t, 8> vehiclePrices{1000,    150000,  500000,   1500000,
                                               5000000, 7500000, 10000000, 15000000};
    std::array<std::uint32_t, 5> characterPrices{10000, 50000, 100000, 250000, 750000};
    std::array<std::uint32_t, 5> levelPrices{100000, 500000, 750000, 1500000, 2000000};
    bool buying = false;
    bool killed = false;
    Ref<GameObject> cancelButton;
    std::vector<Ref<BuyableItem>> otherButtons;
    Ref<GameObject> colorWheel;  // the skin button; shown on owned vehicles that have skins

    void Start() override;
    void Update() override;

    void TryBuyItem();
    void Buy();
    void ChangeSkin();
    void CheckMorphNeed();
    void CancelOtherButtons();
    void MorphInCheck();
    void MorphInShop();
    void MorphInBuying();

    // The price of tile `id` of this type from the table; 0 for a tile outside it.
    std::uint32_t TablePrice() const;
    // Ownership of this tile in the profile (vehicles through the mapping).
    bool OwnedInProfile() const;

  private:
    void Init();
    void Play(const char* s);
    void ShowColorWheel();
    bool initialised_ = false;
};

class BuyCancelButton : public Component {
    ROV_COMPONENT(BuyCancelButton)
  public:
    std::vector<Ref<BuyableItem>> buying;
    void OnClick();
};

// Marks the owned purchase tiles when the garage opens.
class GetNewPlayerMan : public Component {
    ROV_COMPONENT(GetNewPlayerMan)
  public:
    void Start() override { SetBuyableItems(); }
    void SetBuyableItems();
};

// Marks every purchase tile of the loaded scenes (hidden panels included) owned or not from the
// profile's ownership; owned tiles also get state BOUGHT, unowned ones keep theirs. Returns the
// tiles it found. This is the profile's SetBuyableItems; it lives with the tiles it works on.
std::vector<BuyableItem*> SetBuyableItems(NewPlayer& player);

// Shows the current selection's picture.
class ImageHolder : public Component {
    ROV_COMPONENT(ImageHolder)
  public:
    std::vector<SpriteRef> sprites;       // index = number - 1
    std::vector<SpriteRef> tile7Sprites;  // the skins of vehicle tile 7, index = skin
    Ref<Image> target;
    std::string nickname;  // "Vehicle", "Character" or "Level"

    void Update() override { ChangeSprite(); }
    void ChangeSprite();
};

// A two-state picture bound to an integer preference (1 shows the second sprite).
class SpriteSwap : public Component {
    ROV_COMPONENT(SpriteSwap)
  public:
    std::array<SpriteRef, 2> sprites;
    Ref<Image> target;
    std::string nickname;  // the preference key

    void Start() override { SwapSprite(); }
    void SwapSprite();
};

}  // namespace rov
