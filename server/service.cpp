/*
 * Serves the HTTP API: Install binds each route to a Handlers method through a wrapper that turns
 * exceptions into JSON errors. A player registers, trades the account secret for a one-time code
 * and a Games token, then trades the code for a Cloud token, which the database and file routes
 * demand. Those handlers go in a fixed order: authenticate, split the path, ask the rules, and
 * only then touch storage. A failed step sends its own refusal and returns at once. Handlers is
 * shared by all requests, so its own mutable state, the registration counts, sits behind a mutex.
 */
#include "service.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "clock.h"
#include "crypto.h"
#include "leaderboard_page.h"
#include "limits.h"  // NOLINT(modernize-deprecated-headers): the server's own limits.h
#include "play_route.h"
#include "rules.h"
#include "tree.h"

namespace rov::cloud {

namespace {
// Atomic because it may be switched while request threads are logging.
std::atomic<bool> gQuiet{false};
}  // namespace

void SetLogQuiet(bool quiet) {
    gQuiet = quiet;
}

void LogLine(const std::string& line) {
    if (gQuiet) return;
    // One mutex for the whole process keeps lines from different threads from mixing, and the
    // flush is done before the next line may start.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "rovanta-cloud: %s\n", line.c_str());
    std::fflush(stderr);
}

namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* kJson = "application/json";
// AdminPutClock writes the setting under this key and ClockOffset reads it back; a changed key
// would orphan a stored offset.
constexpr const char* kClockSetting = "clockOffsetSeconds";

// Wall-clock time, so expiry times kept in storage still mean the same after a restart. The
// adjustable offset served by Time is not applied here.
Millis NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SendJson(Response& res, const Json& body, int status = 200) {
    res.status = status;
    // Several replies carry secrets or tokens, so no cache may keep them.
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(), kJson);
}

// A request path as it may go into the log: decoded paths can hold control characters.
std::string Printable(const std::string& text) {
    std::string out;
    // Cut to 200 bytes first, so a long path cannot flood the log. A newline becomes '?', which
    // keeps one request on one line; bytes from 0x80 up pass unchanged.
    for (char c : text.substr(0, 200)) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
    }
    return out;
}

// Every refusal: one log line and {"error": "..."}; nothing has been changed when it is sent.
void Refuse(const Request& req, Response& res, int status, const std::string& error) {
    LogLine(fmt::format("{} {} -> {}: {}", req.method, Printable(req.path), status, error));
    // HTTP requires a 401 to name the scheme the client should use.
    if (status == 401) res.set_header("WWW-Authenticate", "Bearer");
    SendJson(res, Json{{"error", error}}, status);
}

void Refuse(const Request& req, Response& res, const Refusal& r) {
    Refuse(req, res, r.status, r.error);
}

// The bearer token of the request, or empty when the header is missing or malformed.
std::string BearerToken(const Request& req) {
    // Two Authorization headers would leave it unclear which one counts, so they are treated like
    // none.
    if (req.get_header_value_count("Authorization") != 1) return {};
    std::string h = req.get_header_value("Authorization");
    // "Bearer " is seven characters, so shorter text cannot hold the scheme, and the substr calls
    // below stay in range.
    if (h.size() < 7) return {};
    std::string scheme = h.substr(0, 7);
    // The scheme name is case-insensitive in HTTP, so only these seven characters are lowered; the
    // token keeps its case. The cast is needed because tolower is undefined for negative char
    // values.
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "bearer ") return {};
    return h.substr(7);
}

// New accounts per client address in a sliding window, kept in this process: each server behind
// a front proxy counts its own share (the proxy's per-address rate limit is the shared one).
class RegistrationLimiter {
  public:
    // Multiplying by 1000LL widens the sum to 64 bits, so a long window in seconds does not
    // overflow int.
    RegistrationLimiter(int perAddress, int windowSeconds)
        : most_(perAddress), windowMs_(windowSeconds * 1000LL) {}

    // True (and the registration counted) when `address` is still within its allowance.
    bool Admit(const std::string& address, Millis now) {
        // A limit of zero or less switches the limiter off.
        if (most_ <= 0) return true;
        std::lock_guard lock(mutex_);
        // On every 1024th call all addresses are swept and those with no recent registration are
        // erased. Without this the map would keep an entry for each address ever seen.
        if (++calls_ % 1024 == 0) {
            for (auto it = seen_.begin(); it != seen_.end();) {
                Drop(it->second, now);
                it = it->second.empty() ? seen_.erase(it) : std::next(it);
            }
        }
        auto& times = seen_[address];
        Drop(times, now);
        // A refused attempt is not recorded, so retrying does not lengthen the wait. With a limit
        // of 3 and a 60 s window, registrations at 0, 10 and 20 s block one at 30 s; at 60 s the
        // first has expired and a new one is admitted.
        if (static_cast<int>(times.size()) >= most_) return false;
        times.push_back(now);
        return true;
    }

  private:
    // Times are appended as they are admitted, so expired ones are taken from the front. A time
    // exactly one window old counts as expired.
    void Drop(std::deque<Millis>& times, Millis now) const {
        while (!times.empty() && times.front() <= now - windowMs_) times.pop_front();
    }
    const int most_;
    const Millis windowMs_;
    // Guards both seen_ and calls_; Admit holds it while it drops old times, so Drop takes no lock
    // itself.
    std::mutex mutex_;
    std::map<std::string, std::deque<Millis>> seen_;
    std::uint64_t calls_ = 0;
};

class Handlers {
  public:
    Handlers(const Config& config, Storage& storage)
        : config_(config),
          storage_(storage),
          registrations_(config.registrationsPerAddress, config.registrationWindowSeconds) {}

    // --- game services -------------------------------------------------------------------------

    void Register(const Request& req, Response& res) {
        // The registration is counted before the body is read, so a request refused below for its
        // body still uses up one place.
        if (!registrations_.Admit(ClientAddress(req), NowMs())) {
            // The full window is the longest possible wait; a place may come free sooner.
            res.set_header("Retry-After", std::to_string(config_.registrationWindowSeconds));
            return Refuse(req, res, 429, "too many new accounts from your address; try again later");
        }
        std::string displayName;
        // The body is optional: without one, or without displayName in it, the account gets a name
        // made from its user id.
        if (!req.body.empty()) {
            Refusal why;
            auto body = ParseBody(req.body, limits::kMaxSmallBodyBytes, why);
            if (!body) return Refuse(req, res, why);
            if (!body->is_object()) return Refuse(req, res, 400, "body must be a JSON object");
            if (body->contains("displayName")) {
                const Json& n = body->at("displayName");
                // The type must be tested first, since get_ref throws on anything but a string.
                if (!n.is_string() ||
                    !IsCleanText(n.get_ref<const std::string&>(), limits::kMaxDisplayNameBytes))
                    return Refuse(req, res, 400, "displayName must be 1-32 bytes of printable UTF-8");
                displayName = n.get<std::string>();
            }
        }
        // CreateAccount returns false when the drawn ids cannot be used, so each try draws fresh
        // ones. The account id length must stay in step with the 32 characters that GamesSignIn
        // insists on.
        for (int attempt = 0; attempt < 3; ++attempt) {
            Account a{RandomHex(16), RandomAlnum(limits::kUserIdLength), displayName};
            if (a.displayName.empty()) a.displayName = "Player " + a.userId.substr(0, 6);
            std::string secret = RandomHex(32);
            // Storage receives only the hash of the secret. The plain text goes out in this reply
            // and cannot be fetched again, so the client has to keep it.
            if (storage_.CreateAccount(a, Sha256Hex(secret), NowMs())) {
                return SendJson(
                    res, {{"accountId", a.accountId}, {"secret", secret}, {"displayName", a.displayName}});
            }
        }
        // The wrapper in Install turns this into a 503, which invites the client to try again.
        throw StorageError("could not draw a free account id");
    }

    void GamesSignIn(const Request& req, Response& res) {
        Refusal why;
        auto body = ParseBody(req.body, limits::kMaxSmallBodyBytes, why);
        if (!body) return Refuse(req, res, why);
        if (!body->is_object()) return Refuse(req, res, 400, "body must be a JSON object");
        auto id = body->find("accountId");
        auto secret = body->find("secret");
        // The end() tests must precede the type tests, because an end iterator may not be
        // dereferenced.
        if (id == body->end() || secret == body->end() || !id->is_string() || !secret->is_string())
            return Refuse(req, res, 400, "accountId and secret are required strings");
        const auto& accountId = id->get_ref<const std::string&>();
        const auto& secretText = secret->get_ref<const std::string&>();
        std::optional<Account> account;
        // Input of the wrong shape skips the hashing and the lookup, yet ends in the same 401 as a
        // wrong secret, so the reply does not tell which part was wrong.
        if (accountId.size() == 32 && IsTokenShaped(secretText))
            account = storage_.CheckSecret(accountId, Sha256Hex(secretText));
        if (!account) return Refuse(req, res, 401, "unknown account or wrong secret");

        const Millis now = NowMs();
        // Clearing out expired entries uses the same instant from which the new expiry times are
        // counted below.
        storage_.PurgeExpired(now);
        std::string code = RandomHex(32);
        std::string playerToken = RandomHex(32);
        // Code and token are stored as hashes, with expiry in milliseconds: a lifetime of 3600
        // seconds becomes now + 3600000. The code is for CloudSignIn, the token for the
        // achievement routes.
        storage_.StoreAuthCode(Sha256Hex(code), account->accountId, now + config_.authCodeSeconds * 1000LL);
        storage_.StoreToken(Sha256Hex(playerToken), TokenKind::Games, account->accountId,
                            now + config_.tokenSeconds * 1000LL);
        SendJson(res, {{"serverAuthCode", code},
                       {"serverAuthCodeExpiresIn", config_.authCodeSeconds},
                       {"playerToken", playerToken},
                       {"playerTokenExpiresIn", config_.tokenSeconds},
                       {"accountId", account->accountId},
                       {"displayName", account->displayName}});
    }

    void UnlockAchievement(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Games);
        if (!account) return;
        const std::string id = req.matches[1];
        // The route's pattern only limits the form of the id; this test ties it to the configured
        // list, so no other id gets stored.
        if (!IsKnownAchievement(id)) return Refuse(req, res, 404, "unknown achievement");
        // Unlocking again is no error: the reply still says unlocked, and newlyUnlocked tells the
        // client whether this call did it.
        bool newly = storage_.UnlockAchievement(account->accountId, id, NowMs());
        SendJson(res, {{"achievementId", id}, {"unlocked", true}, {"newlyUnlocked", newly}});
    }

    void ListAchievements(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Games);
        if (!account) return;
        auto unlocked = storage_.Achievements(account->accountId);
        Json list = Json::array();
        // The configured list drives the reply, so the order is the config's, locked achievements
        // appear too, and an unlocked id since removed from the config is left out.
        for (const auto& id : config_.achievements) {
            Json item{{"id", id}, {"unlocked", false}, {"unlockedAt", nullptr}};
            for (const auto& [uid, at] : unlocked) {
                if (uid == id) {
                    item["unlocked"] = true;
                    item["unlockedAt"] = at;
                }
            }
            list.push_back(item);
        }
        SendJson(res, {{"achievements", list}});
    }

    // Needs no token. The part after '#' is the board's table name, so the leaderboard page has to
    // use the same names for its anchors.
    void ListLeaderboards(const Request&, Response& res) {
        Json list = Json::array();
        for (const auto& b : Boards()) {
            list.push_back({{"id", b.table}, {"title", b.title}, {"page", "/leaderboard#" + b.table}});
        }
        SendJson(res, {{"leaderboards", list}});
    }

    // --- cloud sign-in ---------------------------------------------------------------------------

    void CloudSignIn(const Request& req, Response& res) {
        Refusal why;
        auto body = ParseBody(req.body, limits::kMaxSmallBodyBytes, why);
        if (!body) return Refuse(req, res, why);
        if (!body->is_object() || !body->contains("serverAuthCode") ||
            !body->at("serverAuthCode").is_string())
            return Refuse(req, res, 400, "serverAuthCode is a required string");
        const auto& code = body->at("serverAuthCode").get_ref<const std::string&>();
        std::optional<Account> account;
        const Millis now = NowMs();
        // Redeeming uses the code up, so a client whose reply got lost must go back to GamesSignIn
        // for a new one. Unknown, used and expired codes share one answer.
        if (IsTokenShaped(code)) account = storage_.RedeemAuthCode(Sha256Hex(code), now);
        if (!account) return Refuse(req, res, 401, "auth code unknown, already used or expired");
        std::string token = RandomHex(32);
        // Stored under the Cloud kind, the one that Authenticate is asked for on the database and
        // file routes; the playerToken from GamesSignIn is of the Games kind.
        storage_.StoreToken(Sha256Hex(token), TokenKind::Cloud, account->accountId,
                            now + config_.tokenSeconds * 1000LL);
        SendJson(res, {{"idToken", token},
                       {"expiresIn", config_.tokenSeconds},
                       {"userId", account->userId},
                       {"displayName", account->displayName}});
    }

    void Me(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Cloud);
        if (!account) return;
        SendJson(res, {{"userId", account->userId}, {"displayName", account->displayName}});
    }

    // --- realtime database ------------------------------------------------------------------------

    void DbGet(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Cloud);
        if (!account) return;
        Refusal why;
        auto path = DbPath(req.matches[1], why);
        if (!path) return Refuse(req, res, why);
        // The rules see the split path before anything is read, so a refused request causes no
        // database read.
        Verdict v = CheckDbRead(account->userId, *path);
        if (!v.allowed) return Refuse(req, res, v.refusal);
        const std::string joined = JoinPath(*path);
        // Storage holds single leaves; Assemble builds the JSON below the requested path from
        // them, the reverse of Flatten in DbPut.
        SendJson(res, tree::Assemble(joined, storage_.DbRead(joined)));
    }

    void DbPut(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Cloud);
        if (!account) return;
        Refusal why;
        auto path = DbPath(req.matches[1], why);
        if (!path) return Refuse(req, res, why);
        auto value = ParseBody(req.body, limits::kMaxDbBodyBytes, why);
        if (!value) return Refuse(req, res, why);
        // Null skips this test so that CheckDbWrite can refuse it with its own reason.
        if (!value->is_null() && !IsStorableValue(*value, limits::kMaxJsonDepth, why))
            return Refuse(req, res, why);
        Verdict v = CheckDbWrite(account->userId, *path, *value,
                                 ScoreBounds{config_.maxScoreCoins, config_.maxScoreDistance});
        if (!v.allowed) return Refuse(req, res, v.refusal);
        // Carries out the condition the rules could not test themselves: a referral may only go
        // under a user id that has an account.
        if (!v.requireUser.empty() && !storage_.UserExists(v.requireUser))
            return Refuse(req, res, 403, "no such user");
        const std::string joined = JoinPath(*path);
        auto leaves = tree::Flatten(joined, *value);
        // CheckDbWrite has already allowed the write, so a path of this form means the value is
        // {"rewardAvailable": "yes"}.
        if (const std::string inviter = ReferralInviter(account->userId, *path); !inviter.empty()) {
            // An account is referred once, by one inviter: the entry is written together with the
            // record of who that was, and an entry under a second inviter is refused.
            const DbLeaf claim{"referredBy/" + account->userId, Json(inviter).dump()};
            // Entry and claim go to storage in one call because doing them separately could leave
            // one without the other, or let two inviters claim the same account at once.
            switch (storage_.DbCreateReferral(joined, leaves, claim)) {
                case Storage::ReferralResult::Created:
                    return SendJson(res, *value);
                case Storage::ReferralResult::EntryExists:
                    return Refuse(req, res, 403, "entry already exists and may not be rewritten");
                case Storage::ReferralResult::ReferredElsewhere:
                    return Refuse(req, res, 403, "this account was already referred by another player");
            }
        }
        // The existence test is left to storage as part of the write; a separate read beforehand
        // would let two requests both find the path free.
        if (v.mode == WriteMode::CreateIfAbsent) {
            if (!storage_.DbCreateIfAbsent(joined, leaves))
                return Refuse(req, res, 403, "entry already exists and may not be rewritten");
        } else {
            storage_.DbReplace(joined, leaves);
        }
        // The reply echoes the value as it was sent, not a fresh read of the database.
        SendJson(res, *value);
    }

    // --- file store -------------------------------------------------------------------------------

    void FilePut(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Cloud);
        if (!account) return;
        Refusal why;
        auto path = SplitPath(std::string(req.matches[1]), IsFileSegment, why);
        if (!path) return Refuse(req, res, why);
        // Passing this check guarantees three segments with the caller's id in the middle, so
        // index 2 below is a known save file name.
        Verdict v = CheckFileAccess(account->userId, *path);
        if (!v.allowed) return Refuse(req, res, v.refusal);
        // The multipart parser would swallow the body; files are sent as plain bytes.
        if (req.is_multipart_form_data()) return Refuse(req, res, 415, "send the file as raw bytes");
        // A file of exactly the limit is accepted. BodyLimit gives the same figure for PUT under
        // /files/, so the two must change together.
        if (req.body.size() > limits::kMaxFileBytes)
            return Refuse(req, res, 413, fmt::format("file larger than {} bytes", limits::kMaxFileBytes));
        storage_.PutFile(account->userId, (*path)[2], req.body, NowMs());
        SendJson(res, {{"name", JoinPath(*path)}, {"size", req.body.size()}});
    }

    void FileGet(const Request& req, Response& res) {
        auto account = Authenticate(req, res, TokenKind::Cloud);
        if (!account) return;
        Refusal why;
        auto path = SplitPath(std::string(req.matches[1]), IsFileSegment, why);
        if (!path) return Refuse(req, res, why);
        Verdict v = CheckFileAccess(account->userId, *path);
        if (!v.allowed) return Refuse(req, res, v.refusal);
        auto bytes = storage_.GetFile(account->userId, (*path)[2]);
        // The name is a valid one at this point; 404 means that this player has not stored that
        // file.
        if (!bytes) return Refuse(req, res, 404, "no such file");
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        res.set_content(*bytes, "application/octet-stream");
    }

    // --- configuration, clock, analytics ----------------------------------------------------------

    void RemoteConfig(const Request&, Response& res) {
        // Starting from an explicit object makes an empty configuration come out as {} and not as
        // null.
        Json out = Json::object();
        for (const auto& [k, v] : config_.remoteConfig) out[k] = v;
        SendJson(res, out);
    }

    void Time(const Request&, Response& res) {
        // The offset is looked up on each request, so a change by the operator shows at once
        // without a restart.
        SendJson(res, TimeReply(std::chrono::system_clock::now() + std::chrono::seconds(ClockOffset())));
    }

    void PostAnalytics(const Request& req, Response& res) {
        std::string userId;
        // Signing in is optional, but a header that is present must hold a valid token: a bad one
        // is answered with 401, not stored as an anonymous event.
        if (req.has_header("Authorization")) {
            auto account = Authenticate(req, res, TokenKind::Cloud);
            if (!account) return;
            userId = account->userId;
        }
        Refusal why;
        auto body = ParseBody(req.body, limits::kMaxAnalyticsBodyBytes, why);
        if (!body) return Refuse(req, res, why);
        if (!body->is_object()) return Refuse(req, res, 400, "body must be a JSON object");
        auto name = body->find("name");
        if (name == body->end() || !name->is_string() || !IsEventName(name->get_ref<const std::string&>()))
            return Refuse(req, res, 400, "name must be 1-40 characters of A-Z a-z 0-9 _");
        // An event without parameters is stored with {} so that AdminAnalytics finds parsable text
        // in every case.
        Json params = Json::object();
        if (auto p = body->find("parameters"); p != body->end()) {
            if (!p->is_object() || p->size() > limits::kMaxEventParameters)
                return Refuse(req, res, 400, "parameters must be an object of at most 25 entries");
            for (const auto& [key, value] : p->items()) {
                if (!IsEventName(key))
                    return Refuse(req, res, 400, "parameter names are 1-40 characters of A-Z a-z 0-9 _");
                // An empty string is allowed ahead of the IsCleanText test. Booleans, null, arrays
                // and objects match neither branch and are refused, as is a number that is not
                // finite as a double.
                bool ok = (value.is_string() &&
                           (value.get_ref<const std::string&>().empty() ||
                            IsCleanText(value.get_ref<const std::string&>(), limits::kMaxEventValueBytes))) ||
                          (value.is_number() && std::isfinite(value.get<double>()));
                if (!ok)
                    return Refuse(req, res, 400,
                                  "parameter values are strings of at most 100 bytes or numbers");
            }
            params = *p;
        }
        // The time is the server's own, not one sent by the client, and the parameters are stored
        // as JSON text.
        storage_.AddAnalytics({0, NowMs(), userId, name->get<std::string>(), params.dump()});
        SendJson(res, {{"stored", true}});
    }

    void LeaderboardPage(const Request& req, Response& res) {
        // This id comes from the query string and is not verified. It may only choose which row is
        // highlighted and must not unlock anything.
        std::string me = req.get_param_value("currentUser");
        if (!IsUserId(me)) me.clear();  // "_" (not signed in) or garbage: no highlight
        std::vector<std::pair<BoardInfo, std::vector<ScoreRow>>> boards;
        // The page needs no token and reads each score table in full on every request.
        for (const auto& b : Boards()) {
            const std::string path = "users/" + b.table;
            boards.emplace_back(b, RowsFromTable(tree::Assemble(path, storage_.DbRead(path)), b.field));
        }
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        // The policy blocks scripts, images and outside resources and lets through inline styles
        // only, so anything new added to the page needs a matching entry here.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(RenderLeaderboardPage(boards, me), "text/html; charset=utf-8");
    }

    // --- operator ---------------------------------------------------------------------------------

    void AdminGetClock(const Request& req, Response& res) {
        if (!Operator(req, res)) return;
        // Read once, so that the offset shown and the time computed from it belong together even
        // if the setting changes meanwhile.
        std::int64_t offset = ClockOffset();
        SendJson(res, {{"offsetSeconds", offset},
                       {"currentDateTime",
                        TimeReply(std::chrono::system_clock::now() + std::chrono::seconds(offset))
                            .at("currentDateTime")}});
    }

    void AdminPutClock(const Request& req, Response& res) {
        if (!Operator(req, res)) return;
        Refusal why;
        auto body = ParseBody(req.body, limits::kMaxSmallBodyBytes, why);
        if (!body) return Refuse(req, res, why);
        // Twenty years of 366 days, 632448000 seconds, applied in both directions.
        constexpr std::int64_t kMax = 20LL * 366 * 24 * 3600;
        constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        // Null stands for a body that is not an object as well as for a missing key; the tests
        // below check it first.
        const Json* v =
            body->is_object() && body->contains("offsetSeconds") ? &body->at("offsetSeconds") : nullptr;
        // Compared without abs(): -2^63 has no absolute value. An unsigned value past the int64
        // range would wrap to a negative one when read as int64.
        const bool wraps = v && v->is_number_unsigned() && v->get<std::uint64_t>() > kInt64Max;
        // The order matters: get() is reached only once v is known to be an integer that does not
        // wrap. A value such as 1.5 fails the integer test.
        if (!v || !v->is_number_integer() || wraps || v->get<std::int64_t>() < -kMax ||
            v->get<std::int64_t>() > kMax)
            return Refuse(req, res, 400, "offsetSeconds must be an integer within 20 years");
        // Settings are text, so the number is stored in decimal, the form that ClockOffset reads
        // with stoll.
        storage_.SetSetting(kClockSetting, std::to_string(body->at("offsetSeconds").get<std::int64_t>()));
        // Answers with the setting as read back from storage, in the same form as the GET route.
        AdminGetClock(req, res);
    }

    // Unlike DbGet this does not consult CheckDbRead, so the operator token alone opens every
    // path. The .json ending is still required.
    void AdminDbGet(const Request& req, Response& res) {
        if (!Operator(req, res)) return;
        Refusal why;
        auto path = DbPath(req.matches[1], why);
        if (!path) return Refuse(req, res, why);
        const std::string joined = JoinPath(*path);
        SendJson(res, tree::Assemble(joined, storage_.DbRead(joined)));
    }

    void AdminAnalytics(const Request& req, Response& res) {
        if (!Operator(req, res)) return;
        std::size_t limit = 100;
        if (req.has_param("limit")) {
            const std::string l = req.get_param_value("limit");
            // At most four digits keeps stoul from throwing on overflow. Leading zeros are fine:
            // "0099" gives 99, while "0" and "1001" are refused.
            if (l.empty() || l.size() > 4 || l.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(l) < 1 || std::stoul(l) > 1000)
                return Refuse(req, res, 400, "limit must be 1-1000");
            limit = std::stoul(l);
        }
        Json events = Json::array();
        for (const auto& e : storage_.RecentAnalytics(limit)) {
            // An event sent without signing in has an empty user id, which is shown as null.
            events.push_back({{"id", e.id},
                              {"at", e.at},
                              {"userId", e.userId.empty() ? Json(nullptr) : Json(e.userId)},
                              {"name", e.name},
                              {"parameters", Json::parse(e.parameters, nullptr, false)}});
        }
        SendJson(res, {{"events", events}});
    }

  private:
    // The client's address: the peer's, or for a request passed on by a trusted front proxy the
    // address that proxy names in X-Real-IP.
    std::string ClientAddress(const Request& req) const {
        // Any client can send X-Real-IP, so it counts only when the direct peer is a listed proxy;
        // otherwise a client could pick a new address for each registration. A missing, repeated,
        // empty or overlong header falls back to the peer's address.
        const auto& proxies = config_.trustedProxies;
        if (std::find(proxies.begin(), proxies.end(), req.remote_addr) != proxies.end() &&
            req.get_header_value_count("X-Real-IP") == 1) {
            std::string forwarded = req.get_header_value("X-Real-IP");
            if (!forwarded.empty() && forwarded.size() <= 64) return forwarded;
        }
        return req.remote_addr;
    }

    // An empty result means that the 401 has already been written, so the handler must return
    // without touching the response again.
    std::optional<Account> Authenticate(const Request& req, Response& res, TokenKind kind) {
        std::string token = BearerToken(req);
        if (token.empty()) {
            Refuse(req, res, 401, "missing bearer token");
            return std::nullopt;
        }
        std::optional<Account> account;
        // Storage is asked by hash, for a token of the wanted kind that is still valid now. Text
        // of the wrong shape skips the lookup and gets the same reply as an unknown token.
        if (IsTokenShaped(token)) account = storage_.CheckToken(Sha256Hex(token), kind, NowMs());
        if (!account) Refuse(req, res, 401, "token unknown or expired");
        return account;
    }

    bool Operator(const Request& req, Response& res) {
        // Without this test an unset operator token would be equal to the empty text of a request
        // that sends none.
        if (config_.operatorToken.empty()) {
            Refuse(req, res, 403, "operator endpoints are closed (no operatorToken in the config)");
            return false;
        }
        // Hashing both sides gives texts of equal length, so the comparison time does not depend
        // on how long the configured token is. As with Authenticate, false means the refusal has
        // been sent.
        if (!ConstantTimeEquals(Sha256Hex(BearerToken(req)), Sha256Hex(config_.operatorToken))) {
            Refuse(req, res, 401, "operator token required");
            return false;
        }
        return true;
    }

    static std::optional<Path> DbPath(const std::string& raw, Refusal& why) {
        constexpr std::string_view kSuffix = ".json";
        // The length test comes first because the subtraction would wrap on a shorter text. For
        // example, "users/RefDb/abc.json" loses its last five characters and is split into users,
        // RefDb and abc, while "users/RefDb/abc" gets a 400.
        if (raw.size() < kSuffix.size() ||
            raw.compare(raw.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
            why = {400, "database paths end in .json"};
            return std::nullopt;
        }
        return SplitPath(std::string_view(raw).substr(0, raw.size() - kSuffix.size()), IsDbKey, why);
    }

    static bool IsEventName(const std::string& s) {
        if (s.empty() || s.size() > limits::kMaxEventNameBytes) return false;
        for (char c : s) {
            // The cast avoids undefined behaviour in isalnum for bytes above 0x7f, which are
            // negative where char is signed.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        }
        return true;
    }

    bool IsKnownAchievement(const std::string& id) const {
        for (const auto& a : config_.achievements) {
            if (a == id) return true;
        }
        return false;
    }

    // A stored setting wins over the config, even when it is 0. Text that stoll cannot read or
    // that is out of range is logged, and the config's value is used, so the clock routes keep
    // working.
    std::int64_t ClockOffset() {
        if (auto s = storage_.GetSetting(kClockSetting)) {
            try {
                return std::stoll(*s);
            } catch (const std::exception&) {
                LogLine(fmt::format("stored clock offset '{}' unreadable; using the config's", *s));
            }
        }
        return config_.clockOffsetSeconds;
    }

    // Held by reference, as is the storage, so both must outlive this object and every route that
    // can still call it.
    const Config& config_;
    Storage& storage_;
    RegistrationLimiter registrations_;
};

using Method = void (Handlers::*)(const Request&, Response&);

}  // namespace

// Gives the largest body for a method and path, in bytes. The prefixes must follow the routes in
// Install: a new PUT route that takes large bodies gets the small limit until it is listed here.
std::size_t CloudService::BodyLimit(std::string_view method, std::string_view path) {
    auto starts = [&](std::string_view prefix) { return path.substr(0, prefix.size()) == prefix; };
    if (method == "PUT") {
        if (starts("/files/")) return limits::kMaxFileBytes;
        if (starts("/db/")) return limits::kMaxDbBodyBytes;
        return limits::kMaxSmallBodyBytes;
    }
    // Matches the analytics path in full, not by prefix, so all other POST routes get the small
    // limit.
    if (method == "POST")
        return path == "/analytics" ? limits::kMaxAnalyticsBodyBytes : limits::kMaxSmallBodyBytes;
    if (method == "PATCH") return limits::kMaxSmallBodyBytes;
    return 0;  // GET, HEAD, DELETE, OPTIONS: no body
}

void CloudService::Install(httplib::Server& server) {
    // Each route's callback holds a copy of this pointer, so the one Handlers object, with its
    // registration counts, lives as long as the server keeps the routes.
    auto handlers = std::make_shared<Handlers>(config_, storage_);
    // Storage failures answer 503 and other surprises 500; both leave one log line.
    auto wrap = [handlers](Method m) {
        return [handlers, m](const Request& req, Response& res) {
            try {
                ((*handlers).*m)(req, res);
            } catch (const StorageError& e) {
                // The exception's text goes to the log only; the client gets a fixed sentence that
                // reveals no internals. Catch clauses are tried in order, so this one stands
                // before the general one.
                LogLine(fmt::format("{} {}: storage: {}", req.method, Printable(req.path), e.what()));
                SendJson(res, Json{{"error", "storage unavailable, try again"}}, 503);
            } catch (const std::exception& e) {
                LogLine(fmt::format("{} {}: {}", req.method, Printable(req.path), e.what()));
                SendJson(res, Json{{"error", "internal error"}}, 500);
            }
        };
    };
    server.Post("/games/register", wrap(&Handlers::Register));
    server.Post("/games/signin", wrap(&Handlers::GamesSignIn));
    // The pattern admits ids of 1 to 64 characters without a slash. Anything else matches no route
    // and ends as a plain 404.
    server.Post(R"(/games/achievements/([A-Za-z0-9_.\-]{1,64})/unlock)", wrap(&Handlers::UnlockAchievement));
    server.Get("/games/achievements", wrap(&Handlers::ListAchievements));
    server.Get("/games/leaderboards", wrap(&Handlers::ListLeaderboards));
    server.Post("/auth/signin", wrap(&Handlers::CloudSignIn));
    server.Get("/auth/me", wrap(&Handlers::Me));
    // The capture takes the rest of the path, slashes included; DbPath then checks the ending and
    // splits it.
    server.Get(R"(/db/(.*))", wrap(&Handlers::DbGet));
    server.Put(R"(/db/(.*))", wrap(&Handlers::DbPut));
    server.Get(R"(/files/(.*))", wrap(&Handlers::FileGet));
    server.Put(R"(/files/(.*))", wrap(&Handlers::FilePut));
    server.Get("/config", wrap(&Handlers::RemoteConfig));
    server.Get("/time", wrap(&Handlers::Time));
    server.Post("/analytics", wrap(&Handlers::PostAnalytics));
    server.Get("/leaderboard", wrap(&Handlers::LeaderboardPage));
    server.Get("/admin/clock", wrap(&Handlers::AdminGetClock));
    server.Put("/admin/clock", wrap(&Handlers::AdminPutClock));
    server.Get(R"(/admin/db/(.*))", wrap(&Handlers::AdminDbGet));
    server.Get("/admin/analytics", wrap(&Handlers::AdminAnalytics));
    // Runs outside the wrapper and does not touch storage, so it shows that the server answers,
    // not that the database works.
    server.Get("/health", [](const Request&, Response& res) { SendJson(res, {{"ok", true}}); });
    InstallPlayRoute(server);

    // Routing misses and refusals made by the HTTP layer itself (oversized bodies, bad request
    // lines) get the same JSON error shape.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        // Replies from Refuse and the wrapper already have a body and are left as they are.
        if (res.body.empty()) {
            std::string error = res.status == 404 ? "not found"
                                : res.status == 413
                                    ? fmt::format("body larger than {} bytes", limits::kMaxPayloadBytes)
                                : res.status == 400 ? "bad request"
                                                    : fmt::format("HTTP {}", res.status);
            // Unknown paths are not logged here, so stray requests do not fill the log; other
            // statuses leave one line.
            if (res.status != 404)
                LogLine(fmt::format("{} {} -> {}: {}", req.method, Printable(req.path), res.status, error));
            res.set_content(Json{{"error", error}}.dump(), kJson);
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
}

}  // namespace rov::cloud
