#include "content/extras.h"

#include <string>

#include "daily/daily_rewards_manager.h"
#include "daily/daily_window.h"
#include "garage/shop.h"
#include "monetisation/ad_manager.h"
#include "monetisation/iap_manager.h"
#include "monetisation/native_share.h"
#include "online/debug_version_number.h"
#include "online/garage_online.h"
#include "platform/core/core.h"
#include "platform/ui/ui.h"

namespace rov::content {
namespace {

// Whether the level being built was started from the garage (not a restart of a level).
bool gFromGarage = false;

// A descendant by name, inactive ones included (the shop page is closed while the garage builds).
Transform* FindDeep(Transform* root, const std::string& name) {
    if (!root) return nullptr;
    for (Transform* child : root->children()) {
        if (child->gameObject()->name == name) return child;
        if (Transform* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

Button* ButtonNamed(Transform* canvas, const std::string& name) {
    Transform* t = FindDeep(canvas, name);
    return t ? t->gameObject()->GetComponent<Button>() : nullptr;
}

// The text a gem-pack button shows its price in: a child whose name ends in "Price", else its label.
Text* PriceTextOf(Button* b) {
    Text* label = nullptr;
    for (Text* t : b->gameObject()->GetComponentsInChildren<Text>(true)) {
        const std::string& n = t->gameObject()->name;
        if (n.size() >= 5 && n.compare(n.size() - 5, 5, "Price") == 0) return t;
        if (!label && n == b->gameObject()->name + "Label") label = t;
    }
    return label;
}

void EnsureManagers() {
    daily_window::EnsureDailyRewards();
    if (!IAPManager::instance) GameObject::Create("IAPManager")->AddComponent<IAPManager>();
    if (!AdManager::instance) GameObject::Create("AdManager")->AddComponent<AdManager>();
}

void AttachButtons(Transform* canvas) {
    if (Button* daily = ButtonNamed(canvas, "ButtonDaily");
        daily && !daily->GetComponent<ButtonDailyRewards>())
        daily->gameObject()->AddComponent<ButtonDailyRewards>()->button = daily;

    std::vector<Ref<BuyCoin>> coinPacks;
    for (BuyCoin* b : canvas->gameObject()->GetComponentsInChildren<BuyCoin>(true)) coinPacks.push_back(b);
    BuyBoost* boost = canvas->gameObject()->GetComponentInChildren<BuyBoost>(true);
    BuyGod* god = canvas->gameObject()->GetComponentInChildren<BuyGod>(true);
    for (int i = 1; i <= 6; ++i) {
        Button* b = ButtonNamed(canvas, "BuyGems" + std::to_string(i));
        if (!b || b->GetComponent<IAPBuyButton>()) continue;
        auto* pack = b->gameObject()->AddComponent<IAPBuyButton>();
        pack->itemType = static_cast<ItemType>(i - 1);
        pack->priceText = PriceTextOf(b);
        pack->buying = coinPacks;
        pack->boostButton = boost;
        pack->godButton = god;
        Ref<IAPBuyButton> ref = pack;
        b->onClick.AddListener([ref] {
            if (ref) ref->ClickBuy();
        });
    }

    if (Button* share = ButtonNamed(canvas, "ButtonShare"); share && !share->GetComponent<NativeShare>()) {
        Ref<NativeShare> ref = share->gameObject()->AddComponent<NativeShare>();
        share->onClick.AddListener([ref] {
            if (ref) ref->ShareInfo();
        });
    }
}

}  // namespace

void AddGarageExtras(Transform* canvas) {
    // The version check (which also brings the remote switches) and the referral check run at
    // every garage start; once per garage even if the scene builder made them already.
    if (!FindObjectOfType<DebugVersionNumber>(true)) AddGarageOnlineChecks();
    EnsureManagers();
    if (canvas) AttachButtons(canvas);
    gFromGarage = true;
}

void AddLevelExtras(int /*levelID*/) {
    const bool fromGarage = gFromGarage;
    gFromGarage = false;
    AdManager* ads = AdManager::instance.get();
    if (!ads || !ads->AdsAllowed()) return;
    ads->DestroyBannerAd();
    // A fresh interstitial for the way back; a restart keeps the one already loaded.
    if (fromGarage) ads->RequestAndLoadInterstitial();
    ads->RequestAndLoadRewardedAd();
}

}  // namespace rov::content
