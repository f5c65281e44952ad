/*
 * Runs the referral checks of a garage visit against the fake database, from both sides of an
 * invitation. An inviter is paid 50000 of each kind of coin for each open entry under its
 * referrals node, and the entry is then marked as spent. An invited player, one with a
 * referralUserID set, is paid once, files an entry with the inviter and marks its own referStatus.
 * Seeds and pushed failures have to be in place before VisitGarage, which runs the frames in which
 * the checks do their work.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cloud_fixture.h"
#include "online/garage_online.h"
#include "profile/save_system.h"

using namespace rov;
using nlohmann::json;
using rov::testing::OnlineCloudTest;

namespace {

const json kYes = {{"rewardAvailable", "yes"}};
const json kNo = {{"rewardAvailable", "no"}};

class ReferralTest : public OnlineCloudTest {
  protected:
    // Paths in the order of the calls. A refused write is listed too, so this tells what was
    // tried, while Peek tells what the database holds.
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const auto& c : fakes.database->Calls().Of("SetValue")) out.push_back(c.args["path"]);
        return out;
    }
    // The coins in the profile file on disk: a payment survives a restart only through it.
    std::int64_t SavedCoins() const {
        // The -1 for a profile that does not load keeps a missing file apart from a saved balance
        // of 0.
        auto r = SaveSystem::LoadNewPlayer();
        return r ? r->coins : -1;
    }
};

TEST_F(ReferralTest, InviterIsPaidForEveryOpenInvitationAndTheEntriesAreSpent) {
    SignIn("Inviter");
    player->coins = 1000;
    player->dec2Coins = 10;
    player->guard()->ApproveAll(*player);
    fakes.database->Seed("users/RefDb/Inviter/referrals",
                         {{"B1", kYes},
                          {"B2", kNo},
                          {"B3", kYes},
                          // Its own id never pays, nor an entry without the flag or with a non-text one.
                          {"Inviter", kYes},
                          {"B4", {{"other", "yes"}}},
                          {"B5", {{"rewardAvailable", true}}}});
    VisitGarage();

    // B1 and B3 pay: 1000 + 2 * 50000 = 101000, and 10 + 2 * 50000 = 100010 for the other coins.
    // B2 is already spent.
    EXPECT_EQ(player->coins, 101000);
    EXPECT_EQ(player->dec2Coins, 100010);
    EXPECT_EQ(window->state, VersionControlMenu::State::RewardReferral);
    EXPECT_EQ(SavedCoins(), 101000);
    EXPECT_EQ(fakes.database->Peek("users/RefDb/Inviter/referrals"),
              json({{"B1", kNo},
                    {"B2", kNo},
                    {"B3", kNo},
                    {"Inviter", kYes},
                    {"B4", {{"other", "yes"}}},
                    {"B5", {{"rewardAvailable", true}}}}));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"users/RefDb/Inviter/referrals/B1",
                                                  "users/RefDb/Inviter/referrals/B3"}));
    EXPECT_EQ(fakes.database->Calls().Of("GoOnline").size(), 1u);
}

TEST_F(ReferralTest, TheInviterCheckRunsOncePerProcess) {
    SignIn("Inviter");
    fakes.database->Seed("users/RefDb/Inviter/referrals", {{"B1", kYes}});
    LeaveGarage(VisitGarage());
    EXPECT_EQ(player->coins, 50000);

    // A new invitation arrives while the game runs: it waits for the next start.
    fakes.database->Seed("users/RefDb/Inviter/referrals/B2", kYes);
    VisitGarage();
    EXPECT_EQ(player->coins, 50000);
    // The second visit has a new manager but asks nothing, so what stops it outlives the menu.
    // That is why the fixture resets checkedReferralsFallback, a static member, around each test.
    EXPECT_EQ(fakes.database->Calls().Of("GetValue").size(), 1u);
}

TEST_F(ReferralTest, InviterFailuresPayNothingOrLeaveTheEntryForLater) {
    // The read fails: nothing paid, and the check keeps waiting without asking again.
    {
        SignIn("Inviter");
        fakes.database->Seed("users/RefDb/Inviter/referrals", {{"B1", kYes}});
        // Answers the first read of the visit with an error; a manager that asked again would get
        // the seeded entry and pay.
        fakes.database->getOutcomes.Push(Outcome<Unit>::Fail("no network"));
        auto* m = VisitGarage();
        EXPECT_EQ(player->coins, 0);
        EXPECT_FALSE(m->dataSnapshot);
        EXPECT_NE(window->state, VersionControlMenu::State::RewardReferral);
        EXPECT_EQ(fakes.database->Peek("users/RefDb/Inviter/referrals/B1"), kYes);
    }
    // A second start within one test: new fakes, player and window, and the static flag reset.
    // Calling the pair in this order leaves one TearDown for the framework to run at the end.
    TearDown();
    SetUp();
    // The first clean-up write fails: both are paid, the failed one stays open, the next is spent.
    {
        SignIn("Inviter");
        fakes.database->Seed("users/RefDb/Inviter/referrals", {{"B1", kYes}, {"B2", kYes}});
        // One failure is queued, so it meets the write for B1, and the write for B2 goes through.
        // Payment does not hang on either: 2 * 50000 = 100000.
        fakes.database->setOutcomes.Push(Outcome<Unit>::Fail("refused"));
        auto* m = VisitGarage();
        EXPECT_EQ(player->coins, 100000);
        EXPECT_EQ(fakes.database->Peek("users/RefDb/Inviter/referrals"), json({{"B1", kYes}, {"B2", kNo}}));
        EXPECT_TRUE(m->routineAvailable);
        EXPECT_TRUE(m->ids.empty());
    }
}

TEST_F(ReferralTest, AnInviterWithNoInvitationsGetsNothingAndWritesNothing) {
    SignIn("Inviter");
    VisitGarage();
    EXPECT_EQ(player->coins, 0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ReferralTest, InvitedPlayerIsPaidOnceAndFilesItselfWithTheInviter) {
    SignIn("NewKid");
    connection->referralUserID = "Inviter";
    LeaveGarage(VisitGarage());

    EXPECT_EQ(player->coins, 50000);
    EXPECT_EQ(player->dec2Coins, 50000);
    EXPECT_EQ(SavedCoins(), 50000);
    EXPECT_EQ(window->state, VersionControlMenu::State::RewardReferral);
    EXPECT_EQ(fakes.database->Peek("users/RefDb/Inviter/referrals/NewKid"), kYes);
    EXPECT_EQ(fakes.database->Peek("users/RefDb/NewKid/referStatus"), json({{"claimedReferral", "yes"}}));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"users/RefDb/Inviter/referrals/NewKid",
                                                  "users/RefDb/NewKid/referStatus"}));

    // Every later visit looks again, and the status node stops it.
    VisitGarage();
    EXPECT_EQ(player->coins, 50000);
    // One read for each visit: with an inviter set, the visit looks at the player's status and not
    // at its own invitations.
    EXPECT_EQ(fakes.database->Calls().Of("GetValue").size(), 2u);
    EXPECT_EQ(Writes().size(), 2u);
}

TEST_F(ReferralTest, TheMenuGetsOneSetOfChecksHoweverOftenItAsks) {
    SignIn("NewKid");
    connection->referralUserID = "Inviter";
    AddGarageOnlineChecks();
    AddGarageOnlineChecks();
    Frames(3 * 60);
    EXPECT_EQ(player->coins, 50000);
    EXPECT_EQ(fakes.remoteConfig->Calls().Count("FetchAndActivate"), 1u);
}

TEST_F(ReferralTest, InvitedSideCases) {
    struct Case {
        const char* what;
        std::string me, inviter;
        json referStatus;  // seeded at users/RefDb/<me>/referStatus
        bool readFails, entryWriteFails;
        std::int64_t coins;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"referred before, e.g. before a reinstall",
         "Kid",
         "Inv",
         {{"claimedReferral", "yes"}},
         false,
         false,
         0,
         {}},
        {"any child counts", "Kid", "Inv", {{"x", 1}}, false, false, 0, {}},
        {"status unreadable: try at the next visit", "Kid", "Inv", nullptr, true, false, 0, {}},
        {"own link", "Kid", "Kid", nullptr, false, false, 0, {}},
        {"entry refused: paid all the same",
         "Kid",
         "Inv",
         nullptr,
         false,
         true,
         50000,
         {"users/RefDb/Inv/referrals/Kid", "users/RefDb/Kid/referStatus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SignIn(c.me);
        connection->referralUserID = c.inviter;
        // Null stands for a player never referred, whose node does not exist. Once the node is
        // there, one child of whatever name is enough to refuse payment.
        if (!c.referStatus.is_null())
            fakes.database->Seed("users/RefDb/" + c.me + "/referStatus", c.referStatus);
        if (c.readFails) fakes.database->getOutcomes.Push(Outcome<Unit>::Fail("no network"));
        // The inviter's entry is the first write, so the failure hits it and the status write
        // after it still succeeds. The refused path stays in Writes().
        if (c.entryWriteFails) fakes.database->setOutcomes.Push(Outcome<Unit>::Fail("exists"));
        VisitGarage();
        EXPECT_EQ(player->coins, c.coins);
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(window->state == VersionControlMenu::State::RewardReferral, c.coins > 0);
        if (c.inviter == c.me) {
            EXPECT_EQ(fakes.database->Calls().Of("GetValue").size(), 0u) << "nor the inviter check";
        }
    }
}

TEST_F(ReferralTest, NothingRunsWithoutACloudUserOrForAnotherAccountsProfile) {
    struct Case {
        const char* what;
        bool cloud;
        std::string uid;
        bool clone;
    };
    // Each case breaks one condition and keeps the others good; the user id _ counts as nobody
    // signed in.
    const Case cases[] = {
        {"not signed in", true, "_", false},
        {"cloud unavailable", false, "U1", false},
        {"profile of another account", true, "U1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SignIn(c.uid);
        // Has to follow SignIn, which sets the flag to true.
        connection->cloudAvailable = c.cloud;
        connection->referralUserID = "Inv";
        player->cloneAccount = c.clone;
        // Together with the inviter set above, this gives both sides of a referral something to do
        // for U1 if either of them ran.
        fakes.database->Seed("users/RefDb/U1/referrals", {{"B1", kYes}});
        auto* m = VisitGarage();
        EXPECT_EQ(player->coins, 0);
        EXPECT_EQ(fakes.database->Calls().Size(), 0u);
        // The window is still found: other windows of the menu need it.
        EXPECT_EQ(m->versionControlMenu.get(), window);
    }
}

TEST_F(ReferralTest, TheWindowIsFoundWhenTheMenuBuildsItLater) {
    DestroyImmediate(window->gameObject());
    window = nullptr;
    auto* m = VisitGarage();
    EXPECT_FALSE(m->versionControlMenu);
    auto* late =
        GameObject::Create(VersionControlMenu::kObjectName)->AddComponent<rov::testing::NotingWindow>();
    // The manager is past the 180 frames of the visit and must still be looking for the window.
    Frame();
    Frame();
    EXPECT_EQ(m->versionControlMenu.get(), late);
}

TEST_F(ReferralTest, AnswersArrivingAfterTheMenuWasLeftChangeNothing) {
    SignIn("Inviter");
    fakes.database->Seed("users/RefDb/Inviter/referrals", {{"B1", kYes}});
    fakes.SetDelay(std::chrono::milliseconds(20));
    auto* m = GameObject::Create("DatabaseManager")->AddComponent<DatabaseManager>();
    // A bare Tick and not Frame, which would settle the services and deliver the answer while the
    // menu is still open. With the delay set, the read is under way when the manager is destroyed.
    engine->Tick(1.0 / 60.0);
    LeaveGarage(m);
    // The answer comes in now, with its manager gone; the 120 frames after it give a stray payment
    // two seconds to show itself.
    ASSERT_TRUE(fakes.Settle());
    Frames(120);
    EXPECT_EQ(player->coins, 0);
    EXPECT_EQ(fakes.database->Peek("users/RefDb/Inviter/referrals/B1"), kYes);
}

}  // namespace
