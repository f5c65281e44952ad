// The start-up connection sequence through the fake services: what each outcome of the cloud
// check, the game-services sign-in and the cloud sign-in leaves in the connection state, the
// second instance, the invitation-link subscription and the leaderboard.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "online/connection_manager.h"
#include "platform/services/offline.h"
#include "startup_fixture.h"

using namespace rov;
using namespace rov::testing;

namespace {

// Runs the start-up connection sequence against fake services whose answers are scripted
// beforehand, then checks the manager's fields and the calls the fakes recorded. The order is
// fixed: script the outcomes, run the sequence, which returns once the manager reports its last
// stage, and then read the results. The game-services sign-in supplies the code that the cloud
// sign-in uses, while the cloud check sets a separate flag. Later tests start from a finished or
// prepared manager to cover a second instance, invitation links and the leaderboard.
class ConnectionTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        MakeKeptWorld();
    }
    // A connection state as the start-up scene makes it; runs the sequence to its end.
    ConnectionManager* RunSequence() {
        GameObject* go = GameObject::Create("ConnectionManager");
        // On an active object the component would come to life inside AddComponent, before the
        // flag below could be set. Activating the object afterwards starts it with the flag in
        // place.
        go->SetActive(false);
        auto* cm = go->AddComponent<ConnectionManager>();
        // The pointer can be null: a manager that finds another instance is destroyed during its
        // creation, as the second-instance test shows.
        if (cm) cm->runSequenceOnStart = true;
        go->SetActive(true);
        // A fatal assertion cannot be used in a function that returns a value, so a stalled
        // sequence is recorded here and callers check the pointer themselves.
        EXPECT_TRUE(FramesUntil([] {
            return ConnectionManager::instance &&
                   ConnectionManager::instance->stage == ConnectionManager::Stage::Done;
        }));
        return ConnectionManager::instance.get();
    }
};

TEST_F(ConnectionTest, EachFailingStepLeavesTheStateTheGameGoesOnWith) {
    struct Case {
        const char* what;
        std::function<void(FakeServices&)> arrange;
        bool cloud, games;
        const char* user;
        const char* name;
        // Follows the game services and not the cloud check: without their sign-in there is no
        // code to pass on, while a failed cloud check does not stop the attempt.
        bool cloudSignInTried;
    };
    // "_" is the value for no user. A failed, cancelled or refused cloud sign-in leaves it in both
    // the id and the name, so the name "X" that came with a refused id is dropped too.
    const Case cases[] = {
        {"everything works", [](FakeServices&) {}, true, true, "cloud-user-1", "Player One", true},
        {"cloud prerequisites missing: the sign-in still runs",
         [](FakeServices& f) {
             f.cloudApp->checkOutcomes.SetDefault(
                 Outcome<DependencyStatus>::Ok(DependencyStatus::Unavailable));
         },
         false, true, "cloud-user-1", "Player One", true},
        {"cloud check itself fails",
         [](FakeServices& f) {
             f.cloudApp->checkOutcomes.SetDefault(Outcome<DependencyStatus>::Fail("no service"));
         },
         false, true, "cloud-user-1", "Player One", true},
        {"the player declines the game services",
         [](FakeServices& f) {
             f.gameServices->authenticateOutcomes.SetDefault(Outcome<std::string>::Cancel());
         },
         true, false, "_", "_", false},
        {"no network for the game services",
         [](FakeServices& f) {
             f.gameServices->authenticateOutcomes.SetDefault(Outcome<std::string>::Fail("offline"));
         },
         true, false, "_", "_", false},
        {"cloud sign-in fails",
         [](FakeServices& f) { f.cloudAuth->signInOutcomes.SetDefault(Outcome<CloudUser>::Fail("denied")); },
         true, true, "_", "_", true},
        {"cloud sign-in cancelled",
         [](FakeServices& f) { f.cloudAuth->signInOutcomes.SetDefault(Outcome<CloudUser>::Cancel()); }, true,
         true, "_", "_", true},
        {"a user id that would leave the player's cloud folder is refused",
         [](FakeServices& f) {
             f.cloudAuth->signInOutcomes.SetDefault(Outcome<CloudUser>::Ok(CloudUser{"../other", "X"}));
         },
         true, true, "_", "_", true},
        {"an empty user id is refused",
         [](FakeServices& f) {
             f.cloudAuth->signInOutcomes.SetDefault(Outcome<CloudUser>::Ok(CloudUser{"", "X"}));
         },
         true, true, "_", "_", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Has to come after SetUp, so that the scripted outcomes belong to this row, and before
        // the sequence, which uses them up.
        c.arrange(fakes);
        // Completions arrive on the worker thread, a little later.
        fakes.SetDelay(std::chrono::milliseconds(1));
        ConnectionManager* cm = RunSequence();
        ASSERT_TRUE(cm);
        EXPECT_EQ(cm->cloudAvailable, c.cloud);
        EXPECT_EQ(cm->gameServicesAvailable, c.games);
        EXPECT_EQ(cm->cloudUserID, c.user);
        EXPECT_EQ(cm->cloudUserName, c.name);
        // The masked id is as long as the real one: 12 stars for "cloud-user-1" and one for "_".
        EXPECT_EQ(cm->cloudUserIDStars.size(), std::string(c.user).size());
        EXPECT_EQ(fakes.cloudAuth->Calls().Count("SignInWithServerAuthCode"), c.cloudSignInTried ? 1u : 0u);
        // Guards the index below, since the call list is empty when no sign-in was tried.
        if (c.cloudSignInTried) {
            EXPECT_EQ(fakes.cloudAuth->Calls().Of("SignInWithServerAuthCode")[0].args["code"],
                      "game-auth-code");
        }
        // The code stays available even when the cloud sign-in that used it fails; it is empty
        // when the game services refused.
        EXPECT_EQ(cm->authCode, c.games ? "game-auth-code" : "");
        // Whatever happened, the profile load ran and opened the garage.
        EXPECT_TRUE(FramesUntil([this] { return Scene() == 1; }));
        // Both parts are needed. In the second row the id is "cloud-user-1" but the cloud is
        // unavailable, so no cloud user counts as present.
        EXPECT_EQ(ConnectionManager::CloudUserPresent(), c.cloud && std::string(c.user) != "_");
    }
}

TEST_F(ConnectionTest, TheGameServicesAreConfiguredForAServerAuthCodeWithoutForcedRefresh) {
    RunSequence();
    auto activate = fakes.gameServices->Calls().Of("Activate");
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(activate[0].args["requestServerAuthCode"], true);
    EXPECT_EQ(activate[0].args["forceRefresh"], false);
}

TEST_F(ConnectionTest, WithTheOfflineServicesTheSignInFailsAndTheGameGoesOnOffline) {
    // Lets go of the fixture's installed services before the offline set takes their place until
    // the end of the test.
    installed.reset();
    ScopedServices offline(Services::Offline());
    ConnectionManager* cm = RunSequence();
    ASSERT_TRUE(cm);
    EXPECT_FALSE(cm->cloudAvailable);
    EXPECT_FALSE(cm->gameServicesAvailable);
    EXPECT_EQ(cm->cloudUserID, "_");
    ASSERT_TRUE(FramesUntil([this] { return Scene() == 1; }));
    // 1000 coins is what a new profile starts with, so the load ended in a playable game without
    // any service.
    EXPECT_EQ(player->coins, 1000);
    EXPECT_TRUE(Reported("D6"));
}

TEST_F(ConnectionTest, AnEarlierSignInInThisProcessIsKept) {
    fakes.gameServices->SetAuthenticated(true);
    ConnectionManager* cm = RunSequence();
    EXPECT_EQ(fakes.gameServices->Calls().Count("Authenticate"), 0u);
    EXPECT_EQ(fakes.cloudAuth->Calls().Count("SignInWithServerAuthCode"), 0u);
    EXPECT_EQ(cm->cloudUserID, "_");
    // Both sign-ins were left out, so the manager's fields keep their starting values. The flag
    // tells what this sequence obtained, not what the service reports.
    EXPECT_FALSE(cm->gameServicesAvailable);
}

TEST_F(ConnectionTest, StarsFollowTheUserIdLength) {
    // An empty id gives one star, the same as "_", so the masked text is never empty.
    const std::pair<std::string, std::string> cases[] = {
        {"abcdefghijklmnopqrstuvwxyz12", std::string(28, '*')},
        {"a", "*"},
        {"", "*"},
        {"_", "*"},
    };
    for (const auto& [id, stars] : cases) EXPECT_EQ(ConnectionManager::StarsFor(id), stars) << id;
}

TEST_F(ConnectionTest, ASecondInstanceRemovesItselfAndTheFirstDoesNotSignInAgain) {
    ConnectionManager* first = RunSequence();
    ASSERT_TRUE(first);
    const std::string user = first->cloudUserID;
    ASSERT_EQ(user, "cloud-user-1");
    // A marker that the sequence does not set again, used below to show that the first manager's
    // state survived.
    first->useAds = "yes";  // state a later part wrote

    GameObject* again = GameObject::Create("ConnectionManager");
    // Added to an active object, so the component runs at once, finds the first instance and
    // removes itself before the call returns.
    auto* second = again->AddComponent<ConnectionManager>();
    EXPECT_EQ(second, nullptr) << "destroyed during its creation";
    for (int n = 0; n < 10; ++n) Frame();
    EXPECT_EQ(ConnectionManager::instance.get(), first);
    EXPECT_EQ(first->cloudUserID, user);
    EXPECT_EQ(first->useAds, "yes");
    EXPECT_EQ(fakes.gameServices->Calls().Count("Authenticate"), 1u);
    // Checked after ten more frames, so a sequence started late by the second object would show up
    // as a second call.
    EXPECT_EQ(fakes.cloudApp->Calls().Count("CheckAndFixDependencies"), 1u);
}

TEST_F(ConnectionTest, InvitationLinksAreTakenOnlyWhenTheCloudIsAvailable) {
    for (bool available : {true, false}) {
        SCOPED_TRACE(available ? "available" : "unavailable");
        TearDown();
        SetUp();
        if (!available)
            fakes.cloudApp->checkOutcomes.SetDefault(
                Outcome<DependencyStatus>::Ok(DependencyStatus::Unavailable));
        ConnectionManager* cm = RunSequence();
        // Arrives after the sequence has ended. Without a subscription nobody takes it, and the
        // referral id stays "_".
        fakes.links->Receive("https://rovanta.example/invite?invitedby=Inviter_42");
        Frame();
        EXPECT_EQ(cm->referralUserID, available ? "Inviter_42" : "_");
        EXPECT_EQ(fakes.links->Calls().Count("SubscribeReceived"), available ? 1u : 0u);
        // Gone with the manager.
        Destroy(cm->gameObject());
        // Gives the destroyed manager a frame to unsubscribe. The count must match the
        // subscription: 1 and 1, or 0 and 0 when the cloud was unavailable.
        Frame();
        EXPECT_EQ(fakes.links->Calls().Count("UnsubscribeReceived"), available ? 1u : 0u);
    }
}

TEST_F(ConnectionTest, TheLeaderboardOpensOnlyForAPlayerSignedInToBoth) {
    struct Case {
        bool authenticated;
        const char* user;
        bool opens;
    };
    const Case cases[] = {{true, "U1", true}, {true, "_", false}, {false, "U1", false}, {false, "_", false}};
    // One manager serves all rows; its user id and the service's sign-in state are overwritten in
    // each.
    ConnectionManager* cm = Connect(true, "_");
    for (const Case& c : cases) {
        // Without clearing, the opening in the first row would still be counted in the rows that
        // expect none.
        fakes.gameServices->Calls().Clear();
        fakes.gameServices->SetAuthenticated(c.authenticated);
        cm->cloudUserID = c.user;
        cm->ShowLeaderboard();
        EXPECT_EQ(fakes.gameServices->Calls().Count("ShowLeaderboards"), c.opens ? 1u : 0u)
            << c.authenticated << " " << c.user;
    }
}

}  // namespace
