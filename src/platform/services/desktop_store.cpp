/*
 * Reads a product catalogue, asks the player to confirm each purchase in a dialog and reports the
 * result through the game's handlers. InitiatePurchase either posts a failure or opens the dialog,
 * whose buttons lead to Fail or to Confirmed. Confirmed records a paid purchase in `stored` and in
 * the file before Deliver posts it to the game. The record goes away only through Forget, once the
 * handler answers Complete or the game calls ConfirmPendingPurchase. Posted callbacks share
 * ownership of State, so they can still run after the store object is gone.
 */
#include "platform/services/desktop_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/data_reader.h"
#include "platform/services/desktop_overlay.h"

namespace rov {

using nlohmann::json;

namespace {

using namespace desktop;

// 1,048,576 bytes, the limit for reading both the catalogue file and the file of unfinished
// purchases. Catalogue text passed inline is not measured against it.
constexpr std::size_t kMaxFileBytes = 1 << 20;

struct CatalogEntry {
    std::string id, price, title;
    bool available = true;
};

struct Catalog {
    std::vector<CatalogEntry> entries;
    // Empty when the catalogue names no outcome or an unknown one; Initialize then chooses.
    std::optional<DesktopPurchaseOutcome> outcome;
};

std::optional<DesktopPurchaseOutcome> OutcomeNamed(const std::string& name) {
    // The match is exact, so "Complete" with a capital counts as unknown.
    if (name == "complete") return DesktopPurchaseOutcome::Complete;
    if (name == "fail") return DesktopPurchaseOutcome::Fail;
    if (name == "pending") return DesktopPurchaseOutcome::LeavePending;
    return std::nullopt;
}

// The catalogue, or the reason it cannot be used ("<file>: <field>: <problem>"). The store is
// lenient below the list itself: a product without an id is skipped, a price, title or
// availability of the wrong type falls back (no price: not sold; no title: the id), each with
// a log line naming the field.
std::optional<Catalog> ParseCatalog(const std::string& text, const std::string& source, std::string& why) {
    data::Reader reader(source, &why);
    std::optional<json> doc = reader.ParseObject(text);
    if (!doc) return std::nullopt;
    auto products = doc->find("products");
    // Below a valid JSON object, this is the only condition that rejects the whole catalogue. An
    // empty list passes and gives a store in which nothing can be bought.
    if (products == doc->end() || !products->is_array()) {
        reader.Fail("products", "must be a list");
        return std::nullopt;
    }
    Catalog c;
    for (size_t i = 0; i < products->size(); ++i) {
        const json& p = (*products)[i];
        // The prefix for log lines: the third product gets "products[2].", and a bad id is
        // reported as "products[2].id". The check for a non-object entry cuts off the final dot.
        const std::string path = "products[" + std::to_string(i) + "].";
        std::string problem;
        data::Reader entry(source, &problem);
        CatalogEntry e;
        if (!p.is_object()) {
            entry.Fail(path.substr(0, path.size() - 1), "must be an object");
        } else if (entry.String(p, "id", path, e.id) && e.id.empty()) {
            entry.Fail(path + "id", "must not be empty");
        }
        if (!entry.ok()) {
            Log::Warning("store: {}; product skipped", problem);
            continue;
        }
        // Each optional field on its own reader, so one wrong field leaves the others read.
        auto optional = [&](auto&& read) {
            std::string fieldProblem;
            data::Reader field(source, &fieldProblem);
            if (!read(field)) Log::Warning("store: {}; using the default", fieldProblem);
        };
        optional([&](data::Reader& r) { return r.String(p, "price", path, e.price, data::Need::Optional); });
        // Set before the title is read, so that an entry without a title keeps its id as the
        // title.
        e.title = e.id;
        optional([&](data::Reader& r) { return r.String(p, "title", path, e.title, data::Need::Optional); });
        optional(
            [&](data::Reader& r) { return r.Bool(p, "available", path, e.available, data::Need::Optional); });
        // Nothing is sold without a price to show.
        e.available = e.available && !e.price.empty();
        // Entries that repeat an id are all kept, but the lookup in Initialize stops at the first
        // one.
        c.entries.push_back(std::move(e));
    }
    if (auto o = doc->find("purchaseOutcome"); o != doc->end()) {
        // A value that is not a string ends up like an unknown word: no outcome and a warning. A
        // missing key is normal and logs nothing.
        c.outcome = o->is_string() ? OutcomeNamed(o->get<std::string>()) : std::nullopt;
        if (!c.outcome)
            Log::Warning("store: {}; using complete",
                         data::Refusal(source, "purchaseOutcome", "must be complete, fail or pending"));
    }
    return c;
}

std::string NewTransactionId() {
    // The counter separates purchases made within one millisecond, and the time separates runs,
    // since the counter starts again with each process. Two purchases at 1700000000000 ms in a new
    // process get "desktop-1700000000000-1" and "desktop-1700000000000-2". Forget matches on this
    // id alone, so it has to differ between purchases.
    static std::atomic<unsigned> counter{0};
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return "desktop-" + std::to_string(ms) + "-" + std::to_string(++counter);
}

}  // namespace

struct DesktopStore::State {
    DesktopStoreSettings settings;
    // Set once in the constructor and read without the lock afterwards. Empty means there is no
    // data folder: nothing is loaded and SaveLocked returns false.
    std::string pendingPath;

    // Guards the fields from `initialized` to `onFailure`. The methods ending in Locked expect the
    // caller to hold it already; it is not recursive, so they must not lock it again.
    mutable std::mutex mutex;
    bool initialized = false;
    // Set by the first successful Initialize. Without it a second Initialize would read the file
    // again and hand the same purchases to the game twice.
    bool storedDelivered = false;
    DesktopPurchaseOutcome outcome = DesktopPurchaseOutcome::Complete;
    std::vector<Product> products;
    std::vector<Purchase> stored;   // as in the file
    // A purchase answered Pending is in both lists. One that waits for the next start, or whose
    // delivery has not run yet, is in `stored` alone, so PendingPurchases does not show it.
    std::vector<Purchase> pending;  // answered Pending or delivered without a handler
    PurchaseHandler onPurchase;
    FailureHandler onFailure;

    // Main thread only.
    Ref<Canvas> canvas;
    Ref<GameObject> dialog;

    // Rewrites the file from `stored`; false (logged) when the disk refused.
    bool SaveLocked() {
        // Reporting false here matters to Confirmed, which must not leave a purchase for the next
        // start when no file will remember it.
        if (pendingPath.empty()) return false;
        json list = json::array();
        for (const auto& p : stored)
            list.push_back({{"productId", p.productId}, {"transactionId", p.transactionId}});
        std::string err;
        // The whole list is written each time, so a later save that succeeds also brings in
        // entries whose own save failed.
        if (!files::WriteAtomic(pendingPath, json{{"version", 1}, {"purchases", list}}.dump(2), &err)) {
            Log::Warning("store: cannot save unfinished purchases to {}: {}", pendingPath, err);
            return false;
        }
        return true;
    }

    // Reads the file once; a damaged one is moved aside.
    void LoadLocked() {
        stored.clear();
        if (pendingPath.empty()) return;
        auto text = files::ReadText(pendingPath, kMaxFileBytes);
        // No text means nothing to restore, as on a first start; the file is not treated as
        // damaged.
        if (!text) return;
        // With exceptions turned off, malformed text gives a discarded value. Its is_object() is
        // false, so the checks on the next line stop before they look for any key.
        json doc = json::parse(*text, nullptr, false);
        bool ok = doc.is_object() && doc.contains("purchases") && doc["purchases"].is_array();
        // Entries gather in a separate list, and one bad entry rejects the file as a whole: if the
        // second of three lacks its transactionId, none is restored and the file is moved aside.
        std::vector<Purchase> read;
        if (ok) {
            for (const auto& p : doc["purchases"]) {
                if (!p.is_object() || !p.contains("productId") || !p["productId"].is_string() ||
                    !p.contains("transactionId") || !p["transactionId"].is_string()) {
                    ok = false;
                    break;
                }
                read.push_back(
                    Purchase{p["productId"].get<std::string>(), p["transactionId"].get<std::string>()});
            }
        }
        if (!ok) {
            std::string aside = files::MoveAside(pendingPath);
            Log::Warning("store: unfinished purchases file {} is damaged; moved to {}, starting without it",
                         pendingPath, aside.empty() ? std::string("(could not move)") : aside);
            return;
        }
        stored = std::move(read);
    }

    void Forget(const std::string& transactionId) {
        // Takes the lock itself, so it must not be called by code that already holds it.
        std::lock_guard<std::mutex> lock(mutex);
        auto drop = [&](std::vector<Purchase>& v) {
            auto n = v.size();
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [&](const Purchase& x) { return x.transactionId == transactionId; }),
                    v.end());
            return v.size() != n;
        };
        drop(pending);
        // The file is rewritten only if an entry was really removed; an unknown transaction id
        // causes no disk write.
        if (drop(stored)) SaveLocked();
    }
};

namespace {

using StatePtr = std::shared_ptr<DesktopStore::State>;

// On the main thread at the next drain; the handler in place then decides.
void Deliver(const StatePtr& s, const Purchase& purchase) {
    MainThreadDispatcher::Post([s, purchase] {
        PurchaseService::PurchaseHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            // Copied under the lock but called after it is released. The handler may call
            // ConfirmPendingPurchase or set another handler, and both lock the same mutex.
            handler = s->onPurchase;
        }
        // A missing handler counts as Pending, so the purchase stays in `stored` and in the file
        // instead of being lost.
        auto result = handler ? handler(purchase) : PurchaseProcessingResult::Pending;
        if (result == PurchaseProcessingResult::Complete) {
            s->Forget(purchase.transactionId);
        } else {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->pending.push_back(purchase);
        }
    });
}

void Fail(const StatePtr& s, std::string productId, PurchaseFailureReason reason) {
    // The failure is posted and not reported in place. That lets InitiatePurchase call this while
    // it holds the mutex, which the posted code locks later, and the game never gets its answer
    // inside its own call.
    MainThreadDispatcher::Post([s, productId = std::move(productId), reason] {
        PurchaseService::FailureHandler handler;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            handler = s->onFailure;
        }
        if (handler) handler(productId, reason);
    });
}

void CloseDialog(const StatePtr& s) {
    Remove(s->dialog.get());
    s->dialog = nullptr;
}

// The player confirmed: pay (or not) as the store was told to.
void Confirmed(const StatePtr& s, const Product& product) {
    CloseDialog(s);
    // Read at the moment of confirming. The note in the dialog was chosen when the dialog opened,
    // so an Initialize in between can make the two differ.
    DesktopPurchaseOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        outcome = s->outcome;
    }
    if (outcome == DesktopPurchaseOutcome::Fail) {
        Log::Info("store: payment for '{}' declined (the store is set to fail purchases)", product.id);
        // A declined payment gets no transaction id and leaves no trace in `stored` or the file.
        Fail(s, product.id, PurchaseFailureReason::PaymentDeclined);
        return;
    }
    Purchase purchase{product.id, NewTransactionId()};
    bool saved;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        // Recorded before delivery: if the program ends before the handler has answered, the next
        // start finds the purchase in the file and delivers it then.
        s->stored.push_back(purchase);
        saved = s->SaveLocked();
    }
    // The file now holds the purchase and this run does not hand it over. With no data folder or a
    // failed write, `saved` is false and the code goes on to deliver at once.
    if (outcome == DesktopPurchaseOutcome::LeavePending && saved) {
        Log::Info("store: purchase of '{}' ({}) left pending until the next start", product.id,
                  purchase.transactionId);
        return;
    }
    // Delivered now also when a pending purchase could not be kept: the player must not pay for
    // nothing.
    Deliver(s, purchase);
}

void BuildDialog(const StatePtr& s, const Product& product) {
    // InitiatePurchase has made sure that an engine is current before it calls this, since the
    // canvas is used here without a further check.
    Canvas* canvas = EnsureCanvas(s->canvas, "StoreCanvas", kStoreOrder);
    RectTransform* root = ui::MakeStretched(canvas->transform(), "StoreDialog");
    root->gameObject()->AddComponent<Image>(style::kDim);  // the game below takes no taps
    s->dialog = root->gameObject();

    Vector2 size{860, 560};
    Image* card = Card(root->transform(), "StoreCard", ui::kCenter, {0, 0}, size, 32);
    Transform* c = card->transform();
    ui::MakeText(c, "StoreHeading", "Confirm purchase", 30, style::kMuted, TextAnchor::MiddleLeft,
                 ui::kTopLeft, {56, -44}, {600, 44}, true);
    Image* chip = ui::MakeImage(c, "StoreChip", style::kAccent.WithAlpha(0.12f), ui::kTopRight, {-48, -42},
                                {230, 48}, 24);
    chip->raycastTarget = false;
    ui::MakeText(chip->transform(), "StoreChipLabel", "Desktop store", 24, style::kAccent,
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {230, 48}, true);
    Text* title = ui::MakeText(c, "StoreProductTitle", product.localizedTitle, 48, style::kInk,
                               TextAnchor::MiddleLeft, ui::kTopLeft, {56, -112}, {size.x - 112, 70}, true);
    // A long title shrinks to fit its fixed box instead of running past the card; 48 is the
    // largest size it may take.
    title->resizeTextForBestFit = true;
    title->resizeTextMaxSize = 48;
    ui::MakeText(c, "StoreProductId", product.id, 26, style::kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
                 {56, -178}, {size.x - 112, 36});
    ui::MakeImage(c, "StoreRule", style::kLine, ui::kTop, {0, -236}, {size.x - 112, 2})->raycastTarget =
        false;
    ui::MakeText(c, "StorePriceLabel", "Price", 30, style::kMuted, TextAnchor::MiddleLeft, ui::kTopLeft,
                 {56, -262}, {300, 60});
    ui::MakeText(c, "StorePrice", product.localizedPriceString, 52, style::kInk, TextAnchor::MiddleRight,
                 ui::kTopRight, {-56, -258}, {460, 64}, true);

    DesktopPurchaseOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(s->mutex);
        outcome = s->outcome;
    }
    const char* note = outcome == DesktopPurchaseOutcome::Fail ? "Test store: this payment will be declined."
                       : outcome == DesktopPurchaseOutcome::LeavePending
                           ? "Test store: this purchase completes at the next start."
                           : "Test store: no money is charged.";
    ui::MakeText(c, "StoreNote", note, 26, style::kMuted, TextAnchor::MiddleLeft, ui::kTopLeft, {56, -338},
                 {size.x - 112, 40});

    Button* cancel = ui::MakeButton(c, "StoreCancel", "Cancel", style::kNeutral, ui::kBottomLeft, {56, 48},
                                    {352, 100}, style::kInk, 36);
    // The two escaped bytes are the UTF-8 form of the middle dot, which keeps the label
    // independent of the source file's encoding. With a price of "0,99 €" it reads "Buy · 0,99 €".
    Button* confirm =
        ui::MakeButton(c, "StoreConfirm", "Buy \xC2\xB7 " + product.localizedPriceString, style::kConfirm,
                       ui::kBottomRight, {-56, 48}, {352, 100}, Color::white(), 36);
    std::weak_ptr<DesktopStore::State> weak = s;
    // The listeners run long after this call, when the `product` reference may no longer be valid,
    // so cancel keeps a copy of the id and confirm a copy of the product.
    std::string id = product.id;
    cancel->onClick.AddListener([weak, id] {
        auto st = weak.lock();
        // Whichever button is handled first closes the dialog and clears the reference. A second
        // tap, on either button, then stops here, so one dialog gives one answer.
        if (!st || !st->dialog) return;
        CloseDialog(st);
        Fail(st, id, PurchaseFailureReason::UserCancelled);
    });
    confirm->onClick.AddListener([weak, product] {
        auto st = weak.lock();
        if (!st || !st->dialog) return;
        Confirmed(st, product);
    });
}

}  // namespace

DesktopStore::DesktopStore(DesktopStoreSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
    std::string dir = state_->settings.dataDirectory.empty() ? Application::persistentDataPath
                                                             : state_->settings.dataDirectory;
    if (dir.empty())
        Log::Warning("store: no data folder; unfinished purchases are kept only while the game runs");
    else
        state_->pendingPath = files::Join(dir, state_->settings.pendingFileName);
}

DesktopStore::~DesktopStore() {
    // An open dialog is only taken down: neither handler hears about the purchase it was asking
    // for.
    CloseDialog(state_);
}

bool DesktopStore::IsDialogOpen() const {
    return static_cast<bool>(state_->dialog);
}

std::vector<Purchase> DesktopStore::StoredPurchases() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stored;
}

std::string DesktopStore::PendingFilePath() const {
    return state_->pendingPath;
}

void DesktopStore::SetPurchaseHandler(PurchaseHandler handler) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Purchases already in `pending` are not offered to a new handler. The game finds them through
    // PendingPurchases and settles them with ConfirmPendingPurchase.
    state_->onPurchase = std::move(handler);
}

void DesktopStore::SetFailureHandler(FailureHandler handler) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->onFailure = std::move(handler);
}

Task<Unit> DesktopStore::Initialize(const std::vector<ProductDefinition>& definitions) {
    // All the work happens before this returns, so the task comes back already finished. It may be
    // called again: success replaces the product list, while a failed call leaves the earlier list
    // and the initialized state as they were.
    const auto& st = state_->settings;
    std::string source = st.catalogPath.empty() ? std::string("the inline store catalogue") : st.catalogPath;
    std::optional<std::string> text = st.catalogPath.empty() ? std::optional<std::string>(st.catalogJson)
                                                             : files::ReadText(st.catalogPath, kMaxFileBytes);
    std::string why;
    std::optional<Catalog> catalog;
    if (!text) {
        why = data::Refusal(source, "(document)", "cannot be read");
    } else {
        catalog = ParseCatalog(*text, source, why);
    }
    if (!catalog) {
        Log::Warning("store: {}; the store stays unavailable", why);
        return Task<Unit>::FromError("store catalogue unusable: " + why);
    }

    std::vector<Purchase> deliver;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The settings win over the catalogue, and Complete is the last resort. With the setting
        // unset and "fail" in the catalogue, purchases fail; with the setting at Complete, the
        // same catalogue lets them through.
        state_->outcome = st.outcome.value_or(catalog->outcome.value_or(DesktopPurchaseOutcome::Complete));
        state_->products.clear();
        // The game's definitions decide what is listed and in which order. A catalogue entry that
        // no definition names is left out.
        for (const auto& d : definitions) {
            Product p;
            p.id = d.id;
            p.type = d.type;
            // Stands as the title when the catalogue does not know the product.
            p.localizedTitle = d.id;
            auto it = std::find_if(catalog->entries.begin(), catalog->entries.end(),
                                   [&](const CatalogEntry& e) { return e.id == d.id; });
            if (it != catalog->entries.end()) {
                p.availableToPurchase = it->available;
                p.localizedPriceString = it->price;
                p.localizedTitle = it->title;
            } else {
                Log::Warning("store: product '{}' is not in {}; listed as unavailable", d.id, source);
            }
            state_->products.push_back(std::move(p));
        }
        state_->initialized = true;
        if (!state_->storedDelivered) {
            state_->storedDelivered = true;
            state_->LoadLocked();
            // A copy, so that the posting below can go on without the lock.
            deliver = state_->stored;
        }
    }
    if (!deliver.empty()) {
        // One drain later, so the caller's own completion handler sees the store ready first.
        MainThreadDispatcher::Post([s = state_, deliver] {
            // Deliver posts each purchase again, and this second post is what puts the handler one
            // drain behind.
            for (const auto& p : deliver) Deliver(s, p);
        });
    }
    return Task<Unit>::FromResult(Unit{});
}

bool DesktopStore::IsInitialized() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->initialized;
}

std::vector<Product> DesktopStore::Products() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->products;
}

// Also finds products that cannot be bought, so a caller has to look at availableToPurchase
// itself.
std::optional<Product> DesktopStore::FindProduct(const std::string& productId) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (const auto& p : state_->products)
        if (p.id == productId) return p;
    return std::nullopt;
}

void DesktopStore::InitiatePurchase(const std::string& productId) {
    std::optional<Product> product;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (!state_->initialized) {
            Log::Info("store: purchase of '{}' refused: the store is not initialised", productId);
            Fail(state_, productId, PurchaseFailureReason::Unavailable);
            return;
        }
        // An unknown product and an unavailable one both leave `product` empty and get the same
        // refusal below.
        for (const auto& p : state_->products)
            if (p.id == productId && p.availableToPurchase) product = p;
    }
    if (!product) {
        Log::Info("store: purchase of '{}' refused: no such product for sale", productId);
        Fail(state_, productId, PurchaseFailureReason::ProductUnavailable);
        return;
    }
    // Checked after the product, so an unknown id is reported as ProductUnavailable even while a
    // dialog is open. The open dialog is not disturbed.
    if (state_->dialog) {
        Log::Info("store: purchase of '{}' refused: another purchase is waiting for confirmation", productId);
        Fail(state_, productId, PurchaseFailureReason::Unknown);
        return;
    }
    if (!Engine::TryCurrent()) {
        Log::Warning("store: purchase of '{}' refused: no screen to ask the player on", productId);
        Fail(state_, productId, PurchaseFailureReason::Unavailable);
        return;
    }
    // Called with the mutex released, because BuildDialog locks it to read the outcome.
    BuildDialog(state_, *product);
}

std::vector<Purchase> DesktopStore::PendingPurchases() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->pending;
}

void DesktopStore::ConfirmPendingPurchase(const std::string& transactionId) {
    // Works for any purchase still in `stored`, including one left for the next start, which then
    // will not be delivered again.
    state_->Forget(transactionId);
}

}  // namespace rov
