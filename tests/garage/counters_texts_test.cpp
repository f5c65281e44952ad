// The garage counters and their number formats, the garage's texts in both languages, and the
// widgets every other part of the game finds by name.
#include <cstdlib>

#include "garage/garage_fixture.h"
#include "garage/garage_texts.h"
#include "presentation/translate_manager.h"

namespace rov::testing {
namespace {

// Checks how the garage's counters are formatted, how its texts are looked up, and whether its
// widgets can be found and pressed. The formatting and lookup tests run tables through plain
// functions, while the others go through the fixture, where BuildGarage fills the canvas and the
// widget struct that the later lines read. Ownership and selection are therefore set before that
// call, which also writes the live records to disk. BuildGarage leaves the driver and level panels
// hidden, and a lookup by name finds active objects, so the tests switch panels on before
// searching them.
TEST(CounterFormat, CountsAreGroupedByThreeWithSpaces) {
    // A negative count shows as 0, without a sign. 999 is the last value with no space and 1000
    // the first with one. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a formatter
    // that went through floating point would end in 992.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1000, "1 000"},
        {999, "999"},
        {0, "0"},
        {-5, "0"},
        {1, "1"},
        {1234567, "1 234 567"},
        {100000, "100 000"},
        {9007199254740993, "9 007 199 254 740 993"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(counters::FormatCount(v), text) << v;
}

TEST(CounterFormat, SecondsHaveTwoDecimalsInTheCulturesSeparator) {
    struct Case {
        float seconds;
        char separator;
        const char* text;
    };
    // The separator is an argument, so the same 3 seconds gives both "3.00s" and "3,00s". The last
    // values test rounding: 0.004 falls to 0.00, the float nearest 12.345 lies slightly above it
    // and gives 12.35, and 99.999 carries into a third whole digit.
    const Case cases[] = {{3, '.', "3.00s"},        {3, ',', "3,00s"},      {5.5f, '.', "5.50s"},
                          {0, '.', "0.00s"},        {0.004f, ',', "0,00s"}, {12.345f, '.', "12.35s"},
                          {99.999f, '.', "100.00s"}};
    for (const auto& c : cases)
        EXPECT_EQ(counters::FormatSeconds(c.seconds, c.separator), c.text) << c.seconds;
}

TEST(CounterFormat, TheDecimalSeparatorFollowsTheLocale) {
    // The country matters as well as the language: de_DE takes a comma but de_CH a point, and
    // es_ES differs from es_MX in the same way. An encoding such as .UTF-8 or a suffix such as
    // @euro does not change the answer. C, POSIX and the unknown zz fall back to the point.
    const std::pair<const char*, char> cases[] = {
        {"ro_RO.UTF-8", ','}, {"en_US.UTF-8", '.'}, {"en_GB", '.'},       {"de_DE@euro", ','},
        {"de_CH.UTF-8", '.'}, {"fr_FR", ','},       {"es_ES.UTF-8", ','}, {"es_MX", '.'},
        {"ja_JP.UTF-8", '.'}, {"C", '.'},           {"POSIX", '.'},       {"", '.'},
        {"pt_BR", ','},       {"zz", '.'}};
    for (auto [locale, sep] : cases) EXPECT_EQ(counters::DecimalSeparatorOfLocale(locale), sep) << locale;
}

class Counters : public GarageTest {};

TEST_F(Counters, TextsWaitForTheProfileThenFollowItsBalances) {
    // A garage without a profile yet.
    DestroyImmediate(player->gameObject());
    // The profile must be gone before BuildGarage, because that call already runs a frame in which
    // the counters could read it.
    ASSERT_FALSE(NewPlayer::instance);
    BuildGarage();
    Frame(3);
    EXPECT_EQ(TextOf("CoinText")->text, "0");
    EXPECT_EQ(TextOf("GemText")->text, "0");
    EXPECT_EQ(TextOf("BoostText")->text, "0");
    // There is no "s" here: a formatted zero would read "0.00s", so this is still the text the
    // widget was built with.
    EXPECT_EQ(TextOf("GodText")->text, "0.00");

    // The fixture's own pointer is reassigned, since SetCoins and the DebitGems call below work
    // through it.
    player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
    player->SetValuesDefault();
    SetCoins(1234567);
    Frame(2);
    // Setting the separator by hand keeps the expected "5,00s" independent of the machine's
    // locale. The frame after it lets the counter write the text again.
    w.counters->decimalSeparator = ',';
    Frame();
    EXPECT_EQ(TextOf("CoinText")->text, "1 234 567");
    EXPECT_EQ(TextOf("GemText")->text, "10");
    EXPECT_EQ(TextOf("BoostText")->text, "3");
    EXPECT_EQ(TextOf("GodText")->text, "5,00s");
    // This spends the whole default balance, 10 - 10 = 0, and the text must follow on the next
    // frame.
    player->DebitGems(10);
    Frame();
    EXPECT_EQ(TextOf("GemText")->text, "0");
}

TEST(GarageTexts, EveryTextExistsInBothLanguages) {
    // Count closes the enum, so a text added before it is covered here without touching the test.
    for (int i = 0; i < static_cast<int>(GarageText::Count); ++i) {
        const auto id = static_cast<GarageText>(i);
        EXPECT_FALSE(GarageString(id, "English").empty()) << i;
        EXPECT_FALSE(GarageString(id, "Romanian").empty()) << i;
        // Any other language reads English.
        EXPECT_EQ(GarageString(id, "German"), GarageString(id, "English")) << i;
    }
    // The loop would also pass if Romanian merely repeated the English words, so a few exact
    // strings are pinned here.
    EXPECT_EQ(GarageString(GarageText::Engine, "English"), "Engine");
    EXPECT_EQ(GarageString(GarageText::Engine, "Romanian"), "Motor");
    EXPECT_EQ(GarageString(GarageText::Cancel, "Romanian"), "Anulează");
}

TEST_F(Counters, GarageLabelsSwitchWithTheLanguage) {
    BuildGarage();
    Text* title = TextOf("TuningTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Tuning");
    auto* translator = canvas->gameObject()->AddComponent<TranslateManager>();
    // The title pointer was taken before the switch and is read again after it, so the label has
    // to change in place rather than be replaced.
    ASSERT_TRUE(translator->ChangeLanguage("Romanian"));
    translator->translateTexts();
    EXPECT_EQ(title->text, "Reglaje");
    // A hidden panel's labels change when it opens.
    Text* cancel = w.coinCancel->transform()->Find("BuyCoinCancelLabel")->gameObject()->GetComponent<Text>();
    // translateTexts has already run, yet this label keeps its English word because it sits under
    // an inactive holder.
    EXPECT_EQ(cancel->text, "Cancel");
    // The label is read once both the button's holder and the shop panel are on. No frame runs and
    // translateTexts is not called again, so activation itself must bring in the new language.
    w.coinCancel->transform()->parent()->gameObject()->SetActive(true);
    w.shopPanel->SetActive(true);
    EXPECT_EQ(cancel->text, "Anulează");
}

// ------------------------------------------------------------------------------------------------

class Widgets : public GarageTest {};

TEST_F(Widgets, EveryNameTheGameLooksUpExists) {
    BuildGarage();
    w.characterPanel->SetActive(true);
    w.levelPanel->SetActive(true);
    std::vector<std::string> names = {"ScrollCharacters", "ScrollLevels", "UpgradeEngine", "UpgradeFuel",
                                      "UpgradeGrip",      "CoinText",     "GemText",       "GodText",
                                      "BoostText",        "RankEngine",   "SliderEngine",  "RankFuel",
                                      "SliderFuel",       "RankGrip",     "SliderGrip"};
    for (int n = 1; n <= 8; ++n)
        for (const char* p : {"ButtonVehicle", "BoxVehicle"}) names.push_back(p + std::to_string(n));
    for (int n = 1; n <= 5; ++n)
        for (const char* p : {"ButtonCharacter", "ButtonLevel"}) names.push_back(p + std::to_string(n));
    // Driver 1 and level 1 belong to a fresh profile, so their price boxes are gone and the count
    // starts at 2. No vehicle is owned in this test, which is why the vehicle boxes above start at
    // 1.
    for (int n = 2; n <= 5; ++n)
        for (const char* p : {"BoxCharacter", "BoxLevel"}) names.push_back(p + std::to_string(n));
    for (const auto& n : names) EXPECT_NE(GameObject::Find(n), nullptr) << n;

    // Hidden until needed.
    w.openShop->Toggle();
    // Each cancel button is shown and hidden through its parent, so the parent is what must be
    // switched on.
    for (auto* holder : {w.buyCancel->transform()->parent(), w.upgradeCancel->transform()->parent(),
                         w.coinCancel->transform()->parent()})
        holder->gameObject()->SetActive(true);
    w.godWindow->gameObject()->SetActive(true);
    for (int n = 1; n <= 8; ++n) TileItem("Vehicle", n)->colorWheel->SetActive(true);
    std::vector<std::string> hidden = {"ScrollShopGems", "BuyBoost",      "BuyGod",      "BuyCancel",
                                       "UpgradeCancel",  "BuyCoinCancel", "BuyGodWindow"};
    for (int n = 1; n <= 6; ++n) {
        hidden.push_back("BuyCoin" + std::to_string(n));
        hidden.push_back("BuyGems" + std::to_string(n));
    }
    for (int n = 1; n <= 8; ++n) hidden.push_back("ColorWheelVehicle" + std::to_string(n));
    for (const auto& n : hidden) EXPECT_NE(GameObject::Find(n), nullptr) << n;
    for (const char* tag : {"EnginePrice", "FuelPrice", "GripPrice"})
        EXPECT_NE(GameObject::FindWithTag(tag), nullptr) << tag;
    // The tile objects carry the selector and the purchase.
    for (int n = 1; n <= 8; ++n) {
        // Both components must share one object: the fixture's TileItem takes the selector of a
        // tile and asks it for its BuyableItem.
        SelectDeselect* s = TileSelector("Vehicle", n);
        EXPECT_EQ(s->gameObject()->name, "Vehicle" + std::to_string(n));
        EXPECT_NE(s->GetComponent<BuyableItem>(), nullptr);
    }
}

TEST_F(Widgets, EveryControlOnScreenIsReachableByTheFirstTap) {
    // Each control is the one a press at its centre reaches: nothing covers it.
    OwnTile(1);
    SelectTile(1);
    BuildGarage();
    // No press is sent, only the target of one is looked up, so checking a buy button buys
    // nothing. The layout is forced first because a panel or page may have changed since the last
    // frame. A failed ASSERT leaves just this lambda, so the remaining controls are still checked.
    auto reaches = [&](const std::string& name) {
        GameObject* go = GameObject::Find(name);
        ASSERT_NE(go, nullptr) << name;
        Canvas::ForceUpdateCanvases();
        Component* target = Input::PressTargetAt(go->GetComponent<RectTransform>()->screenCenter());
        ASSERT_NE(target, nullptr) << name;
        EXPECT_EQ(target->gameObject(), go) << name << " is covered by " << target->gameObject()->name;
    };
    // The driver and level panels are hidden once the garage has opened: the vehicle screen shows.
    for (const char* n :
         {"UpgradeEngine", "UpgradeFuel", "UpgradeGrip", "ButtonVehicle1", "NextVehicle", "PrevVehicle"})
        reaches(n);
    w.upgradeCancel->transform()->parent()->gameObject()->SetActive(true);
    reaches("UpgradeCancel");
    // Each holder is hidden again before the next check, so that it cannot cover another control.
    w.upgradeCancel->transform()->parent()->gameObject()->SetActive(false);
    w.buyCancel->transform()->parent()->gameObject()->SetActive(true);
    reaches("BuyCancel");
    w.buyCancel->transform()->parent()->gameObject()->SetActive(false);

    w.characterPanel->SetActive(true);
    Frame();
    for (const char* n : {"ButtonCharacter1", "NextCharacter", "PrevCharacter"}) reaches(n);
    TileSelector("Character", 2)->AlterSelection("Character2");
    // Pages count from 0 and tiles from 1, so page 1 brings driver 2 to the front, as page 2 does
    // for level 3 below.
    w.characters->Paging()->SetPageImmediately(1);
    reaches("BoxCharacter2");
    w.characterPanel->SetActive(false);

    w.levelPanel->SetActive(true);
    Frame();
    TileSelector("Level", 3)->AlterSelection("Level3");
    w.levels->Paging()->SetPageImmediately(2);
    for (const char* n : {"ButtonLevel3", "BoxLevel3", "NextLevel"}) reaches(n);
    w.levelPanel->SetActive(false);

    w.openShop->Toggle();
    Frame();
    for (const char* n : {"BuyBoost", "BuyGod", "NextShop", "PrevShop"}) reaches(n);
    // This holder stays on for the pack checks below, so the packs must be reachable with the
    // cancel button showing.
    w.coinCancel->transform()->parent()->gameObject()->SetActive(true);
    reaches("BuyCoinCancel");
    // The coin packs are on page 2 and the gem packs on page 0, so the carousel has to jump before
    // each group is checked.
    w.shop->Paging()->SetPageImmediately(2);
    for (int k = 1; k <= 6; ++k) reaches("BuyCoin" + std::to_string(k));
    w.shop->Paging()->SetPageImmediately(0);
    for (int k = 1; k <= 6; ++k) reaches("BuyGems" + std::to_string(k));

    w.godWindow->gameObject()->SetActive(true);
    reaches("BuyGodWindowBuy");
    reaches("BuyGodWindowCancel");
}

}  // namespace
}  // namespace rov::testing
