/*
 * Gives each server test its own database and lets it launch server processes on it. SetUp turns
 * the backend parameter into dbSpec_, either a file in the test's directory or a new database on a
 * shared PostgreSQL cluster. StartServer writes a config and runs the binary with that spec, so
 * several servers started in one test share the same data. Tests then sign players up and read the
 * tree over HTTP.
 */
#pragma once
// A fixture that runs the suites against a real rovanta-cloud on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "server/harness.h"

namespace rov::cloudtest {

enum class Backend { Sqlite, Postgres };

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Backend.
inline void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

inline std::string CloudBinaryPath() {
    return std::string(ROVANTA_BINARY_DIR) + "/rovanta-cloud";
}

// The same value goes into the server config and into the admin reads, which is why Snapshot is
// let in.
inline const std::string kOperatorToken = "test-operator-token-0123456789";

// One PostgreSQL cluster per test process, started on first use and removed at the end.
class PgEnvironment : public ::testing::Environment {
  public:
    // A null result has two meanings: with absent set the caller should skip, and with absent
    // clear the start failed and the test should fail with the error text.
    static PgCluster* Cluster(std::string& error, bool& absent) {
        std::lock_guard lock(mutex_);
        absent = PgCluster::BinDir().empty();
        if (absent) {
            error =
                "PostgreSQL is not installed (no initdb/pg_ctl under /usr/lib/postgresql); "
                "the PostgreSQL half of this suite is skipped";
            return nullptr;
        }
        // The cluster is stored after a successful start, so a failed start leaves cluster_ null
        // and the next call tries again.
        if (!cluster_) {
            auto c = std::make_unique<PgCluster>();
            if (!c->Start(startError_)) {
                error = startError_;
                return nullptr;
            }
            cluster_ = std::move(c);
        }
        return cluster_.get();
    }
    void TearDown() override {
        std::lock_guard lock(mutex_);
        cluster_.reset();
    }

  private:
    static inline std::mutex mutex_;
    static inline std::unique_ptr<PgCluster> cluster_;
    static inline std::string startError_;
};

// GoogleTest takes ownership of the environment. Being an inline variable, it is registered once
// per program even when several test sources include this header.
inline ::testing::Environment* const kPgEnvironment = ::testing::AddGlobalTestEnvironment(new PgEnvironment);

inline Json DefaultConfig() {
    return Json{{"operatorToken", kOperatorToken},
                {"remoteConfig", {{"version_control_code", "1.2.0"}, {"useDaily", "yes"}}},
                {"workerThreads", 8},
                // The suites register many players from one address; the limit has its own test.
                {"registrationsPerAddress", 1000}};
}

class CloudTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            std::string error;
            bool absent = false;
            PgCluster* cluster = PgEnvironment::Cluster(error, absent);
            // GTEST_SKIP returns from SetUp and the test body does not run, so a machine without
            // PostgreSQL reports a skip instead of a failure.
            if (absent) GTEST_SKIP() << error;
            ASSERT_NE(cluster, nullptr) << error;
            // The databases share one cluster, so the counter keeps their names apart: cloud1,
            // cloud2 and so on.
            static std::atomic<int> counter{0};
            dbSpec_ = cluster->CreateDatabase("cloud" + std::to_string(++counter), error);
            ASSERT_FALSE(dbSpec_.empty()) << error;
        } else {
            dbSpec_ = "sqlite:" + dir_ / "cloud.sqlite";
        }
    }

    // Starts one more server on this test's database; ASSERTs on failure through the returned null.
    ServerProcess* StartServer(const Json& config = DefaultConfig()) {
        // The number of servers already running names the files, so the first one gets
        // config0.json and server0.log.
        const std::string n = std::to_string(servers_.size());
        const std::string configPath = dir_ / ("config" + n + ".json");
        WriteFile(configPath, config.dump());
        auto s = std::make_unique<ServerProcess>();
        std::string error;
        // Port 0 lets the system pick a free port, so tests must take the address from the
        // returned process.
        if (!s->Start(CloudBinaryPath(), {"--listen", "127.0.0.1:0", "--db", dbSpec_, "--config", configPath},
                      dir_ / ("server" + n + ".log"), error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        // Holding the process by unique_ptr keeps earlier returned pointers valid when the vector
        // grows.
        servers_.push_back(std::move(s));
        return servers_.back().get();
    }

    Player NewPlayer(const ServerProcess& s, const std::string& name = "") {
        Player p;
        std::string error = SignUp(http_, s.url(), name, p);
        EXPECT_EQ(error, "");
        return p;
    }

    // The whole database tree, read with the operator token.
    Json Snapshot(const ServerProcess& s) {
        Reply r = http_.Get(s.url() + "/admin/db/.json", kOperatorToken);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }

    // Members are destroyed in reverse order, so the directory object outlives the servers that
    // use files in it.
    TempDir dir_;
    std::string dbSpec_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    Http http_;  // after servers_: closed before they stop
};

#define INSTANTIATE_ON_BOTH_BACKENDS(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, Suite,                                                                           \
        ::testing::Values(::rov::cloudtest::Backend::Sqlite, ::rov::cloudtest::Backend::Postgres), \
        ::rov::cloudtest::BackendName)

}  // namespace rov::cloudtest
