#include "online/garage_online.h"

#include "online/database_manager.h"
#include "online/debug_version_number.h"
#include "platform/core/core.h"

namespace rov {

void AddGarageOnlineChecks() {
    // Once per menu scene, whoever calls it: two version checks would open the window twice and
    // two referral checks could pay twice.
    if (!FindObjectOfType<DebugVersionNumber>())
        GameObject::Create("DebugVersionNumber")->AddComponent<DebugVersionNumber>();
    if (!FindObjectOfType<DatabaseManager>())
        GameObject::Create("DatabaseManager")->AddComponent<DatabaseManager>();
}

}  // namespace rov
