#pragma once
// The desktop store: sells the products of a catalogue the game passes in (ids, localised price
// strings, titles), asks the player to confirm every purchase in its own dialog ("StoreDialog",
// buttons "StoreConfirm" and "StoreCancel") and can be told to decline payments or to leave
// confirmed purchases pending until the next start.
//
// Catalogue (a JSON file, or the same text inline):
//   { "products": [ { "id": "pack1", "price": "0,99 \u20ac", "title": "Small pack" }, ... ],
//     "purchaseOutcome": "complete" | "fail" | "pending" }          (optional, default "complete")
// An entry may say "available": false. Registered products missing from the catalogue are listed
// as unavailable with an empty price. An unreadable catalogue makes Initialize fail (one log line).
//
// Unfinished purchases (confirmed but not yet answered Complete by the game) are kept in a file in
// the data folder, rewritten atomically on every change, and delivered again after Initialize on
// the next start; a damaged file is moved aside (PATH.corrupt) and the store starts without them.
// Handlers run on the main thread at MainThreadDispatcher::Drain(). Call from the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/purchases.h"

namespace rov {

enum class DesktopPurchaseOutcome { Complete, Fail, LeavePending };

struct DesktopStoreSettings {
    // The catalogue file; when empty, `catalogJson` is the catalogue.
    std::string catalogPath;
    std::string catalogJson;
    // What a confirmed purchase does; unset: the catalogue's "purchaseOutcome", else Complete.
    std::optional<DesktopPurchaseOutcome> outcome;
    // Where unfinished purchases are kept; empty: Application::persistentDataPath.
    std::string dataDirectory;
    std::string pendingFileName = "store_pending.json";
};

class DesktopStore final : public PurchaseService {
  public:
    explicit DesktopStore(DesktopStoreSettings settings);
    ~DesktopStore() override;
    DesktopStore(const DesktopStore&) = delete;
    DesktopStore& operator=(const DesktopStore&) = delete;

    bool IsDialogOpen() const;
    // Unfinished purchases as kept in the data folder.
    std::vector<Purchase> StoredPurchases() const;
    std::string PendingFilePath() const;

    void SetPurchaseHandler(PurchaseHandler handler) override;
    void SetFailureHandler(FailureHandler handler) override;
    Task<Unit> Initialize(const std::vector<ProductDefinition>& products) override;
    bool IsInitialized() const override;
    std::vector<Product> Products() const override;
    std::optional<Product> FindProduct(const std::string& productId) const override;
    // Opens the confirmation dialog; a refusal (not initialised, unknown or unavailable product,
    // a dialog already open) reaches the failure handler instead.
    void InitiatePurchase(const std::string& productId) override;
    std::vector<Purchase> PendingPurchases() const override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
