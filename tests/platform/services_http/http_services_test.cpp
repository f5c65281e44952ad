// The http services against a real rovanta-cloud.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <thread>

#include "http_fixture.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/services/offline.h"

namespace rov::httptest {
namespace {

// The tests share one server, so its accounts and rows stay from test to test. Each test has a
// data folder of its own and therefore registers its own device and gets its own cloud user.
class HttpServicesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { cloud_ = new Cloud(); }
    static void TearDownTestSuite() {
        delete cloud_;
        cloud_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a server that did not start is
    // reported with its own error text.
    void SetUp() override { ASSERT_TRUE(cloud_->ok()) << cloud_->error(); }

    // Calling this twice with the same folder plays two starts of the same device; another folder
    // is another device.
    Services Make(const std::string& dataDir, HttpServicesOptions options = {}) {
        return MakeHttpServices(cloud_->url(), dataDir, std::move(options));
    }

    // The start-up chain: game services sign-in, then the cloud account from its code.
    static ::testing::AssertionResult SignIn(Services& s, CloudUser* user = nullptr) {
        // Waits for each step, since the second needs the code from the first, and names the step
        // that failed. A code works once, so each sign-in asks for a new one.
        auto code = s.gameServices->Authenticate();
        if (!Finished(code) || !code.IsCompletedSuccessfully())
            return ::testing::AssertionFailure() << "game services: " << code.Error();
        auto cloud = s.cloudAuth->SignInWithServerAuthCode(code.Result());
        if (!Finished(cloud) || !cloud.IsCompletedSuccessfully())
            return ::testing::AssertionFailure() << "cloud: " << cloud.Error();
        // Written on success only; after a failure the caller's object is as it was.
        if (user) *user = cloud.Result();
        return ::testing::AssertionSuccess();
    }

    static inline Cloud* cloud_ = nullptr;
    // gtest makes a new fixture object for each test, so the folder starts out empty.
    cloudtest::TempDir data_{"rovanta-http-data"};
};

// A missing file gives 0, because the struct is zeroed before stat.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST_F(HttpServicesTest, DeviceRegistersOnceAndSignsInWithTheStoredAccountLater) {
    const std::string accountPath = data_ / "device-account.json";
    std::string firstId;
    {
        // The block ends the first start: its services are gone before the next ones are made, so
        // those can know the account from the file alone.
        Services s = Make(data_.path());
        s.gameServices->Activate({});
        EXPECT_FALSE(s.gameServices->IsAuthenticated());
        auto t = s.gameServices->Authenticate();
        ASSERT_TRUE(Finished(t));
        ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
        EXPECT_EQ(t.Result().size(), 64u);
        EXPECT_EQ(s.gameServices->ServerAuthCode(), t.Result());
        EXPECT_TRUE(s.gameServices->IsAuthenticated());
        firstId = s.gameServices->UserId();
        EXPECT_FALSE(firstId.empty());
        // rfind with position 0 looks at the beginning only, so a result of 0 means that the name
        // starts with "Player ".
        EXPECT_EQ(s.gameServices->UserName().rfind("Player ", 0), 0u);
    }
    ASSERT_TRUE(files::Exists(accountPath));
    EXPECT_EQ(ModeOf(accountPath), 0600u);
    Json stored = Json::parse(cloudtest::ReadFile(accountPath));
    EXPECT_EQ(stored["accountId"], firstId);
    EXPECT_EQ(stored["secret"].get<std::string>().size(), 64u);

    // The next start signs in as the same account and keeps the file as it was.
    const std::string before = cloudtest::ReadFile(accountPath);
    Services again = Make(data_.path());
    auto t = again.gameServices->Authenticate();
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
    EXPECT_EQ(again.gameServices->UserId(), firstId);
    // Comparing the whole text shows that signing in with a stored account does not rewrite the
    // file.
    EXPECT_EQ(cloudtest::ReadFile(accountPath), before);

    // Another data directory is another device.
    cloudtest::TempDir other("rovanta-http-data");
    Services third = Make(other.path());
    auto t3 = third.gameServices->Authenticate();
    ASSERT_TRUE(Finished(t3));
    ASSERT_TRUE(t3.IsCompletedSuccessfully()) << t3.Error();
    EXPECT_NE(third.gameServices->UserId(), firstId);

    // No auth code asked for: the sign-in still happens, the task carries none.
    GameServicesConfig noCode;
    noCode.requestServerAuthCode = false;
    // Activate may be called again on services already signed in; the new settings apply to the
    // next Authenticate.
    third.gameServices->Activate(noCode);
    auto t4 = third.gameServices->Authenticate();
    ASSERT_TRUE(Finished(t4));
    ASSERT_TRUE(t4.IsCompletedSuccessfully()) << t4.Error();
    EXPECT_EQ(t4.Result(), "");
    EXPECT_TRUE(third.gameServices->IsAuthenticated());
}

TEST_F(HttpServicesTest, DamagedAccountFileIsMovedAsideAndANewAccountRegistered) {
    const std::string accountPath = data_ / "device-account.json";
    // Cut off in the middle of the object, so no account can be read. The start must go on with a
    // new account at the same path and keep the old text beside it.
    cloudtest::WriteFile(accountPath, "{\"accountId\": ");
    Services s = Make(data_.path());
    auto t = s.gameServices->Authenticate();
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
    EXPECT_EQ(cloudtest::ReadFile(accountPath + ".corrupt"), "{\"accountId\": ");
    EXPECT_EQ(Json::parse(cloudtest::ReadFile(accountPath))["accountId"], s.gameServices->UserId());
}

TEST_F(HttpServicesTest, AccountTheServerRefusesIsKeptAndSignInFaults) {
    const std::string accountPath = data_ / "device-account.json";
    // Well-formed, so the file loads, but the server does not know the account. Unlike a damaged
    // file it must stay: replacing it after a refusal would cost the device its account.
    ASSERT_TRUE(
        DeviceAccountFile(accountPath).Save({"00000000000000000000000000000000", std::string(64, 'a'), "x"}));
    const std::string before = cloudtest::ReadFile(accountPath);
    Services s = Make(data_.path());
    LogCapture logs;
    auto t = s.gameServices->Authenticate();
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsFaulted());
    // The message has to name the file as well as the status, so that the refusal can be traced to
    // the stored account.
    EXPECT_NE(t.Error().find(accountPath), std::string::npos) << t.Error();
    EXPECT_NE(t.Error().find("HTTP 401"), std::string::npos) << t.Error();
    EXPECT_FALSE(s.gameServices->IsAuthenticated());
    EXPECT_EQ(cloudtest::ReadFile(accountPath), before);
    // The secret is 64 times the letter a, and no captured line may contain it, not even one about
    // the refusal.
    for (const auto& line : logs.lines())
        EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos) << line;
}

TEST_F(HttpServicesTest, SignInChainGivesTheCloudUserAndAuthCodesAreOneTime) {
    Services s = Make(data_.path());
    auto dep = s.cloudApp->CheckAndFixDependencies();
    ASSERT_TRUE(Finished(dep));
    ASSERT_TRUE(dep.IsCompletedSuccessfully()) << dep.Error();
    EXPECT_EQ(dep.Result(), DependencyStatus::Available);

    // Checked without waiting: an empty code faults before the call returns.
    EXPECT_TRUE(s.cloudAuth->SignInWithServerAuthCode("").IsFaulted());
    auto code = s.gameServices->Authenticate();
    ASSERT_TRUE(Finished(code));
    ASSERT_TRUE(code.IsCompletedSuccessfully()) << code.Error();
    auto user = s.cloudAuth->SignInWithServerAuthCode(code.Result());
    ASSERT_TRUE(Finished(user));
    ASSERT_TRUE(user.IsCompletedSuccessfully()) << user.Error();
    // The ids of strangers in later tests have the same 28 characters, so they are refused for
    // whose they are and not for their length.
    EXPECT_EQ(user.Result().userId.size(), 28u);
    EXPECT_EQ(user.Result().displayName, s.gameServices->UserName());
    ASSERT_TRUE(s.cloudAuth->CurrentUser().has_value());
    EXPECT_EQ(*s.cloudAuth->CurrentUser(), user.Result());
    EXPECT_EQ(s.cloudAuth->Token().size(), 64u);

    // The same code a second time is refused with the server's reason; the user stays signed in.
    auto reused = s.cloudAuth->SignInWithServerAuthCode(code.Result());
    ASSERT_TRUE(Finished(reused));
    ASSERT_TRUE(reused.IsFaulted());
    EXPECT_NE(reused.Error().find("HTTP 401"), std::string::npos) << reused.Error();
    // A failed sign-in must not sign out the user who was there before.
    EXPECT_TRUE(s.cloudAuth->CurrentUser().has_value());

    // A later start of the same device is the same cloud user.
    Services later = Make(data_.path());
    CloudUser again;
    // SignIn authenticates from the same folder and so with the stored account; the new code must
    // lead to the same user.
    ASSERT_TRUE(SignIn(later, &again));
    EXPECT_EQ(again.userId, user.Result().userId);

    // Signing out works at once, with no task to wait for, and empties the token too.
    s.cloudAuth->SignOut();
    EXPECT_FALSE(s.cloudAuth->CurrentUser().has_value());
    EXPECT_EQ(s.cloudAuth->Token(), "");
}

TEST_F(HttpServicesTest, DatabaseRoundTripsAndRefusalsCarryTheServersText) {
    Services s = Make(data_.path());
    // Before signing in there is no token to send, so even a read has to fault.
    auto signedOut = s.database->GetValue("users/RefDb/x");
    ASSERT_TRUE(Finished(signedOut));
    EXPECT_TRUE(signedOut.IsFaulted());

    CloudUser me;
    ASSERT_TRUE(SignIn(s, &me));
    const std::string row = "users/AllTimeScores/" + me.userId;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: passing through one would turn it
    // into 9007199254740992 and fail the comparison. Cloud raises maxScoreCoins to the int64
    // maximum, so the server's limit leaves room for it.
    const Json score{{"currentCoins", 9007199254740993LL}, {"firebaseUsername", "Ann"}};
    auto put = s.database->SetValue(row, score);
    ASSERT_TRUE(Finished(put));
    ASSERT_TRUE(put.IsCompletedSuccessfully()) << put.Error();
    // Score tables are not readable by players: check with the operator's eyes.
    auto seen = cloud_->AdminGet("/admin/db/" + row + ".json");
    ASSERT_EQ(seen.status, 200) << seen.body;
    EXPECT_EQ(seen.json(), score);

    const std::string status = "users/RefDb/" + me.userId + "/referStatus";
    auto empty = s.database->GetValue(status);
    ASSERT_TRUE(Finished(empty));
    ASSERT_TRUE(empty.IsCompletedSuccessfully()) << empty.Error();
    // Nothing stored is not an error: the read succeeds with a null value, which callers must
    // expect.
    EXPECT_TRUE(empty.Result().is_null());
    auto claim = s.database->SetValue(status, Json{{"claimedReferral", "yes"}});
    ASSERT_TRUE(Finished(claim));
    ASSERT_TRUE(claim.IsCompletedSuccessfully()) << claim.Error();
    auto back = s.database->GetValue("users/RefDb/" + me.userId);
    ASSERT_TRUE(Finished(back));
    ASSERT_TRUE(back.IsCompletedSuccessfully()) << back.Error();
    // Reading the parent gives the whole subtree, so the value written one level down comes back
    // under its key referStatus.
    EXPECT_EQ(back.Result(), Json({{"referStatus", {{"claimedReferral", "yes"}}}}));

    // Refused writes: the task faults with exactly what the server says, and nothing changes.
    cloudtest::Http raw;
    struct Refused {
        const char* name;
        std::string path;
        Json value;
    };
    // A fraction where whole coins are expected, a row under another user's id, and a null value,
    // which stands for deleting the row.
    const Refused refused[] = {
        {"float coins", row, {{"currentCoins", 812.5}, {"firebaseUsername", "Ann"}}},
        {"someone else's row", "users/AllTimeScores/" + std::string(28, 'Z'), score},
        {"delete", row, Json()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        auto t = s.database->SetValue(r.path, r.value);
        ASSERT_TRUE(Finished(t));
        ASSERT_TRUE(t.IsFaulted());
        // Sends the same write past the client with the same token. The server's own text thus
        // gives the expected message, and a changed wording does not break the test.
        auto direct =
            raw.Put(cloud_->url() + "/db/" + r.path + ".json", r.value.dump(), s.cloudAuth->Token());
        ASSERT_FALSE(direct.Error().empty()) << direct.body;
        // The client adds the status to the server's text: for 403 the ending would be " (HTTP
        // 403)".
        EXPECT_EQ(t.Error(), direct.Error() + " (HTTP " + std::to_string(direct.status) + ")");
    }
    // The row still holds the first score, so neither the bad value nor the delete got through.
    EXPECT_EQ(cloud_->AdminGet("/admin/db/" + row + ".json").json(), score);

    // A path the database itself refuses never leaves the client.
    EXPECT_TRUE(s.database->GetValue("users/a.b").IsFaulted());
}

TEST_F(HttpServicesTest, DatabaseHoldsCallsWhileOfflineAndSendsThemOnGoOnline) {
    Services s = Make(data_.path());
    CloudUser me;
    ASSERT_TRUE(SignIn(s, &me));
    const std::string status = "users/RefDb/" + me.userId + "/referStatus";
    // From here on calls are held in the client, and their tasks stay open until GoOnline.
    s.database->GoOffline();
    auto write = s.database->SetValue(status, Json{{"claimedReferral", "yes"}});
    auto read = s.database->GetValue(status);
    const auto mainThread = std::this_thread::get_id();
    std::thread::id completedOn;
    // completedOn is written on another thread, so the test waits for the task of the continuation
    // and not just for the read. Once that has finished, the id can be read without a race.
    auto after = read.ContinueWith([&](const Task<Json>&) { completedOn = std::this_thread::get_id(); });
    EXPECT_FALSE(write.IsCompleted());
    EXPECT_FALSE(read.IsCompleted());
    // Asking the server directly shows that the write was not sent, not merely that its answer is
    // still to come.
    EXPECT_TRUE(cloud_->AdminGet("/admin/db/" + status + ".json").json().is_null());

    s.database->GoOnline();
    ASSERT_TRUE(Finished(write));
    ASSERT_TRUE(Finished(after));
    ASSERT_TRUE(write.IsCompletedSuccessfully()) << write.Error();
    ASSERT_TRUE(read.IsCompletedSuccessfully()) << read.Error();
    EXPECT_EQ(read.Result(), Json({{"claimedReferral", "yes"}}));  // sent after the write, in order
    // Continuations run on a thread of the services, so code that needs the main thread has to get
    // there by itself.
    EXPECT_NE(completedOn, mainThread);
    // A default id belongs to no thread and would mean that the continuation did not run.
    EXPECT_NE(completedOn, std::thread::id());
}

TEST_F(HttpServicesTest, HeldCallsBeyondTheBoundFaultAndDroppingTheServicesCancelsTheRest) {
    HttpServicesOptions options;
    // Two calls fit, so a and b are held and c is refused.
    options.maxQueuedDatabaseCalls = 2;
    Services s = Make(data_.path(), options);
    ASSERT_TRUE(SignIn(s));
    s.database->GoOffline();
    auto a = s.database->GetValue("users/RefDb/x");
    auto b = s.database->GetValue("users/RefDb/y");
    auto c = s.database->GetValue("users/RefDb/z");
    // The call over the bound faults at once and does not push out one that is already waiting.
    EXPECT_TRUE(c.IsFaulted());
    EXPECT_FALSE(a.IsCompleted());
    // Assigning an empty set lets go of the services. The held calls end as cancelled, not
    // faulted, and have done so by the time the assignment returns, so nobody waits for them
    // forever.
    s = Services();
    EXPECT_TRUE(a.IsCanceled());
    EXPECT_TRUE(b.IsCanceled());
}

TEST_F(HttpServicesTest, FileStoreKeepsASaveSizedBlobAndEnforcesBounds) {
    Services s = Make(data_.path());
    CloudUser me;
    ASSERT_TRUE(SignIn(s, &me));
    // 48 * 1024 = 49152 bytes, below the store's limit of 65536.
    Bytes blob(48 * 1024);
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (auto& b : blob) b = static_cast<std::uint8_t>(rng());
    blob[0] = 0;  // binary, with zero bytes

    const std::string location = "user/" + me.userId + "/vehicle3.data";
    auto put = s.fileStore->PutBytes(location, blob);
    ASSERT_TRUE(Finished(put));
    ASSERT_TRUE(put.IsCompletedSuccessfully()) << put.Error();
    // The same file through a bucket-style address.
    auto get = s.fileStore->GetBytes("gs://rovanta-saves/" + location, 64 * 1024);
    ASSERT_TRUE(Finished(get));
    ASSERT_TRUE(get.IsCompletedSuccessfully()) << get.Error();
    EXPECT_EQ(get.Result(), blob);

    struct Fails {
        const char* name;
        Task<Bytes> task;
        std::string expect;
    };
    // The calls start while the array is built, so they may be under way together; the loop then
    // waits for one after the other. The first fails because 49152 bytes do not fit its bound of
    // 1000, and the bound of 65536 in the others leaves room for their own reasons.
    Fails fails[] = {
        {"smaller bound", s.fileStore->GetBytes(location, 1000), "exceeds the size limit"},
        {"absent", s.fileStore->GetBytes("user/" + me.userId + "/level4.data", 65536), "no file at"},
        {"other folder", s.fileStore->GetBytes("user/" + std::string(28, 'Q') + "/level4.data", 65536),
         "HTTP 403"},
        {"traversal", s.fileStore->GetBytes("user/" + me.userId + "/../x", 65536), "invalid file path"},
    };
    for (auto& f : fails) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(Finished(f.task));
        ASSERT_TRUE(f.task.IsFaulted());
        EXPECT_NE(f.task.Error().find(f.expect), std::string::npos) << f.task.Error();
    }
    // Uploads above the store's limit are refused before sending; the stored copy stays.
    auto big = s.fileStore->PutBytes(location, Bytes(64 * 1024 + 1, 1));
    // 64 * 1024 + 1 = 65537 is one byte above the limit. The fault is checked without waiting, as
    // nothing is sent.
    EXPECT_TRUE(big.IsFaulted());
    auto still = s.fileStore->GetBytes(location, 65536);
    ASSERT_TRUE(Finished(still));
    // The refused upload went to the same location, so equal bytes show that it did not replace or
    // cut the stored file.
    EXPECT_EQ(still.Result(), blob);
}

TEST_F(HttpServicesTest, RemoteConfigActivatesServerValuesOverDefaults) {
    Services s = Make(data_.path());
    // Defaults count as soon as they are set, before anything is fetched. useAds is "yes" here and
    // "no" on the server, so the fetch must visibly change it.
    s.remoteConfig->SetDefaults({{"useAds", "yes"}, {"useReferral", "no"}});
    EXPECT_EQ(s.remoteConfig->GetString("useAds"), "yes");
    auto first = s.remoteConfig->FetchAndActivate();
    ASSERT_TRUE(Finished(first));
    ASSERT_TRUE(first.IsCompletedSuccessfully()) << first.Error();
    // The result tells whether new values came into force, not whether the fetch worked; the
    // second fetch below succeeds and still gives false.
    EXPECT_TRUE(first.Result());
    EXPECT_EQ(s.remoteConfig->GetString("version_control_code"), "1.2.0");
    EXPECT_EQ(s.remoteConfig->GetString("useAds"), "no");       // the server's value wins
    EXPECT_EQ(s.remoteConfig->GetString("useReferral"), "no");  // not configured: the default
    // Known neither to the server nor to the defaults, so the answer is an empty string and not an
    // error.
    EXPECT_EQ(s.remoteConfig->GetString("useSite"), "");
    auto second = s.remoteConfig->FetchAndActivate();
    ASSERT_TRUE(Finished(second));
    ASSERT_TRUE(second.IsCompletedSuccessfully());
    EXPECT_FALSE(second.Result());  // nothing new
}

TEST_F(HttpServicesTest, NetworkTimeThroughTheHttpClient) {
    Services s = Make(data_.path());
    // A path without a host is resolved against the backend address.
    auto t = s.http->Get("/time");
    ASSERT_TRUE(Finished(t));
    ASSERT_TRUE(t.IsCompletedSuccessfully()) << t.Error();
    EXPECT_EQ(t.Result().status, 200);
    // The last argument turns exceptions off: text that does not parse gives a discarded value,
    // which is_object then rejects along with the body in the message.
    Json j = Json::parse(t.Result().body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << t.Result().body;
    // regex_match must cover the whole text, so exactly six fractional digits and the offset
    // -05:00 are required; an ending in Z or three digits would fail.
    const std::regex pattern(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}-05:00)");
    EXPECT_TRUE(std::regex_match(j.value("currentDateTime", ""), pattern)) << j.dump();
    EXPECT_TRUE(std::regex_match(j.value("datetime", ""), pattern)) << j.dump();

    // Any status completes the task; absolute URLs go where they say.
    auto missing = s.http->Get(cloud_->url() + "/no-such-page");
    ASSERT_TRUE(Finished(missing));
    // Success means that a reply arrived, so callers must look at the status themselves to tell a
    // 404 from a page.
    ASSERT_TRUE(missing.IsCompletedSuccessfully()) << missing.Error();
    EXPECT_EQ(missing.Result().status, 404);
}

TEST_F(HttpServicesTest, AnalyticsEventsAreStoredWithAndWithoutAUser) {
    Services s = Make(data_.path());
    // Send is called on the concrete class because its task lets the test wait for each event
    // before reading the list.
    auto analytics = std::dynamic_pointer_cast<HttpAnalytics>(s.analytics);
    ASSERT_TRUE(analytics);
    // Sent before the sign-in, so this event has no user to carry.
    auto anonymous = analytics->Send("app_open", Json::object());
    ASSERT_TRUE(Finished(anonymous));
    ASSERT_TRUE(anonymous.IsCompletedSuccessfully()) << anonymous.Error();

    CloudUser me;
    ASSERT_TRUE(SignIn(s, &me));
    auto levelUp =
        analytics->Send(analytics::kEventLevelUp, {{analytics::kParameterGroupId, "hills"}, {"level", 3}});
    ASSERT_TRUE(Finished(levelUp));
    ASSERT_TRUE(levelUp.IsCompletedSuccessfully()) << levelUp.Error();
    // The space and the exclamation mark make the name unacceptable, and its task has to say so by
    // faulting.
    auto bad = analytics->Send("bad name!", Json::object());
    ASSERT_TRUE(Finished(bad));
    EXPECT_TRUE(bad.IsFaulted());

    // The server is shared by the suite and may hold events of other tests, so the loop searches
    // for its two and does not count.
    auto events = cloud_->AdminGet("/admin/analytics?limit=1000").json()["events"];
    bool sawLevelUp = false, sawAnonymous = false;
    for (const auto& e : events) {
        // The user id ties the event to this test, since the account was registered for its own
        // folder.
        if (e["name"] == "level_up" && e["userId"] == me.userId) {
            sawLevelUp = true;
            EXPECT_EQ(e["parameters"], Json({{"group_id", "hills"}, {"level", 3}}));
        }
        // Either null or an empty id counts as having no user.
        if (e["name"] == "app_open" && (e["userId"].is_null() || e["userId"] == "")) sawAnonymous = true;
    }
    EXPECT_TRUE(sawLevelUp) << events.dump();
    EXPECT_TRUE(sawAnonymous) << events.dump();
}

TEST_F(HttpServicesTest, AchievementsUnlockForTheSignedInAccount) {
    Services s = Make(data_.path());
    // Unlocking needs a signed-in account; before that the task faults and the unlock is not kept
    // for later, so it is asked for again below.
    auto early = s.gameServices->UnlockAchievement("achievement_oopsie");
    ASSERT_TRUE(Finished(early));
    EXPECT_TRUE(early.IsFaulted());
    ASSERT_TRUE(SignIn(s));
    auto ok = s.gameServices->UnlockAchievement("achievement_oopsie");
    ASSERT_TRUE(Finished(ok));
    EXPECT_TRUE(ok.IsCompletedSuccessfully()) << ok.Error();
    auto unknown = s.gameServices->UnlockAchievement("achievement_nope");
    ASSERT_TRUE(Finished(unknown));
    ASSERT_TRUE(unknown.IsFaulted());
    // A wrong id is told apart from a missing sign-in by the server's 404.
    EXPECT_NE(unknown.Error().find("HTTP 404"), std::string::npos) << unknown.Error();
}

TEST(HttpServicesFactory, MalformedBackendAddressesGiveTheOfflineSet) {
    // No address, a plain word, another scheme, a missing host in two forms, a space in the host
    // and a query. Each must give a usable offline set and one log line, not null services.
    for (const char* url :
         {"", "offline", "ftp://host", "http://", "http:///x", "http://a b", "http://h/?q=1"}) {
        SCOPED_TRACE(url);
        LogCapture logs;
        Services s = MakeHttpServices(url, "/tmp");
        EXPECT_TRUE(std::dynamic_pointer_cast<OfflineGameServices>(s.gameServices));
        EXPECT_TRUE(std::dynamic_pointer_cast<OfflineRealtimeDatabase>(s.database));
        EXPECT_EQ(logs.Count("playing offline"), 1);
    }
    // The trailing slash is accepted. Just the types are checked and no call is made, so no server
    // has to listen on this port.
    Services s = MakeHttpServices("http://127.0.0.1:9/", "/tmp");
    EXPECT_TRUE(std::dynamic_pointer_cast<HttpGameServices>(s.gameServices));
    EXPECT_TRUE(std::dynamic_pointer_cast<OfflineAdService>(s.ads));  // not ours: left offline
}

// Tokens live an hour by default; a shorter life shows the renewal behind every cloud call.
TEST(HttpServicesTokens, ExpiredTokensAreRenewedAndNoSecretIsEverLogged) {
    // Uses a server of its own, because the token life holds for the whole server and one second
    // would disturb the shared one.
    Cloud cloud(Json{{"tokenSeconds", 1}});
    ASSERT_TRUE(cloud.ok()) << cloud.error();
    cloudtest::TempDir data("rovanta-http-data");
    // Begins before the services exist, so lines from their creation and from the first sign-in
    // are searched too.
    LogCapture logs;
    Services s = MakeHttpServices(cloud.url(), data.path());
    auto code = s.gameServices->Authenticate();
    ASSERT_TRUE(Finished(code));
    ASSERT_TRUE(code.IsCompletedSuccessfully()) << code.Error();
    auto user = s.cloudAuth->SignInWithServerAuthCode(code.Result());
    ASSERT_TRUE(Finished(user));
    ASSERT_TRUE(user.IsCompletedSuccessfully()) << user.Error();
    const std::string firstToken = s.cloudAuth->Token();
    const std::string uid = user.Result().userId;

    // 1500 ms is longer than the token life of one second, so the next calls cannot succeed with
    // the old tokens.
    std::this_thread::sleep_for(1500ms);  // let both tokens expire
    auto read = s.database->GetValue("users/RefDb/" + uid);
    ASSERT_TRUE(Finished(read));
    ASSERT_TRUE(read.IsCompletedSuccessfully()) << read.Error();
    // The read succeeded although its token had run out, and the new token shows why: the client
    // signed in again by itself, and the user id checked next stayed the same.
    EXPECT_NE(s.cloudAuth->Token(), firstToken);
    EXPECT_EQ(s.cloudAuth->CurrentUser()->userId, uid);
    // The game services hold a token of their own, so its renewal needs a separate call to show
    // it.
    auto unlock = s.gameServices->UnlockAchievement("achievement_oopsie");
    ASSERT_TRUE(Finished(unlock));
    EXPECT_TRUE(unlock.IsCompletedSuccessfully()) << unlock.Error();

    // Refusals were logged along the way; none of them shows a credential.
    auto refused = s.database->SetValue("users/AllTimeScores/" + uid, Json{{"currentCoins", "x"}});
    ASSERT_TRUE(Finished(refused));
    EXPECT_TRUE(refused.IsFaulted());
    // A used code must fail here, so a refusal that involves a credential is among the captured
    // lines.
    auto reused = s.cloudAuth->SignInWithServerAuthCode(code.Result());
    ASSERT_TRUE(Finished(reused));
    EXPECT_TRUE(reused.IsFaulted());
    const std::string secret =
        Json::parse(cloudtest::ReadFile(data / "device-account.json"))["secret"].get<std::string>();
    // With an empty log the loop below would pass without having checked a line.
    EXPECT_GT(logs.lines().size(), 0u);
    for (const auto& line : logs.lines()) {
        // The account's secret, the used code and the cloud token before and after renewal.
        for (const std::string& hidden : {secret, code.Result(), firstToken, s.cloudAuth->Token()}) {
            EXPECT_EQ(line.find(hidden), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace rov::httptest
