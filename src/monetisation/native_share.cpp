/*
 * Offers the player's invitation link to the platform's share sheet. ShareInfo checks the
 * conditions and starts Sharing, which builds the texts, opens the sheet and waits for the focus
 * to return. The flag shareAvailable links the two: it is down while a sheet is in use, and the
 * focus callback feeds the wait.
 */
#include "monetisation/native_share.h"

#include "online/connection_manager.h"
#include "online/invitation_link.h"
#include "platform/core/core.h"
#include "platform/services/services.h"
#include "profile/new_player.h"

namespace rov {

void NativeShare::Awake() {
    // Sets the starting value; from here on OnApplicationFocus keeps it current.
    inFocus = Application::isFocused;
}

std::pair<std::string, std::string> NativeShare::ShareTexts(const std::string& language,
                                                            const std::string& link) {
    // Languages are matched exactly, so "english" would give two empty strings.
    if (language == "English")
        return {"You gotta check this out",
                "Install the app using my link and we both get 50 000 coins " + link};
    if (language == "Romanian")
        return {"Hai pe Rovanta", "Instaleaza-ti jocul si primim amandoi cate 50 000 de monede " + link};
    return {};
}

void NativeShare::ShareInfo() {
    const ConnectionManager* c = ConnectionManager::instance.get();
    if (!c || c->useReferral != "yes" || c->cloudUserID == ConnectionManager::kNoUser || !c->cloudAvailable ||
        !shareAvailable)
        return;
    StartCoroutine(Sharing());
}

Routine NativeShare::Sharing() {
    const ConnectionManager* c = ConnectionManager::instance.get();
    // An installed referralLink function takes precedence. Without one the link is built from the
    // cloud user id, and it is empty if the connection state has gone.
    const std::string link = referralLink ? referralLink()
                             : c          ? InvitationLink::CreateAndDisplayLongLink(c->cloudUserID)
                                          : std::string();
    const NewPlayer* player = NewPlayer::instance.get();
    const auto [subject, message] = ShareTexts(player ? player->language : std::string("English"), link);
    // Lowered before the sheet opens, so another tap is turned away in ShareInfo. Every way out
    // below must raise it again or sharing stays blocked.
    shareAvailable = false;

    ShareRequest request;
    request.subject = subject;
    request.text = message;
    request.chooserTitle = kChooserTitle;
    request.mimeType = "text/plain";
    std::shared_ptr<ShareService> service = Services::Get().share;
    if (!service || !service->Share(request)) {
        Log::Info("share: no share sheet could be opened");
        // This early exit skips the wait, so it has to free the button itself.
        shareAvailable = true;
        co_return;
    }
    // A phone's sheet takes the focus a moment later: look from the next frame on.
    co_await NextFrame{};
    while (!inFocus) co_await NextFrame{};
    // Reached once the game has the focus. If the sheet never took it, that is already the case
    // after the single frame above.
    shareAvailable = true;
}

}  // namespace rov
