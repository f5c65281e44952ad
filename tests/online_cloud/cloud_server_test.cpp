// The cloud features against a real rovanta-cloud on loopback, through the http services the game
// installs with --backend: cloud copies of the saves, both sides of a referral under the server's
// access rules, and the version check fed by the operator's remote configuration.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cloud_fixture.h"
#include "online/debug_version_number.h"
#include "platform/services/http_services.h"
#include "profile/save_system.h"
#include "server/harness.h"

using namespace rov;
using nlohmann::json;
using rov::testing::OnlineCloudTest;

namespace {

constexpr const char* kOperator = "online-cloud-operator-token-77";

class Backend {
  public:
    Backend() {
        json config = {{"operatorToken", kOperator},
                       {"workerThreads", 4},
                       {"remoteConfig",
                        {{"version_control_code", "1.2.0"},
                         {"version_control_code2", "1.1.9"},
                         {"useDaily", "yes"},
                         {"useReferral", "yes"},
                         {"useSite", "no"}}}};
        cloudtest::WriteFile(dir_ / "config.json", config.dump());
        ok_ = server_.Start(std::string(ROVANTA_BINARY_DIR) + "/rovanta-cloud",
                            {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir_ / "cloud.sqlite"),
                             "--config", dir_ / "config.json"},
                            dir_ / "server.log", error_);
    }
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& url() const { return server_.url(); }
    const std::string& dir() const { return dir_.path(); }
    // The database as the operator sees it, not through any player's rules.
    json Db(const std::string& path) {
        cloudtest::Http http;
        return http.Get(url() + "/admin/db/" + path + ".json", kOperator).json();
    }

  private:
    cloudtest::TempDir dir_{"rovanta-online-cloud"};
    cloudtest::ServerProcess server_;
    bool ok_ = false;
    std::string error_;
};

template <typename T>
bool Finished(const Task<T>& t) {
    return t.Wait(std::chrono::seconds(15));
}

class CloudServerTest : public OnlineCloudTest {
  protected:
    static void SetUpTestSuite() { backend_ = new Backend(); }
    static void TearDownTestSuite() {
        delete backend_;
        backend_ = nullptr;
    }
    void SetUp() override {
        OnlineCloudTest::SetUp();
        ASSERT_TRUE(backend_->ok()) << backend_->error();
    }
    void TearDown() override {
        http_.reset();
        OnlineCloudTest::TearDown();
    }

    // Signs in with the device account `name` (registered on first use) and installs its services,
    // as the start-up sequence leaves them; returns the cloud user id.
    std::string SignInAs(const std::string& name) {
        HttpServicesOptions options;
        options.accountFile = backend_->dir() + "/device-" + name + ".json";
        options.displayName = name;
        http_.reset();
        Services s = MakeHttpServices(backend_->url(), dir.string(), options);
        auto code = s.gameServices->Authenticate();
        EXPECT_TRUE(Finished(code) && code.IsCompletedSuccessfully()) << code.Error();
        auto user = s.cloudAuth->SignInWithServerAuthCode(code.Result());
        EXPECT_TRUE(Finished(user) && user.IsCompletedSuccessfully()) << user.Error();
        http_ = std::make_unique<ScopedServices>(s);
        SignIn(user.Result().userId, user.Result().displayName);
        return user.Result().userId;
    }

    // Frames until `done` holds, giving the backend real time to answer.
    template <typename F>
    bool FramesUntil(F done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            engine->Tick(1.0 / 60.0);
            MainThreadDispatcher::Drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // A garage visit that lasts until the referral routines have settled.
    DatabaseManager* VisitGarageOnline() {
        auto* m = GameObject::Create("DatabaseManager")->AddComponent<DatabaseManager>();
        int quiet = 0;
        FramesUntil([&] {
            // Three seconds of frames with nothing left in flight.
            const bool idle = m->testRut && m->routineAvailable;
            quiet = idle ? quiet + 1 : 0;
            return quiet > 180;
        });
        return m;
    }

    static inline Backend* backend_ = nullptr;
    std::unique_ptr<ScopedServices> http_;
};

TEST_F(CloudServerTest, SavesAreMirroredAndComeBackIntoTheCloudFiles) {
    const std::string uid = SignInAs("saver");
    player->coins = 777;
    player->guard()->ApproveAll(*player);
    ASSERT_EQ(SaveSystem::Save(*player), SaveResult::Saved);
    const auto local = files::Read((dir / "newPlayer.data").string());
    ASSERT_TRUE(local);

    // The upload is not awaited by the save; the store has it a moment later.
    auto store = Services::Get().fileStore;
    ASSERT_TRUE(FramesUntil([&] {
        auto t = store->GetBytes(SaveSystemCloud::NewPlayerLocation(uid), 1 << 16);
        return Finished(t) && t.IsCompletedSuccessfully() && t.Result() == *local;
    }));

    SaveSystemCloud::CloudDownloadNewPlayer();
    SaveSystemCloud::CloudDownloadVehicle(3);  // never uploaded
    ASSERT_TRUE(FramesUntil([] {
        return SaveSystemCloud::newPlayerComplete.load(std::memory_order_acquire) &&
               SaveSystemCloud::vehicleComplete.load(std::memory_order_acquire);
    }));
    EXPECT_TRUE(SaveSystemCloud::newPlayerDownloaded.load(std::memory_order_acquire));
    EXPECT_EQ(files::Read((dir / "newPlayerCLOUD.data").string()), local);
    auto copy = SaveSystemCloud::CloudLoadNewPlayer();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->coins, 777);
    EXPECT_FALSE(std::filesystem::exists(dir / "vehicle3CLOUD.data"));
}

TEST_F(CloudServerTest, AFreshAccountHasNoCloudProfile) {
    SignInAs("fresh");
    SaveSystemCloud::CloudDownloadNewPlayer();
    ASSERT_TRUE(
        FramesUntil([] { return SaveSystemCloud::newPlayerComplete.load(std::memory_order_acquire); }));
    EXPECT_FALSE(SaveSystemCloud::newPlayerDownloaded.load());
    EXPECT_FALSE(std::filesystem::exists(dir / "newPlayerCLOUD.data"));
}

TEST_F(CloudServerTest, AReferralPaysBothSidesOnceUnderTheServersRules) {
    const std::string inviter = SignInAs("inviter");
    const std::string invited = SignInAs("invited");
    ASSERT_NE(inviter, invited);

    // The invited player, started through the inviter's link.
    connection->referralUserID = inviter;
    LeaveGarage(VisitGarageOnline());
    EXPECT_EQ(player->coins, 50000);
    EXPECT_EQ(backend_->Db("users/RefDb/" + inviter + "/referrals"),
              json({{invited, {{"rewardAvailable", "yes"}}}}));
    EXPECT_EQ(backend_->Db("users/RefDb/" + invited + "/referStatus"), json({{"claimedReferral", "yes"}}));

    // A later start of the invited player, say after a reinstall: nothing more.
    player->SetValuesDefault();
    const std::int64_t fresh = player->coins;
    VisitGarageOnline();
    EXPECT_EQ(player->coins, fresh);

    // The inviter's next start.
    TearDown();
    SetUp();
    SignInAs("inviter");
    LeaveGarage(VisitGarageOnline());
    EXPECT_EQ(player->coins, 50000);
    EXPECT_EQ(backend_->Db("users/RefDb/" + inviter + "/referrals"),
              json({{invited, {{"rewardAvailable", "no"}}}}));
}

TEST_F(CloudServerTest, TheVersionCheckReadsTheOperatorsConfiguration) {
    struct Case {
        const char* installed;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{"1.2.0", {}}, {"1.1.9", {}}, {"1.2.1", {"update"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        TearDown();
        SetUp();
        SignInAs("versions");
        connection->useAds = "yes";
        Application::version = c.installed;
        GameObject::Create("Version")->AddComponent<DebugVersionNumber>();
        ASSERT_TRUE(FramesUntil([&] { return connection->useDaily == "yes"; }));
        EXPECT_EQ(window->shown, c.shown);
        EXPECT_EQ(connection->useReferral, "yes");
        EXPECT_EQ(connection->useSite, "no");
        EXPECT_EQ(connection->useAds, "") << "not in the operator's file: off";
    }
    Application::version = ROVANTA_VERSION;
}

}  // namespace
