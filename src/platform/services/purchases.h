#pragma once
// In-app purchases. Products are registered at initialisation; a bought (or earlier unfinished)
// purchase is handed to the purchase handler, which credits it and says whether it is complete.
// Handlers run on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/task.h"

namespace rov {

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct Product {
    std::string id;
    ProductType type = ProductType::Consumable;
    bool availableToPurchase = false;
    std::string localizedPriceString;  // as the store shows it, currency included
    std::string localizedTitle;
};

struct Purchase {
    std::string productId;
    std::string transactionId;
};

enum class PurchaseProcessingResult { Complete, Pending };
enum class PurchaseFailureReason { Unavailable, ProductUnavailable, UserCancelled, PaymentDeclined, Unknown };

class PurchaseService {
  public:
    using PurchaseHandler = std::function<PurchaseProcessingResult(const Purchase&)>;
    using FailureHandler = std::function<void(const std::string& productId, PurchaseFailureReason reason)>;

    virtual ~PurchaseService() = default;
    // Set the handlers before Initialize: unfinished purchases from earlier runs arrive right after it.
    virtual void SetPurchaseHandler(PurchaseHandler handler) = 0;
    virtual void SetFailureHandler(FailureHandler handler) = 0;
    virtual Task<Unit> Initialize(const std::vector<ProductDefinition>& products) = 0;
    virtual bool IsInitialized() const = 0;
    virtual std::vector<Product> Products() const = 0;
    virtual std::optional<Product> FindProduct(const std::string& productId) const = 0;
    // Starts the store's purchase flow; the outcome arrives through the handlers.
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Purchases the handler answered Pending, and ones delivered while no handler was set.
    virtual std::vector<Purchase> PendingPurchases() const = 0;
    virtual void ConfirmPendingPurchase(const std::string& transactionId) = 0;
};

}  // namespace rov
