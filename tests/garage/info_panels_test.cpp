// The info panels beside the carousels, on pages of owned and unowned items.
#include "garage/garage_fixture.h"
#include "profile/save_system.h"

namespace rov::testing {
namespace {

// Checks what the tuning, driver and level panels show as the carousel page, the ownership and the
// selection change. A test fills the profile and catalogue records first, because BuildGarage
// saves them and the panels read them back from disk. It then turns to a page, lets a frame run so
// that the panel rewrites its texts and sliders, and reads these through the widget struct. The
// driver and level panels start hidden and are opened with ShowPanel before they are read.
class InfoPanels : public GarageTest {
  protected:
    GenerateCarTunings* T() { return w.tunings.get(); }
    void Page(GarageCarousel* c, int page) {
        c->Paging()->SetPageImmediately(page);
        Frame();
    }
};

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
    // A tie goes to the even side: 2.5 gives 2 but 3.5 gives 4, and 1234.5 gives 1234. These
    // halves are exact in binary, so they are real ties, while 2.49 and 2.51 simply go to the
    // nearest number.
    const std::pair<double, long long> cases[] = {{0.5, 0},   {1.5, 2},       {2.5, 2},  {3.5, 4},
                                                  {2.49, 2},  {2.51, 3},      {-0.5, 0}, {-1.5, -2},
                                                  {-2.6, -3}, {1234.5, 1234}, {7.0, 7}};
    for (auto [v, expected] : cases) EXPECT_EQ(garage::RoundHalfEven(v), expected) << v;
}

TEST_F(InfoPanels, AnUnownedVehiclePageShowsANewVehicleWhateverIsSelected) {
    OwnTile(1);
    SelectTile(1);
    VehicleAtTile(1)->rankEngine = 4;
    VehicleAtTile(1)->levelEngine = 5;
    BuildGarage();
    EXPECT_EQ(T()->textRankEngine->text, "4");
    EXPECT_FLOAT_EQ(T()->sliderEngine->value, 5);
    Page(w.vehicles.get(), 2);  // vehicle 3, not owned
    for (auto [rank, slider, price] :
         {std::tuple{T()->textRankEngine, T()->sliderEngine, T()->textPriceEngine},
          std::tuple{T()->textRankFuel, T()->sliderFuel, T()->textPriceFuel},
          std::tuple{T()->textRankGrip, T()->sliderGrip, T()->textPriceGrip}}) {
        // The selected vehicle has engine rank 4 and level 5, so values left over from it would
        // show up here.
        EXPECT_EQ(rank->text, "1");
        EXPECT_FLOAT_EQ(slider->value, 1);
        EXPECT_EQ(price->text, "200");
    }
}

TEST_F(InfoPanels, AnOwnedVehicleShowsRanksLevelsPricesAndMax) {
    OwnTile(2);
    SelectTile(2);
    Vehicle* v = VehicleAtTile(2);
    v->rankEngine = 5;
    v->levelEngine = 6;
    v->rankFuel = 2;
    v->levelFuel = 3;
    v->rankGrip = 1;
    v->levelGrip = 1;
    SetCoins(1000);
    BuildGarage();
    EXPECT_EQ(T()->textRankEngine->text, "MAX");
    EXPECT_FLOAT_EQ(T()->sliderEngine->value, 6);
    EXPECT_EQ(T()->textPriceEngine->text, "200");  // left as built
    EXPECT_EQ(T()->textRankFuel->text, "2");
    EXPECT_FLOAT_EQ(T()->sliderFuel->value, 3);
    EXPECT_EQ(T()->textPriceFuel->text, "-5500");  // 3250 x 2 = 6500 against 1000 coins
    // 1000 coins cover this price, so the price itself is shown. The fuel text above shows 1000 -
    // 6500 = -5500 because the coins fall short.
    EXPECT_EQ(T()->textPriceGrip->text, "400");
    // The panel's price texts carry the tags the tuning panel is found by.
    EXPECT_EQ(GameObject::FindWithTag("FuelPrice"), T()->textPriceFuel->gameObject());
}

TEST_F(InfoPanels, TheTuningPanelFindsItsTextsByTagAndName) {
    OwnTile(1);
    SelectTile(1);
    BuildGarage();
    auto* fresh = GameObject::Create("Fresh")->AddComponent<GenerateCarTunings>();
    // The carousel is the one reference handed over; the panel has to find its texts and sliders
    // itself, which is why the garage is built first.
    fresh->scrollSnap = w.vehicles;
    Frame();
    EXPECT_EQ(fresh->textPriceEngine.get(), T()->textPriceEngine.get());
    EXPECT_EQ(fresh->textRankGrip.get(), T()->textRankGrip.get());
    EXPECT_EQ(fresh->sliderFuel.get(), T()->sliderFuel.get());
}

TEST_F(InfoPanels, RecordsAreReloadedFromTheLocalFilesWhenThePricingAppears) {
    // The panel waits for the upgrade pricing; the frame it appears the vehicle files are read.
    auto* panelObject = GameObject::Create("Panel");
    auto* panel = panelObject->AddComponent<GenerateCarTunings>();
    OwnTile(1);
    SelectTile(1);
    VehicleData stored;
    stored.rankGrip = 3;
    stored.levelGrip = 4;
    // File 0 belongs to tile 1. The stored grip rank 3 differs from the live 1, so a reload can be
    // told from no reload.
    ASSERT_EQ(SaveSystem::SaveLocalOnly(stored, 0), SaveResult::Saved);
    // With no pricing component present, two frames pass and the live record stays as it was.
    Frame(2);
    EXPECT_EQ(VehicleAtTile(1)->rankGrip, 1);
    auto* power = GameObject::Create("Power")->AddComponent<PowerUpVehiclePart>();
    Frame();
    EXPECT_EQ(panel->aux.get(), power);
    EXPECT_EQ(VehicleAtTile(1)->rankGrip, 3);
    EXPECT_EQ(VehicleAtTile(1)->levelGrip, 4);
    // Only once: later changes of the file are not read again.
    stored.rankGrip = 5;
    SaveSystem::SaveLocalOnly(stored, 0);
    Frame();
    EXPECT_EQ(VehicleAtTile(1)->rankGrip, 3);
}

TEST_F(InfoPanels, TheDriverPanelShowsTheSelectedDriverOrTheUnownedPagesLuck) {
    // Fixed luck values, one per driver, so driver 3 reads 33 and driver 4 reads 44. The fixture
    // clears this source in TearDown.
    GenerateCharInfo::todaysLuck = [] { return std::array<int, 5>{11, 22, 33, 44, 55}; };
    player->character[2] = true;
    selector->characterID = 3;
    Character* c = CatalogueObjects::CharacterAt(2);
    c->Level = 7;
    // The slider shows a percentage: 30 of 120 is 25.
    c->XpCurrent = 30;
    c->XpMultiplier = 120;
    c->AirTime = 12.5f;
    BuildGarage();
    ShowPanel(w.characterPanel);
    GenerateCharInfo* info = w.characterInfo.get();
    // Characters are numbered from 1 and pages from 0, so selecting driver 3 opens page 2.
    EXPECT_EQ(w.characters->currentPage(), 2);
    EXPECT_EQ(info->textLevelCharacter->text, "7");
    EXPECT_FLOAT_EQ(info->sliderXp->value, 25.0f);
    EXPECT_EQ(info->textAirTime->text, "12");  // halves to even
    EXPECT_FLOAT_EQ(info->sliderAir->value, 12.5f);
    EXPECT_EQ(info->textLuck->text, "33");
    EXPECT_FLOAT_EQ(info->sliderLuck->value, 33);

    Page(w.characters.get(), 3);  // driver 4, not owned
    EXPECT_EQ(info->textLevelCharacter->text, "1");
    EXPECT_FLOAT_EQ(info->sliderXp->value, 0);
    EXPECT_EQ(info->textAirTime->text, "0");
    EXPECT_EQ(info->textLuck->text, "44");
    EXPECT_FLOAT_EQ(info->sliderLuck->value, 44);

    Page(w.characters.get(), 0);  // driver 1 is owned, but the record shown is the selected one's
    EXPECT_EQ(info->textLevelCharacter->text, "7");
}

TEST_F(InfoPanels, TheLevelPanelShowsRoundedBestDistances) {
    Level* l = CatalogueObjects::LevelAt(0);
    l->kmMax = 1234.5f;
    // Index 1 is the vehicle at tile 2, read once it is selected below. 99.5 rounds to the even
    // 100, and 40.4 to 40.
    l->kmMaxVehicle[1] = 99.5f;
    l->kmMaxCharacter[0] = 40.4f;
    BuildGarage();
    ShowPanel(w.levelPanel);
    GenerateLevelInfo* info = w.levelInfo.get();
    // No vehicle selected: the vehicle text keeps what it showed.
    EXPECT_EQ(info->textKmMax->text, "1234");
    EXPECT_EQ(info->textKmVehicle->text, "0");
    EXPECT_EQ(info->textKmCharacter->text, "40");
    // A marker text shows that the panel leaves the field alone; a rewritten "0" would look the
    // same as an untouched one.
    info->textKmVehicle->text = "previous";
    Frame();
    EXPECT_EQ(info->textKmVehicle->text, "previous");
    OwnTile(2);
    SelectTile(2);
    Frame();
    EXPECT_EQ(info->textKmVehicle->text, "100");
    Page(w.levels.get(), 1);  // level 2, not owned
    EXPECT_EQ(info->textKmMax->text, "0");
    EXPECT_EQ(info->textKmVehicle->text, "0");
    EXPECT_EQ(info->textKmCharacter->text, "0");
}

}  // namespace
}  // namespace rov::testing
