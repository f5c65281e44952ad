#pragma once
// Shop prices that ship as data (assets/shop.json): the six coin packs (gem price and coins
// granted), the gem price written on the god-mode window's buy button, and the gems each of the
// six store products credits (optional in the file; the shipped amounts when absent). The prices of
// vehicles, drivers, levels, boosts and god mode on the shop page are fixed in code.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rov {

struct CoinPack {
    std::int32_t gems = 0;
    std::uint32_t coins = 0;
};

// A store product and the gems its purchase credits.
struct GemPack {
    std::string product;
    std::int32_t gems = 0;
};

struct ShopSettings {
    static constexpr int kCoinPacks = 6;
    static constexpr int kGemPacks = 6;
    std::array<CoinPack, kCoinPacks> coinPacks{};
    std::int32_t godWindowGems = 0;
    std::array<GemPack, kGemPacks> gemPacks{};

    // The gems `product` credits; none for a product outside the list.
    std::optional<std::int32_t> GemsFor(const std::string& product) const;

    // What the game uses when the file is missing or refused: the shipped values.
    static ShopSettings Defaults();
    // The settings in use; the shipped file is read on first use.
    static const ShopSettings& Get();
    // Reads, validates and installs a file. On any problem: one log line naming the file and the
    // field, and the defaults are installed instead.
    static bool Load(const std::string& path);
    // Parses without installing; `error` names the file and the field.
    static bool Parse(const std::string& path, const std::string& text, ShopSettings& out,
                      std::string& error);
    static std::string DefaultPath();
};

}  // namespace rov
