/*
 * Turns the profile's balances into text for a row of counters and keeps the garage's row up to
 * date. CollectiblesManager shows the start texts, then waits in a coroutine until a NewPlayer
 * exists; from then on Update rewrites the texts each frame through ShowBalance. The counters
 * functions keep no changing state of their own and skip missing texts.
 */
#include "track/collectibles_manager.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include <fmt/format.h>

#include "platform/ui/text.h"
#include "profile/new_player.h"

namespace rov {
namespace counters {

std::string FormatCount(std::int64_t value) {
    if (value <= 0) return "0";
    std::string digits = std::to_string(value);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A space goes in wherever the number of digits left is a multiple of three: 1234567
        // breaks before the 2 and the 5. The i > 0 test keeps 123 from starting with one.
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string FormatSeconds(float seconds, char decimalSeparator) {
    if (!std::isfinite(seconds)) seconds = 0.0f;
    // Round to hundredths half away from zero, as a number format does.
    const double scaled = std::round(static_cast<double>(seconds) * 100.0);
    // Tested after rounding, so -0.004 becomes 0.00s without a minus sign.
    const bool negative = scaled < 0;
    const long long hundredths = static_cast<long long>(std::fabs(scaled));
    std::string frac = std::to_string(hundredths % 100);
    // Without the padding 5.07 would read 5.7.
    if (frac.size() < 2) frac = "0" + frac;
    // fmt rather than "-" + std::string: at -O3 GCC 12 flags that concatenation's inlined memcpy
    // under -Wrestrict, wrongly (GCC bug 105329).
    return fmt::format("{}{}{}{}s", negative ? "-" : "", hundredths / 100, decimalSeparator, frac);
}

char DecimalSeparatorOfLocale(const std::string& locale) {
    // "ll_RR.encoding@modifier" -> language and region.
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return '.';
    const std::string language = base.substr(0, base.find_first_of("_-"));
    // es_MX.UTF-8 splits into es and MX and gives a point; plain es leaves the region empty and
    // gives a comma.
    const std::string region = base.size() > language.size() + 1 ? base.substr(language.size() + 1) : "";
    // Spanish-speaking countries of the Americas write a point, as do English and the East Asian
    // languages; most European languages write a comma.
    static const std::set<std::string> pointRegionsOfSpanish = {"MX", "US", "GT", "HN", "SV", "NI",
                                                                "PA", "DO", "PR", "PE", "CU"};
    if (language == "es") return pointRegionsOfSpanish.count(region) ? '.' : ',';
    if (language == "de" && region == "CH") return '.';
    static const std::set<std::string> commaLanguages = {
        "ro", "fr", "de", "it", "pt", "ru", "nl", "pl", "tr", "cs", "sk", "sl", "hr", "sr", "bs",
        "bg", "uk", "be", "da", "sv", "nb", "nn", "no", "fi", "el", "hu", "lt", "lv", "et", "is",
        "id", "vi", "ca", "eu", "gl", "az", "ka", "hy", "sq", "mk", "kk", "mn", "af", "fo", "lb"};
    return commaLanguages.count(language) ? ',' : '.';
}

char CultureDecimalSeparator() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=C
        // gives a point even when LANG is fr_FR.
        if (v && *v) return DecimalSeparatorOfLocale(v);
    }
    return '.';
}

void ShowStart(const BalanceTexts& texts, const std::string& zero) {
    if (texts.coins) texts.coins->text = zero;
    if (texts.gems) texts.gems->text = zero;
    if (texts.boosts) texts.boosts->text = zero;
    if (texts.godMode) texts.godMode->text = "0.00";
}

void ShowBalance(const BalanceTexts& texts, const NewPlayer& player, char decimalSeparator) {
    if (texts.coins) texts.coins->text = FormatCount(player.coins);
    if (texts.gems) texts.gems->text = FormatCount(player.gems);
    if (texts.godMode) texts.godMode->text = FormatSeconds(player.godMode, decimalSeparator);
    if (texts.boosts) texts.boosts->text = FormatCount(player.boost);
}

}  // namespace counters

void CollectiblesManager::Start() {
    // BalanceTexts is filled by position (coins, gems, god mode, boosts); all four are Text
    // pointers, so the compiler would not notice a swap.
    counters::ShowStart({CoinTextMain.get(), GemTextMain.get(), GodTextMain.get(), BoostTextMain.get()},
                        zero);
    decimalSeparator = counters::CultureDecimalSeparator();
    StartCoroutine(GetNewPlayerInstance());
}

Routine CollectiblesManager::GetNewPlayerInstance() {
    for (;;) {
        newPlayer = NewPlayer::instance;
        // The search ends at the first hit, so a NewPlayer::instance replaced later is not picked
        // up here.
        if (newPlayer) co_return;
        co_await NextFrame{};
    }
}

void CollectiblesManager::Update() {
    NewPlayer* p = newPlayer.get();
    if (!p) return;
    counters::ShowBalance({CoinTextMain.get(), GemTextMain.get(), GodTextMain.get(), BoostTextMain.get()}, *p,
                          decimalSeparator);
}

}  // namespace rov
