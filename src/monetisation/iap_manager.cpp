/*
 * Sells gem packs through the platform store and turns each delivered purchase into gems on the
 * player's profile. One manager survives as the instance; it installs its handlers, initialises
 * the store and then publishes the controller in a static field, which is what "initialised" means
 * everywhere here. A button click only asks the store to start a purchase. The credit comes later
 * through ProcessPurchase, whose return value decides whether the store may finish the purchase or
 * must keep it. Buttons wait for the same static controller before they show a price.
 */
#include "monetisation/iap_manager.h"

#include <optional>

// The shop buttons hold handles to widgets that shop.h only declares.
#include "platform/core/singleton.h"
#include "platform/ui/ui.h"

#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "online/connection_manager.h"
#include "online/version_control_menu.h"
#include "platform/core/core.h"
#include "platform/services/desktop_integrity.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {

// A duplicate leaves isInstance_ false, so its OnEnable never touches the store. OnEnable
// therefore relies on Awake having run first.
void IAPManager::Awake() {
    if (!KeepSingleInstance(this)) return;
    isInstance_ = true;
}

void IAPManager::OnDestroy() {
    // A duplicate being destroyed must not clear the handle or the handlers of the manager that
    // stays.
    if (instance.get() != this) return;
    instance = nullptr;
    // Deliveries must not reach a manager that is gone.
    if (m_StoreController) {
        m_StoreController->SetPurchaseHandler({});
        m_StoreController->SetFailureHandler({});
    }
}

void IAPManager::OnEnable() {
    if (isInstance_ && !m_StoreController) InitializePurchasing();
}

std::string IAPManager::ProductId(ItemType type) const {
    switch (type) {
        case ItemType::gem50:
            return gem50;
        case ItemType::gem150:
            return gem150;
        case ItemType::gem450:
            return gem450;
        case ItemType::gem1000:
            return gem1000;
        case ItemType::gem3000:
            return gem3000;
        case ItemType::gem8000:
            return gem8000;
    }
    // Reached only by a value outside the enumerators, such as a stored 6. ShowPrice turns the
    // empty id into a blank label.
    return {};
}

void IAPManager::InitializePurchasing() {
    // Repeated calls are harmless: the first test covers a finished start, the second one still
    // under way.
    if (IsInitialized() || initializing_) return;
    std::shared_ptr<PurchaseService> store = Services::Get().purchases;
    if (!store) return;
    initializing_ = true;
    // The callbacks below can outlive this component, so they hold a Ref and test it instead of
    // capturing the bare pointer.
    Ref<IAPManager> self = this;
    store->SetPurchaseHandler([self](const Purchase& p) {
        // A purchase with nobody to credit it stays with the store for a later start.
        return self ? self->ProcessPurchase(p) : PurchaseProcessingResult::Pending;
    });
    store->SetFailureHandler([self](const std::string& id, PurchaseFailureReason reason) {
        if (self) self->OnPurchaseFailed(id, reason);
    });
    // Consumable products can be bought again once a purchase is completed, which is why
    // ProcessPurchase must return Complete only when the matter is settled.
    std::vector<ProductDefinition> products;
    for (const std::string& id : {gem50, gem150, gem450, gem1000, gem3000, gem8000})
        products.push_back({id, ProductType::Consumable});
    // The handlers are already in place at this point, so a purchase handed over during
    // initialisation finds ProcessPurchase. The callback keeps the store alive and passes it on
    // only on success.
    store->Initialize(products).ContinueOnMainThread([self, store](const Task<Unit>& task) {
        if (!self) return;
        // Cleared on success and failure alike, so after a failed start a later OnEnable can try
        // again.
        self->initializing_ = false;
        if (task.IsCompletedSuccessfully())
            self->OnInitialized(store);
        else
            self->OnInitializeFailed(task.IsFaulted() ? task.Error() : std::string("cancelled"));
    });
}

void IAPManager::OnInitialized(std::shared_ptr<PurchaseService> controller) {
    m_StoreController = std::move(controller);
}

void IAPManager::OnInitializeFailed(const std::string& reason) {
    Log::Warning("store: initialisation failed ({}); no gem packs in this run", reason);
}

// Starts a purchase and returns without a result. Success arrives in ProcessPurchase and failure
// in OnPurchaseFailed, so nothing is credited here.
void IAPManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        Log::Info("store: '{}' not bought, the store is not ready", productId);
        return;
    }
    auto product = m_StoreController->FindProduct(productId);
    if (!product || !product->availableToPurchase) {
        Log::Info("store: '{}' is not available for purchase", productId);
        return;
    }
    m_StoreController->InitiatePurchase(productId);
}

std::string IAPManager::GetProductPriceFromStore(const std::string& id) {
    if (!IsInitialized()) return {};
    auto product = m_StoreController->FindProduct(id);
    return product ? product->localizedPriceString : std::string();
}

// Pending and Complete are the contract with the store: Pending keeps the purchase for another
// delivery, Complete uses it up. Each path that could succeed later returns Pending, and the gems
// path returns Complete only after the profile has been saved.
PurchaseProcessingResult IAPManager::ProcessPurchase(const Purchase& purchase) {
    const ConnectionManager* c = ConnectionManager::instance.get();
    if (!c || c->cloudUserID == ConnectionManager::kNoUser) {
        // Paid for but nobody to credit: kept unfinished so a signed-in start delivers it again.
        Log::Warning("store: purchase '{}' ({}) kept for a signed-in start", purchase.productId,
                     purchase.transactionId);
        return PurchaseProcessingResult::Pending;
    }
    const std::optional<std::int32_t> credit = ShopSettings::Get().GemsFor(purchase.productId);
    // A product missing from the shop data becomes -1 and takes the same branch as a negative
    // amount. An amount of 0 passes on as a known product.
    const int n = credit ? *credit : -1;
    if (n < 0) {
        Log::Warning("store: unknown product '{}' consumed without credit", purchase.productId);
        return PurchaseProcessingResult::Complete;
    }
    NewPlayer* player = NewPlayer::instance.get();
    if (!player || !player->CreditGems(n)) {
        Log::Warning("store: '{}' could not be credited now; kept for the next start", purchase.productId);
        return PurchaseProcessingResult::Pending;
    }
    // The two running totals follow only after CreditGems has accepted the amount, so a refusal
    // leaves them unchanged and needs no undoing.
    player->allGems += n;
    player->decGems += n;
    if (SaveSystem::Save(*player) != SaveResult::Saved) {
        // Take the credit back: the store delivers the purchase again, and it must count once.
        player->DebitGems(n);
        player->allGems -= n;
        player->decGems -= n;
        Log::Warning("store: the profile with '{}' could not be saved; kept for the next start",
                     purchase.productId);
        return PurchaseProcessingResult::Pending;
    }
    Log::Info("store: '{}' credited {} gems", purchase.productId, n);
    return PurchaseProcessingResult::Complete;
}

// BuyProductID changes no profile state, so a failed purchase leaves nothing to roll back and is
// only logged.
void IAPManager::OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) {
    Log::Info("store: purchase of '{}' did not go through ({})", productId, static_cast<int>(reason));
}

void IAPManager::ResetForTests() {
    m_StoreController.reset();
}

// ---- a gem-pack button ---------------------------------------------------------------------

void IAPBuyButton::Start() {
    StartCoroutine(ShowPrice());
}

// Polls once per frame with no time limit. While the store stays uninitialised the label keeps
// whatever text it had.
Routine IAPBuyButton::ShowPrice() {
    while (!IAPManager::IsInitialized()) co_await NextFrame{};
    const IAPManager* manager = IAPManager::instance.get();
    const std::string id = manager ? manager->ProductId(itemType) : std::string();
    if (priceText) priceText->text = id.empty() ? std::string() : IAPManager::GetProductPriceFromStore(id);
}

// Three outcomes: fully signed in on an unmodified device starts the purchase, a modified device
// gets the message window whether signed in or not, and otherwise the click does nothing.
void IAPBuyButton::ClickBuy() {
    const bool modified = DeviceIntegrity::Get()->IsDeviceModified();
    if (ConnectionManager::FullySignedIn() && !modified) {
        // The other shop buttons drop their buying mark before this purchase starts. Empty handles
        // are skipped, so a page may leave some of them unset.
        for (const Ref<BuyCoin>& b : buying)
            if (b) b->buying = false;
        if (boostButton) boostButton->buying = false;
        if (godButton) godButton->buying = false;
        if (IAPManager* manager = IAPManager::instance.get())
            manager->BuyProductID(manager->ProductId(itemType));
        return;
    }
    // An unmodified device gets here only when the player is not fully signed in.
    if (!modified) return;
    if (VersionControlMenu* window = VersionControlMenu::Find())
        window->ShowRootWindow();
    else
        Log::Warning("store: modified device, purchase refused (no message window in this scene)");
}

}  // namespace rov
