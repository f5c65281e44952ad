#pragma once
// Everything the backend keeps lives behind this interface, so that several server processes can
// share one database: no state is held in a server process between requests.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rov::cloud {

using Millis = std::int64_t;  // milliseconds since the Unix epoch

struct Account {
    std::string accountId;
    std::string userId;
    std::string displayName;
};

enum class TokenKind : int {
    Games = 1,  // game-services session (achievements)
    Cloud = 2,  // cloud id token (database, files)
};

struct AnalyticsEvent {
    std::int64_t id = 0;
    Millis at = 0;
    std::string userId;  // empty when sent without a cloud token
    std::string name;
    std::string parameters;  // JSON object text
};

// One stored scalar of the realtime database: its full path ("users/RefDb/x/referStatus/claimedReferral")
// and its JSON text. Inner nodes are implied by the paths below them.
struct DbLeaf {
    std::string path;
    std::string value;
};

// A database failure (connection lost, busy beyond the wait, constraint broken unexpectedly).
struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // False when the account id or user id is already taken (the caller draws new ones).
    virtual bool CreateAccount(const Account& account, const std::string& secretHash, Millis now) = 0;
    // The account when `secretHash` matches its stored hash.
    virtual std::optional<Account> CheckSecret(const std::string& accountId,
                                               const std::string& secretHash) = 0;
    virtual bool UserExists(const std::string& userId) = 0;

    virtual void StoreAuthCode(const std::string& codeHash, const std::string& accountId,
                               Millis expiresAt) = 0;
    // Consumes the code: succeeds once, and only before it expires, across every server sharing the store.
    virtual std::optional<Account> RedeemAuthCode(const std::string& codeHash, Millis now) = 0;

    virtual void StoreToken(const std::string& tokenHash, TokenKind kind, const std::string& accountId,
                            Millis expiresAt) = 0;
    virtual std::optional<Account> CheckToken(const std::string& tokenHash, TokenKind kind, Millis now) = 0;
    // Drops expired codes and tokens.
    virtual void PurgeExpired(Millis now) = 0;

    // True when newly unlocked, false when it already was.
    virtual bool UnlockAchievement(const std::string& accountId, const std::string& achievementId,
                                   Millis now) = 0;
    virtual std::vector<std::pair<std::string, Millis>> Achievements(const std::string& accountId) = 0;

    // Leaves at `path` or below it ("" is the root).
    virtual std::vector<DbLeaf> DbRead(const std::string& path) = 0;
    // Replaces everything at `path` (and any scalar stored at one of its ancestors) with `leaves`,
    // atomically.
    virtual void DbReplace(const std::string& path, const std::vector<DbLeaf>& leaves) = 0;
    // As DbReplace, but only when nothing is stored at `path`, below it or at an ancestor; atomic
    // against every other writer. False when something was there.
    virtual bool DbCreateIfAbsent(const std::string& path, const std::vector<DbLeaf>& leaves) = 0;

    // A referral entry and the invited account's record of who referred it, together: the entry at
    // `path` is created only when nothing is stored there and the record at `claim.path` is absent
    // or already names the same inviter (`claim.value`); the record is written with the entry.
    enum class ReferralResult { Created, EntryExists, ReferredElsewhere };
    virtual ReferralResult DbCreateReferral(const std::string& path, const std::vector<DbLeaf>& leaves,
                                            const DbLeaf& claim) = 0;

    virtual void PutFile(const std::string& userId, const std::string& name, const std::string& bytes,
                         Millis now) = 0;
    virtual std::optional<std::string> GetFile(const std::string& userId, const std::string& name) = 0;

    virtual void AddAnalytics(const AnalyticsEvent& event) = 0;
    // Newest first.
    virtual std::vector<AnalyticsEvent> RecentAnalytics(std::size_t limit) = 0;

    virtual std::optional<std::string> GetSetting(const std::string& key) = 0;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;
};

// "sqlite:PATH", "postgresql://..." / "postgres://...", or a libpq conninfo ("host=... dbname=...").
// Creates the schema when missing. Throws StorageError with a readable reason.
std::unique_ptr<Storage> OpenStorage(const std::string& location, std::size_t maxConnections);

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& path, std::size_t maxConnections);
std::unique_ptr<Storage> OpenPostgresStorage(const std::string& conninfo, std::size_t maxConnections);

}  // namespace rov::cloud
