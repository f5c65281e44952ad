// Pickup placement: the carriers' repeat distances and how a placed carrier re-arms its pickups.
#include <vector>

#include "content/pickups.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/animator.h"
#include "terrain/prefab_pool.h"
#include "terrain/prefab_rule.h"
#include "track/pickups.h"
#include "track/placement.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

TEST(LocationMaster, FuelEscalatesFromItsSecondEntryThenHoldsTheLast) {
    ObjectPrefabLocationMaster m;
    std::vector<float> got;
    // Nine draws run past the end of the list. The first gives 75, the sixth reaches 175 and the
    // rest repeat it. The counter stands at 7 after nine draws, so it stops at the end instead of
    // growing.
    for (int i = 0; i < 9; ++i) got.push_back(m.NextFuelDistance());
    EXPECT_EQ(got, (std::vector<float>{75, 89, 100, 125, 150, 175, 175, 175, 175}));
    EXPECT_EQ(m.countFuel, 7);
}

TEST(LocationMaster, BoostAndGodModeNeverLeaveTheirLastEntry) {
    ObjectPrefabLocationMaster m;
    // Repeated draws show that these two have nothing to escalate to, unlike the fuel distances.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m.NextBoostDistance(), 1000.0f);
        EXPECT_EQ(m.NextGodModeDistance(), 1500.0f);
    }
    // The three sequences advance independently.
    EXPECT_EQ(m.NextFuelDistance(), 75.0f);
}

TEST(LocationMaster, EmptyOrOutOfRangeSequencesDoNotReadOutOfBounds) {
    // An empty list gives 0 instead of an entry. A counter outside the list is brought back into
    // it: -3 on {1, 2} gives 2.
    std::vector<float> none;
    int c = 1;
    EXPECT_EQ(ObjectPrefabLocationMaster::Next(none, c), 0.0f);
    std::vector<float> v{1, 2};
    int negative = -3;
    EXPECT_EQ(ObjectPrefabLocationMaster::Next(v, negative), 2.0f);
}

TEST(LocationMaster, InstalledFactoryGivesEveryNewRuleItsOwnMaster) {
    // The factory is static. It is put back before the first ASSERT, because a failing ASSERT
    // leaves the test at once and would skip a later restore.
    auto saved = PrefabRule::locationMasterFactory;
    InstallPrefabLocationMaster();
    // A rule gets its master when it is constructed, so both must be made while the factory is
    // installed.
    PrefabRule a, b;
    PrefabRule::locationMasterFactory = saved;
    ASSERT_NE(a.locationMaster, nullptr);
    ASSERT_NE(b.locationMaster, nullptr);
    EXPECT_NE(a.locationMaster, b.locationMaster);
    // Two draws from the first rule must not move the second, which still begins at 75.
    EXPECT_EQ(a.locationMaster->NextFuelDistance(), 75.0f);
    EXPECT_EQ(a.locationMaster->NextFuelDistance(), 89.0f);
    EXPECT_EQ(b.locationMaster->NextFuelDistance(), 75.0f);
}

// Where the carrier stands, the roll from 1 to 100, and the coin value expected from the two.
struct CoinCase {
    float x;
    int r;
    int value;
};

TEST(CoinTable, ValuesAtTheBandAndRollBoundaries) {
    // New bands begin at 300, 500 and 2000, and the cases sit on both sides of each edge. At 300 a
    // roll of 65 still gives 50 but 66 gives 250, where just before it 66 gave 100. From 2000 on,
    // 32 gives 100, 33 gives 250 and 66 gives 1000. A negative position belongs to the first band.
    const CoinCase cases[] = {
        {100, 1, 50},       {100, 65, 50},       {100, 66, 100},     {100, 100, 100},   {-50, 66, 100},
        {299.99f, 66, 100}, {300, 66, 250},      {300, 65, 50},      {499.9f, 66, 250}, {500, 33, 100},
        {500, 32, 50},      {1999.9f, 100, 250}, {2000, 1, 100},     {2000, 32, 100},   {2000, 33, 250},
        {2000, 65, 250},    {2000, 66, 1000},    {50000, 100, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::CoinValueFor(c.x, c.r), c.value) << "x=" << c.x << " r=" << c.r;
}

TEST(CoinTable, FaceIndexFollowsTheValue) {
    EXPECT_EQ(placement::CoinFaceIndex(50), 0);
    EXPECT_EQ(placement::CoinFaceIndex(100), 1);
    EXPECT_EQ(placement::CoinFaceIndex(250), 2);
    EXPECT_EQ(placement::CoinFaceIndex(1000), 3);
    // A value that has no face of its own gets the first one.
    EXPECT_EQ(placement::CoinFaceIndex(7), 0);
}

struct ShowCase {
    double balance, threshold;
    int r;
    bool shown;
};

TEST(ShowRule, OftenWhileShortSeldomOtherwise) {
    // Below the threshold a pickup is shown for rolls under 90, otherwise for rolls under 10. So
    // 14.9 of 15 is shown at 89 but not at 90. A balance equal to the threshold counts as enough:
    // 15 of 15 is shown at 9 but not at 10.
    const ShowCase cases[] = {
        {14.9, 15, 89, true},    {14.9, 15, 90, false}, {15, 15, 9, true},      {15, 15, 10, false},
        {9, 10, 89, true},       {10, 10, 9, true},     {10, 10, 89, false},    {1999, 2000, 1, true},
        {2000, 2000, 50, false}, {0, 15, 95, false},    {1e6, 2000, 95, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::ShowRare(c.balance, c.threshold, c.r), c.shown)
            << "balance=" << c.balance << " threshold=" << c.threshold << " r=" << c.r;
}

// A carrier holding all five pickups, as a test fixture; faces are plain sprites so the swap can
// be seen without a renderer.
class CarrierTest : public TrackTest {
  protected:
    // This and the pointers below stay null until MakeCarrier fills them.
    GameObject* root = nullptr;
    ObjectParentPrefabMaster* master = nullptr;
    Coin* coin = nullptr;
    Fuel* fuel = nullptr;
    GodMode* god = nullptr;
    Boost* boost = nullptr;
    Gem* gem = nullptr;
    std::vector<SpriteRef> faces;

    // Builds a pickup with only the parts that arming touches. Each type gets the coin's
    // collection state, which is enough because the tests on this carrier arm the pickups and
    // don't collect them.
    template <typename T>
    T* Pickup(const std::string& name) {
        GameObject* go = GameObject::Create(name, root->transform());
        auto* anim = go->AddComponent<Animator>();
        anim->AddState("Awake", content::PickupAwakeClip());
        anim->AddState("CoinCollect", content::PickupCollectClip());
        T* p = go->AddComponent<T>();
        p->animator = anim;
        return p;
    }

    // The position matters, as it selects the band from which the coin's value is taken.
    void MakeCarrier(float x) {
        root = GameObject::Create("Carrier");
        root->transform()->localPosition = {x, 3, 0};
        coin = Pickup<Coin>("Coin");
        coin->spriteRenderer = coin->gameObject()->AddComponent<SpriteRenderer>();
        fuel = Pickup<Fuel>("Fuel");
        god = Pickup<GodMode>("God");
        boost = Pickup<Boost>("Boost");
        gem = Pickup<Gem>("Gem");
        // The faces stand in the order of CoinFaceIndex: 50, 100, 250, 1000.
        for (int i = 0; i < 4; ++i) {
            faces.push_back(std::make_shared<Sprite>());
            faces.back()->name = "face" + std::to_string(i);
        }
        master = root->AddComponent<ObjectParentPrefabMaster>();
        master->coin = coin;
        master->coinValues = faces;
        master->fuel = fuel;
        master->god = god;
        master->boost = boost;
        master->gem = gem;
    }
};

TEST_F(CarrierTest, ArmingResetsCollectedShowsAndPicksTheFace) {
    MakeProfile();
    MakeCarStandIn();
    MakeCarrier(2500);
    // Each pickup starts out collected and hidden, so one that arming missed would fail the checks
    // below.
    for (PickupBase* p : std::initializer_list<PickupBase*>{coin, fuel, god, boost, gem}) {
        p->collected = true;
        p->gameObject()->SetActive(false);
    }
    // At 2500 a roll of 70 gives the 1000 coin with face 3. It is also under 90, so the rare
    // pickups appear while the new profile's balances are low.
    master->Arm(70);
    EXPECT_EQ(coin->value, 1000);
    EXPECT_EQ(coin->spriteRenderer->sprite, faces[3]);
    for (PickupBase* p : std::initializer_list<PickupBase*>{coin, fuel, god, boost, gem}) {
        EXPECT_FALSE(p->collected) << p->TypeName();
        EXPECT_TRUE(p->gameObject()->activeSelf()) << p->TypeName();
        EXPECT_EQ(p->animator->currentState(), "Awake") << p->TypeName();
    }
    // The gauge measures to this carrier now.
    EXPECT_EQ(car->fuelTransform.get(), root->transform());
}

TEST_F(CarrierTest, HighRollHidesEveryRarePickupWhateverTheBalances) {
    MakeProfile();
    MakeCarrier(100);
    // From 90 up a rare pickup stays hidden even when its balance is short. The coin is still
    // placed: at 100 a roll of 95 gives value 100.
    master->Arm(95);
    EXPECT_FALSE(god->gameObject()->activeSelf());
    EXPECT_FALSE(boost->gameObject()->activeSelf());
    EXPECT_FALSE(gem->gameObject()->activeSelf());
    EXPECT_TRUE(coin->gameObject()->activeSelf());
    EXPECT_EQ(coin->value, 100);
    EXPECT_EQ(coin->spriteRenderer->sprite, faces[1]);
}

TEST_F(CarrierTest, EachRarePickupReadsItsOwnBalance) {
    MakeProfile();
    MakeCarrier(100);
    // Rich in god-mode time and gems, short of boosts: at r = 50 only the boost is offered.
    SetBalances(0, 2000, 9, 15.0f);
    master->Arm(50);
    EXPECT_FALSE(god->gameObject()->activeSelf());
    EXPECT_TRUE(boost->gameObject()->activeSelf());
    EXPECT_FALSE(gem->gameObject()->activeSelf());
    // Now the reverse: gems and time are just short and boosts have reached 10. The roll of 89 is
    // the highest that still shows a short one.
    SetBalances(0, 1999, 10, 14.9f);
    master->Arm(89);
    EXPECT_TRUE(god->gameObject()->activeSelf());
    EXPECT_FALSE(boost->gameObject()->activeSelf());
    EXPECT_TRUE(gem->gameObject()->activeSelf());
}

TEST_F(CarrierTest, WithoutCarControllerFuelIsStillArmed) {
    MakeProfile();
    MakeCarrier(10);
    fuel->collected = true;
    master->Arm(1);
    EXPECT_FALSE(fuel->collected);
}

TEST_F(CarrierTest, EmptyCarrierIsOnlyPlaced) {
    MakeProfile();
    MakeCarStandIn();
    GameObject* bare = GameObject::Create("Bare");
    GameObject* child = GameObject::Create("Child", bare->transform());
    auto* m = bare->AddComponent<ObjectParentPrefabMaster>();
    // Rolls from both ends of the range must leave the child alone, since no pickup is assigned to
    // this master. The car is present so that the last check shows a carrier without fuel doesn't
    // become the gauge's target.
    m->Arm(1);
    m->Arm(100);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(car->fuelTransform.get(), nullptr);
}

TEST_F(CarrierTest, RecycledCarrierIsOfferedAgain) {
    MakeProfile();
    GameObject* tmpl = content::BuildCoinCarrier();
    // This local hides the fixture's member of the same name for the rest of the test.
    GameObject* player = GameObject::Create("Body");
    player->tag = "Player";
    PrefabPool pool;
    GameObject* first = pool.Add(tmpl, {2500, 0, 0}, 0.0f, "CoinParent", false);
    ASSERT_NE(first, nullptr);
    engine->Tick(0.02f);  // the new copy starts and arms itself
    Coin* c = first->GetComponentInChildren<Coin>(true);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->value, 100);  // far out: never the smallest face
    ASSERT_TRUE(c->Contact(player));
    // Time for the collection clip to play through and hide the coin.
    for (int i = 0; i < 30; ++i) engine->Tick(0.02f);
    EXPECT_FALSE(c->gameObject()->activeSelf());  // the collection animation hid it
    ASSERT_TRUE(pool.Remove(first));
    GameObject* again = pool.Add(tmpl, {100, 0, 0}, 0.0f, "CoinParent", false);
    // The pool hands back the same object, still holding its collected coin. No tick follows, so
    // the checks below need the placement itself to re-arm it, and at the new position.
    ASSERT_EQ(again, first);
    EXPECT_FALSE(c->collected);
    EXPECT_TRUE(c->gameObject()->activeInHierarchy());
    EXPECT_LE(c->value, 100);  // near the start: 50 or 100
}

}  // namespace
}  // namespace rov::track_test
