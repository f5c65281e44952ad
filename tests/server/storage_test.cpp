// Database and file-store semantics, the same on SQLite and PostgreSQL, and several servers
// sharing one database.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <barrier>
#include <thread>

#include "server/fixture.h"

namespace rov::cloudtest {
namespace {

class StorageTest : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Any int64 passes the bounds here: the storage must keep it exactly.
        Json config = DefaultConfig();
        config["maxScoreCoins"] = std::numeric_limits<std::int64_t>::max();
        server_ = StartServer(config);
        ASSERT_NE(server_, nullptr);
        a_ = NewPlayer(*server_, "Ann");
        b_ = NewPlayer(*server_, "Bob");
    }

    std::string Db(const std::string& path) const { return server_->url() + "/db/" + path + ".json"; }
    std::string File(const Player& p, const std::string& name) const {
        return server_->url() + "/files/user/" + p.userId + "/" + name;
    }
    Json Admin(const std::string& path) {
        Reply r = http_.Get(server_->url() + "/admin/db/" + path + ".json", kOperatorToken);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }

    ServerProcess* server_ = nullptr;
    Player a_, b_;
};

TEST_P(StorageTest, DatabaseReadsAssembleWhatWasWritten) {
    const std::string refA = "users/RefDb/" + a_.userId;
    // Nothing yet: null, not an error.
    Reply r = http_.Get(Db(refA), a_.idToken);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), nullptr);
    EXPECT_EQ(http_.Get(Db(refA + "/referrals"), a_.idToken).json(), nullptr);

    // The invited player's entry, then the inviter's own status written leaf-wise.
    ASSERT_EQ(
        http_.Put(Db(refA + "/referrals/" + b_.userId), R"({"rewardAvailable":"yes"})", b_.idToken).status,
        200);
    ASSERT_EQ(http_.Put(Db(refA + "/referStatus/claimedReferral"), R"("yes")", a_.idToken).status, 200);

    const Json whole = {{"referrals", {{b_.userId, {{"rewardAvailable", "yes"}}}}},
                        {"referStatus", {{"claimedReferral", "yes"}}}};
    EXPECT_EQ(http_.Get(Db(refA), a_.idToken).json(), whole);
    EXPECT_EQ(http_.Get(Db(refA + "/referrals"), a_.idToken).json(), whole["referrals"]);
    EXPECT_EQ(http_.Get(Db(refA + "/referStatus/claimedReferral"), a_.idToken).json(), "yes");
    EXPECT_EQ(http_.Get(Db(refA + "/referrals/" + b_.userId + "/missing"), a_.idToken).json(), nullptr);

    // Marking the entry paid replaces it; the leaf form and the map form are the same node.
    ASSERT_EQ(
        http_.Put(Db(refA + "/referrals/" + b_.userId), R"({"rewardAvailable":"no"})", a_.idToken).status,
        200);
    EXPECT_EQ(http_.Get(Db(refA + "/referrals/" + b_.userId + "/rewardAvailable"), a_.idToken).json(), "no");

    // B's own subtree is separate from A's.
    EXPECT_EQ(http_.Get(Db("users/RefDb/" + b_.userId), b_.idToken).json(), nullptr);
}

TEST_P(StorageTest, ScoreRowsKeepExactTypesAndAreReplacedWhole) {
    const std::string all = "users/AllTimeScores/" + a_.userId;
    // Beyond 2^53: must stay an exact integer, not become a double.
    ASSERT_EQ(http_.Put(Db(all), R"({"currentCoins":9007199254740993,"firebaseUsername":"Ann"})", a_.idToken)
                  .status,
              200);
    ASSERT_EQ(http_
                  .Put(Db("users/DecUMap3/" + a_.userId), R"({"maxDistance":812,"firebaseUsername":"Ann"})",
                       a_.idToken)
                  .status,
              200);
    ASSERT_EQ(http_
                  .Put(Db("users/AllTimeScores/" + b_.userId),
                       R"({"currentCoins":7,"firebaseUsername":"Bob"})", b_.idToken)
                  .status,
              200);
    Json row = Admin(all);
    ASSERT_TRUE(row["currentCoins"].is_number_integer());
    EXPECT_EQ(row["currentCoins"].get<std::int64_t>(), 9007199254740993LL);
    Json map = Admin("users/DecUMap3/" + a_.userId);
    EXPECT_TRUE(map["maxDistance"].is_number_integer());
    EXPECT_EQ(map, Json({{"maxDistance", 812}, {"firebaseUsername", "Ann"}}));

    // A second write replaces the first, and touches no other row.
    ASSERT_EQ(http_.Put(Db(all), R"({"currentCoins":5,"firebaseUsername":"Ann 2"})", a_.idToken).status, 200);
    EXPECT_EQ(Admin("users/AllTimeScores"),
              Json({{a_.userId, {{"currentCoins", 5}, {"firebaseUsername", "Ann 2"}}},
                    {b_.userId, {{"currentCoins", 7}, {"firebaseUsername", "Bob"}}}}));
}

TEST_P(StorageTest, StateOutlivesTheServerProcess) {
    ASSERT_EQ(
        http_.Put(Db("users/RefDb/" + a_.userId + "/referStatus"), R"({"claimedReferral":"yes"})", a_.idToken)
            .status,
        200);
    ASSERT_EQ(http_.Put(File(a_, "level2.data"), "saved", a_.idToken, "application/octet-stream").status,
              200);
    http_.Disconnect();
    EXPECT_EQ(server_->Stop(), 0) << "clean shutdown on SIGTERM";
    server_ = StartServer();
    ASSERT_NE(server_, nullptr);
    // The same token still works: nothing lived in the old process.
    EXPECT_EQ(http_.Get(Db("users/RefDb/" + a_.userId + "/referStatus"), a_.idToken).json(),
              Json({{"claimedReferral", "yes"}}));
    EXPECT_EQ(http_.Get(File(a_, "level2.data"), a_.idToken).body, "saved");
}

TEST_P(StorageTest, AllNineteenSaveFilesRoundTripAsBytes) {
    std::vector<std::string> names{"newPlayer.data"};
    for (int i = 0; i < 8; ++i) names.push_back("vehicle" + std::to_string(i) + ".data");
    for (int i = 0; i < 5; ++i) names.push_back("character" + std::to_string(i) + ".data");
    for (int i = 0; i < 5; ++i) names.push_back("level" + std::to_string(i) + ".data");
    ASSERT_EQ(names.size(), 19u);

    auto content = [](const std::string& name, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + name.size()) & 0xff));
        return name + std::string(1, '\0') + s;  // every byte value, NUL included
    };
    for (std::size_t k = 0; k < names.size(); ++k) {
        Reply r = http_.Put(File(a_, names[k]), content(names[k], 300 + 97 * k), a_.idToken,
                            "application/octet-stream");
        ASSERT_EQ(r.status, 200) << names[k] << ": " << r.body;
        EXPECT_EQ(r.json()["size"], content(names[k], 300 + 97 * k).size());
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        Reply r = http_.Get(File(a_, names[k]), a_.idToken);
        ASSERT_EQ(r.status, 200) << names[k];
        EXPECT_EQ(r.body, content(names[k], 300 + 97 * k)) << names[k];
        EXPECT_TRUE(r.HasHeader("application/octet-stream")) << r.headers;
        // Another account holds none of them.
        EXPECT_EQ(http_.Get(File(b_, names[k]), b_.idToken).status, 404) << names[k];
    }
    // An upload replaces the file whole: a shorter copy leaves no tail of the longer one.
    ASSERT_EQ(http_.Put(File(a_, "vehicle6.data"), "v2", a_.idToken, "application/octet-stream").status, 200);
    EXPECT_EQ(http_.Get(File(a_, "vehicle6.data"), a_.idToken).body, "v2");
    ASSERT_EQ(http_.Put(File(a_, "vehicle6.data"), "", a_.idToken, "application/octet-stream").status, 200);
    Reply empty = http_.Get(File(a_, "vehicle6.data"), a_.idToken);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
    // B's own copy of the same name is its own.
    ASSERT_EQ(http_.Put(File(b_, "newPlayer.data"), "bob", b_.idToken, "application/octet-stream").status,
              200);
    EXPECT_EQ(http_.Get(File(a_, "newPlayer.data"), a_.idToken).body, content("newPlayer.data", 300));
}

INSTANTIATE_ON_BOTH_BACKENDS(StorageTest);

// Two server processes on one database: nothing that must happen once can happen twice.
class SharedDatabaseTest : public CloudTest {};

TEST_P(SharedDatabaseTest, OneTimeCodesAndFirstWritesHoldAcrossServers) {
    ServerProcess* s1 = StartServer();
    ServerProcess* s2 = StartServer();
    ASSERT_TRUE(s1 && s2);
    Player inviter = NewPlayer(*s1, "Ivy");

    // Stateless: a token from one server works on the other, and data written through one is
    // read through the other.
    ASSERT_EQ(http_
                  .Put(s1->url() + "/db/users/RefDb/" + inviter.userId + "/referStatus.json",
                       R"({"claimedReferral":"yes"})", inviter.idToken)
                  .status,
              200);
    EXPECT_EQ(http_
                  .Get(s2->url() + "/db/users/RefDb/" + inviter.userId + "/referStatus/claimedReferral.json",
                       inviter.idToken)
                  .json(),
              "yes");

    constexpr int kThreads = 8;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // One auth code from server 1, redeemed at once by eight clients over both servers.
        Reply r = http_.Post(s1->url() + "/games/signin",
                             Json{{"accountId", inviter.accountId}, {"secret", inviter.secret}}.dump());
        ASSERT_EQ(r.status, 200);
        const std::string body = Json{{"serverAuthCode", r.json()["serverAuthCode"]}}.dump();
        // An invited player whose entry eight clients try to create at once.
        Player invited = NewPlayer(*s2, "Pat");
        const std::string entry =
            "/db/users/RefDb/" + inviter.userId + "/referrals/" + invited.userId + ".json";

        std::vector<long> redeem(kThreads), create(kThreads);
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                Http http;
                const std::string& url = (t % 2 ? s2 : s1)->url();
                start.arrive_and_wait();
                redeem[t] = http.Post(url + "/auth/signin", body).status;
                start.arrive_and_wait();
                create[t] = http.Put(url + entry, R"({"rewardAvailable":"yes"})", invited.idToken).status;
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(std::count(redeem.begin(), redeem.end(), 200), 1);
        EXPECT_EQ(std::count(redeem.begin(), redeem.end(), 401), kThreads - 1);
        EXPECT_EQ(std::count(create.begin(), create.end(), 200), 1);
        EXPECT_EQ(std::count(create.begin(), create.end(), 403), kThreads - 1);
    }
    Reply referrals =
        http_.Get(s2->url() + "/db/users/RefDb/" + inviter.userId + "/referrals.json", inviter.idToken);
    EXPECT_EQ(referrals.json().size(), static_cast<std::size_t>(kRounds));
    http_.Disconnect();
    EXPECT_EQ(s1->Stop(), 0);
    EXPECT_EQ(s2->Stop(), 0);
}

INSTANTIATE_ON_BOTH_BACKENDS(SharedDatabaseTest);

// A database restart cuts every pooled connection; the server reconnects instead of failing on.
class PostgresRestartTest : public CloudTest {};

TEST_P(PostgresRestartTest, ServerReconnectsAfterTheDatabaseRestarts) {
    ServerProcess* s = StartServer();
    ASSERT_NE(s, nullptr);
    Player p = NewPlayer(*s, "Ann");
    const std::string row = s->url() + "/db/users/AllTimeScores/" + p.userId + ".json";
    const std::string file = s->url() + "/files/user/" + p.userId + "/newPlayer.data";
    ASSERT_EQ(http_.Put(row, R"({"currentCoins":1,"firebaseUsername":"Ann"})", p.idToken).status, 200);

    std::string error;
    bool absent = false;
    PgCluster* cluster = PgEnvironment::Cluster(error, absent);
    ASSERT_NE(cluster, nullptr) << error;
    ASSERT_TRUE(cluster->Restart());

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        Json body = {{"currentCoins", 100 + i}, {"firebaseUsername", "Ann"}};
        Reply r = http_.Put(row, body.dump(), p.idToken);
        ASSERT_EQ(r.status, 200) << r.body;
        ASSERT_EQ(
            http_.Put(file, "profile " + std::to_string(i), p.idToken, "application/octet-stream").status,
            200);
    }
    EXPECT_EQ(http_.Get(file, p.idToken).body, "profile 9");
}

INSTANTIATE_TEST_SUITE_P(Backends, PostgresRestartTest, ::testing::Values(Backend::Postgres), BackendName);

}  // namespace
}  // namespace rov::cloudtest
