/*
 * Drives DesktopStore through its purchase dialog and checks what the purchase and failure
 * handlers receive, what stays stored for a later start and how bad catalogue or purchase files
 * are met. StoreScreen owns the store and two logs that its handlers append to. Those handlers run
 * when the main-thread dispatcher is drained, so a test acts, calls Settle and then reads the
 * logs. A restart is played by Open, which builds a new store on the same folder, followed by
 * Init. The last test works without StoreScreen and checks what InstallDesktopServices puts into
 * the service slots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/desktop_services.h"
#include "platform/services_desktop/fixture.h"

using namespace rov;
using rov::test::DesktopScreen;

namespace {

const char* kCatalog = R"({
  "products": [
    {"id": "pack_small", "price": "0,99 \u20ac", "title": "Small pack"},
    {"id": "pack_big", "price": "4,99 \u20ac", "title": "Big pack"},
    {"id": "pack_off", "price": "9,99 \u20ac", "available": false}
  ]
})";

// pack_missing is registered here but absent from kCatalog: it must still be listed, without a
// price and not for sale.
const std::vector<ProductDefinition> kProducts = {
    {"pack_small", ProductType::Consumable},
    {"pack_big", ProductType::Consumable},
    {"pack_off", ProductType::Consumable},
    {"pack_missing", ProductType::Consumable},
};

// A store on the fixture's data folder, with handlers that log what reached them.
struct StoreScreen : DesktopScreen {
    std::unique_ptr<DesktopStore> store;
    // Open does not clear the two logs, so their counts run on across restarts until a test clears
    // them.
    std::vector<Purchase> bought;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failed;
    // Read by the purchase handler at delivery, so a test may change it after Open, and the new
    // value also holds for stores opened later.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;

    // A default store exists from the start. A test that needs another outcome or catalogue calls
    // Open again before Init.
    StoreScreen() { Open(); }

    // A fresh store object on the same folder: the next start of the game.
    void Open(std::optional<DesktopPurchaseOutcome> outcome = std::nullopt, std::string catalog = kCatalog) {
        DesktopStoreSettings s;
        s.catalogJson = std::move(catalog);
        s.outcome = outcome;
        s.dataDirectory = dir;
        // The new store is built before the assignment destroys the old one.
        store = std::make_unique<DesktopStore>(s);
        // Both handlers are set before Initialize because a purchase left from an earlier start is
        // delivered right after it. They capture this, so the StoreScreen must stay in place while
        // the store lives.
        store->SetPurchaseHandler([this](const Purchase& p) {
            bought.push_back(p);
            return answer;
        });
        store->SetFailureHandler(
            [this](const std::string& id, PurchaseFailureReason r) { failed.emplace_back(id, r); });
    }
    // Takes the state of the Initialize task before draining, so true means that it had already
    // succeeded when the call returned. The drain then delivers purchases left from an earlier
    // start.
    bool Init() {
        bool ok = store->Initialize(kProducts).IsCompletedSuccessfully();
        Settle();
        return ok;
    }
    // Drains several rounds, so that work which one callback queues for a later round still runs
    // before the test looks.
    void Settle() {
        for (int i = 0; i < 4; ++i) MainThreadDispatcher::Drain();
    }
};

// A purchase before Initialize opens no dialog and ends in one failure with Unavailable, not with
// ProductUnavailable, which an initialised store gives for a product it cannot sell.
TEST(DesktopStore, NothingIsListedOrSoldBeforeInitialisation) {
    StoreScreen s;
    EXPECT_FALSE(s.store->IsInitialized());
    EXPECT_TRUE(s.store->Products().empty());
    EXPECT_FALSE(s.store->FindProduct("pack_small").has_value());
    s.store->InitiatePurchase("pack_small");
    EXPECT_FALSE(s.store->IsDialogOpen());
    s.Settle();
    ASSERT_EQ(s.failed.size(), 1u);
    EXPECT_EQ(s.failed[0].second, PurchaseFailureReason::Unavailable);
}

TEST(DesktopStore, ListsTheCataloguePricesForTheRegisteredProducts) {
    StoreScreen s;
    ASSERT_TRUE(s.Init());
    struct Case {
        const char* id;
        const char* price;
        const char* title;
        bool available;
    };
    const Case cases[] = {
        {"pack_small", "0,99 \u20ac", "Small pack", true},
        {"pack_big", "4,99 \u20ac", "Big pack", true},
        {"pack_off", "9,99 \u20ac", "pack_off", false},
        {"pack_missing", "", "pack_missing", false},
    };
    // Four entries from a catalogue of three: the list follows the registered products, not the
    // catalogue.
    ASSERT_EQ(s.store->Products().size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = s.store->FindProduct(c.id);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->localizedPriceString, c.price);
        EXPECT_EQ(p->localizedTitle, c.title);
        EXPECT_EQ(p->availableToPurchase, c.available);
    }
    // Three ways of not being for sale: marked unavailable, registered without a catalogue entry,
    // and not registered at all.
    for (const char* id : {"pack_off", "pack_missing", "not_registered"}) {
        s.store->InitiatePurchase(id);
        EXPECT_FALSE(s.store->IsDialogOpen()) << id;
    }
    s.Settle();
    ASSERT_EQ(s.failed.size(), 3u);
    for (auto& f : s.failed) EXPECT_EQ(f.second, PurchaseFailureReason::ProductUnavailable) << f.first;
}

TEST(DesktopStore, TheDialogDecidesEachPurchase) {
    struct Case {
        const char* what;
        // Without a value the pressed button decides. Fail turns a confirmation into a declined
        // payment but leaves a cancellation as it is.
        std::optional<DesktopPurchaseOutcome> outcome;
        const char* button;
        int bought;
        std::optional<PurchaseFailureReason> failure;
    };
    const Case cases[] = {
        {"confirmed", std::nullopt, "StoreConfirm", 1, std::nullopt},
        {"cancelled", std::nullopt, "StoreCancel", 0, PurchaseFailureReason::UserCancelled},
        {"declined by setting", DesktopPurchaseOutcome::Fail, "StoreConfirm", 0,
         PurchaseFailureReason::PaymentDeclined},
        {"cancelled while set to decline", DesktopPurchaseOutcome::Fail, "StoreCancel", 0,
         PurchaseFailureReason::UserCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreScreen s;
        // Replaces the default store before Init, so that this row's outcome is in force.
        s.Open(c.outcome);
        ASSERT_TRUE(s.Init());
        s.store->InitiatePurchase("pack_big");
        ASSERT_TRUE(s.store->IsDialogOpen());
        EXPECT_EQ(DesktopScreen::TextOf("StorePrice"), "4,99 \u20ac");
        EXPECT_EQ(DesktopScreen::TextOf("StoreProductTitle"), "Big pack");
        // One purchase at a time.
        s.store->InitiatePurchase("pack_small");
        s.Settle();
        ASSERT_EQ(s.failed.size(), 1u);
        EXPECT_EQ(s.failed[0].second, PurchaseFailureReason::Unknown);
        // The refused second purchase has been checked; clearing it leaves room for the result of
        // the dialog, which is still open for pack_big.
        s.failed.clear();

        ASSERT_TRUE(s.Tap(c.button));
        EXPECT_FALSE(s.store->IsDialogOpen());
        EXPECT_TRUE(s.bought.empty());  // handlers run at the next drain
        s.Settle();
        ASSERT_EQ(static_cast<int>(s.bought.size()), c.bought);
        if (c.bought) {
            EXPECT_EQ(s.bought[0].productId, "pack_big");
            EXPECT_FALSE(s.bought[0].transactionId.empty());
        }
        if (c.failure) {
            ASSERT_EQ(s.failed.size(), 1u);
            EXPECT_EQ(s.failed[0], std::make_pair(std::string("pack_big"), *c.failure));
        } else {
            EXPECT_TRUE(s.failed.empty());
        }
        // Completed or refused: nothing is left for the next start.
        EXPECT_TRUE(s.store->StoredPurchases().empty());
        // The two lists differ: StoredPurchases shows what LeavePending kept back from the
        // handler, PendingPurchases what the handler answered with Pending.
        EXPECT_TRUE(s.store->PendingPurchases().empty());
    }
}

TEST(DesktopStore, APendingPurchaseIsDeliveredOnceAfterTheNextStart) {
    StoreScreen s;
    s.Open(DesktopPurchaseOutcome::LeavePending);
    ASSERT_TRUE(s.Init());
    s.store->InitiatePurchase("pack_small");
    ASSERT_TRUE(s.Tap("StoreConfirm"));
    s.Settle();
    // LeavePending calls neither handler on confirmation; the purchase is just kept for later.
    EXPECT_TRUE(s.bought.empty());
    EXPECT_TRUE(s.failed.empty());
    ASSERT_EQ(s.store->StoredPurchases().size(), 1u);
    // Copied, because Open destroys the store it comes from.
    std::string transaction = s.store->StoredPurchases()[0].transactionId;

    // Next start: nothing before Initialize, then exactly once.
    s.Open();
    s.Settle();
    EXPECT_TRUE(s.bought.empty());
    ASSERT_TRUE(s.Init());
    ASSERT_EQ(s.bought.size(), 1u);
    EXPECT_EQ(s.bought[0].productId, "pack_small");
    EXPECT_EQ(s.bought[0].transactionId, transaction);

    // The handler answered Complete at the second start, so a third start must find nothing left
    // to deliver.
    s.bought.clear();
    s.Open();
    ASSERT_TRUE(s.Init());
    EXPECT_TRUE(s.bought.empty());
}

TEST(DesktopStore, APurchaseTheGameLeavesPendingStaysUntilConfirmed) {
    StoreScreen s;
    ASSERT_TRUE(s.Init());
    s.answer = PurchaseProcessingResult::Pending;
    s.store->InitiatePurchase("pack_small");
    ASSERT_TRUE(s.Tap("StoreConfirm"));
    s.Settle();
    ASSERT_EQ(s.store->PendingPurchases().size(), 1u);
    std::string transaction = s.store->PendingPurchases()[0].transactionId;

    s.Open();  // comes again at the next start
    ASSERT_TRUE(s.Init());
    // One entry from the purchase itself and one from the new start. The second delivery is
    // answered with Pending again, so there is still something to confirm.
    ASSERT_EQ(s.bought.size(), 2u);
    EXPECT_EQ(s.bought[1].transactionId, transaction);
    s.store->ConfirmPendingPurchase(transaction);
    // Confirming takes effect without a drain. The further start below shows that the removal also
    // reached the file.
    EXPECT_TRUE(s.store->PendingPurchases().empty());

    s.bought.clear();
    s.Open();
    ASSERT_TRUE(s.Init());
    EXPECT_TRUE(s.bought.empty());
}

TEST(DesktopStore, APendingPurchaseThatCannotBeKeptIsDeliveredAtOnce) {
    StoreScreen s;
    s.Open(DesktopPurchaseOutcome::LeavePending);
    ASSERT_TRUE(s.Init());
    s.store->InitiatePurchase("pack_small");
    // Returning false makes that step fail, so the write breaks at the rename. The injector is set
    // after Init so that it meets the save for this purchase, and is cleared again below because
    // it outlives the test otherwise.
    files::SetFaultInjector(
        [](files::WriteStep step, const std::string&) { return step != files::WriteStep::Rename; });
    LogCapture log;
    ASSERT_TRUE(s.Tap("StoreConfirm"));
    s.Settle();
    files::SetFaultInjector({});
    // With nothing on disk a later start could not deliver the purchase, so it reaches the handler
    // now in spite of LeavePending.
    EXPECT_EQ(s.bought.size(), 1u);
    EXPECT_GE(log.Count("cannot save unfinished purchases"), 1);
}

TEST(DesktopStore, BadFilesAreRefusedWithoutLosingThem) {
    {
        StoreScreen s;
        // The closing brace is missing, so the text does not parse. The store object exists
        // already, which shows that the file is read by Initialize and not by the constructor.
        ASSERT_TRUE(files::WriteAtomic(s.Path("store_pending.json"), std::string("{\"purchases\": [1, 2]")));
        LogCapture log;
        ASSERT_TRUE(s.Init());
        EXPECT_TRUE(s.bought.empty());
        EXPECT_EQ(log.Count("damaged"), 1);
        EXPECT_EQ(files::ReadText(s.Path("store_pending.json.corrupt")), "{\"purchases\": [1, 2]");
    }
    // No JSON, JSON that is not an object, and an object whose products is not an array.
    const char* catalogs[] = {"not json", "[]", "{\"products\": 3}"};
    for (const char* catalog : catalogs) {
        SCOPED_TRACE(catalog);
        StoreScreen s;
        s.Open(std::nullopt, catalog);
        LogCapture log;
        Task<Unit> t = s.store->Initialize(kProducts);
        // Read straight after the call with no drain between, so the fault must be set when
        // Initialize returns.
        EXPECT_TRUE(t.IsFaulted());
        EXPECT_FALSE(s.store->IsInitialized());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    StoreScreen s;
    DesktopStoreSettings settings;
    // No inline catalogue is given here, so the store has to read the path, and a missing file
    // faults as well.
    settings.catalogPath = s.Path("no-such-catalogue.json");
    settings.dataDirectory = s.dir;
    DesktopStore store(settings);
    EXPECT_TRUE(store.Initialize(kProducts).IsFaulted());
}

TEST(DesktopStore, AWrongProductFieldFallsBackAndIsNamed) {
    // One wrong field costs only that field (or, for the id, that product), with a line naming it.
    StoreScreen s;
    s.Open(std::nullopt, R"({"products": [
        {"id": "pack_small", "price": 99, "title": "Small pack"},
        {"price": "1 $"},
        {"id": "pack_big", "price": "4,99", "title": 7, "available": "yes"}
      ], "purchaseOutcome": 1})");
    // Started after Open, so the lines counted below come from Initialize.
    LogCapture log;
    ASSERT_TRUE(s.Init());
    // Indices count array entries from zero, skipped ones included: the entry without an id is
    // products[1], and pack_big stays products[2].
    for (const char* field : {"products[0].price", "products[1].id", "products[2].title",
                              "products[2].available", "purchaseOutcome"})
        EXPECT_EQ(log.Count(std::string("the inline store catalogue: ") + field + ":"), 1) << field;
    auto small = s.store->FindProduct("pack_small");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->localizedTitle, "Small pack");
    EXPECT_FALSE(small->availableToPurchase);  // no price to show
    auto big = s.store->FindProduct("pack_big");
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->localizedPriceString, "4,99");
    EXPECT_EQ(big->localizedTitle, "pack_big");
    // The text "yes" is not a boolean, so the field is ignored and the product, having a price,
    // stays for sale.
    EXPECT_TRUE(big->availableToPurchase);
}

TEST(DesktopStore, TheCatalogueFileCanSetTheOutcome) {
    StoreScreen s;
    ASSERT_TRUE(files::WriteAtomic(s.Path("catalogue.json"),
                                   std::string(R"({"products":[{"id":"pack_small","price":"1 $"}],
                                                   "purchaseOutcome":"fail"})")));
    DesktopStoreSettings settings;
    settings.catalogPath = s.Path("catalogue.json");
    settings.dataDirectory = s.dir;
    // Open would pass the inline catalogue, so the store is made by hand and needs its failure
    // handler set again. The outcome is left unset in the settings, so the decline below comes
    // from the file's "fail".
    s.store = std::make_unique<DesktopStore>(settings);
    s.store->SetFailureHandler(
        [&](const std::string& id, PurchaseFailureReason r) { s.failed.emplace_back(id, r); });
    ASSERT_TRUE(s.Init());
    EXPECT_EQ(s.store->FindProduct("pack_small")->localizedPriceString, "1 $");
    s.store->InitiatePurchase("pack_small");
    ASSERT_TRUE(s.Tap("StoreConfirm"));
    s.Settle();
    ASSERT_EQ(s.failed.size(), 1u);
    EXPECT_EQ(s.failed[0].second, PurchaseFailureReason::PaymentDeclined);
}

TEST(DesktopServices, InstallFillsTheDesktopSlotsAndTheIntegrityCheck) {
    DesktopScreen screen;
    // DeviceIntegrity is shared by the whole process and InstallDesktopServices changes it, hence
    // the scoped guard. With nullptr, Get still yields a check, one that reports no modification.
    ScopedDeviceIntegrity keep(nullptr);
    EXPECT_FALSE(DeviceIntegrity::Get()->IsDeviceModified());
    // The second round runs on top of the first, so it also shows that a new install replaces the
    // earlier check.
    for (bool modified : {false, true}) {
        Services services;
        DesktopServiceSettings settings;
        settings.dataDirectory = screen.dir;
        settings.reportDeviceModified = modified;
        InstallDesktopServices(services, settings);
        // The slots hold interface pointers; the cast gives null if another implementation was put
        // in.
        EXPECT_NE(dynamic_cast<DesktopAdNetwork*>(services.ads.get()), nullptr);
        auto* store = dynamic_cast<DesktopStore*>(services.purchases.get());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->PendingFilePath(), files::Join(screen.dir, "store_pending.json"));
        auto* notes = dynamic_cast<DesktopLocalNotifications*>(services.notifications.get());
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->FilePath(), files::Join(screen.dir, "notifications.json"));
        EXPECT_NE(dynamic_cast<DesktopShareService*>(services.share.get()), nullptr);
        EXPECT_EQ(DeviceIntegrity::Get()->IsDeviceModified(), modified);
    }
}

}  // namespace
