// The run's results: the level's best distance and sums, the driver's experience, distances and
// air time, and the score rows written to the realtime database only with a cloud user.
#include <cmath>

#include "driving/driver.h"
#include "hud_fixture.h"
#include "online/score_reports.h"

using namespace rov;
using rov::testing::Connection;
using rov::testing::HudTest;

namespace {

// Starts each test with the world in place but without a car or driver, so a test can choose the
// selection before it makes them.
class RunResultsTest : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        MakeWorld();
    }
    Driver* MakeDriver() {
        GameObject* go = GameObject::Create("Driver");
        // The object sleeps until the component is on it, so the driver wakes once, when
        // SetActive(true) is called.
        go->SetActive(false);
        auto* d = go->AddComponent<Driver>();
        go->SetActive(true);
        return d;
    }
};

// Runs SetLevelStats from a car parked at x and checks the best and the sums separately: the best
// changes only when x is greater, while the sums grow by any x above 0. At x = 10 with a best of
// 900, the best stays and both sums gain 10.
TEST_F(RunResultsTest, LevelStatisticsRecordTheBestAndTheSums) {
    struct Case {
        const char* what;
        float oldBest;
        float x;
        float wantBest;
        float wantAdded;  // to the vehicle and character sums
    };
    const Case cases[] = {
        {"a new best", 700.0f, 812.9f, 812.9f, 812.9f},
        {"the same x again is no new best", 812.9f, 812.9f, 812.9f, 812.9f},
        {"short of the best still adds", 900.0f, 10.0f, 900.0f, 10.0f},
        {"behind the start adds nothing", 0.0f, -1.5f, 0.0f, 0.0f},
        {"exactly at 0 adds nothing", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    // Three different ids make a mixed-up index show. Vehicle 2 uses slot 1, character 4 uses slot
    // 3, and level 3 is saved under index 2.
    selector->vehicleID = 2;
    selector->characterID = 4;
    selector->levelID = 3;
    for (const Case& c : cases) {
        Level* level = LevelRecord(3);
        // The same record serves all cases, so the best and both sums are put back before each
        // one.
        level->kmMax = c.oldBest;
        // Starting from 5 and 7 rather than 0 tells adding from overwriting: the first case must
        // give 817.9 and 819.9, not 812.9.
        level->kmMaxVehicle[1] = 5.0f;
        level->kmMaxCharacter[3] = 7.0f;
        CarController* car = MakeCar({c.x, 1.0f});
        car->SetLevelStats();
        EXPECT_FLOAT_EQ(level->kmMax, c.wantBest) << c.what;
        EXPECT_FLOAT_EQ(level->kmMaxVehicle[1], 5.0f + c.wantAdded) << c.what;
        EXPECT_FLOAT_EQ(level->kmMaxCharacter[3], 7.0f + c.wantAdded) << c.what;
        EXPECT_FLOAT_EQ(level->kmMaxVehicle[0], 0.0f) << c.what << ": only the selected vehicle";
        EXPECT_EQ(car->level.get(), level) << c.what;
        // The level record is on disk with the new values.
        auto saved = SaveSystem::LoadLevel(2);
        ASSERT_TRUE(saved) << c.what;
        EXPECT_FLOAT_EQ(saved->kmMax, c.wantBest) << c.what;
        // Removed at once, so the next case does not run with two cars tagged "Player".
        DestroyImmediate(car->gameObject());
    }
}

// The distance is added to the experience, and each full step is paid off, raises the level and
// doubles the next step. In the first case 90 + 250 = 340; paying 100 leaves 240 at level 2, and
// paying 200 leaves 40 at level 3, where the next step is 400.
TEST_F(RunResultsTest, DriverStatisticsLevelUpByDoublingSteps) {
    struct Case {
        const char* what;
        uint16_t level;
        float xp, step, distance;
        uint16_t wantLevel;
        float wantXp, wantStep;
    };
    // Reaching a step exactly is enough to level up, with 0 left over. 700 pays 100 + 200 + 400
    // and gives three levels. A step of 0 would stay 0 when doubled, so it counts as 100: 30 + 80
    // = 110 leaves 10 at level 3 with a step of 200.
    const Case cases[] = {
        {"one level and a bit", 1, 90, 100, 250, 3, 40, 400},
        {"exactly one step", 1, 0, 100, 100, 2, 0, 200},
        {"three levels from new", 1, 0, 100, 700, 4, 0, 800},
        {"just short", 1, 0, 100, 99.5f, 1, 99.5f, 100},
        {"nothing driven", 5, 12, 1600, 0, 5, 12, 1600},
        {"a damaged step restarts at 100", 2, 30, 0, 80, 3, 10, 200},
    };
    Driver* d = MakeDriver();
    for (const Case& c : cases) {
        d->level = c.level;
        d->xpCurrent = c.xp;
        d->xpMultiplier = c.step;
        d->SetDriverStats(c.distance);
        EXPECT_EQ(d->level, c.wantLevel) << c.what;
        EXPECT_FLOAT_EQ(d->xpCurrent, c.wantXp) << c.what;
        EXPECT_FLOAT_EQ(d->xpMultiplier, c.wantStep) << c.what;
    }
}

TEST_F(RunResultsTest, DriverDistancesAndAirTimeGoToTheSelectedCharacterAndAreSaved) {
    selector->levelID = 2;
    selector->characterID = 3;
    // The car is there for its air time, which SetDriverStats reads from it. The distance comes
    // from the argument instead: the last case adds 120 although the car stands at -1.5.
    CarController* car = MakeCar({-1.5f, 0});
    Driver* d = MakeDriver();
    // Every slot has its own value, so a distance added to the wrong level would be noticed.
    d->kmMap = {1, 2, 3, 4, 5};
    d->kmTotal = 50;

    struct Case {
        const char* what;
        float airBefore, runAir, distance;
        float wantAir;
    };
    // Air time adds up over runs and stops at 30: 29.9 + 0.5 would be 30.4 and is stored as 30.
    const Case cases[] = {
        {"air time grows", 10.0f, 0.5f, 0.0f, 10.5f},
        {"capped at the maximum", 29.9f, 0.5f, 0.0f, 30.0f},
        {"already at the cap", 30.0f, 2.0f, 0.0f, 30.0f},
        // A run that ended behind the start counts 0 but still pays its air time.
        {"a run behind the start", 3.0f, 0.25f, 0.0f, 3.25f},
        {"a drive", 0.0f, 0.0f, 120.0f, 0.0f},
    };
    // Running totals, because the driver is not reset between cases as the air time is. Only the
    // last case drives, so they end at 170 and 122.
    float km = 50, level2 = 2;
    for (const Case& c : cases) {
        d->airTime = c.airBefore;
        car->airTimeTotal = c.runAir;
        d->SetDriverStats(c.distance);
        km += c.distance;
        level2 += c.distance;
        EXPECT_NEAR(d->airTime, c.wantAir, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(d->kmTotal, km) << c.what;
        EXPECT_FLOAT_EQ(d->kmMap[1], level2) << c.what << ": the level's own slot";
        EXPECT_FLOAT_EQ(d->kmMap[0], 1.0f) << c.what;
        // The result is checked in three places, namely the driver, the character's record and the
        // saved file, because the driver's numbers have to be copied on before they are kept.
        Character* record = CharacterRecord(3);
        EXPECT_NEAR(record->AirTime, c.wantAir, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(record->KmTotal, km) << c.what;
        EXPECT_FLOAT_EQ(record->KmMap[1], level2) << c.what;
        auto saved = SaveSystem::LoadCharacter(2);
        ASSERT_TRUE(saved) << c.what;
        EXPECT_NEAR(saved->airTime, c.wantAir, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(saved->kmTotal, km) << c.what;
    }
    // Character 3 was selected, so the first record must still be at 0.
    EXPECT_FLOAT_EQ(CharacterRecord(1)->KmTotal, 0.0f) << "other characters are untouched";
}

TEST_F(RunResultsTest, ADriverRecordWithFewerLevelsStillCopiesIntoTheCharacter) {
    // The driver's array starts with four slots; the character keeps five and the missing one is 0.
    selector->levelID = 5;
    // Level 5 needs index 4, but this driver has only indexes 0 to 3. The 10 is therefore left out
    // of the per-level distances, with one log line, while the total still grows by it.
    Driver* d = MakeDriver();
    d->kmMap = {4, 3, 2, 1};
    // An old value in the fifth slot shows that the copy clears it; a copy of just the four slots
    // would leave the 9 in place.
    CharacterRecord(1)->KmMap[4] = 9.0f;
    {
        // The inner block limits the log capture to this one call.
        LogCapture log;
        d->SetDriverStats(10.0f);
        EXPECT_EQ(log.Count("no distance slot for level 5"), 1);
    }
    EXPECT_FLOAT_EQ(d->kmTotal, 10.0f);
    EXPECT_FLOAT_EQ(CharacterRecord(1)->KmMap[0], 4.0f);
    EXPECT_FLOAT_EQ(CharacterRecord(1)->KmMap[4], 0.0f);
}

// ---- score rows --------------------------------------------------------------------------------

class ScoreRowsTest : public RunResultsTest {
  protected:
    // The end-of-run reporting sequence and a best-distance report, run to completion.
    void RunReports(CarController* car, int best) {
        // Both reports run as coroutines on the car and advance only with frames. The four frames
        // start the writes, but these finish on the database's worker, so callers wait for it
        // before they look at the result.
        car->StartCoroutine(car->ScoresReportingSequence());
        car->StartCoroutine(car->ReportMaxDistanceToRealtimeDatabase(best));
        Frames(4);
    }
};

TEST_F(ScoreRowsTest, RowsAreWrittenOnlyWithACloudUser) {
    struct Case {
        const char* what;
        bool connection;
        bool cloudAvailable;
        const char* user;
        bool writes;
    };
    // The user "_" stands for nobody signed in. A row needs a connection object, the cloud flag
    // and a real user together, and each refused case lacks one of them.
    const Case cases[] = {
        {"no connection state at all", false, false, "_", false},
        {"not signed in", true, true, "_", false},
        {"cloud not available", true, false, "U9", false},
        {"signed in", true, true, "U9", true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Connection> conn;
        // Both branches end with db pointing at the fake that the services hand out. Without a
        // connection a database is still offered, so the silence in that case comes from the
        // missing connection state.
        auto db = std::make_shared<FakeRealtimeDatabase>();
        std::unique_ptr<ScopedServices> scope;
        if (c.connection) {
            conn = std::make_unique<Connection>(c.cloudAvailable, c.user);
            db = conn->db;
        } else {
            Services s = Services::Offline();
            s.database = db;
            scope = std::make_unique<ScopedServices>(s);
        }
        selector->levelID = 3;
        CarController* car = MakeCar({812.9f, 0});
        RunReports(car, 812);
        db->Worker().WaitIdle();
        if (!c.writes) {
            // Counts calls of every kind, not just writes.
            EXPECT_EQ(db->Calls().Size(), 0u) << c.what << ": not even a reconnect";
        } else {
            std::vector<std::string> paths;
            for (auto& call : db->Calls().Of("SetValue"))
                paths.push_back(call.args["path"].get<std::string>());
            // The vectors are compared with their order, so the distance row has to come between
            // the two coin rows.
            const std::vector<std::string> want = {"users/AllTimeScores/U9", "users/DecUMap3/U9",
                                                   "users/DecUScores/U9"};
            EXPECT_EQ(paths, want) << c.what;
            for (auto& call : db->Calls().Of("SetValue"))
                EXPECT_TRUE(call.args["online"].get<bool>()) << c.what << ": reconnected before writing";
        }
        // The car and the connection object would otherwise live on into the next case, which must
        // start without either.
        DestroyImmediate(car->gameObject());
        if (conn) DestroyImmediate(conn->state->gameObject());
    }
}

TEST_F(ScoreRowsTest, RowsCarryTheNumbersAndTheDisplayName) {
    Connection conn(true, "U9", "Ann");
    player->CreditCoins(1234);  // also counts towards the season's coins
    selector->levelID = 3;
    CarController* car = MakeCar({812.9f, 0});
    // A best of 700 makes 812.9 a new best, which is what triggers the distance row. The row
    // carries whole units, cut off and not rounded: 812, not 813.
    LevelRecord(3)->kmMax = 700.0f;
    car->SetLevelStats();
    car->StartCoroutine(car->ScoresReportingSequence());
    Frames(4);
    conn.db->Worker().WaitIdle();
    EXPECT_EQ(conn.db->Peek("users/DecUMap3/U9"),
              nlohmann::json({{"maxDistance", 812}, {"firebaseUsername", "Ann"}}));
    EXPECT_EQ(conn.db->Peek("users/AllTimeScores/U9")["currentCoins"], player->coins);
    // The season row takes its number from dec2Coins, while the all-time row above takes it from
    // coins, although both use the field name currentCoins.
    EXPECT_EQ(conn.db->Peek("users/DecUScores/U9")["currentCoins"], player->dec2Coins);
    EXPECT_EQ(conn.db->Peek("users/DecUScores/U9")["firebaseUsername"], "Ann");

    // A pause at the same x is no new best: no distance row again.
    conn.db->Calls().Clear();
    // The best is now 812.9 itself, and an equal distance does not beat it.
    car->SetLevelStats();
    Frames(2);
    conn.db->Worker().WaitIdle();
    EXPECT_EQ(conn.WrittenPaths().size(), 0u);
}

// The first two writes are told to fail. The level's best must stay at 50 in memory and on disk,
// so the local result does not wait for the backend or get undone by it.
TEST_F(ScoreRowsTest, AFailingWriteChangesNothingLocally) {
    Connection conn(true, "U9");
    conn.db->setOutcomes.Push(Outcome<Unit>::Fail("backend down"));
    conn.db->setOutcomes.Push(Outcome<Unit>::Fail("backend down"));
    selector->levelID = 1;
    CarController* car = MakeCar({50.0f, 0});
    car->SetLevelStats();
    car->StartCoroutine(car->ScoresReportingSequence());
    Frames(4);
    conn.db->Worker().WaitIdle();
    EXPECT_FLOAT_EQ(LevelRecord(1)->kmMax, 50.0f);
    ASSERT_TRUE(SaveSystem::LoadLevel(0));
    EXPECT_FLOAT_EQ(SaveSystem::LoadLevel(0)->kmMax, 50.0f);
    // Three calls are one distance row and two coin rows. A retry would raise the count, and
    // giving up after the first failure would lower it.
    EXPECT_EQ(conn.db->Calls().Count("SetValue"), 3u) << "tried once each, never retried";
}

TEST(ScoreRowPaths, FollowTheTables) {
    // The level id goes into the path as it is, counted from 1, unlike the save slots, which count
    // from 0.
    EXPECT_EQ(DatabaseRunReports::MaxDistancePath(2, "abc"), "users/DecUMap2/abc");
    EXPECT_EQ(DatabaseRunReports::AllCoinsPath("abc"), "users/AllTimeScores/abc");
    EXPECT_EQ(DatabaseRunReports::SeasonCoinsPath("abc"), "users/DecUScores/abc");
    // This is 2^53 + 1, the first whole number a double cannot hold. If the coins passed through
    // floating point they would come back as 9007199254740992.
    EXPECT_EQ(DatabaseRunReports::CoinsRow(9007199254740993LL, "Bo")["currentCoins"].get<long long>(),
              9007199254740993LL);
}

}  // namespace
