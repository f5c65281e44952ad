// The shared store: PostgreSQL through libpq. Several server processes may use one database at
// once; everything that must happen once (auth codes, create-if-absent entries) is decided by the
// database inside one transaction, never by a server's memory.
#include <libpq-fe.h>

#include <cstring>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "crypto.h"
#include "pool.h"
#include "storage.h"
#include "tree.h"

namespace rov::cloud {

namespace {

// Runs at every start, so each statement must tolerate objects that already exist. COLLATE "C" on
// db_nodes.path makes comparison go byte by byte; the range conditions in DbRead, Clear and
// Occupied depend on that, and a language collation could put other keys between the bounds.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  account_id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, user_id TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS auth_codes(
  code_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(account_id),
  expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS auth_codes_expiry ON auth_codes(expires_at);
CREATE TABLE IF NOT EXISTS tokens(
  token_hash TEXT PRIMARY KEY, kind INTEGER NOT NULL, account_id TEXT NOT NULL REFERENCES accounts(account_id),
  expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS achievements(
  account_id TEXT NOT NULL REFERENCES accounts(account_id), achievement_id TEXT NOT NULL,
  unlocked_at BIGINT NOT NULL, PRIMARY KEY(account_id, achievement_id));
CREATE TABLE IF NOT EXISTS db_nodes(path TEXT COLLATE "C" PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS files(
  user_id TEXT NOT NULL, name TEXT NOT NULL, data BYTEA NOT NULL, updated_at BIGINT NOT NULL,
  PRIMARY KEY(user_id, name));
CREATE TABLE IF NOT EXISTS analytics(
  id BIGSERIAL PRIMARY KEY, at BIGINT NOT NULL, user_id TEXT, name TEXT NOT NULL, parameters TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL";

// Key of the session lock that serialises schema creation between servers starting together
// (two-int form, a key space apart from the path locks below).
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7262, 1)";
// Must run on the connection that took the lock, because a session-level advisory lock belongs to
// its session and outlasts transactions.
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7262, 1)";

// A failed statement, as opposed to a failed connection attempt, which throws plain StorageError.
// Run and Transaction catch only this type. sqlstate is empty when the failure came with no code.
struct PgError : StorageError {
    PgError(const std::string& what, std::string state) : StorageError(what), sqlstate(std::move(state)) {}
    std::string sqlstate;
};

struct Param {
    std::string value;
    bool binary = false;
    bool null = false;
};

Param Text(std::string v) {
    return {std::move(v)};
}
Param Int(std::int64_t v) {
    return {std::to_string(v)};
}
// Binary format carries zero bytes, which would end a text-format parameter early.
Param Bytes(std::string v) {
    return {std::move(v), true};
}
// An empty string is stored as NULL; RecentAnalytics turns it back into an empty string.
Param NullableText(std::string v) {
    bool null = v.empty();
    return {std::move(v), false, null};
}

// Sole owner of a PGresult. A moved-from Result holds nullptr, which PQclear accepts.
class Result {
  public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    // The explicit length keeps zero bytes in binary results. SQL NULL also comes back as an empty
    // string; IsNull tells them apart.
    std::string Get(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
    }
    bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::int64_t GetInt(int row, int col) const { return std::stoll(Get(row, col)); }
    int Affected() const {
        const char* n = PQcmdTuples(r_);
        return (n && *n) ? std::atoi(n) : 0;
    }

  private:
    PGresult* r_;
};

class Connection {
  public:
    explicit Connection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        // PQconnectdb returns an object even when connecting fails; it holds the message, which
        // has to be copied before PQfinish frees it.
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
            throw StorageError(fmt::format("cannot connect to PostgreSQL: {}", msg));
        }
        // Keeps libpq from printing the notices that CREATE ... IF NOT EXISTS raises for existing
        // tables to standard error.
        Exec("SET client_min_messages = warning");
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // This is the last state libpq knows of, so ask after a statement has failed; an idle
    // connection cut by the server still looks fine.
    bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }

    // PQexec takes several statements in one string, which kSchema needs; PQexecParams allows only
    // one.
    Result Exec(const char* sql) { return Check(PQexec(conn_, sql)); }

    Result Exec(const std::string& sql, const std::vector<Param>& params, bool binaryResult = false) {
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size());
        std::vector<int> formats(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            // The arrays point into params, which must stay alive during the call. libpq uses
            // lengths only for binary values and reads text up to its terminating zero.
            values[i] = params[i].null ? nullptr : params[i].value.data();
            lengths[i] = static_cast<int>(params[i].value.size());
            formats[i] = params[i].binary ? 1 : 0;
        }
        return Check(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                                  lengths.data(), formats.data(), binaryResult ? 1 : 0));
    }

  private:
    // Takes ownership of r on both paths: success moves it into a Result, failure copies the
    // message and SQLSTATE out before PQclear frees them. A null r counts as a failure, and then
    // the message comes from the connection.
    Result Check(PGresult* r) {
        auto status = PQresultStatus(r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        std::string code = state ? state : "";
        PQclear(r);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        throw PgError(fmt::format("PostgreSQL: {}", msg), code);
    }
    PGconn* conn_;
};

// 64-bit FNV-1a of a path: the key of its advisory lock.
std::int64_t PathLockKey(const std::string& path) {
    // Servers sharing a database must compute the same key for a path, so changing this function
    // while older servers still run would break their mutual exclusion. Two paths that happen to
    // share a key merely wait for each other without need.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    std::int64_t out;
    std::memcpy(&out, &h, sizeof out);
    return out;
}

// Run serves the methods whose statements can stand alone; the three db_nodes writers use
// Transaction, because they lock, look and write in several statements. No rows are cached here,
// so servers on one database see each other's commits.
class PostgresStorage final : public Storage {
  public:
    PostgresStorage(std::string conninfo, std::size_t maxConnections)
        : conninfo_(std::move(conninfo)),
          pool_([this] { return std::make_unique<Connection>(conninfo_); }, maxConnections) {
        // Connecting here makes a bad conninfo fail in the constructor. One lease covers lock,
        // schema and unlock, since all three must use the same session.
        auto c = pool_.Acquire();
        c->Exec(kSchemaLock);
        try {
            c->Exec(kSchema);
        } catch (...) {
            c->Exec(kSchemaUnlock);
            throw;
        }
        // Without this the pooled connection would keep the lock, and the next server to start
        // would wait on it.
        c->Exec(kSchemaUnlock);
    }

    bool CreateAccount(const Account& a, const std::string& secretHash, Millis now) override {
        return Run([&](Connection& c) {
            // ON CONFLICT without a target covers both unique columns, so a taken account_id or
            // user_id gives zero affected rows and false.
            return c.Exec(
                        "INSERT INTO accounts(account_id, secret_hash, user_id, display_name, created_at) "
                        "VALUES($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING",
                        {Text(a.accountId), Text(secretHash), Text(a.userId), Text(a.displayName), Int(now)})
                       .Affected() == 1;
        });
    }

    std::optional<Account> CheckSecret(const std::string& accountId, const std::string& secretHash) override {
        return Run([&](Connection& c) -> std::optional<Account> {
            auto r = c.Exec("SELECT user_id, display_name, secret_hash FROM accounts WHERE account_id = $1",
                            {Text(accountId)});
            if (r.Rows() == 0 || !ConstantTimeEquals(r.Get(0, 2), secretHash)) return std::nullopt;
            return Account{accountId, r.Get(0, 0), r.Get(0, 1)};
        });
    }

    bool UserExists(const std::string& userId) override {
        return Run([&](Connection& c) {
            return c.Exec("SELECT 1 FROM accounts WHERE user_id = $1", {Text(userId)}).Rows() > 0;
        });
    }

    void StoreAuthCode(const std::string& codeHash, const std::string& accountId, Millis expiresAt) override {
        Run([&](Connection& c) {
            c.Exec("INSERT INTO auth_codes(code_hash, account_id, expires_at) VALUES($1, $2, $3)",
                   {Text(codeHash), Text(accountId), Int(expiresAt)});
            return 0;
        });
    }

    std::optional<Account> RedeemAuthCode(const std::string& codeHash, Millis now) override {
        // The DELETE takes the row lock: a second server redeeming the same code waits, then finds
        // the row gone.
        return Run([&](Connection& c) -> std::optional<Account> {
            // Deleting the code and reading the account in one statement makes the code single-use
            // without a transaction block. The limit is strict: a code with expires_at 1000 is
            // refused at now = 1000, the same moment from which PurgeExpired deletes it. An
            // expired code is not removed here but left for the purge.
            auto r = c.Exec(
                "WITH used AS (DELETE FROM auth_codes WHERE code_hash = $1 AND expires_at > $2 RETURNING "
                "account_id) "
                "SELECT a.account_id, a.user_id, a.display_name FROM accounts a JOIN used u "
                "ON a.account_id = u.account_id",
                {Text(codeHash), Int(now)});
            if (r.Rows() == 0) return std::nullopt;
            return Account{r.Get(0, 0), r.Get(0, 1), r.Get(0, 2)};
        });
    }

    void StoreToken(const std::string& tokenHash, TokenKind kind, const std::string& accountId,
                    Millis expiresAt) override {
        Run([&](Connection& c) {
            // The numeric value of kind is stored, so renumbering TokenKind would change the
            // meaning of existing rows.
            c.Exec("INSERT INTO tokens(token_hash, kind, account_id, expires_at) VALUES($1, $2, $3, $4)",
                   {Text(tokenHash), Int(static_cast<int>(kind)), Text(accountId), Int(expiresAt)});
            return 0;
        });
    }

    std::optional<Account> CheckToken(const std::string& tokenHash, TokenKind kind, Millis now) override {
        return Run([&](Connection& c) -> std::optional<Account> {
            // kind is part of the match, so a token of one kind does not pass as another.
            auto r = c.Exec(
                "SELECT a.account_id, a.user_id, a.display_name FROM tokens t JOIN accounts a "
                "ON a.account_id = t.account_id WHERE t.token_hash = $1 AND t.kind = $2 AND t.expires_at > "
                "$3",
                {Text(tokenHash), Int(static_cast<int>(kind)), Int(now)});
            if (r.Rows() == 0) return std::nullopt;
            return Account{r.Get(0, 0), r.Get(0, 1), r.Get(0, 2)};
        });
    }

    void PurgeExpired(Millis now) override {
        Run([&](Connection& c) {
            // The two deletes commit separately. If the second fails, nothing is lost: expired
            // rows no longer match in RedeemAuthCode or CheckToken, and a later purge removes
            // them.
            c.Exec("DELETE FROM auth_codes WHERE expires_at <= $1", {Int(now)});
            c.Exec("DELETE FROM tokens WHERE expires_at <= $1", {Int(now)});
            return 0;
        });
    }

    bool UnlockAchievement(const std::string& accountId, const std::string& achievementId,
                           Millis now) override {
        return Run([&](Connection& c) {
            // A repeat unlock changes nothing, keeps the first unlocked_at and returns false.
            return c.Exec(
                        "INSERT INTO achievements(account_id, achievement_id, unlocked_at) VALUES($1, $2, "
                        "$3) "
                        "ON CONFLICT DO NOTHING",
                        {Text(accountId), Text(achievementId), Int(now)})
                       .Affected() == 1;
        });
    }

    std::vector<std::pair<std::string, Millis>> Achievements(const std::string& accountId) override {
        return Run([&](Connection& c) {
            auto r = c.Exec(
                "SELECT achievement_id, unlocked_at FROM achievements WHERE account_id = $1 "
                "ORDER BY unlocked_at, achievement_id",
                {Text(accountId)});
            std::vector<std::pair<std::string, Millis>> out;
            out.reserve(static_cast<std::size_t>(r.Rows()));
            for (int i = 0; i < r.Rows(); ++i) out.emplace_back(r.Get(i, 0), r.GetInt(i, 1));
            return out;
        });
    }

    std::vector<DbLeaf> DbRead(const std::string& path) override {
        return Run([&](Connection& c) {
            // An empty path reads the whole tree. Otherwise the result is the leaf at path itself
            // plus those in the half-open range below it. One statement reads one snapshot, so a
            // concurrent DbReplace shows up either whole or not at all.
            auto r =
                path.empty()
                    ? c.Exec("SELECT path, value FROM db_nodes ORDER BY path", {})
                    : c.Exec(
                          "SELECT path, value FROM db_nodes WHERE path = $1 OR (path >= $2 AND path < $3) "
                          "ORDER BY path",
                          {Text(path), Text(tree::BelowLow(path)), Text(tree::BelowHigh(path))});
            std::vector<DbLeaf> out;
            out.reserve(static_cast<std::size_t>(r.Rows()));
            for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Get(i, 0), r.Get(i, 1)});
            return out;
        });
    }

    void DbReplace(const std::string& path, const std::vector<DbLeaf>& leaves) override {
        // Empty leaves turn this into a deletion.
        Transaction([&](Connection& c) {
            LockPath(c, path);
            Clear(c, path);
            Insert(c, leaves);
            // Transaction keeps the callback's result in a variable, so the callback must return a
            // value.
            return true;
        });
    }

    bool DbCreateIfAbsent(const std::string& path, const std::vector<DbLeaf>& leaves) override {
        return Transaction([&](Connection& c) {
            LockPath(c, path);
            // The lock makes the check and the insert one step; without it two servers could both
            // find the path free. Returning false still goes through COMMIT, which releases the
            // lock with nothing written.
            if (Occupied(c, path)) return false;
            Insert(c, leaves);
            return true;
        });
    }

    ReferralResult DbCreateReferral(const std::string& path, const std::vector<DbLeaf>& leaves,
                                    const DbLeaf& claim) override {
        return Transaction([&](Connection& c) {
            // The record first, then the entry: every referral write takes them in this order.
            LockPath(c, claim.path);
            LockPath(c, path);
            auto r = c.Exec("SELECT value FROM db_nodes WHERE path = $1", {Text(claim.path)});
            // The first value stored at claim.path wins: a different one refuses the referral, an
            // equal one allows further entries. In the second case the claim is not inserted
            // again, as its path is the primary key.
            const bool claimed = r.Rows() > 0;
            if (claimed && r.Get(0, 0) != claim.value) return ReferralResult::ReferredElsewhere;
            if (Occupied(c, path)) return ReferralResult::EntryExists;
            Insert(c, leaves);
            if (!claimed) Insert(c, {claim});
            return ReferralResult::Created;
        });
    }

    void PutFile(const std::string& userId, const std::string& name, const std::string& bytes,
                 Millis now) override {
        Run([&](Connection& c) {
            c.Exec(
                "INSERT INTO files(user_id, name, data, updated_at) VALUES($1, $2, $3, $4) "
                "ON CONFLICT(user_id, name) DO UPDATE SET data = EXCLUDED.data, updated_at = "
                "EXCLUDED.updated_at",
                {Text(userId), Text(name), Bytes(bytes), Int(now)});
            return 0;
        });
    }

    std::optional<std::string> GetFile(const std::string& userId, const std::string& name) override {
        return Run([&](Connection& c) -> std::optional<std::string> {
            // In text format the server would send BYTEA as escaped text. An empty file gives an
            // empty string, a missing one nullopt.
            auto r =
                c.Exec("SELECT data FROM files WHERE user_id = $1 AND name = $2", {Text(userId), Text(name)},
                       /*binaryResult=*/true);
            if (r.Rows() == 0) return std::nullopt;
            return r.Get(0, 0);
        });
    }

    void AddAnalytics(const AnalyticsEvent& e) override {
        Run([&](Connection& c) {
            c.Exec("INSERT INTO analytics(at, user_id, name, parameters) VALUES($1, $2, $3, $4)",
                   {Int(e.at), NullableText(e.userId), Text(e.name), Text(e.parameters)});
            return 0;
        });
    }

    std::vector<AnalyticsEvent> RecentAnalytics(std::size_t limit) override {
        return Run([&](Connection& c) {
            auto r =
                c.Exec("SELECT id, at, user_id, name, parameters FROM analytics ORDER BY id DESC LIMIT $1",
                       {Int(static_cast<std::int64_t>(limit))});
            std::vector<AnalyticsEvent> out;
            out.reserve(static_cast<std::size_t>(r.Rows()));
            for (int i = 0; i < r.Rows(); ++i) {
                out.push_back({r.GetInt(i, 0), r.GetInt(i, 1), r.IsNull(i, 2) ? std::string() : r.Get(i, 2),
                               r.Get(i, 3), r.Get(i, 4)});
            }
            return out;
        });
    }

    std::optional<std::string> GetSetting(const std::string& key) override {
        return Run([&](Connection& c) -> std::optional<std::string> {
            auto r = c.Exec("SELECT value FROM settings WHERE key = $1", {Text(key)});
            if (r.Rows() == 0) return std::nullopt;
            return r.Get(0, 0);
        });
    }

    void SetSetting(const std::string& key, const std::string& value) override {
        Run([&](Connection& c) {
            c.Exec(
                "INSERT INTO settings(key, value) VALUES($1, $2) "
                "ON CONFLICT(key) DO UPDATE SET value = EXCLUDED.value",
                {Text(key), Text(value)});
            return 0;
        });
    }

  private:
    // One statement (or a few that need no atomicity) on a pooled connection; a connection lost
    // since its last use is replaced once.
    template <class F>
    auto Run(F&& f) -> decltype(f(std::declval<Connection&>())) {
        for (int attempt = 0;; ++attempt) {
            auto c = pool_.Acquire();
            try {
                return f(*c);
            } catch (const PgError&) {
                // An SQL error on a live connection is passed on at once. After a lost connection
                // the lease ends with this iteration, before the next Acquire, so even a pool of
                // one has a free slot for the replacement.
                if (c->Ok() || attempt > 0) throw;
                c.MarkBroken();
            }
        }
    }

    // A transaction, retried when PostgreSQL aborts it for a serialisation failure or deadlock.
    template <class F>
    auto Transaction(F&& f) -> decltype(f(std::declval<Connection&>())) {
        // f can run up to five times, each time in a new transaction, so it must not carry results
        // of an earlier attempt over in captured variables.
        for (int attempt = 0;; ++attempt) {
            auto c = pool_.Acquire();
            try {
                c->Exec("BEGIN");
                auto result = f(*c);
                c->Exec("COMMIT");
                return result;
            } catch (const PgError& e) {
                if (!c->Ok()) {
                    c.MarkBroken();
                    if (attempt == 0) continue;
                    throw;
                }
                // After an error PostgreSQL refuses further statements until ROLLBACK, which also
                // releases the path locks. If that fails, the connection must not go back to the
                // pool in the middle of a transaction.
                try {
                    c->Exec("ROLLBACK");
                } catch (const PgError&) {
                    c.MarkBroken();
                }
                bool retry = e.sqlstate == "40001" || e.sqlstate == "40P01";
                // Attempts count from 0, so a deadlock on attempt 3 is retried and one on attempt
                // 4 is thrown.
                if (!retry || attempt >= 4) throw;
            }
        }
    }

    // Hierarchical locks: shared on every ancestor, exclusive on the path itself. Two writes
    // conflict exactly when one path is at or below the other, and then they run one after the
    // other. Taken root first, so that they cannot deadlock.
    static void LockPath(Connection& c, const std::string& path) {
        // These locks last until COMMIT or ROLLBACK, so this has to run inside Transaction; under
        // Run they would be gone when the statement ended. It must also stay a statement of its
        // own: at PostgreSQL's default isolation level the next statement takes a new snapshot and
        // sees what the previous holder committed.
        std::vector<Param> params;
        std::string sql = "SELECT ";
        auto ancestors = tree::Ancestors(path);
        for (const auto& a : ancestors) {
            params.push_back(Int(PathLockKey(a)));
            // Numbering follows the parameter count: two ancestors take $1 and $2 shared, and the
            // path itself takes $3 exclusively.
            sql += fmt::format("pg_advisory_xact_lock_shared(${}::bigint), ", params.size());
        }
        params.push_back(Int(PathLockKey(path)));
        sql += fmt::format("pg_advisory_xact_lock(${}::bigint)", params.size());
        c.Exec(sql, params);
    }

    static void Clear(Connection& c, const std::string& path) {
        if (path.empty()) {
            c.Exec("DELETE FROM db_nodes");
            return;
        }
        // Besides the path and everything below it, this removes a leaf stored at an ancestor, so
        // that no node holds both a value and children.
        c.Exec(
            "DELETE FROM db_nodes WHERE path = $1 OR (path >= $2 AND path < $3) OR path = ANY($4::text[])",
            {Text(path), Text(tree::BelowLow(path)), Text(tree::BelowHigh(path)), Text(ArrayLiteral(path))});
    }

    static bool Occupied(Connection& c, const std::string& path) {
        if (path.empty()) return c.Exec("SELECT 1 FROM db_nodes LIMIT 1").Rows() > 0;
        // The conditions match those in Clear: whatever a replace would delete counts as occupied
        // here.
        return c.Exec(
                    "SELECT 1 FROM db_nodes WHERE path = $1 OR (path >= $2 AND path < $3) "
                    "OR path = ANY($4::text[]) LIMIT 1",
                    {Text(path), Text(tree::BelowLow(path)), Text(tree::BelowHigh(path)),
                     Text(ArrayLiteral(path))})
                   .Rows() > 0;
    }

    // The ancestors of `path` as a text[] literal. Path segments hold only [A-Za-z0-9_.-], but
    // quote them anyway.
    static std::string ArrayLiteral(const std::string& path) {
        // Ancestors x and y give {"x","y"}; no ancestors give {}, which = ANY never matches. The
        // quotes also keep an element that reads NULL from becoming a null.
        std::string out = "{";
        bool first = true;
        for (const auto& a : tree::Ancestors(path)) {
            if (!first) out += ",";
            first = false;
            out += '"';
            for (char ch : a) {
                if (ch == '"' || ch == '\\') out += '\\';
                out += ch;
            }
            out += '"';
        }
        return out + "}";
    }

    static void Insert(Connection& c, const std::vector<DbLeaf>& leaves) {
        // VALUES with no rows is a syntax error.
        if (leaves.empty()) return;
        std::string sql = "INSERT INTO db_nodes(path, value) VALUES ";
        std::vector<Param> params;
        params.reserve(leaves.size() * 2);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            if (i) sql += ", ";
            sql += fmt::format("(${}, ${})", 2 * i + 1, 2 * i + 2);
            params.push_back(Text(leaves[i].path));
            params.push_back(Text(leaves[i].value));
        }
        // There is no ON CONFLICT: a path already present raises an error and aborts the
        // transaction, so callers clear or check first.
        c.Exec(sql, params);
    }

    std::string conninfo_;
    ConnectionPool<Connection> pool_;
};

}  // namespace

// By the time this returns, a connection has been made and the schema exists; otherwise it throws.
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& conninfo, std::size_t maxConnections) {
    return std::make_unique<PostgresStorage>(conninfo, maxConnections);
}

}  // namespace rov::cloud
