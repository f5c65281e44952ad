// Tile selection, the carousels' layout and swipes, and the tile wiring derived from names.
#include "garage/garage_fixture.h"
#include "platform/core/prefs.h"

namespace rov::testing {
namespace {

// Works the garage's tiles and its four carousels by taps, drags, arrows and direct calls, and
// checks what ends up selected, stored, enlarged and on screen. A tile and its page move together:
// selecting a tile centres its page, and turning a page selects its tile. An owned item becomes
// the player's choice, while an unowned one is only shown with its price. Ownership and selection
// are set before BuildGarage, because the start pages, scales and boxes follow from them. The
// constant is the time step, 1/60 s, of the tests that tick the engine themselves.
constexpr double kFrame = 1.0 / 60.0;

class Tiles : public GarageTest {
  protected:
    float ScaleOf(const std::string& type, int n) { return TileSelector(type, n)->transform()->localScale.x; }
    // A tile without a box counts as not shown, hence the null check before the flag is read.
    bool BoxShown(const std::string& type, int n) {
        GameObject* box = TileSelector(type, n)->mainBox.get();
        return box && box->activeSelf();
    }
    // A drag across the carousel's centre of `dx` screen pixels over `seconds`, frame by frame.
    void Swipe(GarageCarousel* c, float dx, double seconds) {
        // Brings the layout up to date first, as the start point is taken from the carousel's
        // place on screen.
        Canvas::ForceUpdateCanvases();
        Vector2 start = c->GetComponent<RectTransform>()->screenCenter();
        // Start between tiles' buttons is not needed: a drag that starts on a button scrolls.
        input->PointerDown(start);
        // Turns the duration into whole frames: 0.1 s gives 6, 0.8 s gives 48. At least one is
        // kept, so the loop always moves the pointer and the division below never meets zero.
        const int frames = std::max(1, int(std::lround(seconds / kFrame)));
        for (int i = 1; i <= frames; ++i) {
            // Time passes before each move, so the drag lasts frames x kFrame on the engine's
            // clock, which is what separates a quick swipe from a slow drag.
            engine->Tick(kFrame);
            input->PointerMove(start + Vector2{dx * float(i) / float(frames), 0});
        }
        // Releases where the last move ended, so that the release adds no distance.
        input->PointerUp(start + Vector2{dx, 0});
    }
    void Settle(GarageCarousel* c) {
        // The limit keeps a glide that never ends from hanging the test; the position check that
        // follows would fail instead.
        for (int i = 0; i < 300 && c->Paging()->isGliding(); ++i) Frame();
    }
};

TEST_F(Tiles, TappingAnOwnedTileSelectsItAndStoresTheChoice) {
    OwnTile(1);
    OwnTile(8);
    SelectTile(1);
    // Entry 7 belongs to tile 8, counted from zero. The choice stored later under vehicleSkin7
    // must be this 0.
    selector->vehicleSkin[7] = 0;
    BuildGarage();
    EXPECT_FLOAT_EQ(ScaleOf("Vehicle", 1), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf("Vehicle", 8), 0.6f);
    // Calls the handler directly, because the garage opens on tile 1's page and tile 8 lies far
    // outside the view.
    TileSelector("Vehicle", 8)->AlterSelection("Vehicle8");
    EXPECT_EQ(selector->vehicleID, 8);
    EXPECT_EQ(Prefs::GetInt("vehicleID", -1), 8);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(Prefs::GetInt("vehicleSkin7", -1), 0);
    EXPECT_EQ(w.vehicles->currentPage(), 7);
    EXPECT_TRUE(TileSelector("Vehicle", 8)->isSelected);
    EXPECT_FALSE(TileSelector("Vehicle", 1)->isSelected);
    EXPECT_FLOAT_EQ(ScaleOf("Vehicle", 8), 1.0f);
    for (int t = 1; t <= 7; ++t) EXPECT_FLOAT_EQ(ScaleOf("Vehicle", t), 0.6f) << t;

    // Through the tile's own button, with its page on screen.
    w.vehicles->Paging()->SetPageImmediately(0);
    Tap("ButtonVehicle1");
    EXPECT_EQ(selector->vehicleID, 1);
    EXPECT_EQ(Prefs::GetInt("vehicleID", -1), 1);
    EXPECT_FLOAT_EQ(ScaleOf("Vehicle", 8), 0.6f);
}

// An unowned tile grows to full scale and opens its price box like a chosen one, so neither of
// these says that the item is in use. Only the selector and the stored keys do, and both must stay
// as they were.
TEST_F(Tiles, TappingAnUnownedTileShowsItsPriceButChangesNoChoice) {
    struct Case {
        const char* type;
        int n;
        const char* key;
    };
    const Case cases[] = {
        {"Vehicle", 3, "vehicleID"}, {"Character", 4, "characterID"}, {"Level", 5, "levelID"}};
    OwnTile(1);
    SelectTile(1);
    BuildGarage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_FALSE(BoxShown(c.type, c.n));  // a vehicle is selected: other boxes start hidden
        TileSelector(c.type, c.n)->AlterSelection(c.type + std::to_string(c.n));
        EXPECT_TRUE(BoxShown(c.type, c.n));
        EXPECT_FLOAT_EQ(ScaleOf(c.type, c.n), 1.0f);
        // No key at all may appear, which also rules out storing the old choice again.
        EXPECT_FALSE(Prefs::HasKey(c.key));
    }
    EXPECT_EQ(selector->vehicleID, 1);
    EXPECT_EQ(selector->characterID, 1);
    EXPECT_EQ(selector->levelID, 1);
}

// A million coins make vehicle 1 affordable, so the tap on its box really opens a confirmation
// that the next selection can close.
TEST_F(Tiles, ASelectionClosesPendingPurchasesOfItsKind) {
    SetCoins(1000000);
    BuildGarage();
    Tap("BoxVehicle1");
    ASSERT_TRUE(TileItem("Vehicle", 1)->buying);
    TileSelector("Vehicle", 2)->AlterSelection("Vehicle2");
    EXPECT_FALSE(TileItem("Vehicle", 1)->buying);
    EXPECT_FALSE(w.buyCancel->transform()->parent()->gameObject()->activeSelf());
    // The sibling boxes go, the tapped tile's box shows.
    EXPECT_FALSE(BoxShown("Vehicle", 1));
    EXPECT_TRUE(BoxShown("Vehicle", 2));
}

TEST_F(Tiles, TappingTheSelectedTileOnlyRecentresTheCarousel) {
    OwnTile(1);
    SelectTile(1);
    BuildGarage();
    // Moves the view alone: the selection stays on tile 1, so the call below meets a tile that is
    // already selected.
    w.vehicles->Paging()->SetPageImmediately(4);
    w.upgrades[0]->buying = true;  // what a re-selection would have cleared
    TileSelector("Vehicle", 1)->AlterSelection("Vehicle1");
    EXPECT_EQ(w.vehicles->currentPage(), 0);
    EXPECT_TRUE(w.upgrades[0]->buying);
    EXPECT_EQ(selector->vehicleID, 1);
}

// A negative dx drags the content to the left, which turns to a later page.
struct SwipeCase {
    const char* what;
    float dx;
    double seconds;
    int page;       // the page the swipe ends on, from page 0
    int vehicleID;  // the selection afterwards
};

// A drag of at least 100 within 0.3 s turns one page, so -150 in 0.1 s does and -60 doesn't. A
// slower drag ends on the nearest page: one step is 1220 x 0.6 = 732, so -420 is past the half of
// 366, and -1500 is about two steps.
TEST_F(Tiles, SwipesTurnPagesAndSelectOwnedVehicles) {
    const SwipeCase cases[] = {
        {"a quick swipe to the left turns forward", -150, 0.1, 1, 2},
        {"a quick swipe to the right at the first page stays", 150, 0.1, 0, 1},
        {"a short quick drag settles back", -60, 0.1, 0, 1},
        {"a slow drag past half a page goes on", -420, 0.8, 1, 2},
        {"a slow drag over two pages", -1500, 1.0, 2, 1},  // vehicle 3 is not owned
    };
    OwnTile(1);
    OwnTile(2);
    SelectTile(1);
    BuildGarage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.vehicles->Paging()->SetPageImmediately(0);
        // Needed besides the page reset, because setting the page directly doesn't bring the
        // selection back to vehicle 1 after a case that ended on vehicle 2.
        TileSelector("Vehicle", 1)->AlterSelection("Vehicle1");
        Frame();
        ASSERT_EQ(selector->vehicleID, 1);
        Tap("UpgradeEngine");  // a pending upgrade, which a swipe withdraws
        ASSERT_TRUE(w.upgrades[0]->buying);
        Swipe(w.vehicles.get(), c.dx, c.seconds);
        EXPECT_EQ(w.vehicles->currentPage(), c.page);
        EXPECT_EQ(selector->vehicleID, c.vehicleID);
        EXPECT_FALSE(w.upgrades[0]->buying);
        // The tile's flag follows the page even where the vehicle isn't owned: after the two-page
        // drag tile 3 is marked while vehicleID stays 1.
        EXPECT_TRUE(TileSelector("Vehicle", c.page + 1)->isSelected);
        // The page number changes on release, but the content still glides, so it must come to
        // rest before its position is compared.
        Settle(w.vehicles.get());
        EXPECT_NEAR(w.vehicles->Paging()->contentPosition(), w.vehicles->Paging()->PagePosition(c.page),
                    0.01f);
    }
}

TEST_F(Tiles, ASwipeOnAnyCarouselClosesThePurchaseConfirmation) {
    SetCoins(1000000);
    BuildGarage();
    w.openShop->Toggle();
    Frame();
    // The driver panel is hidden behind the shop now; its box's tap handler still runs.
    TileItem("Character", 2)->TryBuyItem();
    ASSERT_TRUE(TileItem("Character", 2)->buying);
    Swipe(w.shop.get(), -150, 0.1);
    // The shop opens on page 1, so one swipe forward ends on page 2. The confirmation it closes
    // belongs to a tile of another carousel.
    EXPECT_EQ(w.shop->currentPage(), 2);
    EXPECT_FALSE(TileItem("Character", 2)->buying);
}

// An arrow selects the vehicle of the page it turns to, not just the page. The second step back
// has nowhere to go and must leave page 0 and vehicle 1 in place.
TEST_F(Tiles, ArrowsTurnThePageAsASwipeWould) {
    OwnTile(1);
    OwnTile(2);
    SelectTile(1);
    BuildGarage();
    Tap("NextVehicle");
    EXPECT_EQ(w.vehicles->currentPage(), 1);
    EXPECT_EQ(selector->vehicleID, 2);
    Tap("PrevVehicle");
    Tap("PrevVehicle");  // clamps at the first page
    EXPECT_EQ(w.vehicles->currentPage(), 0);
    EXPECT_EQ(selector->vehicleID, 1);
}

// The factor is the distance between neighbouring pages as a share of the width; below 1, the
// neighbours show at the sides.
struct LayoutCase {
    const char* type;
    float width;
    int pages;
    float factor;
};

TEST_F(Tiles, PagesAreLaidOutByTheCarouselsStepFactor) {
    BuildGarage();
    const std::pair<GarageCarousel*, LayoutCase> cases[] = {
        {w.vehicles.get(), {"VEHICLE", 1220, 8, 0.6f}},
        {w.characters.get(), {"CHARACTER", 1080, 5, 0.5f}},
        {w.levels.get(), {"LEVEL", 1080, 5, 0.63f}},
        {w.shop.get(), {"SHOP", 1760, 3, 0.39f}},
    };
    for (const auto& [carousel, c] : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(carousel->scrollType, c.type);
        EXPECT_FLOAT_EQ(GarageCarousel::PageStepFactor(c.type), c.factor);
        PagedScroll* p = carousel->Paging();
        ASSERT_EQ(p->pageCount, c.pages);
        for (int i = 0; i < c.pages; ++i) {
            // For the vehicles page 0 lies at 1220 - 8 x 1220 / 2 = -3660 and page 1 one step of
            // 732 further, at -2928. The content moves the opposite way to centre a page, so the
            // scroll position is the same number with its sign turned: 3660 for page 0.
            const float x = c.width + i * c.width * c.factor - c.pages * c.width / 2;
            EXPECT_NEAR(carousel->pages[size_t(i)]->anchoredPosition.x, x, 0.01f) << i;
            EXPECT_NEAR(p->PagePosition(i), -x, 0.01f) << i;
        }
        EXPECT_FLOAT_EQ(p->fastSwipeTime, 0.3f);
        EXPECT_FLOAT_EQ(p->fastSwipeDistance, 100.0f);
        EXPECT_FLOAT_EQ(p->decelerationRate, 10.0f);
    }
}

// Items count from 1, while pages and the ownership arrays count from 0: character[3] is character
// 4, shown on page 3.
TEST_F(Tiles, CarouselsStartOnTheSelectionAndTheShopOnItsSecondPage) {
    OwnTile(6);
    SelectTile(6);
    player->character[3] = true;
    selector->characterID = 4;
    player->level[2] = true;
    selector->levelID = 3;
    BuildGarage();
    w.openShop->Toggle();
    Frame();
    EXPECT_EQ(w.vehicles->currentPage(), 5);
    EXPECT_EQ(w.characters->currentPage(), 3);
    EXPECT_EQ(w.levels->currentPage(), 2);
    EXPECT_EQ(w.shop->currentPage(), 1);
    // The content must already stand at its page, not start at the first one and glide there.
    EXPECT_FLOAT_EQ(w.vehicles->Paging()->contentPosition(), w.vehicles->Paging()->PagePosition(5));
    EXPECT_FLOAT_EQ(ScaleOf("Character", 4), 1.0f);
    EXPECT_FLOAT_EQ(ScaleOf("Character", 1), 0.6f);
}

// With no vehicle selected there is nothing to set the others against, so no tile shrinks and no
// box is hidden. Once a vehicle is selected, the boxes of other tiles start hidden.
TEST_F(Tiles, WithoutASelectedVehicleEveryPriceBoxStaysAsBuilt) {
    BuildGarage();
    EXPECT_EQ(w.vehicles->currentPage(), 0);
    for (int t = 1; t <= 8; ++t) {
        EXPECT_TRUE(BoxShown("Vehicle", t)) << t;
        EXPECT_FALSE(TileSelector("Vehicle", t)->isSelected) << t;
        EXPECT_FLOAT_EQ(ScaleOf("Vehicle", t), 1.0f) << t;
    }
    for (int n = 2; n <= 5; ++n) EXPECT_TRUE(BoxShown("Character", n)) << n;
}

TEST_F(Tiles, TheWiringIsDerivedFromTheObjectNames) {
    BuildGarage();
    struct Case {
        const char* type;
        int n;
        // Tiles 7 and 8 swap their numbers in the profile, and tile 3 keeps its own. 0 marks the
        // kinds without such a number, for which the check is skipped.
        int profileVehicle;
        // A tile is left out of its own sibling list, so the last sibling of vehicle 8 is vehicle
        // 7, while for vehicle 3 it is vehicle 8.
        const char* lastSibling;
    };
    const Case cases[] = {{"Vehicle", 8, 7, "Vehicle7"},
                          {"Vehicle", 7, 8, "Vehicle8"},
                          {"Vehicle", 3, 3, "Vehicle8"},
                          {"Character", 5, 0, "Character4"},
                          {"Level", 2, 0, "Level5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + std::to_string(c.n));
        SelectDeselect* s = TileSelector(c.type, c.n);
        EXPECT_EQ(s->id, c.n);
        EXPECT_EQ(s->type, c.type);
        if (c.profileVehicle) {
            EXPECT_EQ(s->newPlayerVehicleID, c.profileVehicle);
        }
        // All tiles of the kind but the tile itself: 8 - 1 vehicles, 5 - 1 characters or levels.
        const size_t siblings = std::string(c.type) == "Vehicle" ? 7 : 4;
        ASSERT_EQ(s->secondaryObjects.size(), siblings);
        ASSERT_EQ(s->secondaryTransforms.size(), siblings);
        ASSERT_EQ(s->secondaryBoxes.size(), siblings);
        // The three lists run in step, so their last entries must belong to the same sibling.
        EXPECT_EQ(s->secondaryTransforms.back()->name, c.lastSibling);
        EXPECT_EQ(s->secondaryObjects.back()->name, std::string("Button") + c.lastSibling);
        EXPECT_EQ(s->secondaryBoxes.back()->name, std::string("Box") + c.lastSibling);
        EXPECT_EQ(s->mainObject->name, std::string("Button") + c.type + std::to_string(c.n));
        BuyableItem* item = s->GetComponent<BuyableItem>();
        ASSERT_EQ(item->otherButtons.size(), siblings);
        EXPECT_EQ(item->otherButtons.back()->gameObject()->name, c.lastSibling);
    }
}

TEST(SelectableDecoration, GrowsWhilePressed) {
    Engine engine;
    Canvas::SetScreenSize(1920, 1080);
    auto in = std::make_unique<Input>();
    // Keeps a plain pointer, as the engine takes over ownership in the next line; it stays good
    // while the engine lives.
    Input* input = in.get();
    engine.AdoptSystem(std::move(in));
    Canvas* canvas = ui::CreateCanvas("C");
    Button* b =
        ui::MakeButton(canvas->transform(), "B", "B", Color::white(), ui::kCenter, {0, 0}, {200, 100});
    auto* s = b->gameObject()->AddComponent<garage::Selectable>();
    engine.Tick(kFrame);
    EXPECT_FLOAT_EQ(s->scaleMultiplier, 1.2f);
    // The middle of the 1920 x 1080 screen, where the button was placed. The scale must change
    // with the press itself, since no tick follows.
    input->PointerDown({960, 540});
    EXPECT_FLOAT_EQ(b->transform()->localScale.x, 1.2f);
    EXPECT_FLOAT_EQ(b->transform()->localScale.z, 1.2f);
    input->PointerUp({960, 540});
    EXPECT_FLOAT_EQ(b->transform()->localScale.x, 1.0f);
}

}  // namespace
}  // namespace rov::testing
