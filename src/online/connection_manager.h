#pragma once
// The connection state: what the start-up sign-in found out about the cloud backend and the game
// services, read by every online feature through two conditions.
//
// This is the first piece of it: the state and the gating conditions, set by whoever signs in
// (tests set them directly). The start-up connection sequence that fills them in comes with the
// online screens and grows this class.
#include <string>

#include "platform/core/gameobject.h"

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
    std::string cloudUserName;
    // Remote switches, compared exactly: only "yes" turns a feature on.
    std::string useAds = "no";
    std::string useReferral = "no";
    std::string useDaily = "no";
    std::string useSite = "no";
    // The inviter's user id from a received invitation link; "_" when none.
    std::string referralUserID = kNoUser;

    // Invitation-link handler, subscribed once the cloud backend is available.
    void OnDynamicLink(const std::string& url);

    void Awake() override;
    void OnDestroy() override;

    // The cloud backend is available and a real cloud user id is known.
    static bool CloudUserPresent();
    // A cloud user and, besides, the game services.
    static bool FullySignedIn();
    // Set by the ad player once its service is initialised (none in this build yet).
    static inline bool adsInitialised = false;
    // Advertising may run: "yes" remotely, fully signed in and the ad player initialised.
    static bool AdsAllowed();
};

}  // namespace rov
