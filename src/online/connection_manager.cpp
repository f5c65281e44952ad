#include "online/connection_manager.h"

#include "driving/score_reports.h"
#include "platform/core/core.h"
#include "profile/save_system_cloud.h"

namespace rov {

void ConnectionManager::Awake() {
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    // Cloud copies of the saves follow the same account.
    SaveSystemCloud::SetAccountSource([] {
        ConnectionManager* c = instance.get();
        return c ? CloudAccount{c->cloudAvailable, c->cloudUserID} : CloudAccount{};
    });
    // A run's score rows are written through this state's cloud user.
    RunReports::current = &DatabaseRunReports::Shared();
}

void ConnectionManager::OnDestroy() {
    if (instance.get() != this) return;
    instance = nullptr;
    SaveSystemCloud::SetAccountSource({});
    if (RunReports::current == &DatabaseRunReports::Shared()) RunReports::current = nullptr;
}

bool ConnectionManager::CloudUserPresent() {
    const ConnectionManager* c = instance.get();
    return c && c->cloudAvailable && c->cloudUserID != kNoUser;
}

bool ConnectionManager::FullySignedIn() {
    const ConnectionManager* c = instance.get();
    return CloudUserPresent() && c->gameServicesAvailable;
}

bool ConnectionManager::AdsAllowed() {
    const ConnectionManager* c = instance.get();
    return c && c->useAds == "yes" && FullySignedIn() && adsInitialised;
}

}  // namespace rov
