// Access rules, tokens and input bounds of the cloud backend, as tables of requests against a real
// server. Every refused request must leave the whole database exactly as it was.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "server/fixture.h"

namespace rov::cloudtest {
namespace {

// Replaces {A} {B} {C} with the players' user ids and {X} with a well-formed id nobody has.
std::string Expand(std::string s, const std::map<std::string, std::string>& ids) {
    // The map holds the placeholder with its braces as the key, so text without placeholders comes
    // back unchanged, and so does everything while the map is still empty.
    for (const auto& [key, value] : ids) {
        // Each search starts again at the beginning of the string, which handles a placeholder
        // that occurs several times, as {A} and {B} may in one path. A value must not contain its
        // own key, or the loop would not end.
        for (std::size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    }
    return s;
}

// The node at a slash path of a snapshot; null when absent.
Json NodeAt(const Json& root, const std::string& path) {
    // A pointer walks down the tree, so no subtree is copied until the final return.
    const Json* node = &root;
    std::size_t start = 0;
    // An empty path skips the loop and gives the whole root. For "users/RefDb" the first pass
    // takes "users" and moves start to 6, and the second takes "RefDb" and leaves.
    while (start < path.size()) {
        std::size_t slash = path.find('/', start);
        std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // The check has to come before the lookup, because operator[] on a const json must not be
        // used with a missing key. A path that runs through a string or number ends here too. The
        // nullptr becomes a JSON null, so an absent node and a stored null look alike to the
        // caller.
        if (!node->is_object() || !node->contains(key)) return nullptr;
        node = &(*node)[key];
        // The last segment has no slash after it. Without this break, npos + 1 would wrap around
        // to 0 and the walk would start again from the first segment.
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return *node;
}

// Gives each test a server with three signed-up players, Ann, Bob and Cid, whom the tables call A,
// B and C. Tables write user ids as placeholders because the real ids are known only after
// sign-up.
class RulesTest : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so this one
        // has to look for it before it uses the server.
        if (IsSkipped() || HasFatalFailure()) return;
        server_ = StartServer();
        // A fatal failure in SetUp also keeps gtest from running the test body, so the tests can
        // use server_ without checking it again.
        ASSERT_NE(server_, nullptr);
        players_["A"] = NewPlayer(*server_, "Ann");
        players_["B"] = NewPlayer(*server_, "Bob");
        players_["C"] = NewPlayer(*server_, "Cid");
        // This has to follow the sign-ups, since the ids are copied here and later changes to
        // players_ would not reach the map.
        ids_ = {{"{A}", players_["A"].userId},
                {"{B}", players_["B"].userId},
                {"{C}", players_["C"].userId},
                {"{X}", std::string(28, 'Z')}};
    }

    // Only the path is expanded. Request bodies with placeholders need their own call to Expand,
    // which the database and bounds tables make.
    std::string Url(const std::string& path) const { return server_->url() + Expand(path, ids_); }

    ServerProcess* server_ = nullptr;
    // Looked up with operator[], so a letter that SetUp did not fill yields an empty Player. Its
    // token is empty, and Auth then sends no Authorization header at all.
    std::map<std::string, Player> players_;
    std::map<std::string, std::string> ids_;
};

// One request and its expected status. A row stands for a step in a sequence, because its result
// may depend on what earlier rows stored.
struct DbCase {
    const char* who;
    const char* method;
    std::string path;  // below /db/, without ".json"
    std::string body;  // PUT only
    // A refused score tells two cases apart: 403 for a value that does not fit the field's type,
    // 400 for one that fits but is out of bounds. So 9223372036854775807 coins give 400, and one
    // more, which no longer fits a signed 64-bit integer, gives 403.
    int status;
};

// The order of the rows matters. B's "yes" under A is accepted once and refused when repeated; A
// then sets it to "no", and B's next "yes" must still fail. Likewise C can be refused under A
// after its referral by B only because that row came first. Put a new row where the stored state
// suits it, and mind what it leaves for the rows below.
std::vector<DbCase> DbCases() {
    const std::string yes = R"({"rewardAvailable":"yes"})";
    const std::string no = R"({"rewardAvailable":"no"})";
    const std::string claimed = R"({"claimedReferral":"yes"})";
    std::vector<DbCase> cases = {
        // Reads: only the own RefDb subtree.
        {"A", "GET", "users/RefDb/{A}", "", 200},
        {"A", "GET", "users/RefDb/{A}/referrals", "", 200},
        {"A", "GET", "users/RefDb/{A}/referStatus/claimedReferral", "", 200},
        {"A", "GET", "users/RefDb/{B}", "", 403},
        {"A", "GET", "users/RefDb/{B}/referrals/{A}", "", 403},
        {"A", "GET", "users/AllTimeScores/{A}", "", 403},
        {"A", "GET", "users/RefDb", "", 403},
        {"A", "GET", "users", "", 403},
        {"A", "GET", "", "", 403},
        // The invited side: its own entry under the inviter, "yes", only while absent.
        {"C", "PUT", "users/RefDb/{A}/referrals/{C}", R"({"rewardAvailable":"yes","extra":"x"})", 403},
        {"C", "PUT", "users/RefDb/{A}/referrals/{C}", R"({"rewardAvailable":true})", 403},
        {"C", "PUT", "users/RefDb/{A}/referrals/{C}", R"("yes")", 403},
        {"B", "PUT", "users/RefDb/{A}/referrals/{B}", no, 403},
        {"B", "PUT", "users/RefDb/{A}/referrals/{B}/rewardAvailable", R"("yes")", 403},
        {"B", "PUT", "users/RefDb/{A}/referrals/{B}", yes, 200},
        {"B", "PUT", "users/RefDb/{A}/referrals/{B}", yes, 403},
        {"B", "PUT", "users/RefDb/{A}/referrals/{C}", yes, 403},
        {"B", "PUT", "users/RefDb/{X}/referrals/{B}", yes, 403},
        {"B", "PUT", "users/RefDb/{A}/referStatus", claimed, 403},
        {"B", "PUT", "users/RefDb/{A}", R"({"referrals":{"{B}":{"rewardAvailable":"yes"}}})", 403},
        {"B", "PUT", "users/RefDb/{A}/referrals", R"({"{B}":{"rewardAvailable":"yes"}})", 403},
        // The inviter's side: under its own referrals only "no".
        {"A", "PUT", "users/RefDb/{A}/referrals/{B}", no, 200},
        {"A", "PUT", "users/RefDb/{A}/referrals/{B}/rewardAvailable", R"("no")", 200},
        {"A", "PUT", "users/RefDb/{A}/referrals/{B}", yes, 403},
        {"A", "PUT", "users/RefDb/{A}/referrals/{B}/rewardAvailable", R"("yes")", 403},
        {"A", "PUT", "users/RefDb/{A}/referrals/{A}", yes, 403},
        {"A", "PUT", "users/RefDb/{A}/referrals/{C}", R"({"rewardAvailable":"no","x":"y"})", 403},
        {"A", "PUT", "users/RefDb/{A}/referrals", R"({"{B}":{"rewardAvailable":"no"}})", 403},
        {"A", "PUT", "users/RefDb/{A}", R"({"referStatus":{"claimedReferral":"yes"}})", 403},
        {"A", "PUT", "users/RefDb/{A}/other", R"({"x":"y"})", 403},
        // A paid entry cannot be re-armed by the invited player.
        {"B", "PUT", "users/RefDb/{A}/referrals/{B}", yes, 403},
        // B was referred by A: an entry under any other inviter is refused, now and later.
        {"B", "PUT", "users/RefDb/{C}/referrals/{B}", yes, 403},
        {"B", "PUT", "users/RefDb/{C}/referrals/{B}/rewardAvailable", R"("yes")", 403},
        // A first referral of another account still goes through, once.
        {"C", "PUT", "users/RefDb/{B}/referrals/{C}", yes, 200},
        {"C", "PUT", "users/RefDb/{A}/referrals/{C}", yes, 403},
        {"C", "PUT", "users/RefDb/{B}/referrals/{C}", yes, 403},
        // The record of who referred whom is the server's own: no player reads or writes it.
        {"B", "GET", "referredBy/{B}", "", 403},
        {"B", "PUT", "referredBy/{B}", R"("{C}")", 403},
        // The own referral status.
        {"B", "PUT", "users/RefDb/{B}/referStatus", claimed, 200},
        {"B", "PUT", "users/RefDb/{B}/referStatus/claimedReferral", R"("yes")", 200},
        {"B", "PUT", "users/RefDb/{B}/referStatus", R"({"claimedReferral":"no"})", 403},
        {"B", "PUT", "users/RefDb/{B}/referStatus", "null", 403},
        {"B", "PUT", "users/RefDb/{B}/referStatus/other", R"("yes")", 403},
        // Score rows: own rows, whole, with the table's types.
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":123456789,"firebaseUsername":"Ann"})",
         200},
        {"A", "PUT", "users/DecUScores/{A}", R"({"currentCoins":0,"firebaseUsername":"Ann"})", 200},
        // Score rows within the operator's bounds (the defaults: 10^9 coins, 10^6 m).
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":1000000000,"firebaseUsername":"Ann"})",
         200},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":1000000001,"firebaseUsername":"Ann"})",
         400},
        {"A", "PUT", "users/DecUScores/{A}", R"({"currentCoins":-5,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/DecUScores/{A}",
         R"({"currentCoins":-9223372036854775808,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/AllTimeScores/{A}",
         R"({"currentCoins":9223372036854775807,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/DecUMap2/{A}", R"({"maxDistance":1000000,"firebaseUsername":"Ann"})", 200},
        {"A", "PUT", "users/DecUMap2/{A}", R"({"maxDistance":1000001,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/DecUMap2/{A}", R"({"maxDistance":-1,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/DecUMap2/{A}", R"({"maxDistance":-2147483648,"firebaseUsername":"Ann"})", 400},
        {"A", "PUT", "users/DecUMap6/{A}", R"({"maxDistance":1,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/DecUMap0/{A}", R"({"maxDistance":1,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/AllTimeScores/{B}", R"({"currentCoins":1,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":1.5,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":"5","firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":5})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":5,"firebaseUsername":"Ann","x":1})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":5,"firebaseUsername":""})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", R"({"currentCoins":5,"firebaseUsername":"a\u0001b"})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}",
         R"({"currentCoins":5,"firebaseUsername":")" + std::string(65, 'n') + "\"}", 403},
        {"A", "PUT", "users/AllTimeScores/{A}",
         R"({"currentCoins":9223372036854775808,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/DecUMap1/{A}", R"({"maxDistance":3000000000,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/DecUMap1/{A}", R"({"maxDistance":812.9,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/DecUMap1/{A}", R"({"currentCoins":812,"firebaseUsername":"Ann"})", 403},
        {"A", "PUT", "users/AllTimeScores/{A}/currentCoins", "5", 403},
        {"A", "PUT", "users/AllTimeScores/{A}", "null", 403},
        {"A", "PUT", "users/AllTimeScores", R"({"{A}":{"currentCoins":1,"firebaseUsername":"Ann"}})", 403},
        {"A", "PUT", "users/Other/{A}", R"({"x":"y"})", 403},
        {"A", "PUT", "other/{A}", R"({"x":"y"})", 403},
        {"A", "PUT", "users", R"({"x":"y"})", 403},
    };
    // Levels 1 to 5 are the accepted ones; the rows above already cover the neighbours 0 and 6 as
    // refused.
    for (int level = 1; level <= 5; ++level) {
        // Distances run from 801 to 805, so a row stored under the wrong level would show. For
        // level 2 an earlier row has stored 1000000, and 802 must still replace it: a write
        // overwrites the row and does not keep the better score.
        cases.push_back({"A", "PUT", "users/DecUMap" + std::to_string(level) + "/{A}",
                         R"({"maxDistance":)" + std::to_string(800 + level) + R"(,"firebaseUsername":"Ann"})",
                         200});
        // B aims at A's row just after A has filled it, so the snapshot comparison also proves
        // that A's distance survives the refused write.
        cases.push_back({"B", "PUT", "users/DecUMap" + std::to_string(level) + "/{A}",
                         R"({"maxDistance":1,"firebaseUsername":"Bob"})", 403});
    }
    return cases;
}

// Runs the rows in order against one server and one database. Each request is framed by two
// snapshots, which show either that nothing changed or that the addressed node now holds what was
// sent.
TEST_P(RulesTest, DatabaseAccessTable) {
    for (const auto& c : DbCases()) {
        // The expanded path is needed for the lookups in the snapshots. The URL is built from the
        // raw path, since Url does its own expansion.
        const std::string path = Expand(c.path, ids_);
        SCOPED_TRACE(std::string(c.who) + " " + c.method + " " + c.path + " " + c.body);
        const Json before = Snapshot(*server_);
        const std::string url = Url("/db/" + c.path + ".json");
        const std::string& token = players_[c.who].idToken;
        Reply r = std::string(c.method) == "GET" ? http_.Get(url, token)
                                                 : http_.Put(url, Expand(c.body, ids_), token);
        // An assertion that stops the test, because the rows after a wrong status would run on a
        // state they were not written for and fail for no reason of their own.
        ASSERT_EQ(r.status, c.status) << r.body;
        const Json after = Snapshot(*server_);
        if (c.status != 200) {
            EXPECT_FALSE(r.Error().empty()) << "a refusal carries {\"error\": ...}: " << r.body;
            // The comparison takes in the whole snapshot and not just the addressed node, so a
            // side effect elsewhere in the tree is caught too.
            EXPECT_EQ(after, before) << "a refused request changed the database";
        } else if (std::string(c.method) == "GET") {
            // A read is checked against the state before it. If the node is absent there, NodeAt
            // gives null, and the reply must then be a JSON null with status 200.
            EXPECT_EQ(r.json(), NodeAt(before, path));
        } else {
            // The reply to a write echoes the value, and the node must equal it exactly, so a PUT
            // replaces what was there and does not merge. Key order in the body plays no part, as
            // json objects compare by key.
            const Json written = Json::parse(Expand(c.body, ids_));
            EXPECT_EQ(r.json(), written);
            EXPECT_EQ(NodeAt(after, path), written);
        }
    }
    // The inviter's entry for B ends as "no", whatever B tried afterwards.
    EXPECT_EQ(NodeAt(Snapshot(*server_), "users/RefDb/" + ids_["{A}"] + "/referrals/" + ids_["{B}"]),
              Json({{"rewardAvailable", "no"}}));
}

// One upload or download with its expected status. Like the database rows, these run in order and
// see the files left by earlier ones.
struct FileCase {
    const char* who;
    const char* method;
    std::string path;  // below /files/
    std::string body;
    int status;
    // The default lets the other rows leave this out. It is compared only for a GET that expects
    // 200.
    std::string expectBody = "";  // GET 200 only
};

// The rows separate three kinds of refusal: 403 for a place the player may not use, 400 for a name
// in the own folder that is not a save file, such as vehicle8.data, and 404 for a valid name with
// nothing stored, such as vehicle3.data. A reads its profile again after B's attempt to overwrite
// it, which shows that the first content is still there.
TEST_P(RulesTest, FileAccessTable) {
    const std::vector<FileCase> cases = {
        {"A", "PUT", "user/{A}/newPlayer.data", "A's profile", 200},
        {"A", "GET", "user/{A}/newPlayer.data", "", 200, "A's profile"},
        {"B", "GET", "user/{A}/newPlayer.data", "", 403},
        {"B", "PUT", "user/{A}/newPlayer.data", "B's overwrite", 403},
        {"A", "GET", "user/{A}/newPlayer.data", "", 200, "A's profile"},
        {"A", "PUT", "user/{B}/level0.data", "x", 403},
        {"A", "GET", "user/{A}/vehicle3.data", "", 404},
        {"A", "PUT", "user/{A}/vehicle8.data", "x", 400},
        {"A", "PUT", "user/{A}/character5.data", "x", 400},
        {"A", "PUT", "user/{A}/level5.data", "x", 400},
        {"A", "PUT", "user/{A}/newPlayerCLOUD.data", "x", 400},
        {"A", "PUT", "user/{A}/newplayer.data", "x", 400},
        {"A", "GET", "user/{A}/vehicle8.data", "", 400},
        {"A", "PUT", "user/{A}/newPlayer.data/x", "x", 403},
        {"A", "PUT", "user/{A}", "x", 403},
        {"A", "PUT", "other/{A}/newPlayer.data", "x", 403},
        {"A", "PUT", "user/{X}/newPlayer.data", "x", 403},
        {"B", "GET", "user/{B}/newPlayer.data", "", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " " + c.method + " " + c.path);
        const std::string url = Url("/files/" + c.path);
        const std::string& token = players_[c.who].idToken;
        // The body goes out as raw bytes under a binary content type and is not expanded, so a
        // placeholder in it would be sent literally.
        Reply r = std::string(c.method) == "GET" ? http_.Get(url, token)
                                                 : http_.Put(url, c.body, token, "application/octet-stream");
        // Stops at the first wrong status, since later reads depend on the first upload.
        ASSERT_EQ(r.status, c.status) << r.body;
        if (c.status == 200 && std::string(c.method) == "GET") {
            EXPECT_EQ(r.body, c.expectBody);
        }
        if (c.status != 200) {
            // This holds for 404 and 400 as well as for 403: each of them has to carry an error
            // text in its JSON body.
            EXPECT_FALSE(r.Error().empty()) << r.body;
        }
    }
}

// Every endpoint that needs a token answers 401 to each malformed or wrong one.
TEST_P(RulesTest, BadTokensAreRefusedWith401) {
    const Player& a = players_["A"];
    // A request that needs a token. The flag decides which of the player's two tokens is the right
    // one, and so also which one serves as the wrong kind.
    struct Endpoint {
        const char* method;
        std::string path;
        bool games;  // wants the game-services session token rather than the cloud id token
    };
    // The write endpoints name A's own data, so that with the right token the request gets past
    // the token check and a 401 can only come from the header.
    const std::vector<Endpoint> endpoints = {
        {"GET", "/db/users/RefDb/{A}.json", false},
        {"PUT", "/db/users/RefDb/{A}/referStatus.json", false},
        {"PUT", "/files/user/{A}/newPlayer.data", false},
        {"GET", "/files/user/{A}/newPlayer.data", false},
        {"GET", "/auth/me", false},
        {"POST", "/games/achievements/achievement_oopsie/unlock", true},
        {"GET", "/games/achievements", true},
    };
    // Checks that tokens are compared with case. The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    std::string upper = a.idToken;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Header lists shared by all endpoints. Some carry a real secret in the wrong role, such as
    // the operator token or B's account secret. The last one repeats the right token in two
    // headers, which must be refused although either header alone would do.
    const std::vector<std::pair<std::string, std::vector<std::string>>> variants = {
        {"no header", {}},
        {"empty bearer", {"Authorization: Bearer "}},
        {"scheme only", {"Authorization: Bearer"}},
        {"unknown token", {"Authorization: Bearer " + std::string(64, '0')}},
        {"basic scheme", {"Authorization: Basic " + a.idToken}},
        {"token with extra char", {"Authorization: Bearer " + a.idToken + "0"}},
        {"upper-case token", {"Authorization: Bearer " + upper}},
        {"operator token", {"Authorization: Bearer " + kOperatorToken}},
        {"another user's secret", {"Authorization: Bearer " + players_["B"].secret}},
        {"two headers", {"Authorization: Bearer " + a.idToken, "Authorization: Bearer " + a.idToken}},
    };
    const std::string body = R"({"claimedReferral":"yes"})";
    const Json before = Snapshot(*server_);
    for (const auto& e : endpoints) {
        const std::string url = Url(e.path);
        // The headers are taken by value, so adding the content type here does not alter the
        // variant list.
        auto send = [&](std::vector<std::string> headers) {
            std::string method = e.method;
            headers.push_back("Content-Type: application/json");
            // A GET goes out without a body, while PUT and POST share the same small JSON text
            // whatever the endpoint expects, since only the token check is of interest.
            return http_.Send(method, url, method == "GET" ? nullptr : &body, headers);
        };
        // The token of the other kind is refused too.
        auto all = variants;
        // Added to a copy made for each endpoint, because the wrong kind differs: a game-services
        // endpoint gets the id token and the others get the session token.
        all.push_back(
            {"other kind of token", {"Authorization: Bearer " + (e.games ? a.idToken : a.playerToken)}});
        for (const auto& [name, headers] : all) {
            SCOPED_TRACE(std::string(e.method) + " " + e.path + " with " + name);
            Reply r = send(headers);
            // These checks do not stop the test, so one run shows each variant that gets through
            // and at which endpoint.
            EXPECT_EQ(r.status, 401) << r.body;
            EXPECT_FALSE(r.Error().empty()) << r.body;
            // HasHeader looks for this exact text in the raw response headers, so the spelling and
            // case of the header name count.
            EXPECT_TRUE(r.HasHeader("WWW-Authenticate: Bearer")) << r.headers;
        }
        // The right token passes the same door (so the refusals above are about the token).
        SCOPED_TRACE(std::string(e.method) + " " + e.path + " with the right token");
        Reply ok = send({"Authorization: Bearer " + (e.games ? a.playerToken : a.idToken)});
        // Any status but 401 will do here. What the endpoint makes of the body is covered by the
        // other tables.
        EXPECT_NE(ok.status, 401) << ok.body;
    }
    const Json after = Snapshot(*server_);
    // The whole snapshots cannot be compared, because the requests with the right token may write,
    // for instance A's referral status. The score table is touched by none of the endpoints above,
    // so it has to stay the same.
    EXPECT_EQ(NodeAt(after, "users/AllTimeScores"), NodeAt(before, "users/AllTimeScores"));
}

// Follows both sign-in steps: account id and secret give an auth code, and the code gives an id
// token. Well-formed but wrong credentials are answered with 401, and a body of the wrong type or
// broken JSON with 400.
TEST_P(RulesTest, SignInRefusals) {
    const Player& a = players_["A"];
    Reply r = http_.Post(server_->url() + "/games/signin",
                         Json{{"accountId", a.accountId}, {"secret", players_["B"].secret}}.dump());
    EXPECT_EQ(r.status, 401) << "another account's secret";
    r = http_.Post(server_->url() + "/games/signin",
                   Json{{"accountId", std::string(32, '0')}, {"secret", a.secret}}.dump());
    // The secret is a real one, so the refusal is due to the account id alone.
    EXPECT_EQ(r.status, 401) << "unknown account";
    r = http_.Post(server_->url() + "/games/signin", R"({"accountId":1,"secret":2})");
    EXPECT_EQ(r.status, 400);
    r = http_.Post(server_->url() + "/games/signin", "{");
    EXPECT_EQ(r.status, 400);

    r = http_.Post(server_->url() + "/games/signin",
                   Json{{"accountId", a.accountId}, {"secret", a.secret}}.dump());
    // Has to hold before going on, since the code used by the next steps is read from this reply.
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string code = r.json()["serverAuthCode"];
    r = http_.Post(server_->url() + "/auth/signin", Json{{"serverAuthCode", code}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["userId"], a.userId) << "the user id is stable per account";
    EXPECT_NE(r.json()["idToken"], a.idToken) << "every sign-in draws a new token";
    EXPECT_EQ(r.json()["displayName"], "Ann");
    // Sends the same code a second time. The first use has just succeeded, so the refusal can only
    // come from the code being spent.
    r = http_.Post(server_->url() + "/auth/signin", Json{{"serverAuthCode", code}}.dump());
    EXPECT_EQ(r.status, 401) << "an auth code is redeemed once";
    r = http_.Post(server_->url() + "/auth/signin", Json{{"serverAuthCode", a.secret}}.dump());
    EXPECT_EQ(r.status, 401) << "a secret is not an auth code";
    r = http_.Post(server_->url() + "/auth/signin", R"({"serverAuthCode":5})");
    EXPECT_EQ(r.status, 400);
}

// Bodies, paths and sizes beyond the bounds are refused whole, with nothing stored.
TEST_P(RulesTest, InputBoundsTable) {
    // One request that is expected to be refused. The name serves as the trace text, because some
    // of the bodies are too long to print.
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        int status;
        // The default suits the JSON endpoints. File uploads name their own type, and the
        // multipart row uses this to provoke the 415.
        std::string type = "application/json";
    };
    const std::string row = "users/AllTimeScores/{A}";
    // Wraps the number 1 in the given number of objects: nested(2) yields {"a":{"a":1}}.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += R"({"a":)";
        s += "1";
        for (int i = 0; i < depth; ++i) s += "}";
        return s;
    };
    // Several rows sit just past a limit: a string of 513 bytes against 512, a file of 65537
    // against 65536, a display name of 33 against 32. The path users/RefDb/{A}/a/b/c/d/e/f counts
    // nine segments. When a limit changes, its row has to move with it.
    const std::vector<Case> cases = {
        {"database body over 16 KiB", "PUT", "/db/" + row + ".json",
         R"({"currentCoins":1,"firebaseUsername":")" + std::string(17000, 'n') + "\"}", 413},
        {"body over the 64 KiB transport cap", "PUT", "/db/" + row + ".json", std::string(70000, ' '), 413},
        {"string over 512 bytes", "PUT", "/db/" + row + ".json",
         R"({"currentCoins":1,"firebaseUsername":")" + std::string(513, 'n') + "\"}", 400},
        {"nesting 9 deep", "PUT", "/db/users/RefDb/{A}/referStatus.json", nested(9), 400},
        {"nesting 5000 deep", "PUT", "/db/users/RefDb/{A}/referStatus.json", std::string(5000, '['), 400},
        {"truncated JSON", "PUT", "/db/" + row + ".json", "{", 400},
        {"empty body", "PUT", "/db/" + row + ".json", "", 400},
        {"trailing bytes", "PUT", "/db/" + row + ".json", R"({"currentCoins":1,"firebaseUsername":"a"} x)",
         400},
        {"invalid UTF-8", "PUT", "/db/" + row + ".json", "{\"currentCoins\":1,\"firebaseUsername\":\"\xff\"}",
         400},
        {"number beyond double range", "PUT", "/db/" + row + ".json",
         R"({"currentCoins":1e400,"firebaseUsername":"a"})", 400},
        {"array value", "PUT", "/db/" + row + ".json", R"({"currentCoins":[1],"firebaseUsername":"a"})", 400},
        {"dotted key", "PUT", "/db/users/RefDb/{A}/referStatus.json", R"({"claimed.Referral":"yes"})", 400},
        {"empty segment", "PUT", "/db/users//RefDb/{A}/referStatus.json", R"({"claimedReferral":"yes"})",
         400},
        {"dot-dot segment", "PUT", "/db/users/RefDb/{A}/../{B}/referStatus.json",
         R"({"claimedReferral":"yes"})", 400},
        {"encoded dot-dot", "PUT", "/db/users/RefDb/%2e%2e/{A}/referStatus.json",
         R"({"claimedReferral":"yes"})", 400},
        {"encoded NUL", "PUT", "/db/users/RefDb/{A}/referStatus%00.json", R"({"claimedReferral":"yes"})",
         400},
        {"non-ASCII segment", "PUT", "/db/users/RefDb/{A}/r%C3%A9f.json", R"({"claimedReferral":"yes"})",
         400},
        {"nine segments", "GET", "/db/users/RefDb/{A}/a/b/c/d/e/f.json", "", 400},
        {"65-byte segment", "GET", "/db/users/RefDb/{A}/" + std::string(65, 'k') + ".json", "", 400},
        {"no .json suffix", "PUT", "/db/users/RefDb/{A}/referStatus", R"({"claimedReferral":"yes"})", 400},
        {"file over 64 KiB", "PUT", "/files/user/{A}/newPlayer.data", std::string(65537, 'f'), 413,
         "application/octet-stream"},
        {"file path dot-dot", "PUT", "/files/user/{A}/../{B}/newPlayer.data", "x", 400,
         "application/octet-stream"},
        {"file path dot", "PUT", "/files/user/{A}/./newPlayer.data", "x", 400, "application/octet-stream"},
        {"file path encoded dot-dot", "PUT", "/files/user/%2e%2e/{A}/newPlayer.data", "x", 400,
         "application/octet-stream"},
        {"file path empty segment", "PUT", "/files/user//newPlayer.data", "x", 400,
         "application/octet-stream"},
        {"file as multipart", "PUT", "/files/user/{A}/newPlayer.data", "--b\r\n\r\nx\r\n--b--\r\n", 415,
         "multipart/form-data; boundary=b"},
        {"display name over 32 bytes", "POST", "/games/register",
         Json{{"displayName", std::string(33, 'd')}}.dump(), 400},
        {"display name with a control character", "POST", "/games/register", R"({"displayName":"a\nb"})",
         400},
        {"display name not a string", "POST", "/games/register", R"({"displayName":7})", 400},
        {"registration not an object", "POST", "/games/register", "[1]", 400},
    };
    // One snapshot covers the whole table, since none of the rows may store anything. This
    // includes the registrations, which must not leave an account behind.
    const Json before = Snapshot(*server_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A's valid token goes with each request, so a refusal is about the input and not about a
        // missing sign-in.
        std::vector<std::string> headers = Http::Auth(players_["A"].idToken);
        headers.push_back("Content-Type: " + c.type);
        const std::string body = Expand(c.body, ids_);
        Reply r =
            http_.Send(c.method, Url(c.path), std::string(c.method) == "GET" ? nullptr : &body, headers);
        // The rows do not depend on each other, so a wrong status is reported and the loop goes
        // on.
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_FALSE(r.Error().empty()) << r.body;
    }
    EXPECT_EQ(Snapshot(*server_), before);
    // Asks for the file itself in addition to the snapshot. A 404 here also means that the
    // successful upload below starts with no earlier file.
    EXPECT_EQ(http_.Get(Url("/files/user/{A}/newPlayer.data"), players_["A"].idToken).status, 404)
        << "no refused upload was stored";
    // The size cap is inclusive: a file of exactly 64 KiB is a valid save.
    const std::string full(65536, '\x7f');
    // 64 KiB is 65536 bytes, one less than the body in the table that was refused with 413. The
    // two together pin the limit from both sides.
    EXPECT_EQ(http_
                  .Put(Url("/files/user/{A}/newPlayer.data"), full, players_["A"].idToken,
                       "application/octet-stream")
                  .status,
              200);
    // Reads the file back to show that it was stored in full and byte for byte, not cut off at
    // some smaller buffer size.
    EXPECT_EQ(http_.Get(Url("/files/user/{A}/newPlayer.data"), players_["A"].idToken).body, full);
}

// TEST_P only defines the tests; gtest runs them for the parameter values that an instantiation
// supplies. A new fixture class with such tests needs a line like this of its own.
INSTANTIATE_ON_BOTH_BACKENDS(RulesTest);

// Auth codes and tokens expire (a config of 1 s each for the test).
TEST_P(CloudTest, CodesAndTokensExpire) {
    // Built on CloudTest and not on RulesTest, whose SetUp would already have started a server and
    // signed up three players without the short lifetimes.
    Json config = DefaultConfig();
    config["authCodeSeconds"] = 1;
    config["tokenSeconds"] = 1;
    ServerProcess* s = StartServer(config);
    ASSERT_NE(s, nullptr);
    Player p = NewPlayer(*s, "Eve");
    const std::string me = s->url() + "/auth/me";
    // Has to run within a second of the sign-up. It shows that the token did work, so the 401
    // after the pause is due to its age.
    ASSERT_EQ(http_.Get(me, p.idToken).status, 200) << "a fresh token works";

    Reply r =
        http_.Post(s->url() + "/games/signin", Json{{"accountId", p.accountId}, {"secret", p.secret}}.dump());
    ASSERT_EQ(r.status, 200);
    // The code is drawn before the pause and left unused, so its later refusal is not the one for
    // a code already redeemed.
    const std::string code = r.json()["serverAuthCode"];
    // 1.5 s is longer than the lifetime of 1 s by a margin of half a second, which both the code
    // and the tokens outlive by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    EXPECT_EQ(http_.Post(s->url() + "/auth/signin", Json{{"serverAuthCode", code}}.dump()).status, 401)
        << "an expired auth code";
    EXPECT_EQ(http_.Get(me, p.idToken).status, 401) << "an expired id token";
    // The player's own data would be readable with a live token. An expired one must give 401 and
    // not 403, as the token is checked before the access rules.
    EXPECT_EQ(http_.Get(s->url() + "/db/users/RefDb/" + p.userId + ".json", p.idToken).status, 401);
    EXPECT_EQ(http_.Get(s->url() + "/games/achievements", p.playerToken).status, 401) << "an expired session";
    // Signing in again gives working credentials for the same user.
    Player again = p;
    // The account id and secret do not expire with the tokens, so the same pair opens a new
    // session.
    r = http_.Post(s->url() + "/games/signin", Json{{"accountId", p.accountId}, {"secret", p.secret}}.dump());
    ASSERT_EQ(r.status, 200);
    // The new code lives for one second too, so it is redeemed at once, straight from the reply.
    r = http_.Post(s->url() + "/auth/signin", Json{{"serverAuthCode", r.json()["serverAuthCode"]}}.dump());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["userId"], p.userId);
    // Uses the new id token from this reply, not the expired one in p, and again within its one
    // second of life.
    EXPECT_EQ(http_.Get(me, r.json()["idToken"].get<std::string>()).status, 200);
}

// Needed in addition to the line for RulesTest, since the expiry test belongs to the base fixture
// and each fixture is instantiated separately.
INSTANTIATE_ON_BOTH_BACKENDS(CloudTest);

}  // namespace
}  // namespace rov::cloudtest
