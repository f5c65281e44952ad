// Buying vehicles, drivers and levels on their tiles, and the pictures bound to the selection.
#include "garage/garage_art.h"
#include "garage/garage_fixture.h"
#include "look/palette.h"
#include "platform/core/prefs.h"
#include "platform/ui/animator.h"
#include "profile/save_system.h"

namespace rov::testing {
namespace {

// A tile moves from canBuy to shouldBuy on the first tap and to BOUGHT on the second, or sits at
// cannotBuy when coins are short. Tests put the coins in the profile before BuildGarage, then tap
// boxes by object name and compare the tile, the profile, the selector and the stored preferences.
class Buyables : public GarageTest {
  protected:
    // What a tap on the tile does, then the carousel glides there.
    void ShowTile(const std::string& type, int n) {
        // Drivers and levels sit on panels of their own, which must be shown before their tiles
        // can be used; vehicles need no such step.
        if (type != "Vehicle") ShowPanel(type == "Character" ? w.characterPanel : w.levelPanel);
        TileSelector(type, n)->AlterSelection(type + std::to_string(n));
        GarageCarousel* c = type == "Vehicle"     ? w.vehicles.get()
                            : type == "Character" ? w.characters.get()
                                                  : w.levels.get();
        // The wait ends when the glide does, and the limit of 200 frames keeps a carousel that
        // never settles from hanging the test.
        for (int i = 0; i < 200 && c->Paging()->isGliding(); ++i) Frame();
    }
    // The button's parent is what gets switched on and off with a pending purchase, so the
    // parent's flag is read.
    bool BuyCancelShown() { return w.buyCancel->transform()->parent()->gameObject()->activeSelf(); }
    // An owned tile loses its price box on the next frame and `templ` becomes null, so this is for
    // tiles that still have their box.
    std::string BoxAnim(const std::string& type, int n) {
        return TileItem(type, n)->templ->animator->currentState();
    }
};

TEST_F(Buyables, AFreshProfileBuysVehicle1WithTwoTaps) {
    BuildGarage();
    BuyableItem* item = TileItem("Vehicle", 1);
    EXPECT_EQ(BoxPrice("Vehicle", 1)->text, "1000");
    EXPECT_EQ(BoxPrice("Vehicle", 1)->color, look::kPriceText);
    EXPECT_EQ(item->state, BuyableItem::EnumState::canBuy);

    // The first tap only asks: the price gains a question mark and the cancel button appears, but
    // the 1000 coins stay.
    Tap("BoxVehicle1");
    EXPECT_EQ(item->state, BuyableItem::EnumState::shouldBuy);
    EXPECT_EQ(BoxPrice("Vehicle", 1)->text, "1000 ?");
    EXPECT_EQ(BoxAnim("Vehicle", 1), "Confirm");
    EXPECT_TRUE(BuyCancelShown());
    EXPECT_EQ(player->coins, 1000);

    Tap("BoxVehicle1");
    EXPECT_EQ(player->coins, 0);
    EXPECT_TRUE(player->vehicle[0]);
    EXPECT_EQ(selector->vehicleID, 1);
    EXPECT_EQ(Prefs::GetInt("vehicleID", -1), 1);
    // The default of -1 tells a stored 0 from a missing key, so this proves that the purchase
    // wrote the skin. The key counts from 0 while vehicleID counts from 1.
    EXPECT_EQ(Prefs::GetInt("vehicleSkin0", -1), 0);
    EXPECT_EQ(item->state, BuyableItem::EnumState::BOUGHT);
    EXPECT_FALSE(BuyCancelShown());
    EXPECT_TRUE(TileSelector("Vehicle", 1)->isSelected);
    // The profile is loaded back before any frame runs, so the purchase itself must have saved it.
    auto saved = SaveSystem::LoadNewPlayer();
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->vehicle[0]);
    EXPECT_EQ(saved->coins, 0);
    auto events = fakes.analytics->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args["name"], analytics::kEventLevelUp);
    EXPECT_EQ(events[0].args["parameters"][analytics::kParameterGroupId], "Vehicle1");

    Frame();  // the owned tile loses its price box for good
    EXPECT_EQ(GameObject::Find("BoxVehicle1"), nullptr);
    EXPECT_EQ(item->templ.get(), nullptr);
}

TEST_F(Buyables, VehicleOwnershipGoesThroughTheMappingAndTheTileIsSelected) {
    struct Case {
        int tile;
        int ownershipIndex;
        std::int64_t price;
    };
    // Tiles 7 and 8 are crossed in the profile: tile 7 owns index 7 and tile 8 owns index 6, while
    // tile 3 follows the plain rule and owns index 2. The prices add up to 25,500,000, so
    // 30,000,000 coins cover all three and leave 4,500,000.
    const Case cases[] = {{7, 7, 10000000}, {8, 6, 15000000}, {3, 2, 500000}};
    SetCoins(30000000);
    BuildGarage();
    std::int64_t coins = 30000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        ShowTile("Vehicle", c.tile);
        const std::string box = "BoxVehicle" + std::to_string(c.tile);
        Tap(box);
        Tap(box);
        coins -= c.price;
        EXPECT_EQ(player->coins, coins);
        EXPECT_TRUE(player->vehicle[static_cast<size_t>(c.ownershipIndex)]);
        // The selection and its preference keep the tile number; the mapping applies to ownership
        // alone. Pages count from 0, so tile 7 is on page 6.
        EXPECT_EQ(selector->vehicleID, c.tile);
        EXPECT_EQ(Prefs::GetInt("vehicleID", -1), c.tile);
        EXPECT_EQ(w.vehicles->currentPage(), c.tile - 1);
    }
    // Exactly three flags may be set, so no purchase marked a vehicle outside indexes 7, 6 and 2.
    int owned = 0;
    for (bool v : player->vehicle) owned += v ? 1 : 0;
    EXPECT_EQ(owned, 3);
}

TEST_F(Buyables, DriversAndLevelsAreBoughtAndSelectedLikeVehicles) {
    struct Case {
        const char* type;
        int n;
        std::int64_t price;
        const char* key;
    };
    // Drivers and levels have no crossed tiles: number n is stored at index n - 1. The coins go
    // from 1,000,000 to 950,000 and then to 200,000.
    const Case cases[] = {{"Character", 2, 50000, "characterID"}, {"Level", 3, 750000, "levelID"}};
    SetCoins(1000000);
    BuildGarage();
    std::int64_t coins = 1000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ShowTile(c.type, c.n);
        const std::string box = std::string("Box") + c.type + std::to_string(c.n);
        Tap(box);
        Tap(box);
        coins -= c.price;
        EXPECT_EQ(player->coins, coins);
        const bool character = std::string(c.type) == "Character";
        EXPECT_TRUE((character ? player->character : player->level)[static_cast<size_t>(c.n - 1)]);
        EXPECT_EQ(character ? selector->characterID : selector->levelID, c.n);
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.n);
    }
    EXPECT_EQ(fakes.analytics->Events().back().args["parameters"][analytics::kParameterGroupId], "Level3");
}

// The box shows coins minus price, here 999 - 1000 = -1. In this state a tap leads to the shop and
// never starts a purchase, so the cancel button stays hidden.
TEST_F(Buyables, AShortfallShowsInRedAndATapOpensTheCoinShop) {
    SetCoins(999);
    BuildGarage();
    EXPECT_EQ(TileItem("Vehicle", 1)->state, BuyableItem::EnumState::cannotBuy);
    EXPECT_EQ(BoxPrice("Vehicle", 1)->text, "-1");
    EXPECT_EQ(BoxPrice("Vehicle", 1)->color, look::kShortfallRed);
    EXPECT_EQ(BoxAnim("Vehicle", 1), "Shop");
    Tap("BoxVehicle1");
    EXPECT_TRUE(w.shopPanel->activeSelf());
    EXPECT_FALSE(BuyCancelShown());
    EXPECT_EQ(player->coins, 999);
    EXPECT_FALSE(player->vehicle[0]);
}

TEST_F(Buyables, CancellingRestoresThePlainPriceOnTheNextFrame) {
    BuildGarage();
    Tap("BoxVehicle1");
    ASSERT_EQ(BoxPrice("Vehicle", 1)->text, "1000 ?");
    Tap("BuyCancel");
    EXPECT_FALSE(TileItem("Vehicle", 1)->buying);
    EXPECT_FALSE(BuyCancelShown());
    // Cancelling clears `buying` at once, but the price text and state are only checked after a
    // frame has redrawn the tile. A tile left in shouldBuy would take the next tap as the
    // confirming one.
    Frame();
    EXPECT_EQ(BoxPrice("Vehicle", 1)->text, "1000");
    EXPECT_EQ(TileItem("Vehicle", 1)->state, BuyableItem::EnumState::canBuy);
    // A tap now asks again instead of buying.
    Tap("BoxVehicle1");
    EXPECT_FALSE(player->vehicle[0]);
}

TEST_F(Buyables, ATapOnAnotherTilesBoxWithdrawsThePendingOne) {
    // 200,000 coins cover either price, so both tiles are able to ask.
    SetCoins(200000);
    BuildGarage();
    Tap("BoxVehicle1");
    ASSERT_TRUE(TileItem("Vehicle", 1)->buying);
    TileItem("Vehicle", 2)->TryBuyItem();  // the second tile's box
    EXPECT_FALSE(TileItem("Vehicle", 1)->buying);
    // No frame runs in between, so the second tile's request has to restore the first tile's price
    // directly, unlike the cancel button.
    EXPECT_EQ(BoxPrice("Vehicle", 1)->text, "1000");
    EXPECT_TRUE(TileItem("Vehicle", 2)->buying);
    EXPECT_EQ(BoxPrice("Vehicle", 2)->text, "150000 ?");
    EXPECT_FALSE(player->vehicle[0]);
}

TEST_F(Buyables, WithAnalyticsSwitchedOffAPurchaseLogsNothing) {
    // The switch stops the event and nothing else; the vehicle is still bought.
    Prefs::SetInt("Analytics", 0);
    BuildGarage();
    Tap("BoxVehicle1");
    Tap("BoxVehicle1");
    EXPECT_TRUE(player->vehicle[0]);
    EXPECT_EQ(AnalyticsEvents(), 0u);
}

TEST_F(Buyables, MarkingOwnedTilesReadsProfileVehiclesThroughTheMapping) {
    player->vehicle[0] = true;  // profile vehicle 1
    player->vehicle[7] = true;  // profile vehicle 8, shown on tile 7
    BuildGarage();
    // BuildGarage has already marked the owned tiles, so the marks are wiped to make sure that
    // what is found below was set by SetBuyableItems.
    for (int t = 1; t <= 8; ++t) {
        TileItem("Vehicle", t)->bought = false;
        TileItem("Vehicle", t)->state = BuyableItem::EnumState::canBuy;
    }
    auto found = SetBuyableItems(*player);
    EXPECT_EQ(found.size(), 18u);  // hidden panels included
    EXPECT_TRUE(TileItem("Vehicle", 1)->bought);
    EXPECT_TRUE(TileItem("Vehicle", 7)->bought);
    EXPECT_EQ(TileItem("Vehicle", 7)->state, BuyableItem::EnumState::BOUGHT);
    // Index 7 is owned and index 6 is not. Reading the profile by plain tile number would give the
    // opposite result for tiles 7 and 8.
    EXPECT_FALSE(TileItem("Vehicle", 8)->bought);
    EXPECT_EQ(TileItem("Vehicle", 8)->state, BuyableItem::EnumState::canBuy);  // unowned keep their state
    EXPECT_TRUE(TileItem("Character", 1)->bought);
    EXPECT_FALSE(TileItem("Level", 2)->bought);
}

TEST_F(Buyables, OwnedVehiclesWithSkinsGetAColourWheelThatCyclesTheSkin) {
    selector->vehicleCount = GarageSkinCounts();
    // Skin counts and chosen skins go by tile number minus one, so tile 7 uses index 6 here
    // although its ownership is at index 7.
    ASSERT_EQ(selector->vehicleCount[6], 3);
    selector->vehicleCount[0] = 1;  // as if vehicle 1 had one paint only
    OwnTile(7);
    OwnTile(1);
    SelectTile(7);
    BuildGarage();
    EXPECT_TRUE(Active("ColorWheelVehicle7"));
    EXPECT_FALSE(Active("ColorWheelVehicle1"));  // owned, one paint only
    EXPECT_FALSE(Active("ColorWheelVehicle4"));  // has skins, not owned
    Image* picture = TileSelector("Vehicle", 7)->image.get();
    EXPECT_EQ(picture->sprite, garage_art::Vehicle(7, 0));
    // With three paints the skin starts at 0 and goes 1, 2, then back to 0. The selector and the
    // preference change on the tap itself; the picture is checked a frame later.
    const int expected[] = {1, 2, 0};
    for (int skin : expected) {
        Tap("ColorWheelVehicle7");
        EXPECT_EQ(selector->vehicleSkin[6], skin);
        EXPECT_EQ(Prefs::GetInt("vehicleSkin6", -1), skin);
        Frame();
        EXPECT_EQ(picture->sprite, garage_art::Vehicle(7, skin));
    }
}

TEST_F(Buyables, SelectionPicturesFollowTheOwnedSelection) {
    BuildGarage();
    ImageHolder* vehicle =
        AddSelectionPicture(canvas->transform(), "PictureOfVehicle", "Vehicle", ui::kCenter, {}, {100, 60});
    ImageHolder* driver =
        AddSelectionPicture(canvas->transform(), "PictureOfDriver", "Character", ui::kCenter, {}, {60, 60});
    SpriteRef before = vehicle->target->sprite;
    // The picture shows the last owned choice, so trying out an unowned tile must not change it.
    // Once tile 3 is owned, the same selection shows up without being made again.
    SelectTile(3);  // not owned: the picture stays
    Frame();
    EXPECT_EQ(vehicle->target->sprite, before);
    OwnTile(3);
    Frame();
    EXPECT_EQ(vehicle->target->sprite, garage_art::Vehicle(3, 0));
    OwnTile(7);
    SelectTile(7);
    selector->vehicleSkin[6] = 2;
    Frame();
    EXPECT_EQ(vehicle->target->sprite, garage_art::Vehicle(7, 2));
    // Setting the selector directly has the same effect: driver 1 stays in the picture until
    // driver 4 is owned.
    selector->characterID = 4;  // not owned
    Frame();
    EXPECT_EQ(driver->target->sprite, garage_art::Character(1));
    player->character[3] = true;
    Frame();
    EXPECT_EQ(driver->target->sprite, garage_art::Character(4));
}

TEST_F(Buyables, SpriteSwapShowsTheSecondPictureOnlyForPreference1) {
    auto* go = GameObject::Create("Switch");
    auto* img = go->AddComponent<Image>();
    auto* swap = go->AddComponent<SpriteSwap>();
    swap->target = img;
    swap->nickname = "Volume";
    // Sprites are compared by pointer, so two blank ones are enough to tell which was chosen.
    swap->sprites = {std::make_shared<Sprite>(), std::make_shared<Sprite>()};
    // Only 1 picks the second sprite, matching the sound switches, where 1 is off and both 0 and 2
    // are on. A deleted key falls back to the first sprite too.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 0}};
    for (auto [pref, shown] : cases) {
        Prefs::SetInt("Volume", pref);
        swap->SwapSprite();
        EXPECT_EQ(img->sprite, swap->sprites[static_cast<size_t>(shown)]) << pref;
    }
    Prefs::DeleteKey("Volume");
    swap->SwapSprite();
    EXPECT_EQ(img->sprite, swap->sprites[0]);
}

}  // namespace
}  // namespace rov::testing
