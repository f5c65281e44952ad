// Gem packs: crediting delivered purchases, the buttons' prices and taps, and unfinished purchases
// kept across a restart by the desktop store.
#include <filesystem>

#include "garage/shop.h"
#include "garage/shop_settings.h"
#include "monetisation_fixture.h"
#include "online/version_control_menu.h"
#include "platform/core/files.h"
#include "platform/services/desktop_integrity.h"
#include "platform/services/desktop_store.h"
#include "platform/ui/ui.h"

namespace rov::testing {
namespace {

// Delivers gem purchases to an IAPManager and checks the profile's counters, the saved file and
// the answer given to the store. Complete lets the store forget a purchase, while Pending makes it
// keep the purchase for a later start. PurchasesTest works on the fake store and can hand a
// purchase straight to the manager through Deliver. StoreRestartTest puts the desktop store in its
// place and goes through the confirm dialog, so unfinished purchases survive on disk between
// starts. Products, queued outcomes and sign-in state have to be in place before StartStore, as
// the manager talks to the store while it starts.
class PurchasesTest : public MonetisationTest {
  protected:
    IAPManager* iap = nullptr;

    void SetUp() override {
        MonetisationTest::SetUp();
        for (const auto& pack : ShopSettings::Get().gemPacks)
            fakes.purchases->SetStoreProduct(pack.product, "1,00 \u20ac");
        // Replaces the common price set in the loop, so the price test can tell that a button
        // shows its own pack's price and not just some price.
        fakes.purchases->SetStoreProduct("gem150", "2,99 \u20ac");
    }
    void TearDown() override {
        // The injector is process-wide: left in place, it would make profile writes fail in later
        // tests too.
        files::SetFaultInjector({});
        MonetisationTest::TearDown();
    }
    void StartStore() {
        iap = GameObject::Create("IAPManager")->AddComponent<IAPManager>();
        Frame();
    }
    // What a delivered purchase changed, and what the store was told.
    struct Delta {
        // A credit moves all three counters by the same amount, and a refused or undone one leaves
        // all three where they were.
        int gems, allGems, decGems;
        PurchaseProcessingResult result;
    };
    // Returns differences, so the player's starting balance does not matter. The transaction id is
    // built from the product id, so delivering gem450 twice sends "t-gem450" both times, like a
    // store repeating one unfinished purchase.
    Delta Deliver(const std::string& id) {
        const int g = player->gems, a = player->allGems, d = player->decGems;
        PurchaseProcessingResult r = iap->ProcessPurchase(Purchase{id, "t-" + id});
        return {player->gems - g, player->allGems - a, player->decGems - d, r};
    }
};

TEST_F(PurchasesTest, DeliveredPurchaseCreditsItsPackOnceAndSavesTheProfile) {
    struct Case {
        const char* id;
        int gems;
        PurchaseProcessingResult result;
    };
    const auto Complete = PurchaseProcessingResult::Complete;
    const Case cases[] = {
        {"gem50", 300, Complete},    {"gem150", 930, Complete},    {"gem450", 2800, Complete},
        {"gem1000", 6250, Complete}, {"gem3000", 18750, Complete}, {"gem8000", 50000, Complete},
        {"gem9999", 0, Complete},  // not ours: consumed without credit
        {"GEM50", 0, Complete},    // ids compare case-sensitively
        {"", 0, Complete},
    };
    StartStore();
    // One player goes through all rows and the balance adds up: after gem50 and gem150 it stands
    // 1230 above the start, while the difference for the second row is still 930.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Delta d = Deliver(c.id);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.gems, c.gems);
        EXPECT_EQ(d.allGems, c.gems);
        EXPECT_EQ(d.decGems, c.gems);
        // Read back from disk and compared with the running total, so a credit that stayed in
        // memory only would fail here. Rows without credit must leave the saved total equal too.
        auto saved = SaveSystem::LoadNewPlayer();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->gems, player->gems);
    }
}

TEST_F(PurchasesTest, PurchaseWithNobodyToCreditOrAFailedSaveIsKeptForALaterStart) {
    StartStore();
    SignIn(false);
    Delta d = Deliver("gem50");
    // With no signed-in user the manager must not answer Complete, or the store would drop a
    // purchase that nobody was credited for.
    EXPECT_EQ(d.result, PurchaseProcessingResult::Pending);
    EXPECT_EQ(d.gems, 0);

    // The credit is taken back when the profile cannot be written, so the next delivery counts once.
    SignIn(true);
    // Returning false makes a write fail. Only paths containing "newPlayer" are hit, so other
    // files are still written.
    files::SetFaultInjector([](files::WriteStep, const std::string& path) {
        return path.find("newPlayer") == std::string::npos;
    });
    d = Deliver("gem450");
    EXPECT_EQ(d.result, PurchaseProcessingResult::Pending);
    EXPECT_EQ(d.gems, 0);
    EXPECT_EQ(d.allGems, 0);
    EXPECT_EQ(d.decGems, 0);
    files::SetFaultInjector({});
    // The same purchase comes again once writing works and adds 2800. Had the failed attempt kept
    // its credit, the player would end up with 5600.
    EXPECT_EQ(Deliver("gem450").gems, 2800);
}

TEST_F(PurchasesTest, PricesAndTapsWaitForTheStore) {
    fakes.SetDelay(std::chrono::milliseconds(0));
    auto* priced = GameObject::Create("BuyGems2");
    auto* button = priced->AddComponent<IAPBuyButton>();
    button->itemType = ItemType::gem150;
    button->priceText = GameObject::Create("BuyGems2Price", priced->transform())->AddComponent<Text>();
    button->priceText->text = "";
    auto* odd = GameObject::Create("BuyGemsOdd")->AddComponent<IAPBuyButton>();
    // A value for which the button finds no price. Its text starts as "stale" to show that the
    // button clears it instead of leaving it alone.
    odd->itemType = static_cast<ItemType>(9);
    odd->priceText = GameObject::Create("OddPrice")->AddComponent<Text>();
    odd->priceText->text = "stale";

    // No manager yet: nothing is known, a tap buys nothing.
    EXPECT_EQ(IAPManager::GetProductPriceFromStore("gem150"), "");
    Frame();
    button->ClickBuy();
    EXPECT_EQ(button->priceText->text, "");
    EXPECT_EQ(fakes.purchases->Calls().Count("InitiatePurchase"), 0u);

    StartStore();
    Frame();
    ASSERT_TRUE(IAPManager::IsInitialized());
    EXPECT_EQ(button->priceText->text, "2,99 \u20ac");
    EXPECT_EQ(odd->priceText->text, "");
    EXPECT_EQ(IAPManager::GetProductPriceFromStore("gem77"), "");
}

TEST_F(PurchasesTest, FailedStoreStartLeavesPricesEmptyAndBuysNothing) {
    // Queued before StartStore, since the manager initialises the store as it starts.
    fakes.purchases->initializeOutcomes.Push(Outcome<Unit>::Fail("billing unavailable"));
    StartStore();
    Frame();
    EXPECT_FALSE(IAPManager::IsInitialized());
    iap->Buy50Gem();
    EXPECT_EQ(IAPManager::GetProductPriceFromStore("gem50"), "");
    EXPECT_EQ(fakes.purchases->Calls().Count("InitiatePurchase"), 0u);
}

// Coins, boost and god purchases each have a buying flag for a confirmation still waiting. A gem
// tap that goes ahead clears those flags; a tap that is refused leaves them set.
TEST_F(PurchasesTest, GemPackTapWithdrawsPendingShopConfirmationsThenBuysOnce) {
    struct Case {
        const char* what;
        bool signedIn;
        bool modified;
        bool buys;
        bool rootWindow;
    };
    const Case cases[] = {
        {"signed in", true, false, true, false},
        {"signed out", false, false, false, false},
        {"modified device", true, true, false, true},
    };
    StartStore();
    auto* windowObject = GameObject::Create(VersionControlMenu::kObjectName);
    auto* window = windowObject->AddComponent<VersionControlMenu>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop, so each row sees only its own device state.
        ScopedDeviceIntegrity integrity(std::make_shared<DesktopDeviceIntegrity>(c.modified));
        SignIn(c.signedIn);
        // The window is shared by all rows, so its state is put back to something other than Root;
        // otherwise the check at the end could pass on a leftover.
        window->state = VersionControlMenu::State::Update;
        auto* shop = GameObject::Create("Shop");
        auto* pack = shop->AddComponent<IAPBuyButton>();
        for (int i = 0; i < 6; ++i) {
            auto* coin =
                GameObject::Create("Coin" + std::to_string(i), shop->transform())->AddComponent<BuyCoin>();
            // Only the third coin button waits for confirmation, and that is the one checked after
            // the tap.
            coin->buying = i == 2;
            pack->buying.push_back(coin);
        }
        pack->boostButton = shop->AddComponent<BuyBoost>();
        pack->godButton = shop->AddComponent<BuyGod>();
        pack->boostButton->buying = pack->godButton->buying = true;
        const int gems = player->gems;
        const size_t started = fakes.purchases->Calls().Count("InitiatePurchase");

        pack->ClickBuy();
        // The purchase is delivered through the fake services, so they must finish before the
        // flags, calls and gems are read.
        ASSERT_TRUE(fakes.Settle());
        EXPECT_EQ(pack->boostButton->buying, !c.buys);
        EXPECT_EQ(pack->godButton->buying, !c.buys);
        EXPECT_EQ(pack->buying[2]->buying, !c.buys);
        EXPECT_EQ(fakes.purchases->Calls().Count("InitiatePurchase") - started, c.buys ? 1u : 0u);
        // The button's item type is left at its default, and the 300 gems expected are those of
        // the gem50 pack.
        EXPECT_EQ(player->gems - gems, c.buys ? 300 : 0);
        EXPECT_EQ(window->state == VersionControlMenu::State::Root, c.rootWindow);
        // Removed at once so that the next row's shop and buttons do not share the scene with
        // these.
        DestroyImmediate(shop);
    }
}

// The desktop store keeps unfinished purchases in the data folder; each start is a new store
// and a new manager, as after a restart of the game.
class StoreRestartTest : public PurchasesTest {
  protected:
    std::shared_ptr<DesktopStore> store;
    std::unique_ptr<ScopedServices> storeInstalled;

    // Takes the old manager down while its store is still installed, then clears the static state,
    // uninstalls the store and drops it. The new store is opened on the same data folder, which is
    // how an unfinished purchase crosses the restart.
    void Restart(std::optional<DesktopPurchaseOutcome> outcome) {
        if (iap) DestroyImmediate(iap->gameObject());
        iap = nullptr;
        IAPManager::ResetForTests();
        storeInstalled.reset();
        store.reset();
        DesktopStoreSettings settings;
        settings.catalogPath = Application::AssetPath("store_catalog.json");
        settings.dataDirectory = dir.string();
        settings.outcome = outcome;
        store = std::make_shared<DesktopStore>(settings);
        // Only the purchase service is replaced; the other services stay the fakes.
        Services s = fakes.AsServices();
        s.purchases = store;
        storeInstalled = std::make_unique<ScopedServices>(s);
        StartStore();
        Frame();
        ASSERT_TRUE(IAPManager::IsInitialized());
    }
    // The dialog appears after a frame, and the frames after the click let the store deliver its
    // result. A failed assertion leaves this helper only, not the calling test.
    void BuyThroughTheDialog(const std::string& id) {
        iap->BuyProductID(id);
        Frame();
        GameObject* confirm = GameObject::Find("StoreConfirm");
        ASSERT_NE(confirm, nullptr);
        confirm->GetComponent<Button>()->onClick.Invoke();
        Frame();
        Frame();
    }
    void TearDown() override {
        if (iap) DestroyImmediate(iap->gameObject());
        storeInstalled.reset();
        store.reset();
        PurchasesTest::TearDown();
    }
};

TEST_F(StoreRestartTest, PurchaseLeftPendingIsCreditedOnceAtTheNextStart) {
    Restart(DesktopPurchaseOutcome::LeavePending);
    const int gems = player->gems;
    // This price comes from the desktop store's catalog; the fake store would have said 1,00.
    EXPECT_EQ(IAPManager::GetProductPriceFromStore("gem50"), "0,99 \u20ac");
    BuyThroughTheDialog("gem50");
    EXPECT_EQ(player->gems, gems);
    ASSERT_EQ(store->StoredPurchases().size(), 1u);

    // Two starts against a balance taken before the purchase: the first adds 300, and the second
    // must still show 300 and not 600.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart(DesktopPurchaseOutcome::Complete);
        Frame();
        EXPECT_EQ(player->gems - gems, 300);
        EXPECT_TRUE(store->StoredPurchases().empty());
    }
}

TEST_F(StoreRestartTest, PurchaseDeliveredWhileSignedOutWaitsForASignedInStart) {
    Restart(DesktopPurchaseOutcome::Complete);
    // The store is told to complete the purchase, but the manager has nobody to credit, so the
    // purchase stays stored.
    SignIn(false);
    const int gems = player->gems;
    BuyThroughTheDialog("gem1000");
    EXPECT_EQ(player->gems, gems);
    EXPECT_EQ(store->StoredPurchases().size(), 1u);

    // Comes before the restart because the stored purchase is delivered again while the new
    // manager starts.
    SignIn(true);
    Restart(DesktopPurchaseOutcome::Complete);
    Frame();
    EXPECT_EQ(player->gems - gems, 6250);
    EXPECT_TRUE(store->StoredPurchases().empty());
}

}  // namespace
}  // namespace rov::testing
