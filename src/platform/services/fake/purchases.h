#pragma once
// The fake store purchases: products, pending purchases and the user's answers set by the test; how every
// fake behaves: platform/services/fake.h.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/fake_support.h"
#include "platform/services/services.h"

namespace rov {

class FakePurchases final : public PurchaseService, public FakeService {
  public:
    explicit FakePurchases(std::shared_ptr<FakeWorker> worker = nullptr);
    Script<Unit> initializeOutcomes;
    // A succeeding purchase is delivered to the purchase handler; a cancelled one reports
    // UserCancelled, a failed one PaymentDeclined.
    Script<Unit> purchaseOutcomes;

    // The store's catalogue: registered products it does not know stay unavailable, price "".
    void SetStoreProduct(const std::string& productId, std::string price, bool available = true);
    // A purchase left unfinished by an earlier run, delivered after the next successful Initialize.
    void AddUnfinishedPurchase(const std::string& productId);

    void SetPurchaseHandler(PurchaseHandler handler) override;
    void SetFailureHandler(FailureHandler handler) override;
    Task<Unit> Initialize(const std::vector<ProductDefinition>& products) override;
    bool IsInitialized() const override;
    std::vector<Product> Products() const override;
    std::optional<Product> FindProduct(const std::string& productId) const override;
    void InitiatePurchase(const std::string& productId) override;
    std::vector<Purchase> PendingPurchases() const override;
    void ConfirmPendingPurchase(const std::string& transactionId) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace rov
