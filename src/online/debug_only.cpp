/*
 * Refreshes two account labels on every update from the connection state and the game services, so
 * nothing has to notify them of a sign-in, a sign-out or a language change. The button only flips
 * a flag, which the next refresh reads.
 */
#include "online/debug_only.h"

#include "online/connection_manager.h"
#include "platform/services/services.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"

namespace rov {

bool DEBUGONLY::SignedIn() {
    const ConnectionManager* connection = ConnectionManager::instance.get();
    if (!connection || connection->cloudUserID == ConnectionManager::kNoUser) return false;
    auto games = Services::Get().gameServices;
    return games && games->IsAuthenticated();
}

std::string DEBUGONLY::OfflineText(const std::string& language) {
    if (language == "English") return "no internet connection";
    if (language == "Romanian") return "fara conexiune la internet";
    return {};
}

void DEBUGONLY::HideName() {
    hidden = !hidden;
}

void DEBUGONLY::Update() {
    const ConnectionManager* connection = ConnectionManager::instance.get();
    const NewPlayer* player = NewPlayer::instance.get();
    const std::string offline = OfflineText(player ? player->language : std::string());
    const bool signedIn = SignedIn();
    // signedIn is true only if connection was non-null, so the name is read without a second test.
    // The starred branch below also runs when signed out and tests for itself.
    if (Text* name = AUTHSTATUS.get()) name->text = signedIn ? connection->cloudUserName : offline;
    if (Text* id = AUTHSTATUS2.get()) {
        if (hidden) {
            id->text = connection ? connection->cloudUserIDStars : std::string("*");
        } else {
            id->text = signedIn ? connection->cloudUserID : offline;
        }
    }
}

}  // namespace rov
