// Load on the cloud backend over loopback: score-row writes and profile uploads from 32 concurrent
// clients, on SQLite, on PostgreSQL, and with two server processes sharing PostgreSQL. A fixed
// number of requests per client, so the run ends by itself; prints throughput and latencies.
// Beside each score-row figure stands its floor, measured in the same run: the same rows written
// straight into the database (SQLite in WAL with synchronous=FULL, writers queued in the process
// as the server queues them; PostgreSQL with fsync on, one connection per client), one
// transaction each with the statements the server runs, and the ratio of the two.
//   bench_cloud_load [--clients N] [--requests N] [--profile-bytes N] [--no-postgres]
// The server binary is found beside this one (or in $ROVANTA_CLOUD_BINARY).
#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <mutex>

#include "../tests/server/harness.h"

namespace {

using namespace rov::cloudtest;

// Times the same score-row writes twice, through the cloud server and directly against its
// database, so that the gap between the two is the server's own cost. main reads the options, then
// per database calls RunSetup for the served figures and SqliteFloor or PostgresFloor for the
// direct ones, and PrintFloor sets them side by side. Served and direct runs go through Measure,
// which gives them the same threads, start and clock. kTables and the index i choose the table and
// value on both sides, so a change to the row pattern in RowLeaves must also be made in RunSetup.
struct Options {
    int clients = 32;
    int requests = 300;  // per client and workload
    std::size_t profileBytes = 4096;
    bool postgres = true;
};

// What one Measure run yields. A default value, with requests 0, stands for a setup that did not
// run, and callers test for it before dividing by seconds.
struct Figures {
    int requests = 0;
    int failures = 0;
    double seconds = 0;
    double p50ms = 0;
    double p99ms = 0;
};

// The environment variable wins; otherwise the path comes from the running executable's own link
// in /proc, so the working directory does not matter.
std::string ServerBinary() {
    if (const char* env = std::getenv("ROVANTA_CLOUD_BINARY")) return env;
    std::error_code ec;
    auto self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "rovanta-cloud").string();
}

// Nearest-rank percentile with p in 0..1: the index is p * (n - 1), rounded. For 9600 samples and
// p = 0.99 that is 9503.01, so v[9503]. nth_element puts just that element in its sorted place,
// which is cheaper than a full sort but leaves v reordered. An empty v gives 0.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Runs `request(client, i)` `requests` times on each of `clients` threads, all starting together.
Figures Measure(int clients, int requests, const std::function<long(Http&, int, int)>& request) {
    // One slot per client, sized before the threads start: a thread writes only at its own index,
    // so no lock is needed, and main reads the slots after the joins.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<int> failures(static_cast<std::size_t>(clients), 0);
    // The extra party is the main thread, so that the clock can start at the moment the clients
    // are let go, with thread creation left out.
    std::barrier start(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Http http;
            auto& mine = latencies[static_cast<std::size_t>(c)];
            // Reserved before the barrier so that the vector does not grow and copy between timed
            // requests.
            mine.reserve(static_cast<std::size_t>(requests));
            start.arrive_and_wait();
            for (int i = 0; i < requests; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                long status = request(http, c, i);
                auto t1 = std::chrono::steady_clock::now();
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                // A failed request keeps its latency sample, so Figures::requests counts attempts
                // and failures is a subset of it.
                if (status != 200) ++failures[static_cast<std::size_t>(c)];
            }
        });
    }
    start.arrive_and_wait();
    auto t0 = std::chrono::steady_clock::now();
    // The elapsed time ends when the slowest client is done, so one straggler lowers the
    // throughput of the whole run.
    for (auto& t : threads) t.join();
    auto t1 = std::chrono::steady_clock::now();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    Figures f;
    f.requests = static_cast<int>(all.size());
    for (int n : failures) f.failures += n;
    f.seconds = std::chrono::duration<double>(t1 - t0).count();
    f.p50ms = Percentile(all, 0.50);
    f.p99ms = Percentile(all, 0.99);
    return f;
}

void Print(const std::string& setup, const std::string& workload, const Figures& f) {
    std::printf("%-34s %-16s %7d req %6d fail %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms\n", setup.c_str(),
                workload.c_str(), f.requests, f.failures, f.requests / f.seconds, f.p50ms, f.p99ms);
    std::fflush(stdout);
}

// The order matters: the first two tables take currentCoins and the other five maxDistance, which
// the test i % 7 < 2 relies on here and in RunSetup.
const char* const kTables[] = {"AllTimeScores", "DecUScores", "DecUMap1", "DecUMap2",
                               "DecUMap3",      "DecUMap4",   "DecUMap5"};

// The leaves of client c's i-th score row, as the server stores them.
std::vector<std::pair<std::string, std::string>> RowLeaves(int c, int i, std::string& row) {
    // Fills `row` with the parent path and returns its two leaves. For c = 3 and i = 8, 8 % 7 = 1
    // gives users/DecUScores/load-user-3 with currentCoins 1008 and firebaseUsername "Load 3". The
    // values are JSON text, which is why the name carries its own quotes.
    const bool coins = i % 7 < 2;
    row = std::string("users/") + kTables[i % 7] + "/load-user-" + std::to_string(c);
    return {{row + (coins ? "/currentCoins" : "/maxDistance"), std::to_string(1000 + i)},
            {row + "/firebaseUsername", "\"Load " + std::to_string(c) + "\""}};
}

void PrintFloor(const std::string& setup, const Figures& floor, const Figures& served) {
    // The two ratios are turned opposite ways so that above 1 means the server costs something in
    // both: a floor of 5000 writes/s against 2000 served prints 2.50x. The caller must pass served
    // figures with requests above 0. The small minimum under the p99 ratio avoids a division by
    // zero.
    const double fw = floor.requests / floor.seconds, sw = served.requests / served.seconds;
    std::printf("%-34s %-16s %7d req %6d fail %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms\n", setup.c_str(),
                "floor (direct)", floor.requests, floor.failures, fw, floor.p50ms, floor.p99ms);
    std::printf("%-34s %-16s writes/s floor/served %.2fx   p99 served/floor %.2fx\n", setup.c_str(), "ratio",
                fw / sw, served.p99ms / std::max(floor.p99ms, 1e-3));
    std::fflush(stdout);
}

bool SqliteExec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Score rows straight into a fresh SQLite file.
Figures SqliteFloor(const std::string& path, int clients, int requests) {
    // A separate connection creates the table before the clients connect, so they find it in
    // place. WAL mode is stored in the database file and outlives this connection.
    sqlite3* setup = nullptr;
    sqlite3_open(path.c_str(), &setup);
    SqliteExec(setup, "PRAGMA journal_mode=WAL");
    SqliteExec(setup, "CREATE TABLE IF NOT EXISTS db_nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL)");
    sqlite3_close(setup);
    std::vector<sqlite3*> conns(static_cast<std::size_t>(clients));
    // Opened before Measure, so connecting is not timed. The busy timeout and synchronous belong
    // to a connection, not to the file, and have to be set on each one.
    for (auto& db : conns) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_busy_timeout(db, 10000);
        SqliteExec(db, "PRAGMA journal_mode=WAL");
        SqliteExec(db, "PRAGMA synchronous=FULL");
    }
    // SQLite admits one writer at a time. Waiting on this mutex happens inside the timed request,
    // so the queueing shows in the latencies.
    std::mutex writer;
    Figures f = Measure(clients, requests, [&](Http&, int c, int i) -> long {
        sqlite3* db = conns[static_cast<std::size_t>(c)];
        std::string row;
        auto leaves = RowLeaves(c, i, row);
        std::lock_guard lock(writer);
        // IMMEDIATE takes the write lock at once instead of at the first DELETE, so a lock
        // conflict shows up here, before work is done.
        bool ok = SqliteExec(db, "BEGIN IMMEDIATE");
        // Prepares, binds, runs and finalizes one statement. SQLITE_TRANSIENT makes SQLite copy
        // the text, and the result of the step is kept before the statement is destroyed.
        auto run = [&](const char* sql, std::initializer_list<std::string> binds) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
            int k = 1;
            for (const auto& b : binds) sqlite3_bind_text(st, k++, b.c_str(), -1, SQLITE_TRANSIENT);
            bool done = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_finalize(st);
            return done;
        };
        // Removes the row and what lies below it. '0' is the character right after '/', so the
        // range from row/ up to row0 holds exactly the paths that start with row/:
        // load-user-3/maxDistance is inside it, load-user-30 is not.
        ok = ok && run("DELETE FROM db_nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
                       {row, row + "/", row + "0"});
        // This and the next DELETE clear values stored at the two parent paths, for example users
        // and users/DecUMap1, so that no parent keeps a value of its own once it has children.
        ok = ok && run("DELETE FROM db_nodes WHERE path = ?1", {std::string("users")});
        ok = ok && run("DELETE FROM db_nodes WHERE path = ?1", {row.substr(0, row.rfind('/'))});
        for (const auto& [p, v] : leaves)
            ok = ok && run("INSERT INTO db_nodes(path, value) VALUES(?1, ?2)", {p, v});
        // The COMMIT or ROLLBACK has to run in both cases, so it stands before `&& ok`; the
        // trailing ok keeps a successful ROLLBACK from being reported as 200.
        ok = SqliteExec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
        return ok ? 200 : 500;
    });
    for (auto* db : conns) sqlite3_close(db);
    return f;
}

// Score rows straight into a PostgreSQL database, one connection per client.
Figures PostgresFloor(const std::string& conninfo, int clients, int requests) {
    std::vector<PGconn*> conns(static_cast<std::size_t>(clients));
    for (auto& c : conns) c = PQconnectdb(conninfo.c_str());
    // The "C" collation compares bytes, which the subtree range in the DELETE below needs; a
    // language collation may order '/' and '0' differently. The first connection exists because
    // main allows no fewer than 1 client.
    PQclear(PQexec(
        conns[0],
        "CREATE TABLE IF NOT EXISTS db_nodes(path TEXT COLLATE \"C\" PRIMARY KEY, value TEXT NOT NULL)"));
    Figures f = Measure(clients, requests, [&](Http&, int c, int i) -> long {
        PGconn* db = conns[static_cast<std::size_t>(c)];
        std::string row;
        auto leaves = RowLeaves(c, i, row);
        // The strings are taken by value, so the pointers in `values` stay valid for the call. The
        // null arguments leave the parameter types to the server and mark the values as text.
        auto run = [&](const char* sql, std::vector<std::string> binds) {
            std::vector<const char*> values;
            for (const auto& b : binds) values.push_back(b.c_str());
            PGresult* r = PQexecParams(db, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
            return ok;
        };
        bool ok = run("BEGIN", {});
        // One statement does the work of the three SQLite deletes and saves round trips. The
        // fourth parameter is an array literal such as {users,users/DecUMap1}; the table names
        // hold no commas or braces, so it needs no quoting.
        ok = ok && run("DELETE FROM db_nodes WHERE path = $1 OR (path >= $2 AND path < $3) OR path = "
                       "ANY($4::text[])",
                       {row, row + "/", row + "0", "{users," + row.substr(0, row.rfind('/')) + "}"});
        ok = ok && run("INSERT INTO db_nodes(path, value) VALUES ($1, $2), ($3, $4)",
                       {leaves[0].first, leaves[0].second, leaves[1].first, leaves[1].second});
        // A failed statement leaves the connection in an aborted transaction that refuses further
        // commands, so it must be ended here or the client's later requests would fail too.
        ok = run(ok ? "COMMIT" : "ROLLBACK", {}) && ok;
        return ok ? 200 : 500;
    });
    for (auto* c : conns) PQfinish(c);
    return f;
}

// Returns the score-row figures of the setup (requests 0 when it did not run).
Figures RunSetup(const std::string& name, const std::string& db, int servers, const Options& o,
                 TempDir& dir) {
    // Registrations come from one address here, far beyond the limit meant for players.
    // ROVANTA_LOAD_CONFIG replaces the config (e.g. to compare with an older server).
    const char* config = std::getenv("ROVANTA_LOAD_CONFIG");
    // Must be on disk before the servers start, since they receive its path on the command line.
    WriteFile(dir / "config.json",
              config ? config : R"({"workerThreads": 40, "registrationsPerAddress": 0})");
    std::vector<std::unique_ptr<ServerProcess>> procs;
    // Port 0 lets the system pick a free port, so several servers can run side by side; the
    // clients learn the address from url(). They share `db` and the config but log to separate
    // files.
    for (int i = 0; i < servers; ++i) {
        auto s = std::make_unique<ServerProcess>();
        std::string error;
        if (!s->Start(ServerBinary(),
                      {"--listen", "127.0.0.1:0", "--db", db, "--config", dir / "config.json"},
                      dir / ("server" + std::to_string(i) + ".log"), error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return {};
        }
        procs.push_back(std::move(s));
    }
    // One signed-in player per client, each using "its" server.
    std::vector<Player> players(static_cast<std::size_t>(o.clients));
    {
        Http http;
        // Client c belongs to server c % n: with two servers, even clients use the first and odd
        // ones the second. A failed sign-up ends the setup with empty figures.
        for (int c = 0; c < o.clients; ++c) {
            std::string error = SignUp(http, procs[static_cast<std::size_t>(c) % procs.size()]->url(),
                                       "Load " + std::to_string(c), players[static_cast<std::size_t>(c)]);
            if (!error.empty()) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
                return {};
            }
        }
    }
    // The same mapping as at sign-up, so a player keeps talking to the server that registered it.
    auto url = [&](int c) { return procs[static_cast<std::size_t>(c) % procs.size()]->url(); };

    Figures rows = Measure(o.clients, o.requests, [&](Http& http, int c, int i) {
        const Player& p = players[static_cast<std::size_t>(c)];
        const std::string table = kTables[i % 7];
        const bool coins = i % 7 < 2;
        Json row = {{coins ? "currentCoins" : "maxDistance", 1000 + i}, {"firebaseUsername", p.displayName}};
        return http.Put(url(c) + "/db/users/" + table + "/" + p.userId + ".json", row.dump(), p.idToken)
            .status;
    });
    Print(name, "score rows", rows);

    // The fixed seed gives the same bytes on every run, and random bytes leave nothing for
    // compression to gain. The threads share this one buffer and only read it.
    std::mt19937 rng(7);
    std::string profile(o.profileBytes, '\0');
    for (auto& ch : profile) ch = static_cast<char>(rng() & 0xff);
    Figures uploads = Measure(o.clients, o.requests, [&](Http& http, int c, int) {
        const Player& p = players[static_cast<std::size_t>(c)];
        return http
            .Put(url(c) + "/files/user/" + p.userId + "/newPlayer.data", profile, p.idToken,
                 "application/octet-stream")
            .status;
    });
    Print(name, "profile uploads", uploads);
    // Only the score rows are returned, because the direct runs have no counterpart to the
    // uploads.
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read it as an option. A
        // missing or non-numeric value becomes 0, which a lower bound of 1 turns into an error
        // message and exit code 2.
        auto number = [&](long lo, long hi) {
            long v = (i + 1 < argc) ? std::strtol(argv[++i], nullptr, 10) : 0;
            if (v < lo || v > hi) {
                std::fprintf(stderr, "%s must be %ld..%ld\n", a.c_str(), lo, hi);
                std::exit(2);
            }
            return v;
        };
        if (a == "--clients") {
            o.clients = static_cast<int>(number(1, 256));
        } else if (a == "--requests") {
            o.requests = static_cast<int>(number(1, 100000));
        } else if (a == "--profile-bytes") {
            o.profileBytes = static_cast<std::size_t>(number(0, 65536));
        } else if (a == "--no-postgres") {
            o.postgres = false;
        } else {
            std::fprintf(
                stderr,
                "usage: bench_cloud_load [--clients N] [--requests N] [--profile-bytes N] [--no-postgres]\n");
            return 2;
        }
    }
    // libcurl's global set-up belongs before the client threads exist, so it is done once here and
    // not in Measure.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::printf("rovanta-cloud load: %d clients x %d requests per workload, profile %zu bytes, loopback\n",
                o.clients, o.requests, o.profileBytes);
    bool ok = true;
    {
        TempDir dir("rovanta-load");
        const std::string name = "SQLite (WAL, synchronous=FULL)";
        Figures served = RunSetup(name, "sqlite:" + dir / "load.sqlite", 1, o, dir);
        // The exit code says whether the setups ran; failed requests appear only in the printed
        // fail column.
        ok = served.requests > 0 && ok;
        Figures floor = SqliteFloor(dir / "floor.sqlite", o.clients, o.requests);
        if (served.requests > 0) PrintFloor(name, floor, served);
    }
    if (o.postgres) {
        PgCluster cluster;
        std::string error;
        // fsync stays on: the figures are for a database that keeps what it acknowledged.
        if (!cluster.Start(error, /*durable=*/true)) {
            // A machine without a working PostgreSQL still gets its SQLite figures, and the exit
            // code then depends on those alone.
            std::fprintf(stderr, "PostgreSQL skipped: %s\n", error.c_str());
            return ok ? 0 : 1;
        }
        std::string floorDb = cluster.CreateDatabase("floor", error);
        // Measured once and set against both server counts. If its database could not be created
        // the figures stay empty and the ratio lines are left out.
        Figures floor = floorDb.empty() ? Figures{} : PostgresFloor(floorDb, o.clients, o.requests);
        double oneServer = 0;
        // One server has to come first: its rate is the base of the scaling line, so 3000 and then
        // 4500 writes/s print 1.50x. If that pass did not run, oneServer stays 0 and the line is
        // skipped. Each pass gets a database of its own, so the second does not start with the
        // first one's rows.
        for (int servers : {1, 2}) {
            TempDir dir("rovanta-load");
            std::string db = cluster.CreateDatabase("load" + std::to_string(servers), error);
            if (db.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            const std::string name =
                servers == 1 ? "PostgreSQL, 1 server" : "PostgreSQL, 2 servers sharing it";
            Figures served = RunSetup(name, db, servers, o, dir);
            ok = served.requests > 0 && ok;
            if (served.requests == 0) continue;
            if (floor.requests > 0) PrintFloor(name, floor, served);
            const double rate = served.requests / served.seconds;
            if (servers == 1)
                oneServer = rate;
            else if (oneServer > 0)
                std::printf("%-34s %-16s 2 servers / 1 server %.2fx (%u cores)\n", "PostgreSQL", "scaling",
                            rate / oneServer, std::thread::hardware_concurrency());
        }
    }
    curl_global_cleanup();
    return ok ? 0 : 1;
}
