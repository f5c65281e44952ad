#pragma once
// The connection state and the driver of start-up: activate the game services, check the cloud
// backend, sign in (game services first, then the cloud with their server auth code) and hand
// over to the profile load, which opens the garage. Every online feature reads the state kept
// here through two conditions; when a step fails the game simply goes on offline.
//
// Completions of the cloud check and the cloud sign-in may arrive on a worker thread. They only
// store their result in the step's slot and then set its done mark (release); the main thread
// polls the mark once per frame (acquire) and only then copies the result into the fields, so the
// fields are only ever touched on the main thread and the mark is never seen without its result.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/routine.h"
#include "platform/services/cloud.h"

namespace rov {

class ConnectionManager : public Component {
    ROV_COMPONENT(ConnectionManager)
  public:
    // The id of nobody: no cloud user is signed in.
    static constexpr const char* kNoUser = "_";

    static inline Ref<ConnectionManager> instance;

    bool cloudAvailable = false;
    bool gameServicesAvailable = false;
    std::string cloudUserID = kNoUser;
    // One "*" per character of cloudUserID, at least one.
    std::string cloudUserIDStars = "*";
    std::string cloudUserName = kNoUser;
    // The game services' server auth code of the last sign-in.
    std::string authCode;
    // The invitation-link domain, from the online settings.
    std::string kDomainUriPrefix;
    // The inviter's user id from a received invitation link; "_" when none.
    std::string referralUserID = kNoUser;
    // Set by the daily-reward clock load: true once the network clock loaded, false after it failed.
    bool realClockLoaded = false;
    // Remote switches, compared exactly: only "yes" turns a feature on.
    std::string useDaily = "no";
    std::string useReferral = "no";
    // "no" or the address of a leaderboard web page.
    std::string useSite = "no";
    std::string useAds = "no";

    // The start-up scene turns this on so the first frame starts Sequence(); a connection state
    // made anywhere else (tools, other scenes' tests) only holds state.
    bool runSequenceOnStart = false;

    // Where Sequence() has got to; Done once the profile load has been started.
    enum class Stage : int { Idle, GameServices, CloudApp, SignIn, StartGame, Done };
    Stage stage = Stage::Idle;

    // Invitation-link handler, subscribed once the cloud backend is available.
    void OnDynamicLink(const std::string& url);

    ConnectionManager();
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The start-up routine: each step runs to completion before the next; none times out.
    Routine Sequence();
    Routine ActivateGameServices();
    Routine StartCloudApp();
    Routine SignIn();
    Routine StartGame();

    // Opens the game services' list of leaderboards when the player is signed in to both.
    void ShowLeaderboard();

    // The cloud backend is available and a real cloud user id is known.
    static bool CloudUserPresent();
    // A cloud user and, besides, the game services.
    static bool FullySignedIn();
    // Set by the ad player once its service is initialised.
    static inline bool adsInitialised = false;
    // Advertising may run: "yes" remotely, fully signed in and the ad player initialised.
    static bool AdsAllowed();

    // "*" extended by one "*" for every character of `userId` after the first.
    static std::string StarsFor(const std::string& userId);

  private:
    // What a completion hands to the main thread. Shared with the completion handlers, so a
    // late completion after this object is gone writes into memory that still exists.
    struct Slots {
        std::atomic<bool> cloudDone{false};
        bool cloudOk = false;
        std::atomic<bool> signInDone{false};
        std::optional<CloudUser> user;
    };
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    int linkToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace rov
