// Pickups: one credit per pickup, the rewards, the collection state, the fuel gauge's artwork
// and distance text.
#include <string>

#include "content/pickups.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "track/pickups.h"
#include "track/placement.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

// Fixture for pickups that are collected either through physics steps or by calling Contact
// directly. Contact goes by the tag of the object that touches, so the helpers supply tagged
// objects and a pickup that has already started.
class PickupTest : public TrackTest {
  protected:
    // The tag alone matters to a direct Contact call, so the object gets no body or collider here;
    // a test that wants real overlaps adds them itself.
    GameObject* Tagged(const std::string& tag) {
        GameObject* go = GameObject::Create(tag + "Object");
        go->tag = tag;
        return go;
    }
    template <typename T>
    // A live copy that has started (its carrier armed it once), armed again so that the rare
    // ones are shown whatever that roll was.
    T* PickupOf(GameObject* carrier) {
        carrier->SetActive(true);
        // The carrier's own start must happen before the Arm below, because a roll made afterwards
        // could hide a rare pickup again.
        engine->Tick(0.02f);
        // The search includes inactive children, since the first roll may have hidden the pickup.
        T* p = carrier->GetComponentInChildren<T>(true);
        p->Arm();
        return p;
    }
};

TEST_F(PickupTest, CarAndDriverInOneStepCreditOnce) {
    MakeProfile();
    MakeCarStandIn();
    GameObject* carrier = content::BuildCoinCarrier();
    // Lowering the carrier by the lift brings the coin to the height of the two bodies placed
    // below.
    carrier->transform()->localPosition = {0, -content::kPickupLift, 0};
    Coin* coin = PickupOf<Coin>(carrier);
    ASSERT_NE(coin, nullptr);
    coin->value = 250;  // placement chose a face already; no further placement comes
    // The car body and the driver's head both overlap the coin's trigger from the first step.
    for (const char* tag : {"Player", "Driver"}) {
        GameObject* go = Tagged(tag);
        go->transform()->localPosition = {0.1f, 0, 0};
        // Without gravity the bodies stay on the coin for all the steps instead of falling out of
        // its trigger.
        go->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        go->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    }
    // The further steps give a second contact every chance to be credited; two credits would show
    // as 500.
    for (int i = 0; i < 5; ++i) engine->Tick(0.02f);
    EXPECT_TRUE(coin->collected);
    EXPECT_EQ(car->coins, 250);
    EXPECT_EQ(player->coins, 250);
    EXPECT_EQ(player->dec2Coins, 250);
}

TEST_F(PickupTest, OnlyCarOrDriverCollect) {
    MakeProfile();
    MakeCarStandIn();
    Coin* coin = PickupOf<Coin>(content::BuildCoinCarrier());
    coin->value = 50;
    GameObject* other = Tagged("RandomEvent");
    // A refused contact must leave the coin uncollected, or the Driver contact further down would
    // be refused too.
    EXPECT_FALSE(coin->Contact(other));
    EXPECT_FALSE(coin->Contact(nullptr));
    EXPECT_FALSE(coin->collected);
    EXPECT_EQ(player->coins, 0);
    EXPECT_TRUE(coin->Contact(Tagged("Driver")));
    EXPECT_FALSE(coin->Contact(Tagged("Player")));  // already collected
    EXPECT_EQ(player->coins, 50);
}

TEST_F(PickupTest, EachRewardIsCreditedOnce) {
    MakeProfile();
    MakeCarStandIn();
    // After the first argument come gems 3, boosts 2 and god-mode time 1.5, so one credit of each
    // gives 4, 3 and 4.5.
    SetBalances(0, 3, 2, 1.5f);
    GameObject* body = Tagged("Player");
    Gem* gem = PickupOf<Gem>(content::BuildGemCarrier());
    Boost* boost = PickupOf<Boost>(content::BuildBoostCarrier());
    GodMode* god = PickupOf<GodMode>(content::BuildGodModeCarrier());
    gem->value = 9;    // not read: a gem is one gem
    boost->value = 9;  // not read either
    // The second round repeats every contact; credited twice, the balances would be 5, 4 and 7.5.
    for (int i = 0; i < 2; ++i) {
        gem->Contact(body);
        boost->Contact(body);
        god->Contact(body);
    }
    EXPECT_EQ(player->gems, 4);
    // These two count what was collected, not the balance, so they end at 1 although the player
    // began with 3 gems.
    EXPECT_EQ(player->allGems, 1);
    EXPECT_EQ(player->decGems, 1);
    EXPECT_EQ(player->boost, 3);
    EXPECT_FLOAT_EQ(player->godMode, 4.5f);
    EXPECT_EQ(car->coins, 0);
}

TEST_F(PickupTest, FuelFillsTheTankExactlyAndClearsTheTarget) {
    MakeProfile();
    MakeCarStandIn();
    // A tank only 0.1 short, with an uneven capacity, tells filling to the maximum from adding a
    // fixed amount, which would overshoot. The check below is therefore exact.
    car->fuelCapacityMax = 37.5f;
    car->fuelCapacityCurrent = 37.4f;
    GameObject* carrier = content::BuildFuelCarrier();
    carrier->transform()->localPosition = {60, 0, 0};
    Fuel* fuel = PickupOf<Fuel>(carrier);
    // Set by hand so that the null check at the end proves that collecting cleared the target,
    // whatever arming did before.
    car->fuelTransform = carrier->transform();
    EXPECT_TRUE(fuel->Contact(Tagged("Player")));
    EXPECT_EQ(car->fuelCapacityCurrent, 37.5f);
    EXPECT_EQ(car->fuelTransform.get(), nullptr);
}

TEST_F(PickupTest, CollectionStateHidesThePickupAndArmingBringsItBack) {
    MakeProfile();
    MakeCarStandIn();
    GodMode* god = PickupOf<GodMode>(content::BuildGodModeCarrier());
    ASSERT_TRUE(god->Contact(Tagged("Driver")));
    // The state changes within Contact itself, while the object is hidden only once the clip has
    // played; the 30 steps below give it 0.6 seconds.
    EXPECT_EQ(god->animator->currentState(), "GodCollect");
    for (int i = 0; i < 30; ++i) engine->Tick(0.02f);
    EXPECT_FALSE(god->gameObject()->activeSelf());
    god->Arm();
    EXPECT_TRUE(god->gameObject()->activeSelf());
    EXPECT_FALSE(god->collected);
    EXPECT_EQ(god->animator->currentState(), "Awake");
    // A re-armed copy stands upright and full size again, not turned by the collection spin.
    for (int i = 0; i < 30; ++i) engine->Tick(0.02f);
    // DeltaAngle ignores whole turns, so a rotation of 360 degrees counts as upright.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, god->transform()->localRotation), 0.0f, 1e-3f);
    EXPECT_NEAR(god->transform()->localScale.x, 1.0f, 1e-3f);
}

TEST(FuelGaugeText, ShowsOnlyBelowTheLowMark) {
    // The text needs a can and a fill of less than 0.73. The distance has no sign and is rounded
    // to the nearest metre: a can at 90 with the car at 100.4 is 10.4 away and gives "10m", and
    // 0.6 gives "1m".
    struct Case {
        float fill;
        bool hasCan;
        float canX, carX;
        const char* text;
    } cases[] = {
        {0.72f, true, 137.0f, 100.0f, "37m"}, {0.73f, true, 137.0f, 100.0f, ""},
        {0.9f, true, 137.0f, 100.0f, ""},     {0.72f, false, 137.0f, 100.0f, ""},
        {0.1f, true, 90.0f, 100.4f, "10m"},   {0.0f, true, 100.6f, 100.0f, "1m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickups::FuelDistanceText(c.fill, c.hasCan, c.canX, c.carX), c.text) << "fill=" << c.fill;
}

TEST(Electric, OnlyVehiclesFiveAndSeven) {
    for (int v = 0; v <= 9; ++v) EXPECT_EQ(pickups::IsElectricVehicle(v), v == 5 || v == 7) << v;
}

class GaugeTest : public PickupTest, public ::testing::WithParamInterface<int> {};

TEST_P(GaugeTest, ArtFollowsTheVehicleAndTextFollowsTheCan) {
    const int vehicle = GetParam();
    const bool electric = vehicle == 5 || vehicle == 7;
    MakeProfile(vehicle);
    // With the car at 100 and the can at 137, the expected reading is 37 metres.
    MakeCarStandIn({100, 0});
    SpriteRef gasIcon = std::make_shared<Sprite>(), elIcon = std::make_shared<Sprite>();
    SpriteRef gasFill = std::make_shared<Sprite>(), elFill = std::make_shared<Sprite>();
    GameObject* gauge = GameObject::Create("FuelGauge");
    // The gauge stays inactive until its fields are filled, because it picks its artwork on
    // activation; the checks that follow run without a tick.
    gauge->SetActive(false);
    auto* fill = GameObject::Create("Fill", gauge->transform())->AddComponent<Image>();
    auto* icon = GameObject::Create("Icon", gauge->transform())->AddComponent<Image>();
    auto* text = GameObject::Create("Text", gauge->transform())->AddComponent<Text>();
    // Half-transparent red shows that the gauge resets both tints to white.
    fill->color = icon->color = Color(1, 0, 0, 0.5f);
    auto* g = gauge->AddComponent<FuelArtWorkReplacer>();
    g->substanceColor = fill;
    g->fuelImage = icon;
    g->distanceToFuel = text;
    g->sprites = {gasIcon, elIcon};
    g->gasSprite = gasFill;
    g->electricSprite = elFill;
    gauge->SetActive(true);
    EXPECT_EQ(icon->sprite, electric ? elIcon : gasIcon);
    EXPECT_EQ(fill->sprite, electric ? elFill : gasFill);
    EXPECT_EQ(icon->color, Color::white());
    EXPECT_EQ(fill->color, Color::white());

    // The can on the track follows the same choice.
    GameObject* carrier = content::BuildFuelCarrier();
    carrier->transform()->localPosition = {137, 0, 0};
    Fuel* can = carrier->GetComponentInChildren<Fuel>(true);
    SpriteRef gasCan = std::make_shared<Sprite>(), elCan = std::make_shared<Sprite>();
    // Like the gauge, the can picks its sprite on activation, so the pair, gas first and electric
    // second, has to be in place before that.
    can->sprites = {gasCan, elCan};
    carrier->SetActive(true);
    EXPECT_EQ(can->spriteRenderer->sprite, electric ? elCan : gasCan);

    fill->fillAmount = 0.72f;
    engine->Tick(0.02f);  // the carrier starts: the gauge now measures to it
    // By this second tick the target is known, so the text can show the distance.
    engine->Tick(0.02f);
    EXPECT_EQ(text->text, "37m");
    ASSERT_TRUE(can->Contact(Tagged("Player")));
    // Collecting cleared the gauge's target, and without a can the text is empty.
    engine->Tick(0.02f);
    EXPECT_EQ(text->text, "");
}

// Vehicle 6 is the gas case between the two electric ones.
INSTANTIATE_TEST_SUITE_P(Vehicles, GaugeTest, ::testing::Values(5, 6, 7));

}  // namespace
}  // namespace rov::track_test
