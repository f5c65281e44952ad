#include "online/new_player_id_resolver.h"

#include "online/connection_manager.h"
#include "online/version_control_menu.h"
#include "platform/core/log.h"
#include "profile/new_player.h"

namespace rov {

NewPlayerIDResolver::Outcome NewPlayerIDResolver::Resolve() {
    const ConnectionManager* c = ConnectionManager::instance.get();
    NewPlayer* p = NewPlayer::instance.get();
    if (!c || !p || !c->cloudAvailable || !c->gameServicesAvailable ||
        c->cloudUserID == ConnectionManager::kNoUser)
        return Outcome::NotSignedIn;
    if (p->id.empty() || p->id == ConnectionManager::kNoUser) {
        // Written with the next profile save.
        p->id = c->cloudUserID;
        return Outcome::Bound;
    }
    if (p->id == c->cloudUserID) return Outcome::Matches;
    // Another account's profile: nothing is saved, locally or to the cloud, until the game
    // restarts, so neither account's data is overwritten by the other's.
    p->cloneAccount = true;
    Log::Warning("the signed-in account is not the profile's: saving is off until the game restarts");
    if (VersionControlMenu* window = VersionControlMenu::Find()) {
        window->ShowCloneAccountWindow();
    } else {
        Log::Warning("no account window in this scene to tell the player");
    }
    return Outcome::Clone;
}

}  // namespace rov
