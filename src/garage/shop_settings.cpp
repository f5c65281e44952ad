#include "garage/shop_settings.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>

#include "platform/core/application.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/core/settings_file.h"

namespace rov {
namespace {

constexpr size_t kMaxBytes = 16 * 1024;

SettingsFile<ShopSettings>& File() {
    static SettingsFile<ShopSettings> file("shop settings", kMaxBytes);
    return file;
}
// Generous ceilings: a pack beyond them is a typo, not a price.
constexpr std::int64_t kMaxGems = 1'000'000;
constexpr std::int64_t kMaxCoins = 1'000'000'000;

bool ReadWhole(const nlohmann::json& obj, const char* field, std::int64_t lo, std::int64_t hi,
               std::int64_t& out, std::string& why) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        why = "is missing";
        return false;
    }
    if (!it->is_number_integer()) {
        why = "must be a whole number";
        return false;
    }
    // Unsigned values beyond int64 are refused by the range check below.
    const std::int64_t v = it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                               ? hi + 1
                               : it->get<std::int64_t>();
    if (v < lo || v > hi) {
        why = "must be between " + std::to_string(lo) + " and " + std::to_string(hi);
        return false;
    }
    out = v;
    return true;
}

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
    s.gemPacks = {{{"gem50", 300}, {"gem150", 930}, {"gem450", 2800}, {"gem1000", 6250}, {"gem3000", 18750},
                   {"gem8000", 50000}}};
    return s;
}

std::optional<std::int32_t> ShopSettings::GemsFor(const std::string& product) const {
    for (const GemPack& p : gemPacks)
        if (p.product == product) return p.gems;
    return std::nullopt;
}

std::string ShopSettings::DefaultPath() {
    return Application::AssetPath("shop.json");
}

bool ShopSettings::Parse(const std::string& path, const std::string& text, ShopSettings& out,
                         std::string& error) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    ShopSettings s;
    auto packs = j.find("coinPacks");
    if (packs == j.end() || !packs->is_array() || packs->size() != kCoinPacks) {
        error = path + ": field 'coinPacks' must be a list of " + std::to_string(kCoinPacks) + " packs";
        return false;
    }
    for (int i = 0; i < kCoinPacks; ++i) {
        const auto& p = (*packs)[static_cast<size_t>(i)];
        const std::string where = "coinPacks[" + std::to_string(i) + "]";
        if (!p.is_object()) {
            error = path + ": field '" + where + "' must be an object";
            return false;
        }
        std::int64_t gems = 0, coins = 0;
        std::string why;
        if (!ReadWhole(p, "gems", 0, kMaxGems, gems, why)) {
            error = path + ": field '" + where + ".gems' " + why;
            return false;
        }
        if (!ReadWhole(p, "coins", 0, kMaxCoins, coins, why)) {
            error = path + ": field '" + where + ".coins' " + why;
            return false;
        }
        s.coinPacks[static_cast<size_t>(i)] = {static_cast<std::int32_t>(gems),
                                               static_cast<std::uint32_t>(coins)};
    }
    std::int64_t god = 0;
    std::string why;
    if (!ReadWhole(j, "godWindowGems", 0, kMaxGems, god, why)) {
        error = path + ": field 'godWindowGems' " + why;
        return false;
    }
    s.godWindowGems = static_cast<std::int32_t>(god);

    s.gemPacks = Defaults().gemPacks;
    if (auto gp = j.find("gemPacks"); gp != j.end()) {
        if (!gp->is_array() || gp->size() != kGemPacks) {
            error = path + ": field 'gemPacks' must be a list of " + std::to_string(kGemPacks) + " products";
            return false;
        }
        for (int i = 0; i < kGemPacks; ++i) {
            const auto& p = (*gp)[static_cast<size_t>(i)];
            const std::string where = "gemPacks[" + std::to_string(i) + "]";
            if (!p.is_object()) {
                error = path + ": field '" + where + "' must be an object";
                return false;
            }
            auto product = p.find("product");
            if (product == p.end() || !ValidProductId(*product)) {
                error = path + ": field '" + where + ".product' must be 1 to 40 of a-z, 0-9 and _";
                return false;
            }
            std::int64_t gems = 0;
            if (!ReadWhole(p, "gems", 1, kMaxGems, gems, why)) {
                error = path + ": field '" + where + ".gems' " + why;
                return false;
            }
            const std::string id = product->get<std::string>();
            for (int k = 0; k < i; ++k) {
                if (s.gemPacks[static_cast<size_t>(k)].product == id) {
                    error = path + ": field '" + where + ".product' repeats '" + id + "'";
                    return false;
                }
            }
            s.gemPacks[static_cast<size_t>(i)] = {id, static_cast<std::int32_t>(gems)};
        }
    }
    out = s;
    return true;
}

bool ShopSettings::Load(const std::string& path) { return File().Load(path); }

const ShopSettings& ShopSettings::Get() { return File().Get(); }

}  // namespace rov
