// The gem shop: boost, god mode and coin packs with their two-tap purchase, the god-mode window,
// and the shop's price file.
#include <fstream>

#include "garage/garage_fixture.h"
#include "garage/shop_settings.h"
#include "look/palette.h"
#include "platform/core/prefs.h"
#include "platform/ui/animator.h"
#include "profile/save_system.h"

namespace rov::testing {
namespace {

// Drives the garage's gem shop through taps and frames, then feeds price-file texts to the
// ShopSettings parser. The fixture tests set a gem balance, build the garage, open the shop, tap
// objects by name and compare the widgets with the player record, the saved profile and the
// analytics events. A purchase takes two taps on the same button: the first only asks, the second
// debits, grants and saves. The file tests parse into local objects, except for the last one,
// which loads files into the settings that ShopSettings::Get() shares and puts the shipped file
// back at its end.
class Shop : public GarageTest {
  protected:
    // Runs one frame after opening, because the buttons derive their state and price text while
    // frames pass; a tap before that would meet a button not yet brought up to date with the gems.
    void OpenShop() {
        w.openShop->Toggle();
        Frame();
    }
    // The cancel button is shown and hidden through its parent object, so the parent's own flag is
    // read, not the button's.
    bool CoinCancelShown() { return w.coinCancel->transform()->parent()->gameObject()->activeSelf(); }
    // Packs count from 1, as in the object names, and the vector from 0: Pack(5) is coinPacks[4],
    // the one behind "BuyCoin5". k must be at least 1, since 0 would turn into a huge index in the
    // cast.
    BuyCoin* Pack(int k) { return w.coinPacks[static_cast<size_t>(k - 1)].get(); }
};

// Starts with exactly the price to pin the boundary: 90 gems are enough and leave 0. Each tap is
// checked on its own, so that a button that already charges on the first tap fails.
TEST_F(Shop, ABoostCostsExactly90GemsAndTwoTaps) {
    SetGems(90);
    BuildGarage();
    OpenShop();
    EXPECT_EQ(w.boost->priceText->text, "90");
    EXPECT_EQ(w.boost->priceText->color, look::kPriceText);
    const int boosts = player->boost;
    Tap("BuyBoost");
    EXPECT_EQ(w.boost->state, GemShopButton::EnumState::shouldBuy);
    EXPECT_TRUE(w.boost->questionMark->activeSelf());
    EXPECT_EQ(w.boost->animator->currentState(), "Upgrade");
    EXPECT_TRUE(CoinCancelShown());
    // The first tap must leave the gems alone; only the confirmation debits them.
    EXPECT_EQ(player->gems, 90);
    Tap("BuyBoost");
    EXPECT_EQ(player->gems, 0);
    EXPECT_EQ(player->boost, boosts + 1);
    EXPECT_FALSE(CoinCancelShown());
    // Reads the profile back from storage, so a boost that was added only in memory would fail
    // here.
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->boost, boosts + 1);
    auto events = fakes.analytics->Events();
    // One event for two taps: the tap that merely asks reports nothing. The assertion also guards
    // the access to events[0].
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args["name"], analytics::kEventSpendVirtualCurrency);
    // With no gems left the button shows the shortfall.
    EXPECT_EQ(w.boost->priceText->text, "-90");
}

// An offer out of reach shows gems minus price as its text. With 50 gems the boost gives 50 - 90 =
// -40, god mode 50 - 180 = -130 and the repriced pack 50 - 400 = -350.
TEST_F(Shop, ShortOfGemsTheOffersShowTheShortfallInCyanAndIgnoreTaps) {
    SetGems(50);
    BuildGarage();
    OpenShop();
    // Sets the pack's price by hand, so that the expected -350 doesn't depend on the price file.
    // The frame that follows lets the button derive its state and text from the new price.
    Pack(5)->price = 400;
    Frame();
    struct Case {
        // Serves both as the object name to tap and as the label in a failure message.
        const char* name;
        GemShopButton* button;
        Text* price;
        const char* text;
    };
    const Case cases[] = {
        {"BuyBoost", w.boost.get(), w.boost->priceText.get(), "-40"},
        {"BuyGod", w.god.get(), w.god->priceText.get(), "-130"},
        {"BuyCoin5", Pack(5), Pack(5)->templ->priceText.get(), "-350"},
    };
    const std::int64_t coins = player->coins;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->state, GemShopButton::EnumState::cannotBuy);
        EXPECT_EQ(c.price->text, c.text);
        EXPECT_EQ(c.price->color, look::kGemShortfall);
        // Taps twice because a purchase needs two taps; after a single one, unchanged gems would
        // prove nothing.
        Tap(c.name);
        Tap(c.name);
        EXPECT_FALSE(c.button->buying);
        EXPECT_EQ(player->gems, 50);
    }
    // Coins are what the pack would have raised, so they must be untouched as well as the gems.
    EXPECT_EQ(player->coins, coins);
}

// Hands one pending confirmation along from the boost to pack 5 to god mode, then cancels it. At
// each step the earlier button must drop its question, so no two offers are left waiting for a
// second tap. 5000 gems keep all three affordable, since an unaffordable button would ignore its
// tap.
TEST_F(Shop, AnyOtherShopButtonOrTheCancelWithdrawsAPendingConfirmation) {
    SetGems(5000);
    BuildGarage();
    OpenShop();
    Tap("BuyBoost");
    ASSERT_TRUE(w.boost->buying);
    Tap("BuyCoin5");  // a coin pack's first tap
    EXPECT_FALSE(w.boost->buying);
    EXPECT_TRUE(Pack(5)->buying);
    EXPECT_TRUE(Pack(5)->templ->questionMark->activeSelf());
    Tap("BuyGod");
    EXPECT_FALSE(Pack(5)->buying);
    EXPECT_EQ(Pack(5)->templ->animator->currentState(), "Check");
    EXPECT_FALSE(Pack(5)->templ->questionMark->activeSelf());
    EXPECT_TRUE(w.god->buying);
    Tap("BuyCoinCancel");
    EXPECT_FALSE(w.god->buying);
    EXPECT_FALSE(CoinCancelShown());
    // The buying flag falls with the cancel tap itself, but the state is derived again in a frame,
    // so one has to pass before it is read.
    Frame();
    EXPECT_EQ(w.god->state, GemShopButton::EnumState::canBuy);
    // Three first taps and a cancel cost nothing and report nothing.
    EXPECT_EQ(player->gems, 5000);
    EXPECT_EQ(AnalyticsEvents(), 0u);
}

// Takes the expected amounts from the settings instead of literals, so new prices in the file
// don't break it. Pack 2 is entry 1 there, and its coins must be added in full to both counters.
TEST_F(Shop, ACoinPackRaisesCoinsAndTheEventCoinsAlike) {
    SetGems(1000);
    BuildGarage();
    OpenShop();
    const ShopSettings& s = ShopSettings::Get();
    const std::int64_t coins = player->coins, event = player->dec2Coins;
    Tap("BuyCoin2");
    Tap("BuyCoin2");
    EXPECT_EQ(player->gems, 1000 - s.coinPacks[1].gems);
    EXPECT_EQ(player->coins, coins + s.coinPacks[1].coins);
    EXPECT_EQ(player->dec2Coins, event + s.coinPacks[1].coins);
    // Both counters are also compared in the stored profile, as saving just one of them would let
    // the two drift apart after a restart.
    auto saved = SaveSystem::LoadNewPlayer();
    EXPECT_EQ(saved->coins, player->coins);
    EXPECT_EQ(saved->dec2Coins, player->dec2Coins);
}

// Here the price is a literal: 200 - 180 leaves 20 gems. The seconds are measured from the value
// the profile starts with, so that value need not be zero.
TEST_F(Shop, GodModeAddsFiveSeconds) {
    SetGems(200);
    BuildGarage();
    OpenShop();
    const float god = player->godMode;
    Tap("BuyGod");
    Tap("BuyGod");
    EXPECT_EQ(player->gems, 20);
    EXPECT_FLOAT_EQ(player->godMode, god + 5.0f);
}

// The window charges whatever number its button shows: with "40" on it, 200 gems become 160. The
// whole text has to be a number, so "180 gems" is refused just like "abc". A refusal logs a line
// and changes nothing, and the window closes in either case.
TEST_F(Shop, TheGodWindowChargesThePriceOnItsButton) {
    struct Case {
        const char* what;
        std::string price;
        std::int32_t gems;
        std::int32_t gemsAfter;
        bool granted;
    };
    const Case cases[] = {
        {"the shipped price", "180", 200, 20, true},
        {"another price on the button", "40", 200, 160, true},
        {"not a number", "abc", 200, 200, false},
        {"a number with trailing text", "180 gems", 200, 200, false},
        {"more than the player has", "180", 100, 100, false},
    };
    BuildGarage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetGems(c.gems);
        const float god = player->godMode;
        // Has to be opened again for every case, because the buy tap of the previous one closed
        // it, whether or not anything was bought.
        w.godWindow->gameObject()->SetActive(true);
        w.godWindow->buttonBuyText->text = c.price;
        Frame();
        // The capture starts after the setup, so that it holds just the lines of the buy tap.
        LogCapture log;
        Tap("BuyGodWindowBuy");
        EXPECT_EQ(player->gems, c.gemsAfter);
        EXPECT_FLOAT_EQ(player->godMode, c.granted ? god + 5.0f : god);
        EXPECT_EQ(log.Count("nothing bought"), c.granted ? 0 : 1);
        EXPECT_FALSE(w.godWindow->gameObject()->activeSelf());
    }
    w.godWindow->gameObject()->SetActive(true);
    Tap("BuyGodWindowCancel");
    EXPECT_FALSE(w.godWindow->gameObject()->activeSelf());
}

// Since the window charges what its label says, this check is what ties the amount charged to the
// price in the settings.
TEST_F(Shop, TheGodWindowShowsTheShippedPrice) {
    BuildGarage();
    EXPECT_EQ(w.godWindow->buttonBuyText->text, std::to_string(ShopSettings::Get().godWindowGems));
}

// ------------------------------------------------------------------------------------------------

TEST(ShopSettingsFile, TheShippedFileIsValid) {
    ShopSettings s;
    std::string error;
    auto text = files::ReadText(ShopSettings::DefaultPath());
    // Stops the test here if the file can't be read, because the next line dereferences the
    // optional.
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(ShopSettings::Parse("shop.json", *text, s, error)) << error;
    for (const CoinPack& p : s.coinPacks) {
        // Stricter than the parser, which accepts packs with 0 gems and 0 coins: a shipped pack
        // must cost something and give something.
        EXPECT_GT(p.gems, 0);
        EXPECT_GT(p.coins, 0u);
    }
    EXPECT_EQ(s.godWindowGems, 180);
    EXPECT_EQ(s.GemsFor("gem50"), 300);
    EXPECT_EQ(s.GemsFor("gem8000"), 50000);
}

TEST(ShopSettingsFile, GemPacksNameTheirProductsAndAreOptional) {
    // Leaves out the closing brace, so that a case can either close the object or append a
    // gemPacks list first.
    const std::string base =
        R"({"coinPacks":[{"gems":1,"coins":1},{"gems":1,"coins":1},{"gems":1,"coins":1},)"
        R"({"gems":1,"coins":1},{"gems":1,"coins":1},{"gems":1,"coins":1}],"godWindowGems":1)";
    // Puts five valid packs in front of the one under test. That one is therefore entry 5, the
    // index the expected errors name.
    auto withPacks = [&base](const std::string& last) {
        return base +
               R"(,"gemPacks":[{"product":"a","gems":1},{"product":"b","gems":2},)"
               R"({"product":"c","gems":3},{"product":"d","gems":4},{"product":"e","gems":5},)" +
               last + "]}";
    };
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"absent: the shipped amounts", base + "}", ""},
        {"six products", withPacks(R"({"product":"f_6","gems":600})"), ""},
        {"a repeated product", withPacks(R"({"product":"a","gems":6})"), "gemPacks[5].product: repeats 'a'"},
        {"a product id with a slash", withPacks(R"({"product":"../x","gems":6})"), "gemPacks[5].product: "},
        {"no gems", withPacks(R"({"product":"f","gems":0})"), "gemPacks[5].gems: "},
        {"five products", base + R"(,"gemPacks":[{"product":"a","gems":1}]})", "gemPacks: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object per case, so amounts parsed for one case can't answer for the next.
        ShopSettings s;
        std::string error;
        const bool ok = ShopSettings::Parse("x/shop.json", c.text, s, error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << error;
        if (!ok) {
            // Looks for the field name as a part of the message; most cases leave the wording
            // after it free.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        // rfind with position 0 tests for a prefix, so the label of the first case must keep
        // starting with "absent".
        if (std::string(c.what).rfind("absent", 0) == 0) {
            EXPECT_EQ(s.GemsFor("gem450"), 2800);
        } else {
            // A list in the file replaces the shipped one as a whole: its own product is found,
            // and gem450, worth 2800 without a list, has no amount any more.
            EXPECT_EQ(s.GemsFor("f_6"), 600);
            EXPECT_EQ(s.GemsFor("gem450"), std::nullopt);
        }
    }
}

// Holds plain pointers, so the strings that the cases are built from have to outlive the array;
// that is why the test keeps them as named locals.
struct BadFile {
    const char* what;
    const char* text;
    const char* field;  // what the error must name
};

// Sends each text through Parse, for the wording of the error, and through Load, for the log line
// and the settings left behind.
TEST(ShopSettingsFile, BadFilesAreRefusedNamingTheFieldAndTheDefaultsApply) {
    const std::string packs5 =
        R"({"coinPacks":[{"gems":1,"coins":1},{"gems":1,"coins":1},{"gems":1,"coins":1},
        {"gems":1,"coins":1},{"gems":1,"coins":1}],"godWindowGems":1})";
    // Writes five valid packs, then the given one as entry 5. The tail follows the list and must
    // bring its own comma; an empty tail leaves out the god-window price.
    auto six = [](const std::string& last, const std::string& tail) {
        return R"({"coinPacks":[{"gems":1,"coins":1},{"gems":1,"coins":1},{"gems":1,"coins":1},)"
               R"({"gems":1,"coins":1},{"gems":1,"coins":1},)" +
               last + "]" + tail + "}";
    };
    const std::string negative = six(R"({"gems":-5,"coins":1})", R"(,"godWindowGems":1)");
    const std::string fraction = six(R"({"gems":5,"coins":1.5})", R"(,"godWindowGems":1)");
    const std::string text = six(R"({"gems":5,"coins":"many"})", R"(,"godWindowGems":1)");
    // The number is 2^64 - 1, which still fits an unsigned 64-bit integer but not the signed type
    // of the player's coins.
    const std::string huge = six(R"({"gems":5,"coins":18446744073709551615})", R"(,"godWindowGems":1)");
    const std::string noGod = six(R"({"gems":5,"coins":1})", "");
    const std::string notObject = six("7", R"(,"godWindowGems":1)");
    const std::string badGod = six(R"({"gems":5,"coins":1})", R"(,"godWindowGems":"x")");
    const BadFile cases[] = {
        {"not JSON", "{ coinPacks", "(document): not valid JSON"},
        {"a list", "[]", "not a JSON object"},
        {"no packs", R"({"godWindowGems":1})", "coinPacks: "},
        {"five packs", packs5.c_str(), "coinPacks: "},
        {"negative gems", negative.c_str(), "coinPacks[5].gems: "},
        {"fractional coins", fraction.c_str(), "coinPacks[5].coins: "},
        {"coins as text", text.c_str(), "coinPacks[5].coins: "},
        {"coins beyond any range", huge.c_str(), "coinPacks[5].coins: "},
        {"a pack that is not an object", notObject.c_str(), "coinPacks[5]: "},
        {"no god-window price", noGod.c_str(), "godWindowGems: "},
        {"god-window price as text", badGod.c_str(), "godWindowGems: "},
    };
    const auto dir = std::filesystem::temp_directory_path() / "rovanta-shop-settings";
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShopSettings s;
        std::string error;
        EXPECT_FALSE(ShopSettings::Parse("x/shop.json", c.text, s, error));
        EXPECT_NE(error.find("x/shop.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;

        const std::string path = (dir / "shop.json").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load reads it. Opening it also empties the file left by the previous case.
        std::ofstream(path) << c.text;
        LogCapture log;
        EXPECT_FALSE(ShopSettings::Load(path));
        // One refused file gives one log line, and that line names the path.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.Count(path), 1);
        // No value of a refused file may stick: in most cases the first pack and the god-window
        // price are valid and read before or after the bad field, yet the defaults must show.
        EXPECT_EQ(ShopSettings::Get().coinPacks[0].gems, ShopSettings::Defaults().coinPacks[0].gems);
        EXPECT_EQ(ShopSettings::Get().godWindowGems, ShopSettings::Defaults().godWindowGems);
    }
    {
        LogCapture log;
        EXPECT_FALSE(ShopSettings::Load((dir / "missing.json").string()));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // A good file with other values is taken as it is.
    const std::string good = six(R"({"gems":0,"coins":0})", R"(,"godWindowGems":99)");
    std::ofstream((dir / "good.json").string()) << good;
    EXPECT_TRUE(ShopSettings::Load((dir / "good.json").string()));
    EXPECT_EQ(ShopSettings::Get().godWindowGems, 99);
    EXPECT_EQ(ShopSettings::Get().coinPacks[5].coins, 0u);
    // Goes back to the shipped file, since tests that run later in the same process would
    // otherwise see a price of 99.
    EXPECT_TRUE(ShopSettings::Load(ShopSettings::DefaultPath()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rov::testing
