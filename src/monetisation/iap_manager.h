#pragma once
// Gem packs sold through the platform's store: six consumable products, credited when the store
// hands a purchase over, also purchases left unfinished by an earlier run.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/services/purchases.h"
#include "platform/services/task.h"

namespace rov {

class Text;
class BuyCoin;
class BuyBoost;
class BuyGod;

enum class ItemType { gem50 = 0, gem150 = 1, gem450 = 2, gem1000 = 3, gem3000 = 4, gem8000 = 5 };

class IAPManager : public Component {
    ROV_COMPONENT(IAPManager)
  public:
    // What each product credits is shop data (ShopSettings::gemPacks, assets/shop.json); the
    // amounts are larger than the numbers in the ids.

    static inline Ref<IAPManager> instance;
    // The store, set once its initialisation has succeeded.
    static inline std::shared_ptr<PurchaseService> m_StoreController;

    std::string gem50 = "gem50";
    std::string gem150 = "gem150";
    std::string gem450 = "gem450";
    std::string gem1000 = "gem1000";
    std::string gem3000 = "gem3000";
    std::string gem8000 = "gem8000";

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void InitializePurchasing();
    static bool IsInitialized() { return m_StoreController != nullptr; }
    void BuyProductID(const std::string& productId);
    void Buy50Gem() { BuyProductID(gem50); }
    void Buy150Gem() { BuyProductID(gem150); }
    void Buy450Gem() { BuyProductID(gem450); }
    void Buy1000Gem() { BuyProductID(gem1000); }
    void Buy3000Gem() { BuyProductID(gem3000); }
    void Buy8000Gem() { BuyProductID(gem8000); }
    // Empty until the store has initialised, and for a product it does not list.
    static std::string GetProductPriceFromStore(const std::string& id);
    void RestorePurchases() {}

    void OnInitialized(std::shared_ptr<PurchaseService> controller);
    void OnInitializeFailed(const std::string& reason);
    // Credits a delivered purchase. Kept pending (delivered again at a later start) while no
    // player is signed in or when the credit cannot be saved; an unknown product is consumed.
    PurchaseProcessingResult ProcessPurchase(const Purchase& purchase);
    void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason);

    // The product id of a pack, empty outside the table.
    std::string ProductId(ItemType type) const;

    static void ResetForTests();

  private:
    bool isInstance_ = false;
    bool initializing_ = false;
};

class IAPBuyButton : public Component {
    ROV_COMPONENT(IAPBuyButton)
  public:
    ItemType itemType = ItemType::gem50;
    Ref<Text> priceText;
    std::vector<Ref<BuyCoin>> buying;  // the six coin packs of the shop page
    Ref<BuyBoost> boostButton;
    Ref<BuyGod> godButton;

    void Start() override;
    void ClickBuy();

  private:
    Routine ShowPrice();
};

}  // namespace rov
