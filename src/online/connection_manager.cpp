/*
 * Runs the start-up sequence one step at a time and keeps its results as the connection state
 * other features query. Worker completions write into a shared slot that the main-thread routines
 * poll, and only those routines copy results into fields. A step that fails leaves its fields at
 * their offline values and the sequence still moves on to the profile load. The instance also
 * supplies the account for cloud saves and the sink for run reports, and withdraws both when it is
 * destroyed.
 */
#include "online/connection_manager.h"

#include "online/dynamic_link.h"
#include "online/online_settings.h"
#include "online/score_reports.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/core/singleton.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/save_system_cloud.h"

namespace rov {
namespace {
constexpr int kGarageScene = 1;
}  // namespace

ConnectionManager::ConnectionManager()
    : kDomainUriPrefix(OnlineSettings::Get().invitationLink.domainUriPrefix) {}

void ConnectionManager::Awake() {
    // Reloading the start-up scene makes a second one; the first keeps its state.
    if (!KeepSingleInstance(this)) return;
    // Cloud copies of the saves follow the same account.
    SaveSystemCloud::SetAccountSource([] {
        // The instance is looked up on every call, so the account source sees the current sign-in
        // state and reports a default account when there is no instance.
        ConnectionManager* c = instance.get();
        return c ? CloudAccount{c->cloudAvailable, c->cloudUserID} : CloudAccount{};
    });
    // A run's score rows are written through this state's cloud user.
    RunReports::current = &DatabaseRunReports::Shared();
}

void ConnectionManager::Start() {
    // Leaving Idle is what makes the sequence start at most once for an instance; a duplicate or a
    // state-only object never starts it.
    if (instance.get() != this || !runSequenceOnStart || stage != Stage::Idle) return;
    StartCoroutine(Sequence());
}

void ConnectionManager::OnDestroy() {
    if (instance.get() != this) return;
    if (subscribed_) {
        // The token identifies this subscription, so it must stay unchanged from StartCloudApp
        // until here.
        if (auto links = Services::Get().links) links->UnsubscribeReceived(linkToken_);
        subscribed_ = false;
    }
    instance = nullptr;
    SaveSystemCloud::SetAccountSource({});
    // Cleared only if it still points to the shared database reports; another sink put there in
    // the meantime is left alone.
    if (RunReports::current == &DatabaseRunReports::Shared()) RunReports::current = nullptr;
}

Routine ConnectionManager::Sequence() {
    // The stage is set before its step is awaited, so it names the step in progress and shows
    // where a stalled start-up is waiting.
    stage = Stage::GameServices;
    co_await ActivateGameServices();
    stage = Stage::CloudApp;
    co_await StartCloudApp();
    stage = Stage::SignIn;
    co_await SignIn();
    stage = Stage::StartGame;
    co_await StartGame();
    stage = Stage::Done;
}

Routine ConnectionManager::ActivateGameServices() {
    if (auto games = Services::Get().gameServices) {
        GameServicesConfig config;
        config.requestServerAuthCode = true;
        config.forceRefresh = false;
        games->Activate(config);
    }
    co_await NextFrame{};
}

Routine ConnectionManager::StartCloudApp() {
    // The completion captures this shared pointer and not the component, so it can finish after
    // the component is gone.
    std::shared_ptr<Slots> slots = slots_;
    slots->cloudDone.store(false, std::memory_order_relaxed);
    auto app = Services::Get().cloudApp;
    if (!app) {
        // With no cloud service nobody would set the mark, so it is set here and the polling loop
        // below ends at its first test.
        slots->cloudOk = false;
        slots->cloudDone.store(true, std::memory_order_release);
    } else {
        Task<DependencyStatus> check = app->CheckAndFixDependencies();
        check.ContinueWith([slots](const Task<DependencyStatus>& t) {
            // A check that itself failed counts as unavailable.
            slots->cloudOk = t.IsCompletedSuccessfully() && t.Result() == DependencyStatus::Available;
            slots->cloudDone.store(true, std::memory_order_release);
        });
    }
    while (!slots->cloudDone.load(std::memory_order_acquire)) co_await NextFrame{};
    // The acquire load that ended the loop pairs with the release store, so cloudOk is complete
    // when it is read here.
    cloudAvailable = slots->cloudOk;
    if (!cloudAvailable) {
        Log::Info("cloud backend unavailable: online features stay off");
    } else if (!subscribed_) {
        if (auto links = Services::Get().links) {
            // Handlers run on the main thread; the live instance takes the link.
            linkToken_ = links->SubscribeReceived([](const std::string& link) {
                if (ConnectionManager* c = instance.get()) c->OnDynamicLink(link);
            });
            subscribed_ = true;
        }
    }
}

Routine ConnectionManager::SignIn() {
    auto games = Services::Get().gameServices;
    // Without game services there is no auth code to sign in to the cloud with, so cloudUserID
    // keeps "_" and the signed-in conditions stay false.
    if (!games) co_return;
    // Signed in by an earlier start in this process: nothing to do, the fields stay.
    if (games->IsAuthenticated()) co_return;

    Task<std::string> auth = games->Authenticate();
    while (!auth.IsCompleted()) co_await NextFrame{};
    if (!auth.IsCompletedSuccessfully()) {
        gameServicesAvailable = false;
        Log::Info("game services sign-in failed ({}): playing offline", auth.Error());
        co_return;
    }
    authCode = auth.Result();

    std::shared_ptr<Slots> slots = slots_;
    slots->signInDone.store(false, std::memory_order_relaxed);
    // Emptied before the attempt, so that a failed or missing cloud sign-in is recognised below by
    // the absence of a user.
    slots->user.reset();
    auto cloudAuth = Services::Get().cloudAuth;
    if (!cloudAuth) {
        slots->signInDone.store(true, std::memory_order_release);
    } else {
        Task<CloudUser> signIn = cloudAuth->SignInWithServerAuthCode(authCode);
        signIn.ContinueWith([slots, cloudAuth](const Task<CloudUser>& t) {
            // The user is stored before the mark is released; the other way round the main thread
            // could read a half-written value.
            if (t.IsCompletedSuccessfully()) slots->user = cloudAuth->CurrentUser();
            slots->signInDone.store(true, std::memory_order_release);
        });
    }
    // The game services count as available before the cloud sign-in has finished.
    gameServicesAvailable = true;
    while (!slots->signInDone.load(std::memory_order_acquire)) co_await NextFrame{};

    if (!slots->user) {
        Log::Info("cloud sign-in failed or cancelled: no cloud user this run");
        co_return;
    }
    // The id names the player's cloud folder and database rows: only the shape the backend
    // hands out is taken.
    if (!IsCloudUserId(slots->user->userId)) {
        Log::Warning("cloud sign-in refused: user id of {} bytes is not a user id; no cloud user this run",
                     slots->user->userId.size());
        co_return;
    }
    // The three fields are set together and only after the id check, so a refused id leaves "_" in
    // place and the stars always match the id.
    cloudUserName = slots->user->displayName;
    cloudUserID = slots->user->userId;
    cloudUserIDStars = StarsFor(cloudUserID);
}

Routine ConnectionManager::StartGame() {
    co_await NextFrame{};
    NewPlayer* player = NewPlayer::instance.get();
    if (!player) {
        // Without a profile there is nothing to reconcile; the garage makes a new one.
        Log::Error("start-up: no profile to load, opening the garage");
        SceneManager::LoadScene(kGarageScene);
        co_return;
    }
    // The load runs as a coroutine of the player, not of this component, and is not awaited: the
    // stage becomes Done while loading may still be going on.
    player->StartCoroutine(player->LoadNewPlayerData());
}

void ConnectionManager::ShowLeaderboard() {
    auto games = Services::Get().gameServices;
    if (games && games->IsAuthenticated() && cloudUserID != kNoUser) games->ShowLeaderboards();
}

std::string ConnectionManager::StarsFor(const std::string& userId) {
    // Starts with one star and adds one from the second character on: "abcd" gives four stars, and
    // an empty id still gives one.
    std::string stars = "*";
    for (size_t i = 1; i < userId.size(); ++i) stars += '*';
    return stars;
}

bool ConnectionManager::CloudUserPresent() {
    const ConnectionManager* c = instance.get();
    return c && c->cloudAvailable && c->cloudUserID != kNoUser;
}

bool ConnectionManager::FullySignedIn() {
    const ConnectionManager* c = instance.get();
    // CloudUserPresent is false without an instance, so it must come first: the && then keeps a
    // null c from being dereferenced.
    return CloudUserPresent() && c->gameServicesAvailable;
}

bool ConnectionManager::AdsAllowed() {
    const ConnectionManager* c = instance.get();
    // The remote switch, the sign-in and the ad player are all required; any value other than
    // exactly "yes", "YES" included, keeps ads off.
    return c && c->useAds == "yes" && FullySignedIn() && adsInitialised;
}

}  // namespace rov
