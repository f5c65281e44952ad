// Upgrade prices, the step that raises a part, and the upgrade buttons' two-tap purchase.
#include "garage/garage_fixture.h"
#include "look/palette.h"
#include "platform/ui/animator.h"
#include "profile/save_system.h"

namespace rov::testing {
namespace {

// Checks the upgrade prices and the step function by themselves, then the buttons that use them in
// a built garage. A part's progress is a rank from 1 to 5 and a level from 1 to 6: Cost prices the
// next step, with 0 for none, and Advance takes it. A button derives its state from that price and
// the player's coins as frames pass; its first tap asks, and the second debits, raises the part
// and saves. Upgrade(0), Upgrade(1) and Upgrade(2) are the engine, fuel and grip buttons.
struct CostCase {
    const char* what;
    int tile, rank, level;
    std::uint32_t expected;
};

// The table's price is multiplied by the tile's weight: rank 2 level 3 costs 3250, so tile 7 pays
// 3250 x 6.5 = 21125. Leaving level 6 costs what the next rank's first cell says, 17500 for rank 3
// on tile 1 and seven times that, 122500, on tile 8. Where no step exists the price is 0.
TEST(UpgradeCost, PriceTableTimesTheVehicleMultiplier) {
    const CostCase cases[] = {
        {"first step of a new vehicle", 1, 1, 1, 200},
        {"tile 7 weighs 6.5", 7, 2, 3, 21125},
        {"level 6 prices the next rank's first cell", 3, 1, 6, 5250},
        {"rank 3 level 6 leads into rank 4", 1, 3, 6, 17500},
        {"tile 8 weighs 7", 8, 3, 6, 122500},
        {"tile 6 weighs 6", 6, 4, 5, 300000},
        {"last paid step", 1, 5, 5, 100000},
        {"fully upgraded", 1, 5, 6, 0},
        {"fully upgraded on tile 8", 8, 5, 6, 0},
        {"rank 0 is outside the table", 2, 0, 3, 0},
        {"rank 6 is outside the table", 2, 6, 1, 0},
        {"level 0 is outside the table", 2, 2, 0, 0},
        {"level 7 is outside the table", 2, 2, 7, 0},
    };
    // Needs no garage or profile, since Cost gets all it depends on as arguments.
    PowerUpVehiclePart power;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(power.Cost(c.tile, c.rank, c.level), c.expected);
    }
}

// Five ranks of six levels make 30 cells, and the part starts on the first, which leaves 29 paid
// steps. Walking them all shows that Cost and Advance agree on where the end is.
TEST(UpgradeCost, AFullPartTakes29StepsAnd728800CoinsOnTile1) {
    PowerUpVehiclePart power;
    std::uint16_t rank = 1, level = 1;
    std::uint64_t total = 0;
    int steps = 0;
    // A price of 0 ends the walk, so a zero in the middle of the table would show up as too few
    // steps.
    while (std::uint32_t cost = power.Cost(1, rank, level)) {
        total += cost;
        ++steps;
        ASSERT_TRUE(PowerUpVehiclePart::Advance(rank, level));
        // Stops a walk that never reaches the end, which would otherwise loop for good.
        ASSERT_LE(steps, 40);
    }
    EXPECT_EQ(steps, 29);
    EXPECT_EQ(total, 728800u);
    EXPECT_EQ(rank, 5);
    EXPECT_EQ(level, 6);
    // At the top nothing moves any more.
    EXPECT_FALSE(PowerUpVehiclePart::Advance(rank, level));
    EXPECT_EQ(rank, 5);
    EXPECT_EQ(level, 6);
    // Rank 0 is outside the table, so the step must be refused and the level left at 3.
    std::uint16_t badRank = 0, badLevel = 3;
    EXPECT_FALSE(PowerUpVehiclePart::Advance(badRank, badLevel));
    EXPECT_EQ(badLevel, 3);
}

// ------------------------------------------------------------------------------------------------

class Upgrades : public GarageTest {
  protected:
    void OwnAndSelect(int tile) {
        OwnTile(tile);
        SelectTile(tile);
    }
    Vehicle* V(int tile) { return VehicleAtTile(tile); }
    std::string Anim(int i) { return Upgrade(i)->templ->animator->currentState(); }
    Text* Price(int i) { return Upgrade(i)->templ->priceText.get(); }
    bool CancelShown() { return w.upgradeCancel->transform()->parent()->gameObject()->activeSelf(); }
};

// Starts each part on level 6, where a step carries over: rank 2 level 6 becomes rank 3 level 1.
// Both numbers are checked in memory and in the file.
TEST_F(Upgrades, PowerRaisesTheSelectedVehicleAndSavesItUnderTheMappedFile) {
    struct Case {
        int tile;
        // Tile 1 is stored in file 0, but tiles 7 and 8 go to files 7 and 6, so tile minus one is
        // not a rule to rely on.
        int fileIndex;
    };
    const Case cases[] = {{1, 0}, {7, 7}, {8, 6}};
    // A bare object is enough, because the component finds the selected vehicle through the
    // profile and not through garage widgets.
    auto* power = GameObject::Create("Power")->AddComponent<PowerUpVehiclePart>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        OwnAndSelect(c.tile);
        Vehicle* v = V(c.tile);
        v->rankGrip = 2;
        v->levelGrip = 6;
        power->PowerGrip();
        EXPECT_EQ(v->rankGrip, 3);
        EXPECT_EQ(v->levelGrip, 1);
        auto saved = SaveSystem::LoadVehicle(c.fileIndex);
        // Stops here if there is no such file, as the lines below dereference the record.
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->rankGrip, 3);
        EXPECT_EQ(saved->levelGrip, 1);
    }
    // Tile 7's record went to file 7, never to file 6 before tile 8 wrote it.
    EXPECT_EQ(SaveSystem::LoadVehicle(7)->rankGrip, 3);
}

// Without a selection the price is that of a new vehicle with weight 1, so a caller gets 200 and
// not 0, which would read as fully upgraded.
TEST_F(Upgrades, CostFollowsTheSelectedVehicleAndANewVehicleWhenNoneIsSelected) {
    auto* power = GameObject::Create("Power")->AddComponent<PowerUpVehiclePart>();
    EXPECT_EQ(power->GetEngineUpgradeCost(), 200u);  // nothing selected yet
    OwnAndSelect(7);
    V(7)->rankFuel = 2;
    V(7)->levelFuel = 3;
    EXPECT_EQ(power->GetFuelUpgradeCost(), 21125u);
    EXPECT_EQ(power->GetEngineUpgradeCost(), 1300u);  // 200 x 6.5
}

// A null text means the price label isn't checked, as for a fully upgraded part, which has no next
// price.
struct DeriveCase {
    const char* what;
    int rank, level;
    std::int64_t coins;
    UpgradableVehiclePart::EnumState state;
    const char* animation;
    const char* text;
    bool shortfall;
};

// Coins equal to the price are enough. Below it the text is coins minus price: 150 - 200 = -50,
// and 0 - 4000 = -4000 at rank 2 level 4.
TEST_F(Upgrades, TheButtonDerivesItsStateFromPriceAndCoins) {
    using S = UpgradableVehiclePart::EnumState;
    const DeriveCase cases[] = {
        {"affordable", 1, 1, 1000, S::canBuy, "Check", "200", false},
        {"exactly affordable", 1, 1, 200, S::canBuy, "Check", "200", false},
        {"short by 50", 1, 1, 150, S::cannotBuy, "Shop", "-50", true},
        {"no coins", 2, 4, 0, S::cannotBuy, "Shop", "-4000", true},
        {"fully upgraded", 5, 6, 1000000, S::MAX, "MAX", nullptr, false},
    };
    OwnAndSelect(1);
    BuildGarage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        V(1)->rankEngine = static_cast<std::uint16_t>(c.rank);
        V(1)->levelEngine = static_cast<std::uint16_t>(c.level);
        SetCoins(c.coins);
        Upgrade(0)->state = S::canBuy;  // as a fresh button starts
        // The new rank, level and coins reach the button only when a frame passes.
        Frame();
        EXPECT_EQ(Upgrade(0)->state, c.state);
        EXPECT_EQ(Anim(0), c.animation);
        if (c.text) {
            EXPECT_EQ(Price(0)->text, c.text);
            EXPECT_EQ(Price(0)->color, c.shortfall ? look::kShortfallRed : look::kPriceText);
        }
    }
}

// Has just the 200 coins of the first step, so the balance must end at 0 and the following step be
// out of reach.
TEST_F(Upgrades, TwoTapsBuyAndSaveCoinsWithTheUpgrade) {
    OwnAndSelect(1);
    SetCoins(200);
    BuildGarage();
    Tap("UpgradeEngine");
    EXPECT_EQ(Upgrade(0)->state, UpgradableVehiclePart::EnumState::shouldBuy);
    EXPECT_TRUE(Upgrade(0)->buying);
    EXPECT_EQ(Anim(0), "Upgrade");
    EXPECT_TRUE(CancelShown());
    EXPECT_EQ(player->coins, 200);
    Frame(3);  // a pending confirmation stays while frames pass
    EXPECT_EQ(Upgrade(0)->state, UpgradableVehiclePart::EnumState::shouldBuy);

    Tap("UpgradeEngine");
    EXPECT_EQ(player->coins, 0);  // exactly the price: nothing left
    EXPECT_EQ(V(1)->levelEngine, 2);
    EXPECT_FALSE(Upgrade(0)->buying);
    EXPECT_FALSE(CancelShown());
    // The vehicle and the coins are saved separately, so both are read back: with just one of them
    // written, a restart would give either a free upgrade or a lost payment.
    EXPECT_EQ(SaveSystem::LoadVehicle(0)->levelEngine, 2);
    EXPECT_EQ(SaveSystem::LoadNewPlayer()->coins, 0);
    // The next step costs 350 and the player has nothing: the shortfall shows.
    Frame();
    EXPECT_EQ(Upgrade(0)->state, UpgradableVehiclePart::EnumState::cannotBuy);
    EXPECT_EQ(Price(0)->text, "-350");
}

// Withdraws the question in the two possible ways, by the cancel button and by a first tap on
// another part, and expects the engine's button back on "Check" after each.
TEST_F(Upgrades, CancelAndAnotherButtonWithdrawAConfirmation) {
    OwnAndSelect(1);
    BuildGarage();
    Tap("UpgradeEngine");
    ASSERT_TRUE(Upgrade(0)->buying);
    Tap("UpgradeCancel");
    EXPECT_FALSE(Upgrade(0)->buying);
    EXPECT_FALSE(CancelShown());
    Frame();
    EXPECT_EQ(Upgrade(0)->state, UpgradableVehiclePart::EnumState::canBuy);
    EXPECT_EQ(Anim(0), "Check");

    Tap("UpgradeEngine");
    Tap("UpgradeFuel");
    EXPECT_FALSE(Upgrade(0)->buying);
    EXPECT_EQ(Anim(0), "Check");
    EXPECT_TRUE(Upgrade(1)->buying);
    // From the next frame on the engine's tap is a first tap again.
    Frame();
    Tap("UpgradeEngine");
    // Had the withdrawn question survived, this third engine tap would have counted as its
    // confirmation and bought the step.
    EXPECT_EQ(V(1)->levelEngine, 1);
    EXPECT_EQ(player->coins, 1000);
}

// Unlike the gem offers, which ignore such taps, a coin upgrade out of reach leads the player to
// the shop. 150 coins are 50 short of the first step, and no confirmation may be left open behind
// the panel.
TEST_F(Upgrades, AShortfallTapOpensTheCoinShop) {
    OwnAndSelect(1);
    SetCoins(150);
    BuildGarage();
    ASSERT_FALSE(w.shopPanel->activeSelf());
    Tap("UpgradeGrip");
    EXPECT_TRUE(w.shopPanel->activeSelf());
    EXPECT_FALSE(Upgrade(2)->buying);
    EXPECT_EQ(player->coins, 150);
}

// With five million coins, money can't be the reason for the refusal: the MAX state alone has to
// stop both taps.
TEST_F(Upgrades, AFullyUpgradedPartIgnoresTaps) {
    OwnAndSelect(2);
    V(2)->rankFuel = 5;
    V(2)->levelFuel = 6;
    SetCoins(5000000);
    BuildGarage();
    EXPECT_EQ(Upgrade(1)->state, UpgradableVehiclePart::EnumState::MAX);
    Tap("UpgradeFuel");
    Tap("UpgradeFuel");
    EXPECT_EQ(player->coins, 5000000);
    EXPECT_FALSE(Upgrade(1)->buying);
    EXPECT_EQ(Anim(1), "MAX");
}

TEST_F(Upgrades, AnUnownedVehiclePageCannotBeUpgraded) {
    OwnAndSelect(1);
    BuildGarage();
    // First tap on the owned vehicle's page, then the page changes to a vehicle not owned.
    Tap("UpgradeEngine");
    ASSERT_TRUE(Upgrade(0)->buying);
    // Changes the page but not the selection, so vehicle 1 stays selected while the page of
    // vehicle 2 is in view. The second tap must go by the page and not upgrade vehicle 1 unseen.
    w.vehicles->Paging()->SetPageImmediately(1);
    Tap("UpgradeEngine");
    EXPECT_EQ(V(1)->levelEngine, 1);
    EXPECT_EQ(player->coins, 1000);

    // Clears the leftover confirmation by hand, so that the next tap is a first tap. On this page
    // it must not even open the question, though the price is affordable.
    Upgrade(0)->buying = false;
    Frame();
    Tap("UpgradeEngine");
    EXPECT_FALSE(Upgrade(0)->buying);
    EXPECT_EQ(Upgrade(0)->state, UpgradableVehiclePart::EnumState::canBuy);
}

// The part may be raised only after the debit has succeeded; in the other order this refusal would
// give the upgrade away.
TEST_F(Upgrades, ARefusedDebitBuysNothing) {
    OwnAndSelect(1);
    BuildGarage();
    Tap("UpgradeEngine");
    // A balance changed behind the profile's back makes the debit refuse.
    player->coins = 5000;
    LogCapture log;
    Tap("UpgradeEngine");
    EXPECT_EQ(V(1)->levelEngine, 1);
    EXPECT_EQ(log.Count("nothing bought"), 1);
}

// The show list is applied first and the hide list second, and null entries in either are skipped.
TEST(UIToggleTest, ShowsTheFirstListThenHidesTheSecond) {
    Engine engine;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    a->SetActive(false);
    auto* t = GameObject::Create("T")->AddComponent<UIToggle>();
    t->activeObjects = {a, nullptr};
    t->inactiveObjects = {b, nullptr, a};
    t->Toggle();
    // The hide list runs last, so an object in both ends hidden.
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    t->inactiveObjects = {b};
    // With the first object gone from the hide list, the same call now leaves it shown.
    t->Toggle();
    EXPECT_TRUE(a->activeSelf());
}

}  // namespace
}  // namespace rov::testing
