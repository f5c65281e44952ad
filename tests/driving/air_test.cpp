// Air time, its pay-out, flips and the contact components that keep the in-air flags.
#include "driving/air_time.h"
#include "driving_fixture.h"
#include "platform/ui/animator.h"
#include "platform/ui/text.h"

namespace rov::testing {
namespace {

// Gives each test a tuned car in a built world. Most tests set the in-air flags and call FrameStep
// or the contact handlers directly, so timing and contacts are exact and do not depend on the
// physics.
class AirTest : public DrivingTest {
  protected:
    CarController* car = nullptr;
    void SetUp() override {
        DrivingTest::SetUp();
        MakeWorld();
        car = TunedCar();
        car->audioManager = audio;
    }
    void Airborne(bool v) { car->inAirFront = car->inAirRear = v; }
};

struct PayCase {
    float seconds;
    int coins;
};

TEST_F(AirTest, LandingPaysAHundredCoinsPerSecondAfterTheFirst) {
    // The first second is a threshold, not a deduction: at 1.0 s or less nothing is paid, but
    // above it the whole time counts, so 1.5 s pays 150 and not 50. Fractions of a coin are
    // dropped, as 2.999 s pays 299.
    const PayCase cases[] = {{0.5f, 0}, {1.0f, 0}, {1.001f, 100}, {1.5f, 150}, {2.999f, 299}, {4.0f, 400}};
    for (const PayCase& k : cases) {
        const int carBefore = car->coins;
        const long long profileBefore = player->coins, seasonBefore = player->dec2Coins;
        car->GiveAirTimeCoins(k.seconds);
        EXPECT_EQ(car->coins - carBefore, k.coins) << k.seconds;
        EXPECT_EQ(player->coins - profileBefore, k.coins) << k.seconds;
        // The same amount goes to the car's count for the run and to both profile totals, so a
        // change to one has to keep the others in step.
        EXPECT_EQ(player->dec2Coins - seasonBefore, k.coins) << k.seconds;
    }
}

TEST_F(AirTest, TheFirstSecondIsFreeThenTheScoreGrows) {
    auto* parent = GameObject::Create("AirTime");
    // The text is a child because the car shows and hides the parent object, not the text itself.
    auto* text = GameObject::Create("AirTimeValue", parent->transform())->AddComponent<Text>();
    car->air = text;
    Airborne(true);
    for (int i = 0; i < 60; ++i) car->FrameStep(1.0f / 60.0f);
    // Sixty steps add up to about one second, which has not yet passed the threshold. The total,
    // the flag and the text must all still be untouched.
    EXPECT_NEAR(car->airTimeCurrent, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(car->airTimeTotal, 0.0f);
    EXPECT_FALSE(car->reallyInAir);
    EXPECT_FALSE(parent->activeSelf());
    // Started by hand so that the rest of the jump has a skid sound to stop.
    audio->Play("CarSkid");
    for (int i = 0; i < 120; ++i) car->FrameStep(1.0f / 60.0f);  // a 3 s jump in all
    EXPECT_TRUE(car->reallyInAir);
    // The total grows only after the first second and at a tenth of real time: 3 s in the air
    // leaves 2 s, which adds 0.2. The text below shows the coins for the full 3 s instead.
    EXPECT_NEAR(car->airTimeTotal, 0.2f, 0.005f);
    EXPECT_TRUE(parent->activeSelf());
    EXPECT_EQ(text->text, "+300");
    EXPECT_FALSE(audio->IsPlaying("CarSkid"));
    // On the ground the count stops and the text hides once it is paid and zeroed.
    Airborne(false);
    // No contact component runs in this test, so the reset that a landing normally does is made by
    // hand.
    car->airTimeCurrent = 0;
    car->FrameStep(1.0f / 60.0f);
    EXPECT_FALSE(parent->activeSelf());
}

// The steps share one car, and the flip counters carry over from one to the next, so their order
// matters.
struct FlipStep {
    float rotation;  // the body's rotation before the frame
    bool airborne;
    int coinsAdded;
    float rotationAfter;
};

TEST_F(AirTest, FlipsPayEscalatingRewardsAndWrapTheRotation) {
    auto* flip = GameObject::Create("FlipValue");
    car->flipText = flip->AddComponent<Text>();
    auto* anim = flip->AddComponent<Animator>();
    anim->AddState("FlipAwake", AnimationClip{});
    car->flipAnimator = anim;
    // A flip needs more than 360 degrees. Whole turns are then taken off and the sign is kept: 370
    // leaves 10, and -725 leaves -5 after two turns but still pays as one flip. Rewards run 100,
    // 300, then 1000 for each further flip, counted separately for each direction until a wheel
    // touches down.
    const FlipStep steps[] = {
        {360.0f, true, 0, 360.0f},                               // exactly a turn is not a flip yet
        {360.5f, true, 100, 0.5f},                               // first
        {370.0f, true, 300, 10.0f},                              // second, wrapped keeping the sign
        {365.0f, true, 1000, 5.0f},                              // third
        {361.0f, true, 1000, 1.0f},                              // fourth
        {-725.0f, true, 100, -5.0f},                             // the other way counts on its own
        {-400.0f, true, 300, -40.0f}, {10.0f, false, 0, 10.0f},  // a wheel down: both counters restart
        {361.0f, true, 100, 1.0f},    {-361.0f, true, 100, -1.0f},
    };
    for (const FlipStep& s : steps) {
        SCOPED_TRACE(s.rotation);
        Airborne(s.airborne);
        car->rb->SetRotation(s.rotation);
        const int before = car->coins;
        const long long profileBefore = player->coins;
        // A step of zero seconds adds no air time, so any change in coins comes from the flip
        // alone.
        car->FrameStep(0.0f);
        EXPECT_EQ(car->coins - before, s.coinsAdded);
        EXPECT_EQ(player->coins - profileBefore, s.coinsAdded);
        EXPECT_NEAR(car->rb->rotation(), s.rotationAfter, 1e-3f);
        if (s.coinsAdded) {
            EXPECT_EQ(car->flipCoins, s.coinsAdded);
            EXPECT_EQ(car->flipText->text, "+" + std::to_string(s.coinsAdded));
            EXPECT_EQ(anim->currentState(), "FlipAwake");
        }
    }
}

// ---- the contact components ----------------------------------------------------------------

class ContactTest : public AirTest {
  protected:
    GameObject* ground = nullptr;
    GameObject* rock = nullptr;
    void SetUp() override {
        AirTest::SetUp();
        ground = FlatGround(-5.0f);
        // Has a collider but is not the ground, so contacts with it must be ignored.
        rock = GameObject::Create("Rock");
        rock->AddComponent<BoxCollider2D>();
    }
    // Builds the contact that the engine would report, so a handler can be called without
    // simulating. own is the car's side of the contact; left null, no collider of the car is
    // named.
    Collision2D With(GameObject* other, Collider2D* own = nullptr) {
        Collision2D c;
        c.collider = other->GetComponent<Collider2D>();
        c.gameObject = other;
        c.otherCollider = own;
        return c;
    }
};

TEST_F(ContactTest, WheelsLandPayOnceAndLeave) {
    struct Wheel {
        const char* name;
        // A pointer to the member lets the same steps check either wheel's flag.
        bool CarController::*flag;
    };
    for (Wheel w :
         {Wheel{"WheelRear", &CarController::inAirRear}, Wheel{"WheelFront", &CarController::inAirFront}}) {
        SCOPED_TRACE(w.name);
        GameObject* wheel = GameObject::Find(w.name);
        Component* checker = wheel->GetComponent<WheelAirTime>();
        // The two wheels may carry different components. Both are driven through the base type,
        // and each has to behave the same.
        if (!checker) checker = wheel->GetComponent<WheelFrontCancelAirTime>();
        ASSERT_TRUE(checker);
        car->*w.flag = true;
        car->reallyInAir = true;
        car->airTimeCurrent = 1.5f;
        Collision2D rockHit = With(rock);
        checker->OnCollisionEnter2D(rockHit);
        EXPECT_TRUE(car->*w.flag);  // only the ground counts
        const int before = car->coins;
        Collision2D hit = With(ground);
        checker->OnCollisionEnter2D(hit);
        // Staying on the ground belongs to the same landing. Entering has already set the air time
        // to zero, so nothing is left to pay and the total stays at 1.5 s times 100.
        checker->OnCollisionStay2D(hit);
        EXPECT_EQ(car->coins - before, 150);
        EXPECT_FALSE(car->*w.flag);
        EXPECT_FALSE(car->reallyInAir);
        EXPECT_FLOAT_EQ(car->airTimeCurrent, 0.0f);
        // Moves the car to a height it would not have by chance, to show that the height is taken
        // at the moment the wheel leaves the ground.
        car->transform()->SetPosition({0, 3.25f, 0});
        checker->OnCollisionExit2D(hit);
        EXPECT_TRUE(car->*w.flag);
        EXPECT_FLOAT_EQ(car->lastGroundHeight, 3.25f);
    }
}

TEST_F(ContactTest, TheBodyPaysAndSlidesButLeavesTheWheelFlags) {
    auto* checker = car->GetComponent<UpsideDownChecker>();
    auto* box = car->GetComponent<BoxCollider2D>();
    auto* cabin = car->GetComponent<PolygonCollider2D>();
    ASSERT_TRUE(checker && box && cabin);
    Airborne(true);
    car->airTimeCurrent = 2.0f;
    Collision2D viaCabin = With(ground, cabin);
    checker->OnCollisionEnter2D(viaCabin);
    EXPECT_FLOAT_EQ(car->airTimeCurrent, 2.0f);  // another of the body's colliders
    Collision2D hit = With(ground, box);
    checker->OnCollisionEnter2D(hit);
    // The cabin contact paid nothing, so the 200 coins for 2 s come from this contact alone.
    EXPECT_EQ(car->coins, 200);
    EXPECT_FLOAT_EQ(car->airTimeCurrent, 0.0f);
    // The body touching down ends the air time but says nothing about the wheels, whose flags
    // belong to their own components.
    EXPECT_TRUE(car->inAirFront && car->inAirRear);
    ASSERT_TRUE(box->sharedMaterial());
    // While the body lies on the ground its box gets a material with low friction and no bounce,
    // so the car slides. Leaving the ground takes it off again.
    EXPECT_FLOAT_EQ(box->sharedMaterial()->friction, 0.1f);
    EXPECT_FLOAT_EQ(box->sharedMaterial()->bounciness, 0.0f);
    checker->OnCollisionExit2D(hit);
    EXPECT_FALSE(box->sharedMaterial());
}

TEST_F(ContactTest, CheckersOnlyHearTheirOwnColliders) {
    GameObject* head = car->transform()->Find("HeadChecker")->gameObject();
    auto* checker = head->GetComponent<DeadCollisionChecker>();
    // The head's handler gets a contact whose own side is the body's box. Without the check on
    // that side, any touch of the body would kill the driver.
    Collision2D other = With(ground, car->GetComponent<BoxCollider2D>());
    checker->OnCollisionEnter2D(other);
    EXPECT_FALSE(car->hasDied);
    Collision2D own = With(ground, head->GetComponent<Collider2D>());
    checker->OnCollisionEnter2D(own);
    EXPECT_TRUE(car->hasDied);
}

// ---- a real drop ----------------------------------------------------------------------------

TEST_F(DrivingTest, ADropOfAboutOneAndAHalfSecondsPaysOnceOnLanding) {
    MakeWorld();
    FlatGround();
    // 1.5 s of free fall is about 11 units.
    CarController* c = MakeCar(TestSpec(), {0, 11.8f}, true);
    Seconds(3.0f);
    EXPECT_FALSE(c->hasDied);
    EXPECT_FALSE(c->inAir);
    // About 1.5 s of fall pays about 150, and the range allows for the exact step of landing. A
    // second payment for the same fall would go well past 170.
    EXPECT_GE(c->coins, 130);
    EXPECT_LE(c->coins, 170);
    EXPECT_EQ(player->coins, c->coins);
    // Half a second beyond the first, at a tenth of real time, gives 0.05.
    EXPECT_NEAR(c->airTimeTotal, 0.05f, 0.02f);
}

}  // namespace
}  // namespace rov::testing
