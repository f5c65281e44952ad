/*
 * Checks that the first NewPlayer and SelectorManager survive scene loads and that later copies
 * remove themselves without disturbing them. Duplicates are made in two ways, by loading the
 * start-up scene again and by a component's Update during a frame. The test marks the first pair
 * with known values and compares pointers, object counts and those values at the end.
 */
#include <gtest/gtest.h>

#include "profile_fixture.h"

using namespace rov;

namespace {
class SingletonTest : public rov::testing::ProfileTest {
  protected:
    void SetUp() override {
        ProfileTest::SetUp();
        SceneManager::ClearRegistry();
        // The start-up scene holds both long-lived objects; loading it again makes duplicates.
        SceneManager::Register(0, "Start", [] {
            GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
            GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        });
        SceneManager::Register(1, "Garage", [] { GameObject::Create("Tiles"); });
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        ProfileTest::TearDown();
    }
};
}  // namespace

TEST_F(SingletonTest, FirstInstancesLiveAcrossSceneLoads) {
    SceneManager::LoadScene(0);
    NewPlayer* first = NewPlayer::instance.get();
    SelectorManager* firstSel = SelectorManager::instance.get();
    ASSERT_TRUE(first && firstSel);
    first->SetValuesDefault();
    // The five coins raise the default 1000 to 1005, so a duplicate that reset or replaced the
    // first player would show in the final check.
    first->CreditCoins(5);
    firstSel->vehicleID = 4;

    SceneManager::LoadScene(0);  // outside a frame: duplicates go at once
    Frames(1);
    engine->Tick(1.0 / 60);
    SceneManager::LoadScene(1);
    Frames(1);
    // A duplicate made inside a frame goes at the frame's end.
    struct Spawner : Component {
        ROV_COMPONENT(Spawner)
      public:
        void Update() override {
            if (done) return;
            // The flag is set before the objects are created, so later frames add no further
            // duplicates.
            done = true;
            GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
            GameObject::Create("SelectorManager")->AddComponent<SelectorManager>();
        }
        bool done = false;
    };
    GameObject::Create("Spawner")->AddComponent<Spawner>();
    Frames(3);

    EXPECT_EQ(NewPlayer::instance.get(), first);
    EXPECT_EQ(SelectorManager::instance.get(), firstSel);
    EXPECT_EQ(FindObjectsOfType<NewPlayer>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<SelectorManager>().size(), 1u);
    EXPECT_EQ(first->coins, 1005);
    EXPECT_EQ(firstSel->vehicleID, 4);
    EXPECT_EQ(first->bans, 0) << "a duplicate tripped the guard";
}
