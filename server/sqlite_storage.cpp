// The embedded store: one SQLite file in WAL mode. Writers take the write lock at BEGIN IMMEDIATE,
// so every write transaction runs alone and read-then-write steps cannot interleave.
#include <sqlite3.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "crypto.h"
#include "pool.h"
#include "storage.h"
#include "tree.h"

namespace rov::cloud {

namespace {

// Every statement carries IF NOT EXISTS, so running the text again on an existing file changes
// nothing there. It follows that an edited column list does not reach a table that already exists.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
  account_id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, user_id TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS auth_codes(
  code_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(account_id),
  expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS auth_codes_expiry ON auth_codes(expires_at);
CREATE TABLE IF NOT EXISTS tokens(
  token_hash TEXT PRIMARY KEY, kind INTEGER NOT NULL, account_id TEXT NOT NULL REFERENCES accounts(account_id),
  expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS achievements(
  account_id TEXT NOT NULL REFERENCES accounts(account_id), achievement_id TEXT NOT NULL,
  unlocked_at INTEGER NOT NULL, PRIMARY KEY(account_id, achievement_id));
CREATE TABLE IF NOT EXISTS db_nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS files(
  user_id TEXT NOT NULL, name TEXT NOT NULL, data BLOB NOT NULL, updated_at INTEGER NOT NULL,
  PRIMARY KEY(user_id, name));
CREATE TABLE IF NOT EXISTS analytics(
  id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, user_id TEXT, name TEXT NOT NULL,
  parameters TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
)SQL";

// One SQLite handle with the statements prepared on it. It is opened with NOMUTEX, so SQLite does
// not serialise calls on it, and only one thread at a time may use it.
class Connection {
  public:
    explicit Connection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle that holds the message, and a null one
            // only when it could not be allocated, hence the two sources. The text is copied
            // before the close because it belongs to the handle.
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StorageError(fmt::format("cannot open SQLite database {}: {}", path, msg));
        }
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode=WAL");
        // FULL: a committed save survives a power cut, not only a crash of this process.
        Exec("PRAGMA synchronous=FULL");
        // SQLite keeps this setting per connection, so each new one has to turn it on. Without it
        // the REFERENCES clauses of the schema would not be enforced.
        Exec("PRAGMA foreign_keys=ON");
    }
    ~Connection() {
        // Statements go first, because sqlite3_close refuses to close a handle that still has
        // unfinalized ones.
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs every statement in the string, which lets the whole schema go through one call. The
    // error text is allocated by SQLite, so it is copied and freed before the throw.
    void Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown error";
            sqlite3_free(err);
            throw StorageError(fmt::format("SQLite: {}", msg));
        }
    }

    // A cached prepared statement, reset and with its bindings cleared.
    sqlite3_stmt* Prepare(const char* sql) {
        // The lookup compares the address of the text, not its characters. Pass string literals
        // only: a temporary buffer whose address is reused later would fetch the statement of some
        // other query.
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            // The same statement object is handed out again, so two live Statements with the same
            // SQL literal on one connection would disturb each other's rows and bindings.
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw StorageError(fmt::format("SQLite prepare: {}", sqlite3_errmsg(db_)));
        cache_.emplace(sql, stmt);
        return stmt;
    }

    // Always throws. Call it right after the failing SQLite call, since a later call on this
    // connection can replace the message.
    void Fail(const char* what) {
        throw StorageError(fmt::format("SQLite {}: {}", what, sqlite3_errmsg(db_)));
    }
    // Rows touched by the last finished INSERT, UPDATE or DELETE on this connection. An insert
    // skipped by ON CONFLICT DO NOTHING counts 0, which callers use to detect duplicates.
    int Changes() { return sqlite3_changes(db_); }
    bool InTransaction() { return !sqlite3_get_autocommit(db_); }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// Binds text/int/blob arguments in order and steps a statement.
class Statement {
  public:
    Statement(Connection& c, const char* sql) : c_(c), s_(c.Prepare(sql)) {}
    // The reset ends the read that an unfinished SELECT holds open. Callers declare the connection
    // lease before the Statement, so this runs before the connection goes back to the pool.
    ~Statement() { sqlite3_reset(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, and each bind call takes the next number, so the call order
    // must follow ?1, ?2 and so on. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need
    // not outlive the call.
    Statement& Bind(std::string_view text) {
        Check(sqlite3_bind_text(s_, ++n_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(std::int64_t v) {
        Check(sqlite3_bind_int64(s_, ++n_, v));
        return *this;
    }
    Statement& BindBlob(std::string_view bytes) {
        Check(sqlite3_bind_blob64(s_, ++n_, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // Empty text is stored as NULL, and Text() turns NULL back into an empty string, so the value
    // survives the round trip.
    Statement& BindNullableText(std::string_view text) {
        if (text.empty()) {
            Check(sqlite3_bind_null(s_, ++n_));
            return *this;
        }
        return Bind(text);
    }
    // True while a row is available.
    bool Step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        c_.Fail("step");
        return false;
    }
    // Steps to the end and discards the rows. Outside an explicit transaction, a write is
    // committed by the time this returns.
    void Run() {
        while (Step()) {
        }
    }
    std::string Text(int col) {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. Using the count instead of a terminator keeps embedded zero bytes.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }
    std::string Blob(int col) {
        auto p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }
    std::int64_t Int(int col) { return sqlite3_column_int64(s_, col); }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) c_.Fail("bind");
    }
    Connection& c_;
    sqlite3_stmt* s_;
    int n_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when the scope is left by an exception.
class WriteTransaction {
  public:
    explicit WriteTransaction(Connection& c) : c_(c) { c_.Exec("BEGIN IMMEDIATE"); }
    // After a successful Commit the connection is back in autocommit mode and nothing happens
    // here. The same test covers errors on which SQLite has already rolled back by itself.
    // Exceptions are swallowed because one leaving a destructor would end the process.
    ~WriteTransaction() {
        if (c_.InTransaction()) {
            try {
                c_.Exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit() { c_.Exec("COMMIT"); }

  private:
    Connection& c_;
};

// Reads lease a connection straight from the pool and run alongside a writer, as WAL allows.
// Single writes go through AcquireWriter, and database rows and files through GroupWrite, which
// ends in AcquireWriter too. Outside the constructor, every write in this process therefore holds
// writeMutex_.
class SqliteStorage final : public Storage {
  public:
    SqliteStorage(std::string path, std::size_t maxConnections)
        : path_(std::move(path)),
          pool_([this] { return std::make_unique<Connection>(path_); }, maxConnections) {
        // No other thread can reach the object yet, so writeMutex_ is not needed. The transaction
        // still matters when several processes start on the same file, as each then creates the
        // schema in turn.
        auto c = pool_.Acquire();
        WriteTransaction tx(*c);
        c->Exec(kSchema);
        tx.Commit();
    }

    bool CreateAccount(const Account& a, const std::string& secretHash, Millis now) override {
        auto c = AcquireWriter();
        Statement s(*c,
                    "INSERT INTO accounts(account_id, secret_hash, user_id, display_name, created_at) "
                    "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING");
        s.Bind(a.accountId).Bind(secretHash).Bind(a.userId).Bind(a.displayName).Bind(now).Run();
        // The conflict clause covers both the account_id key and the unique user_id, so a clash on
        // either gives 0 changes and false. The count must be read while the connection is still
        // leased.
        return c->Changes() == 1;
    }

    std::optional<Account> CheckSecret(const std::string& accountId, const std::string& secretHash) override {
        auto c = pool_.Acquire();
        Statement s(*c, "SELECT user_id, display_name, secret_hash FROM accounts WHERE account_id = ?1");
        s.Bind(accountId);
        if (!s.Step()) return std::nullopt;
        // The hash is fetched and compared here instead of in the WHERE clause, so that the
        // comparison takes constant time. An unknown account and a wrong secret give the caller
        // the same empty result.
        if (!ConstantTimeEquals(s.Text(2), secretHash)) return std::nullopt;
        return Account{accountId, s.Text(0), s.Text(1)};
    }

    bool UserExists(const std::string& userId) override {
        auto c = pool_.Acquire();
        Statement s(*c, "SELECT 1 FROM accounts WHERE user_id = ?1");
        s.Bind(userId);
        return s.Step();
    }

    void StoreAuthCode(const std::string& codeHash, const std::string& accountId, Millis expiresAt) override {
        auto c = AcquireWriter();
        // A plain INSERT: a repeated hash or an unknown account breaks a constraint and surfaces
        // as StorageError.
        Statement s(*c, "INSERT INTO auth_codes(code_hash, account_id, expires_at) VALUES(?1, ?2, ?3)");
        s.Bind(codeHash).Bind(accountId).Bind(expiresAt).Run();
    }

    std::optional<Account> RedeemAuthCode(const std::string& codeHash, Millis now) override {
        auto c = AcquireWriter();
        std::string accountId;
        {
            // One statement, so the check and the consumption are a single atomic write.
            Statement s(
                *c, "DELETE FROM auth_codes WHERE code_hash = ?1 AND expires_at > ?2 RETURNING account_id");
            s.Bind(codeHash).Bind(now);
            // The first step yields the deleted row, if there was one, and Run then finishes the
            // statement. Of two callers with the same code, the second finds no row and gets
            // nullopt.
            if (s.Step()) accountId = s.Text(0);
            s.Run();
        }
        if (accountId.empty()) return std::nullopt;
        return AccountById(*c, accountId);
    }

    void StoreToken(const std::string& tokenHash, TokenKind kind, const std::string& accountId,
                    Millis expiresAt) override {
        auto c = AcquireWriter();
        Statement s(*c,
                    "INSERT INTO tokens(token_hash, kind, account_id, expires_at) VALUES(?1, ?2, ?3, ?4)");
        s.Bind(tokenHash).Bind(static_cast<std::int64_t>(kind)).Bind(accountId).Bind(expiresAt).Run();
    }

    std::optional<Account> CheckToken(const std::string& tokenHash, TokenKind kind, Millis now) override {
        auto c = pool_.Acquire();
        Statement s(
            *c,
            "SELECT a.account_id, a.user_id, a.display_name FROM tokens t JOIN accounts a "
            "ON a.account_id = t.account_id WHERE t.token_hash = ?1 AND t.kind = ?2 AND t.expires_at > ?3");
        // The kind is part of the match, so a Games token is not found when a Cloud one is asked
        // for, even if the hash is right.
        s.Bind(tokenHash).Bind(static_cast<std::int64_t>(kind)).Bind(now);
        if (!s.Step()) return std::nullopt;
        return Account{s.Text(0), s.Text(1), s.Text(2)};
    }

    void PurgeExpired(Millis now) override {
        auto c = AcquireWriter();
        WriteTransaction tx(*c);
        // The bound complements the checks on reading, which demand expires_at > now. An entry
        // expiring at 1000 is still accepted at 999; at 1000 it is refused and may be purged.
        Statement(*c, "DELETE FROM auth_codes WHERE expires_at <= ?1").Bind(now).Run();
        Statement(*c, "DELETE FROM tokens WHERE expires_at <= ?1").Bind(now).Run();
        tx.Commit();
    }

    bool UnlockAchievement(const std::string& accountId, const std::string& achievementId,
                           Millis now) override {
        auto c = AcquireWriter();
        Statement s(*c,
                    "INSERT INTO achievements(account_id, achievement_id, unlocked_at) VALUES(?1, ?2, ?3) "
                    "ON CONFLICT DO NOTHING");
        // A repeated unlock leaves the row alone, so the first unlock time is kept.
        s.Bind(accountId).Bind(achievementId).Bind(now).Run();
        return c->Changes() == 1;
    }

    std::vector<std::pair<std::string, Millis>> Achievements(const std::string& accountId) override {
        auto c = pool_.Acquire();
        Statement s(*c,
                    "SELECT achievement_id, unlocked_at FROM achievements WHERE account_id = ?1 "
                    "ORDER BY unlocked_at, achievement_id");
        s.Bind(accountId);
        std::vector<std::pair<std::string, Millis>> out;
        while (s.Step()) out.emplace_back(s.Text(0), s.Int(1));
        return out;
    }

    std::vector<DbLeaf> DbRead(const std::string& path) override {
        auto c = pool_.Acquire();
        std::vector<DbLeaf> out;
        // The root has every row below it, so it needs no range. For other paths the tree bounds
        // form a half-open range that the primary key index can serve.
        if (path.empty()) {
            Statement s(*c, "SELECT path, value FROM db_nodes ORDER BY path");
            while (s.Step()) out.push_back({s.Text(0), s.Text(1)});
            return out;
        }
        Statement s(
            *c,
            "SELECT path, value FROM db_nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3) ORDER BY path");
        s.Bind(path).Bind(tree::BelowLow(path)).Bind(tree::BelowHigh(path));
        while (s.Step()) out.push_back({s.Text(0), s.Text(1)});
        return out;
    }

    void DbReplace(const std::string& path, const std::vector<DbLeaf>& leaves) override {
        // Both steps form one change, so no reader sees the path cleared but not yet refilled. An
        // empty `leaves` makes this a plain delete. The lambda returns a value because GroupWrite
        // stores the result in an optional, which cannot hold void.
        GroupWrite([&](Connection& c) {
            Clear(c, path);
            Insert(c, leaves);
            return true;
        });
    }

    bool DbCreateIfAbsent(const std::string& path, const std::vector<DbLeaf>& leaves) override {
        return GroupWrite([&](Connection& c) {
            if (Occupied(c, path)) return false;
            Insert(c, leaves);
            return true;
        });
    }

    ReferralResult DbCreateReferral(const std::string& path, const std::vector<DbLeaf>& leaves,
                                    const DbLeaf& claim) override {
        return GroupWrite([&](Connection& c) {
            bool claimed = false;
            {
                Statement q(c, "SELECT value FROM db_nodes WHERE path = ?1");
                q.Bind(claim.path);
                claimed = q.Step();
                // Tested before the entry itself, so a record naming another inviter gives
                // ReferredElsewhere even when the entry also exists. Nothing has been written at
                // this point.
                if (claimed && q.Text(0) != claim.value) return ReferralResult::ReferredElsewhere;
            }
            if (Occupied(c, path)) return ReferralResult::EntryExists;
            Insert(c, leaves);
            // A record that already names this inviter is left in place, as inserting its path
            // again would break the primary key.
            if (!claimed) Insert(c, {claim});
            return ReferralResult::Created;
        });
    }

    void PutFile(const std::string& userId, const std::string& name, const std::string& bytes,
                 Millis now) override {
        GroupWrite([&](Connection& c) {
            Statement s(c,
                        "INSERT INTO files(user_id, name, data, updated_at) VALUES(?1, ?2, ?3, ?4) "
                        "ON CONFLICT(user_id, name) DO UPDATE SET data = excluded.data, updated_at = "
                        "excluded.updated_at");
            s.Bind(userId).Bind(name).BindBlob(bytes).Bind(now).Run();
            return true;
        });
    }

    std::optional<std::string> GetFile(const std::string& userId, const std::string& name) override {
        auto c = pool_.Acquire();
        Statement s(*c, "SELECT data FROM files WHERE user_id = ?1 AND name = ?2");
        s.Bind(userId).Bind(name);
        if (!s.Step()) return std::nullopt;
        // For a stored file of zero length SQLite returns a null pointer, which Blob() maps to an
        // empty string. An empty file thus stays distinct from a missing one, which is nullopt.
        return s.Blob(0);
    }

    void AddAnalytics(const AnalyticsEvent& e) override {
        auto c = AcquireWriter();
        // The id in `e` is not used. The table assigns increasing ids, and RecentAnalytics sorts
        // by them, so its order is that of insertion and not of `at`.
        Statement s(*c, "INSERT INTO analytics(at, user_id, name, parameters) VALUES(?1, ?2, ?3, ?4)");
        s.Bind(e.at).BindNullableText(e.userId).Bind(e.name).Bind(e.parameters).Run();
    }

    std::vector<AnalyticsEvent> RecentAnalytics(std::size_t limit) override {
        auto c = pool_.Acquire();
        Statement s(*c, "SELECT id, at, user_id, name, parameters FROM analytics ORDER BY id DESC LIMIT ?1");
        s.Bind(static_cast<std::int64_t>(limit));
        std::vector<AnalyticsEvent> out;
        while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4)});
        return out;
    }

    std::optional<std::string> GetSetting(const std::string& key) override {
        auto c = pool_.Acquire();
        Statement s(*c, "SELECT value FROM settings WHERE key = ?1");
        s.Bind(key);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

    void SetSetting(const std::string& key, const std::string& value) override {
        auto c = AcquireWriter();
        Statement s(*c,
                    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        s.Bind(key).Bind(value).Run();
    }

  private:
    // Writers queue here rather than in SQLite's busy handler, whose growing sleeps would make
    // the slowest writes wait far longer than the queue is deep. (Other processes on the same
    // file still meet the busy timeout.)
    struct WriterLease {
        // Members are destroyed in reverse order, so the connection is given back before the lock
        // lets the next writer in. Keep `lock` declared first.
        std::unique_lock<std::mutex> lock;
        ConnectionPool<Connection>::Lease conn;
        Connection& operator*() { return *conn; }
        Connection* operator->() { return &*conn; }
    };
    WriterLease AcquireWriter() {
        // The lock is taken before the connection, so writers waiting for their turn do not occupy
        // pool connections that readers could use. The mutex is not recursive: code already
        // holding a WriterLease must not ask for another.
        std::unique_lock lock(writeMutex_);
        return WriterLease{std::move(lock), pool_.Acquire()};
    }

    // Group commit for the frequent writes (database rows, files): writers that arrive while one
    // transaction commits wait together, and the first of them runs all their changes in the next
    // transaction, each in a savepoint of its own, with one commit (one sync of the log) for all.
    // Each caller returns only once its change is committed; a change that fails is rolled back
    // alone and its caller gets the error; a failed commit fails every change of the group.
    struct GroupOp {
        // Filled with a wrapper that runs the caller's change and keeps its result. The op lives
        // on the caller's stack, and the leader may use it through a pointer because the caller
        // waits until `done` is set.
        std::function<void(Connection&)> run;
        std::exception_ptr error;
        bool done = false;
    };
    // Say A arrives when no leader is active: it runs a batch of just A. B and C queue up
    // meanwhile. When A finishes, one of them, say B, wakes first, becomes leader and commits both
    // changes. C then wakes with `done` set and only collects its result. `f` may run on another
    // caller's thread, and must write through the connection it is given, since the leader already
    // holds writeMutex_.
    template <class F>
    auto GroupWrite(F&& f) -> decltype(f(std::declval<Connection&>())) {
        using R = decltype(f(std::declval<Connection&>()));
        std::optional<R> result;
        GroupOp op;
        op.run = [&](Connection& c) { result.emplace(f(c)); };
        std::unique_lock lock(groupMutex_);
        group_.push_back(&op);
        groupChanged_.wait(lock, [&] { return op.done || !groupLeader_; });
        if (!op.done) {
            groupLeader_ = true;
            std::vector<GroupOp*> batch;
            // Swapping under the lock fixes the batch; later arrivals land in the emptied queue
            // and wait for the next one.
            batch.swap(group_);
            // Released during the database work, so that new writers can queue up. Without this no
            // group larger than one would form.
            lock.unlock();
            RunGroup(batch);
            lock.lock();
            // Set under groupMutex_ after the batch has run, so a caller that sees `done` also
            // sees its `error` and result.
            for (auto* o : batch) o->done = true;
            groupLeader_ = false;
            groupChanged_.notify_all();
        }
        lock.unlock();
        // Checked before the result, because a change that ran well may still have failed at the
        // commit, and its stored value must then be dropped.
        if (op.error) std::rethrow_exception(op.error);
        return std::move(*result);
    }
    void RunGroup(const std::vector<GroupOp*>& batch) {
        auto c = AcquireWriter();
        try {
            WriteTransaction tx(*c);
            for (auto* o : batch) {
                // The name can be reused for each change because the previous savepoint has been
                // released by then.
                c->Exec("SAVEPOINT one_write");
                try {
                    o->run(*c);
                    c->Exec("RELEASE one_write");
                } catch (...) {
                    // The error is saved before the clean-up, as either Exec below may throw as
                    // well. In that case the outer handler takes over and the whole transaction is
                    // rolled back.
                    o->error = std::current_exception();
                    // ROLLBACK TO undoes the change but leaves the savepoint open, so RELEASE has
                    // to follow.
                    c->Exec("ROLLBACK TO one_write");
                    c->Exec("RELEASE one_write");
                }
            }
            tx.Commit();
        } catch (const std::exception& e) {
            // The transaction has already been unwound here. Changes that failed by themselves
            // keep their own error, and each of the others gets a separate exception object, as
            // they are rethrown on different threads.
            for (auto* o : batch)
                if (!o->error)
                    o->error =
                        std::make_exception_ptr(StorageError(std::string("commit failed: ") + e.what()));
        }
    }

    // Takes the caller's connection, so RedeemAuthCode can use it while holding its writer lease,
    // without a second one.
    static std::optional<Account> AccountById(Connection& c, const std::string& accountId) {
        Statement s(c, "SELECT user_id, display_name FROM accounts WHERE account_id = ?1");
        s.Bind(accountId);
        if (!s.Step()) return std::nullopt;
        return Account{accountId, s.Text(0), s.Text(1)};
    }

    static void Clear(Connection& c, const std::string& path) {
        if (path.empty()) {
            Statement(c, "DELETE FROM db_nodes").Run();
            return;
        }
        Statement(c, "DELETE FROM db_nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3)")
            .Bind(path)
            .Bind(tree::BelowLow(path))
            .Bind(tree::BelowHigh(path))
            .Run();
        // A path is either a scalar or an inner node. Writing below "a/b" therefore removes a
        // scalar stored at "a/b" itself, or at "a".
        for (const auto& a : tree::Ancestors(path))
            Statement(c, "DELETE FROM db_nodes WHERE path = ?1").Bind(a).Run();
    }

    // Looks in the same places that Clear empties: the path, everything below it and its
    // ancestors. The answer holds only within the write transaction, so check and insert must
    // share one GroupWrite call.
    static bool Occupied(Connection& c, const std::string& path) {
        if (path.empty()) return Statement(c, "SELECT 1 FROM db_nodes LIMIT 1").Step();
        if (Statement(c, "SELECT 1 FROM db_nodes WHERE path = ?1 OR (path >= ?2 AND path < ?3) LIMIT 1")
                .Bind(path)
                .Bind(tree::BelowLow(path))
                .Bind(tree::BelowHigh(path))
                .Step())
            return true;
        for (const auto& a : tree::Ancestors(path)) {
            if (Statement(c, "SELECT 1 FROM db_nodes WHERE path = ?1").Bind(a).Step()) return true;
        }
        return false;
    }

    // Expects the paths to be free, after Clear or Occupied. A path that is present or listed
    // twice breaks the primary key, and the exception makes RunGroup undo the whole change.
    static void Insert(Connection& c, const std::vector<DbLeaf>& leaves) {
        for (const auto& leaf : leaves) {
            Statement(c, "INSERT INTO db_nodes(path, value) VALUES(?1, ?2)")
                .Bind(leaf.path)
                .Bind(leaf.value)
                .Run();
        }
    }

    // Must stay declared before pool_, whose connection factory reads it through `this`.
    std::string path_;
    ConnectionPool<Connection> pool_;
    std::mutex writeMutex_;
    // Guards group_, groupLeader_ and the `done` flags. It is never held together with
    // writeMutex_, because the leader releases it before RunGroup.
    std::mutex groupMutex_;
    std::condition_variable groupChanged_;
    std::vector<GroupOp*> group_;
    bool groupLeader_ = false;
};

}  // namespace

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::size_t maxConnections) {
    return std::make_unique<SqliteStorage>(path, maxConnections);
}

}  // namespace rov::cloud
