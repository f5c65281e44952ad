/*
 * Supplies the shop's packs and prices, from built-in defaults or from a JSON text. Parse checks
 * the text field by field and hands over a complete result only if everything is valid. Load and
 * Get both go through one shared SettingsFile, so all callers read the same settings. GemsFor
 * answers how many gems a product id is worth.
 */
#include "garage/shop_settings.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

#include "platform/core/application.h"
#include "platform/core/data_reader.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

constexpr size_t kMaxBytes = 16 * 1024;

// The object is created on the first call and then shared by Load and Get.
SettingsFile<ShopSettings>& File() {
    static SettingsFile<ShopSettings> file("shop settings", kMaxBytes);
    return file;
}
// Generous ceilings: a pack beyond them is a typo, not a price.
constexpr std::int64_t kMaxGems = 1'000'000;
// Both ceilings fit in 32 bits, which is what makes the narrowing casts in Parse lossless.
constexpr std::int64_t kMaxCoins = 1'000'000'000;

// Accepts ids like "gem50" and refuses "Gem50", "gem-50", an empty id or one over 40 characters.
// The error text in Parse states the same rule, so change them together.
bool ValidProductId(const nlohmann::json& v) {
    if (!v.is_string()) return false;
    const std::string& id = v.get_ref<const std::string&>();
    if (id.empty() || id.size() > 40) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

ShopSettings ShopSettings::Defaults() {
    ShopSettings s;
    s.coinPacks = {{{50, 10000}, {100, 25000}, {250, 75000}, {500, 175000}, {1000, 400000}, {2500, 1200000}}};
    s.godWindowGems = 180;
    s.gemPacks = {{{"gem50", 300},
                   {"gem150", 930},
                   {"gem450", 2800},
                   {"gem1000", 6250},
                   {"gem3000", 18750},
                   {"gem8000", 50000}}};
    return s;
}

// Needs an exact match and returns nothing for an unknown product, so callers can tell that apart
// from an amount.
std::optional<std::int32_t> ShopSettings::GemsFor(const std::string& product) const {
    for (const GemPack& p : gemPacks)
        if (p.product == product) return p.gems;
    return std::nullopt;
}

std::string ShopSettings::DefaultPath() {
    return Application::AssetPath("shop.json");
}

// Works on a local copy and assigns out only at the end, so a failed parse leaves the caller's
// settings as they were. The first problem found ends the parse.
bool ShopSettings::Parse(const std::string& path, const std::string& text, ShopSettings& out,
                         std::string& error) {
    data::Reader r(path, &error);
    auto j = r.ParseObject(text);
    if (!j) return false;
    ShopSettings s;
    // The coin packs are required, and their number must be exact because the shop has a fixed
    // cell for each.
    auto packs = j->find("coinPacks");
    if (packs == j->end() || !packs->is_array() || packs->size() != kCoinPacks)
        return r.Fail("coinPacks", fmt::format("must be a list of {} packs", kCoinPacks));
    for (int i = 0; i < kCoinPacks; ++i) {
        const auto& p = (*packs)[static_cast<size_t>(i)];
        // Names the entry in error messages; with the field added it reads like coinPacks[2].gems.
        const std::string where = fmt::format("coinPacks[{}]", i);
        if (!p.is_object()) return r.Fail(where, "must be an object");
        std::int64_t gems = 0, coins = 0;
        if (!r.Int(p, "gems", where + ".", gems, {0, kMaxGems})) return false;
        if (!r.Int(p, "coins", where + ".", coins, {0, kMaxCoins})) return false;
        s.coinPacks[static_cast<size_t>(i)] = {static_cast<std::int32_t>(gems),
                                               static_cast<std::uint32_t>(coins)};
    }
    std::int64_t god = 0;
    if (!r.Int(*j, "godWindowGems", "", god, {0, kMaxGems})) return false;
    s.godWindowGems = static_cast<std::int32_t>(god);

    // The gem packs may be left out, and then the defaults stand. If the list is present, it has
    // to be complete.
    s.gemPacks = Defaults().gemPacks;
    if (auto gp = j->find("gemPacks"); gp != j->end()) {
        if (!gp->is_array() || gp->size() != kGemPacks)
            return r.Fail("gemPacks", fmt::format("must be a list of {} products", kGemPacks));
        for (int i = 0; i < kGemPacks; ++i) {
            const auto& p = (*gp)[static_cast<size_t>(i)];
            const std::string where = fmt::format("gemPacks[{}]", i);
            if (!p.is_object()) return r.Fail(where, "must be an object");
            auto product = p.find("product");
            if (product == p.end() || !ValidProductId(*product))
                return r.Fail(where + ".product", "must be 1 to 40 of a-z, 0-9 and _");
            std::int64_t gems = 0;
            // The lower bound is 1 here, while coin packs also accept 0.
            if (!r.Int(p, "gems", where + ".", gems, {1, kMaxGems})) return false;
            const std::string id = product->get<std::string>();
            // Compares only with the entries already read. The later slots still hold defaults, so
            // checking them too would refuse a valid list that merely has "gem150" in first place.
            for (int k = 0; k < i; ++k)
                if (s.gemPacks[static_cast<size_t>(k)].product == id)
                    return r.Fail(where + ".product", fmt::format("repeats '{}'", id));
            s.gemPacks[static_cast<size_t>(i)] = {id, static_cast<std::int32_t>(gems)};
        }
    }
    out = s;
    return true;
}

bool ShopSettings::Load(const std::string& path) {
    return File().Load(path);
}

const ShopSettings& ShopSettings::Get() {
    return File().Get();
}

}  // namespace rov
