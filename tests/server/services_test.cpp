// Remote configuration, network time, analytics, achievements, the leaderboard page and the
// process itself (arguments, config checks, shutdown).
#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "server/fixture.h"

namespace rov::cloudtest {
namespace {

// Runs the server as a separate process and checks it from outside through its HTTP replies, exit
// codes and log. The tests on this fixture follow one path: build a config, start one or more
// servers with it, register players where identities are needed, send requests and compare status
// and body. They run on both storage backends through the instantiation further down. The
// CloudProcess tests after it are plain tests that build the command line themselves, because
// there a refused start or the exit code is the result being checked.
class ServicesTest : public CloudTest {};

// Starts two servers with different remoteConfig values and compares the whole reply each time, so
// an added default fails the test just as a lost or altered key does.
TEST_P(ServicesTest, RemoteConfigServesExactlyTheOperatorsValues) {
    Json config = DefaultConfig();
    config["remoteConfig"] = {{"version_control_code", "1.2.0"},
                              {"version_control_code2", "1.1.9"},
                              {"useDaily", "yes"},
                              {"useReferral", "no"},
                              {"useSite", "http://127.0.0.1:1/leaderboard"},
                              {"useAds", "yes"}};
    ServerProcess* full = StartServer(config);
    // A null server must end the test here, because the next line dereferences the pointer.
    ASSERT_NE(full, nullptr);
    Reply r = http_.Get(full->url() + "/config");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), config["remoteConfig"]);

    // Keys the operator leaves out are absent (the game reads them as empty).
    config["remoteConfig"] = {{"version_control_code", "0.5.0"}};
    ServerProcess* sparse = StartServer(config);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(http_.Get(sparse->url() + "/config").json(), Json({{"version_control_code", "0.5.0"}}));
}

// "2026-12-17T10:03:04.123456-05:00" -> microseconds since the epoch; nullopt unless the pattern matches.
std::optional<std::int64_t> ParseClock(const std::string& s) {
    // regex_match has to cover the whole string, and the zone is literal text in the pattern. A
    // reply with another offset or with three fraction digits therefore gives nullopt instead of a
    // wrong instant. The pattern is static so that it is compiled once.
    static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{6})-05:00)");
    std::smatch m;
    if (!std::regex_match(s, m, pattern)) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes tm_year 126 and tm_mon
    // 11.
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    // timegm reads the fields as UTC whatever zone the test machine is in; mktime would mix in the
    // local zone.
    const std::int64_t local = static_cast<std::int64_t>(timegm(&tm));
    // The fields are wall time five hours behind UTC, so five hours are added to reach the real
    // instant. For 10:03:04.123456-05:00 that is 15:03:04 UTC in seconds, times 1000000, plus
    // 123456.
    return (local + 5 * 3600) * 1000000 + std::stoll(m[7]);
}

// Uses the same unit and epoch as ParseClock, so that ClockLead can subtract one from the other.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The served instant minus the real one, in seconds (checks the reply's shape on the way).
double ClockLead(Http& http, const std::string& url) {
    Reply r = http.Get(url + "/time");
    EXPECT_EQ(r.status, 200);
    Json j = r.json();
    EXPECT_TRUE(j.is_object()) << r.body;
    // The huge value lies outside every tolerance used by the callers, so their EXPECT_NEAR fails
    // too. Returning here also keeps value() from being called on something that is not an object.
    if (!j.is_object()) return 1e18;
    EXPECT_EQ(j.value("currentDateTime", ""), j.value("datetime", "")) << r.body;
    EXPECT_EQ(j.value("utcOffset", ""), "-05:00");
    auto at = ParseClock(j.value("currentDateTime", ""));
    EXPECT_TRUE(at.has_value()) << "pattern yyyy-MM-ddTHH:mm:ss.ffffff-05:00: " << r.body;
    // The local clock is read after the reply has arrived, so a server with no offset gives a
    // result slightly below zero. An unparsable time gives 1e18, which no caller's bound accepts.
    return at ? static_cast<double>(*at - NowMicros()) / 1e6 : 1e18;
}

// The order matters: both servers are measured with their configured offsets first, then refused
// changes are shown to have no effect, and only then is the accepted change made and measured on
// both.
TEST_P(ServicesTest, TimeUsesTheFixedZoneAndTheOperatorsOffset) {
    // The bounds are generous: they separate "now" from "an hour or two days off", nothing finer.
    ServerProcess* plain = StartServer();
    ASSERT_NE(plain, nullptr);
    EXPECT_NEAR(ClockLead(http_, plain->url()), 0, 120);

    Json config = DefaultConfig();
    // Two days are 172800 seconds, far beyond the 120-second tolerance, so an ignored offset
    // cannot pass.
    config["clockOffsetSeconds"] = 2 * 86400;
    ServerProcess* moved = StartServer(config);
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(ClockLead(http_, moved->url()), 2 * 86400, 120);

    // The operator moves the clock at run time, for every server on the database.
    const std::string admin = plain->url() + "/admin/clock";
    EXPECT_EQ(http_.Put(admin, R"({"offsetSeconds":-3600})").status, 401);
    // A token that is present but is not the operator's gets the same 401 as no token at all.
    EXPECT_EQ(http_.Put(admin, R"({"offsetSeconds":-3600})", std::string(64, 'a')).status, 401);
    // Not an integer, past twenty years either way, or at the ends of the 64-bit range (where a
    // wrap or abs() would let them through).
    for (const char* bad :
         {R"({"offsetSeconds":1.5})", R"({"offsetSeconds":"60"})", R"({"offset":60})",
          R"({"offsetSeconds":632448001})", R"({"offsetSeconds":-632448001})",
          R"({"offsetSeconds":-9223372036854775808})", R"({"offsetSeconds":18446744073709551615})"}) {
        // These carry the right token, so 400 comes from the body alone. The limit is 20 * 366 *
        // 86400 = 632448000 seconds, and the cases go one second past it on each side. The last
        // value is 2^64-1, which would read as -1 in a signed 64-bit integer and look like a valid
        // small offset.
        EXPECT_EQ(http_.Put(admin, bad, kOperatorToken).status, 400) << bad;
    }
    EXPECT_NEAR(ClockLead(http_, plain->url()), 0, 120) << "a refused offset leaves the clock alone";
    Reply r = http_.Put(admin, R"({"offsetSeconds":-3600})", kOperatorToken);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["offsetSeconds"], -3600);
    EXPECT_NEAR(ClockLead(http_, plain->url()), -3600, 120);
    // The new offset replaces the configured one and is not added to it: this server now leads by
    // -3600, not by 172800 - 3600 = 169200. The request went to the other server, so the value
    // must reach this one through what they share.
    EXPECT_NEAR(ClockLead(http_, moved->url()), -3600, 120);

    // Without an operator token in the config the operator endpoints are closed.
    Json closed = DefaultConfig();
    closed.erase("operatorToken");
    ServerProcess* noAdmin = StartServer(closed);
    ASSERT_NE(noAdmin, nullptr);
    // The token that works on the other servers gets 403 here, not 401: with none configured, no
    // credential can open these endpoints.
    EXPECT_EQ(http_.Put(noAdmin->url() + "/admin/clock", R"({"offsetSeconds":0})", kOperatorToken).status,
              403);
    EXPECT_EQ(http_.Get(noAdmin->url() + "/admin/db/.json", kOperatorToken).status, 403);
}

// Sends three valid events, then a series of refused ones, and finally reads the stored rows back.
// Exactly three rows prove both that the valid ones were kept and that the refused ones left
// nothing behind.
TEST_P(ServicesTest, AnalyticsStoresOneRowPerAcceptedEvent) {
    ServerProcess* s = StartServer();
    ASSERT_NE(s, nullptr);
    Player p = NewPlayer(*s, "Ann");
    const std::string url = s->url() + "/analytics";
    ASSERT_EQ(http_.Post(url, R"({"name":"level_up","parameters":{"level":3,"character":"Bill"}})", p.idToken)
                  .status,
              200);
    // No token is sent here, and the event is still accepted; a token only ties the event to a
    // user.
    ASSERT_EQ(
        http_.Post(url, R"({"name":"spend_virtual_currency","parameters":{"group_id":"vehicle2"}})").status,
        200);
    ASSERT_EQ(http_.Post(url, R"({"name":"app_open"})").status, 200);
    // Refused events store nothing.
    const std::vector<std::pair<std::string, int>> refused = {
        {R"({"parameters":{}})", 400},
        {R"({"name":"bad name"})", 400},
        {R"({"name":")" + std::string(41, 'e') + "\"}", 400},
        {R"({"name":"e","parameters":{"nested":{"a":1}}})", 400},
        {R"({"name":"e","parameters":{"list":[1]}})", 400},
        {R"({"name":"e","parameters":{"v":")" + std::string(101, 'v') + "\"}}", 400},
        {R"("just a string")", 400},
        {R"({"name":"e","parameters":{"v":1e400}})", 400},
    };
    // Each body breaks one rule: a missing name, a space in the name, a name of 41 characters,
    // nested or list values, a text value of 101 characters, a body that is not an object, and
    // 1e400, which is too large for a double.
    for (const auto& [body, status] : refused) {
        EXPECT_EQ(http_.Post(url, body).status, status) << body;
    }
    Json many = {{"name", "e"}, {"parameters", Json::object()}};
    // Fills p0 to p25, each valid by itself, so only their number can cause the refusal.
    for (int i = 0; i < 26; ++i) many["parameters"]["p" + std::to_string(i)] = i;
    EXPECT_EQ(http_.Post(url, many.dump()).status, 400) << "26 parameters";
    // The same kind of body is accepted without a token, so the 401 is due to the token alone.
    // Falling back to an anonymous event would hide a broken sign-in from the client.
    EXPECT_EQ(http_.Post(url, R"({"name":"e"})", std::string(64, 'b')).status, 401)
        << "a bad token is not ignored";

    Reply r = http_.Get(s->url() + "/admin/analytics?limit=50", kOperatorToken);
    ASSERT_EQ(r.status, 200);
    const Json events = r.json()["events"];
    // The size must be right before the fixed indexes below are used.
    ASSERT_EQ(events.size(), 3u) << r.body;
    // Newest first.
    EXPECT_EQ(events[0]["name"], "app_open");
    // The event was posted without a token, so its user is null; the one at index 2 was sent with
    // Ann's token and carries her id.
    EXPECT_EQ(events[0]["userId"], nullptr);
    // The event was sent without parameters and reads back with an empty object, so readers need
    // no special case for a missing field.
    EXPECT_EQ(events[0]["parameters"], Json::object());
    EXPECT_EQ(events[1]["parameters"], Json({{"group_id", "vehicle2"}}));
    EXPECT_EQ(events[2]["name"], "level_up");
    EXPECT_EQ(events[2]["userId"], p.userId);
    EXPECT_EQ(events[2]["parameters"], Json({{"level", 3}, {"character", "Bill"}}));
    EXPECT_EQ(http_.Get(s->url() + "/admin/analytics?limit=0", kOperatorToken).status, 400);
}

// Ann unlocks one of two configured achievements twice. The listings for her and for Bob then show
// that the state is kept per account and that locked entries are listed too.
TEST_P(ServicesTest, AchievementsUnlockOncePerAccount) {
    Json config = DefaultConfig();
    config["achievements"] = {"achievement_oopsie", "achievement_other"};
    ServerProcess* s = StartServer(config);
    ASSERT_NE(s, nullptr);
    Player a = NewPlayer(*s, "Ann");
    Player b = NewPlayer(*s, "Bob");
    const std::string unlock = s->url() + "/games/achievements/achievement_oopsie/unlock";
    Reply r = http_.Post(unlock, "", a.playerToken);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["newlyUnlocked"], true);
    r = http_.Post(unlock, "", a.playerToken);
    EXPECT_EQ(r.json()["newlyUnlocked"], false) << "a second unlock changes nothing";
    // An id that is not in the configured list gives 404 and does not create an achievement.
    EXPECT_EQ(http_.Post(s->url() + "/games/achievements/achievement_none/unlock", "", a.playerToken).status,
              404);

    Json list = http_.Get(s->url() + "/games/achievements", a.playerToken).json()["achievements"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], "achievement_oopsie");
    EXPECT_EQ(list[0]["unlocked"], true);
    EXPECT_TRUE(list[0]["unlockedAt"].is_number_integer());
    EXPECT_EQ(list[1]["unlocked"], false);
    Json other = http_.Get(s->url() + "/games/achievements", b.playerToken).json()["achievements"];
    EXPECT_EQ(other[0]["unlocked"], false) << "achievements belong to one account";

    Json boards = http_.Get(s->url() + "/games/leaderboards").json()["leaderboards"];
    ASSERT_EQ(boards.size(), 7u);
    EXPECT_EQ(boards[0]["id"], "AllTimeScores");
    EXPECT_EQ(boards[6]["id"], "DecUMap5");
}

TEST_P(ServicesTest, RegistrationDrawsStableIdsAndDefaultNames) {
    ServerProcess* s = StartServer();
    ASSERT_NE(s, nullptr);
    Player unnamed = NewPlayer(*s);
    EXPECT_TRUE(std::regex_match(unnamed.userId, std::regex("[A-Za-z0-9]{28}"))) << unnamed.userId;
    EXPECT_TRUE(std::regex_match(unnamed.displayName, std::regex("Player [A-Za-z0-9]{6}")))
        << unnamed.displayName;
    // The name holds a space and a non-ASCII letter, so it must survive the JSON and storage round
    // trip unchanged.
    Player named = NewPlayer(*s, "Ana Maria \u0218tefan");
    EXPECT_EQ(named.displayName, "Ana Maria \u0218tefan");
    EXPECT_NE(named.userId, unnamed.userId);
    // The whole object is compared, so an extra field in this reply, such as a token, would fail
    // the test.
    EXPECT_EQ(http_.Get(s->url() + "/auth/me", named.idToken).json(),
              Json({{"userId", named.userId}, {"displayName", "Ana Maria \u0218tefan"}}));
}

// New accounts are limited per client address; behind a trusted front proxy the address is the
// one it names, and nobody else can name one.
TEST_P(ServicesTest, RegistrationsAreLimitedPerAddress) {
    Json config = DefaultConfig();
    config["registrationsPerAddress"] = 3;
    config["registrationWindowSeconds"] = 3600;
    // Only a peer at this address may name the client in a header. The requests of this test are
    // expected to come from elsewhere, so their X-Real-IP must have no effect.
    config["trustedProxies"] = {"127.0.0.9"};
    ServerProcess* s = StartServer(config);
    ASSERT_NE(s, nullptr);
    auto registerVia = [&](const std::vector<std::string>& headers) {
        const std::string body = "{}";
        auto h = headers;
        h.push_back("Content-Type: application/json");
        return http_.Send("POST", s->url() + "/games/register", &body, h).status;
    };
    struct Case {
        const char* name;
        std::vector<std::string> headers;
        long status;
    };
    const std::vector<Case> cases = {
        {"first", {}, 200},
        {"second", {}, 200},
        {"third", {}, 200},
        {"fourth from the same address", {}, 429},
        {"an untrusted peer cannot name another address", {"X-Real-IP: 10.1.2.3"}, 429},
        {"still refused", {}, 429},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registerVia(c.headers), c.status);
    }
    // Signing in is not limited: an existing player keeps playing.
    Reply r = http_.Post(s->url() + "/games/signin", R"({"accountId":"x","secret":"y"})");
    // The credentials are made up, so 401 shows that the request got as far as the credential
    // check; a limited request would have given 429.
    EXPECT_EQ(r.status, 401);
}

// Fills two tables through the database endpoint, then examines the page as text: escaping, order,
// number format and which rows are marked for the user named in the query.
TEST_P(ServicesTest, LeaderboardPageShowsTablesAndHighlightsTheUser) {
    ServerProcess* s = StartServer();
    ASSERT_NE(s, nullptr);
    Player ann = NewPlayer(*s, "Ann");
    Player evil = NewPlayer(*s, "Mallory");
    Player cid = NewPlayer(*s, "Cid");
    // Writes one score row under the player's own id with that player's token. An ASSERT inside
    // the lambda leaves only the lambda, so after a failed write the test still runs on to the
    // page checks.
    auto row = [&](const Player& p, const std::string& table, const std::string& key, long long v,
                   const std::string& name) {
        Json body = {{key, v}, {"firebaseUsername", name}};
        ASSERT_EQ(
            http_.Put(s->url() + "/db/users/" + table + "/" + p.userId + ".json", body.dump(), p.idToken)
                .status,
            200);
    };
    row(ann, "AllTimeScores", "currentCoins", 1500, "Ann");
    // The row's name is independent of the registered one, so markup can be stored here. It
    // contains every character whose escaped form is checked below: <, >, quotes and &.
    row(evil, "AllTimeScores", "currentCoins", 999999, "<script>alert(\"x\")</script>&");
    row(cid, "AllTimeScores", "currentCoins", 20, "Cid");
    row(ann, "DecUMap2", "maxDistance", 812, "Ann");

    Reply page = http_.Get(s->url() + "/leaderboard?currentUser=" + ann.userId);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.HasHeader("text/html")) << page.headers;
    const std::string& html = page.body;
    EXPECT_EQ(html.find("<script>"), std::string::npos) << "names are escaped";
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;"), std::string::npos);
    // Best first.
    const auto evilAt = html.find("&lt;script&gt;"), annAt = html.find(">Ann"), cidAt = html.find(">Cid");
    // Position in the page stands for rank: 999999 coins must come before 1500, and 1500 before
    // 20.
    EXPECT_LT(evilAt, annAt);
    EXPECT_LT(annAt, cidAt);
    EXPECT_NE(html.find("999,999"), std::string::npos);
    // Ann's two rows (coins and level 2) are highlighted, nobody else's.
    std::size_t highlighted = 0;
    // Each search starts one character past the last hit, so the loop visits every marked row once
    // and ends at npos.
    for (auto at = html.find("<tr class=\"me\">"); at != std::string::npos;
         at = html.find("<tr class=\"me\">", at + 1)) {
        ++highlighted;
        EXPECT_NE(html.find(">Ann", at), std::string::npos);
        // The next ">Ann" after the row's opening tag must come before that row's closing tag;
        // otherwise the marked row belongs to someone else and the match was found in a later one.
        EXPECT_LT(html.find(">Ann", at), html.find("</tr>", at));
    }
    EXPECT_EQ(highlighted, 2u);
    // Only level 2 has a score, yet all five level tables must be on the page.
    for (int level = 1; level <= 5; ++level) {
        EXPECT_NE(html.find("id=\"DecUMap" + std::to_string(level) + "\""), std::string::npos);
    }

    // Not signed in ("_") or a malformed id: the same tables, nothing highlighted.
    for (const std::string who : {"_", "%3Cb%3E", ""}) {
        // The value goes into the URL as it stands, so the markup case is written percent-encoded;
        // %3Cb%3E decodes to <b>.
        Reply anon = http_.Get(s->url() + "/leaderboard?currentUser=" + who);
        ASSERT_EQ(anon.status, 200) << who;
        EXPECT_EQ(anon.body.find("<tr class=\"me\">"), std::string::npos) << who;
        EXPECT_NE(anon.body.find("999,999"), std::string::npos) << who;
    }
}

// Tests written with TEST_P run only once they are instantiated; this does it for the ones above,
// and the plain tests below stay outside it.
INSTANTIATE_ON_BOTH_BACKENDS(ServicesTest);

// --- the process ------------------------------------------------------------------------------

struct StartCase {
    const char* name;
    // Appended after the default arguments, so a case can give an option that the defaults already
    // contain.
    std::vector<std::string> args;
    std::string config;  // written to a file and passed with --config when not empty
    // Searched for as a substring of the server's log, so a case needs only the telling part of
    // the message.
    std::string expectInLog;
};

TEST(CloudProcess, BadArgumentsAndConfigsStopTheStartWithOneReason) {
    TempDir dir;
    // The / binds tighter than +, so the path inside the temporary directory is built first and
    // the prefix is then put in front of it.
    const std::string db = "sqlite:" + dir / "db.sqlite";
    // Several values sit just past a limit: 601 seconds is one over ten minutes, and 2147483648 is
    // one over the largest signed 32-bit integer. The PostgreSQL host starts with a slash, which
    // libpq takes as a socket directory; nothing creates that directory, so the connection fails
    // without using the network.
    const std::vector<StartCase> cases = {
        {"unknown argument", {"--fast"}, "", "unknown argument"},
        {"listen without port", {"--listen", "127.0.0.1"}, "", "--listen"},
        {"listen port too large", {"--listen", "127.0.0.1:70000"}, "", "--listen"},
        {"unknown db form", {"--db", "mysql:x"}, "", "unknown --db form"},
        {"unreachable PostgreSQL",
         {"--db", "host=" + dir.path() + "/nosock port=1 dbname=x"},
         "",
         "PostgreSQL"},
        {"missing config file", {"--config", dir / "absent.json"}, "", "cannot read"},
        {"config not JSON", {}, "{", "not a JSON object"},
        {"config unknown key", {}, R"({"tokenSecond":5})", "unknown key"},
        {"auth code lifetime zero", {}, R"({"authCodeSeconds":0})", "authCodeSeconds"},
        {"auth code lifetime over ten minutes", {}, R"({"authCodeSeconds":601})", "authCodeSeconds"},
        {"token lifetime as text", {}, R"({"tokenSeconds":"60"})", "tokenSeconds"},
        // 2^64-1 reads as -1 through int64: it must not pass as a one-second-back clock.
        {"clock offset past int64",
         {},
         R"({"clockOffsetSeconds":18446744073709551615})",
         "clockOffsetSeconds"},
        {"short operator token", {}, R"({"operatorToken":"short"})", "operatorToken"},
        {"unknown remote key", {}, R"({"remoteConfig":{"useEverything":"yes"}})", "remoteConfig"},
        {"remote value not a string", {}, R"({"remoteConfig":{"useAds":true}})", "useAds"},
        {"bad achievement id", {}, R"({"achievements":["a b"]})", "achievement"},
        {"negative score bound", {}, R"({"maxScoreCoins":-1})", "maxScoreCoins"},
        {"distance bound past 32 bits", {}, R"({"maxScoreDistance":2147483648})", "maxScoreDistance"},
        {"trusted proxy not an address", {}, R"({"trustedProxies":["nginx"]})", "trustedProxies"},
        {"request deadline zero", {}, R"({"requestMillis":0})", "requestMillis"},
        {"registration limit negative", {}, R"({"registrationsPerAddress":-1})", "registrationsPerAddress"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Port 0 lets the system pick a free port. These defaults are valid, so the start can only
        // be refused for what the case itself adds.
        std::vector<std::string> args{"--listen", "127.0.0.1:0"};
        // The default database is left out when the case brings its own --db, so that the case's
        // value is the only one given.
        if (std::find(c.args.begin(), c.args.end(), "--db") == c.args.end()) {
            args.push_back("--db");
            args.push_back(db);
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.config.empty()) {
            const std::string path = dir / ("config" + std::to_string(n) + ".json");
            WriteFile(path, c.config);
            args.push_back("--config");
            args.push_back(path);
        }
        // The counter goes up here, after the config path has used it, so both files of a case
        // share a number: the case at index 6 leaves config6.json and log6.txt.
        const std::string log = dir / ("log" + std::to_string(n++) + ".txt");
        ServerProcess s;
        std::string error;
        EXPECT_FALSE(s.Start(CloudBinaryPath(), args, log, error));
        // A failed start alone is not enough: exit code 2 tells a deliberate refusal from a crash
        // or a timeout.
        EXPECT_NE(error.find("exit 2"), std::string::npos) << error;
        EXPECT_NE(ReadFile(log).find(c.expectInLog), std::string::npos) << ReadFile(log);
    }
}

TEST(CloudProcess, StopsCleanlyOnSigtermAndSigint) {
    TempDir dir;
    // Both rounds use the same database file, so the second start also shows that the first
    // shutdown left it usable.
    for (int sig : {SIGTERM, SIGINT}) {
        ServerProcess s;
        std::string error;
        ASSERT_TRUE(s.Start(CloudBinaryPath(),
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir / "db.sqlite"},
                            dir / "log.txt", error))
            << error;
        Http http;
        // A connection kept open does not hold the shutdown.
        ASSERT_EQ(http.Get(s.url() + "/health").status, 200);
        EXPECT_EQ(s.Stop(sig), 0) << s.Log();
    }
    // The port is taken: the second server says so and exits.
    ServerProcess first, second;
    std::string error;
    ASSERT_TRUE(first.Start(CloudBinaryPath(),
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir / "db.sqlite"},
                            dir / "log1.txt", error));
    // The first server is still running on the port the system gave it, so this address is certain
    // to be taken.
    EXPECT_FALSE(second.Start(CloudBinaryPath(),
                              {"--listen", first.hostPort(), "--db", "sqlite:" + dir / "db.sqlite"},
                              dir / "log2.txt", error));
    // Both servers also share the database file, so the log text is needed to show that the port,
    // not the database, stopped the second one.
    EXPECT_NE(ReadFile(dir / "log2.txt").find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace rov::cloudtest
