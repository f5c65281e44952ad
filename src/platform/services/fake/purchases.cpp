/*
 * Plays a store whose results come back through handlers rather than return values. Initialize
 * builds the product list from the catalogue and releases purchases left unfinished;
 * InitiatePurchase checks that list, then schedules a scripted result. Both routes end in
 * DeliverPurchase or DeliverFailure, which post to the main thread. A purchase answered with
 * Pending stays in the pending list until ConfirmPendingPurchase removes it. All of this lives in
 * one State behind a mutex that is not recursive, so handlers must be called without it.
 */
#include "platform/services/fake/purchases.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace rov {

using nlohmann::json;

// Held by shared_ptr so that scheduled work and posted deliveries can still use it if the fake is
// destroyed first.
struct FakePurchases::State {
    struct StoreEntry {
        std::string price;
        bool available = true;
    };
    mutable std::mutex mutex;
    bool initialized = false;
    // What the store knows, as opposed to products, which is the list built from it by the last
    // successful Initialize.
    std::map<std::string, StoreEntry> catalogue;
    std::vector<Product> products;
    std::vector<Purchase> unfinished;
    std::vector<Purchase> pending;
    PurchaseHandler onPurchase;
    FailureHandler onFailure;
    int nextTransaction = 1;

    // Takes no lock itself: the caller must hold the mutex. Unfinished and new purchases share the
    // counter, so "transaction-1" may be an unfinished one and "transaction-2" the next bought.
    std::string NewTransactionId() { return "transaction-" + std::to_string(nextTransaction++); }
};

namespace {

// On the main thread; the handler in place then decides. Without one the purchase stays pending.
void DeliverPurchase(const std::shared_ptr<FakePurchases::State>& s, const Purchase& purchase) {
    MainThreadDispatcher::Post([s, purchase] {
        PurchaseService::PurchaseHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            // Read when the post runs, so a handler set after the purchase was made but before
            // delivery still receives it. The copy lets the lock go before the call; a handler
            // that calls back into the service would otherwise deadlock.
            handler = s->onPurchase;
        }
        auto result = handler ? handler(purchase) : PurchaseProcessingResult::Pending;
        if (result == PurchaseProcessingResult::Pending) {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->pending.push_back(purchase);
        }
    });
}

void DeliverFailure(const std::shared_ptr<FakePurchases::State>& s, const std::string& productId,
                    PurchaseFailureReason reason) {
    MainThreadDispatcher::Post([s, productId, reason] {
        PurchaseService::FailureHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            handler = s->onFailure;
        }
        // Without a handler the failure is dropped; unlike a purchase, it is not kept anywhere.
        if (handler) handler(productId, reason);
    });
}

}  // namespace

FakePurchases::FakePurchases(std::shared_ptr<FakeWorker> worker)
    : FakeService(std::move(worker)), state_(std::make_shared<State>()) {}

void FakePurchases::SetStoreProduct(const std::string& productId, std::string price, bool available) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Replaces the whole entry. The product list is not touched, so a new price or availability
    // shows only after the next successful Initialize.
    state_->catalogue[productId] = State::StoreEntry{std::move(price), available};
}

void FakePurchases::AddUnfinishedPurchase(const std::string& productId) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->unfinished.push_back(Purchase{productId, state_->NewTransactionId()});
}

void FakePurchases::SetPurchaseHandler(PurchaseHandler handler) {
    Record("SetPurchaseHandler");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->onPurchase = std::move(handler);
}

void FakePurchases::SetFailureHandler(FailureHandler handler) {
    Record("SetFailureHandler");
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->onFailure = std::move(handler);
}

Task<Unit> FakePurchases::Initialize(const std::vector<ProductDefinition>& definitions) {
    json ids = json::array();
    for (const auto& d : definitions) ids.push_back(d.id);
    Record("Initialize", {{"products", ids}});
    auto outcome = initializeOutcomes.Next();
    return Later<Unit>([s = state_, outcome, definitions] {
        // A failure leaves the earlier product list and the unfinished purchases as they were, so
        // a later successful call can still deliver them.
        if (!outcome.ok()) return outcome;
        std::vector<Purchase> deliver;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            // The list is rebuilt, not added to: products missing from the new definitions are
            // gone afterwards.
            s->products.clear();
            for (const auto& d : definitions) {
                Product p;
                p.id = d.id;
                p.type = d.type;
                p.localizedTitle = d.id;
                if (auto it = s->catalogue.find(d.id); it != s->catalogue.end()) {
                    p.availableToPurchase = it->second.available;
                    p.localizedPriceString = it->second.price;
                }
                s->products.push_back(std::move(p));
            }
            s->initialized = true;
            // Swapping empties the stored list in the same locked step, so a second Initialize
            // does not deliver these purchases again.
            deliver.swap(s->unfinished);
        }
        for (const auto& p : deliver) DeliverPurchase(s, p);
        return outcome;
    });
}

bool FakePurchases::IsInitialized() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->initialized;
}

std::vector<Product> FakePurchases::Products() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->products;
}

std::optional<Product> FakePurchases::FindProduct(const std::string& productId) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& p : state_->products) {
        if (p.id == productId) return p;
    }
    return std::nullopt;
}

void FakePurchases::InitiatePurchase(const std::string& productId) {
    Record("InitiatePurchase", {{"productId", productId}});
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->initialized) {
            // Both refusals return before purchaseOutcomes.Next, so a scripted outcome is kept for
            // the next purchase that gets through. The caller hears of them only through the
            // failure handler.
            DeliverFailure(state_, productId, PurchaseFailureReason::Unavailable);
            return;
        }
        auto it = std::find_if(state_->products.begin(), state_->products.end(),
                               [&](const Product& p) { return p.id == productId; });
        if (it == state_->products.end() || !it->availableToPurchase) {
            DeliverFailure(state_, productId, PurchaseFailureReason::ProductUnavailable);
            return;
        }
    }
    auto outcome = purchaseOutcomes.Next();
    // The lock is released by now; the scheduled work takes it again only to draw an id. A failed
    // or cancelled purchase uses up no transaction number.
    Worker().Schedule(Delay(), [s = state_, outcome, productId] {
        if (outcome.status == TaskStatus::Succeeded) {
            std::string id;
            {
                std::lock_guard<std::mutex> lock(s->mutex);
                id = s->NewTransactionId();
            }
            DeliverPurchase(s, Purchase{productId, id});
        } else {
            DeliverFailure(s, productId,
                           outcome.status == TaskStatus::Canceled ? PurchaseFailureReason::UserCancelled
                                                                  : PurchaseFailureReason::PaymentDeclined);
        }
    });
}

std::vector<Purchase> FakePurchases::PendingPurchases() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->pending;
}

void FakePurchases::ConfirmPendingPurchase(const std::string& transactionId) {
    Record("ConfirmPendingPurchase", {{"transactionId", transactionId}});
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& p = state_->pending;
    // An unknown transaction id matches nothing and leaves the list unchanged.
    p.erase(std::remove_if(p.begin(), p.end(),
                           [&](const Purchase& x) { return x.transactionId == transactionId; }),
            p.end());
}

}  // namespace rov
