/*
 * Runs one window that serves several messages. The Show methods choose a State and a Message and
 * pass them to Open, which stores them, fills in the texts and plays the opening animation. The
 * message decides title and body, while the state decides the button's label and what ExitGame
 * does when it is pressed. Both are kept, so Update can write the texts again when the language
 * changes. The clone and ban windows also sign the player out of the game services before they
 * open.
 */
#include "online/version_control_menu.h"

#include "online/online_settings.h"
#include "online/version_control_settings.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/services/services.h"
#include "platform/ui/animator.h"
#include "platform/ui/text.h"
#include "profile/new_player.h"

namespace rov {

using Message = VersionControlMenu::Message;
using State = VersionControlMenu::State;

// Only the exact name "Romanian" selects the Romanian texts; any other language gets English.
// `coins` matters to the referral message alone.
std::string VersionControlMenu::MessageText(Message message, const std::string& language, int coins) {
    const bool ro = language == "Romanian";
    const std::string& support = AccountWindowSettings::Get().supportContact;
    switch (message) {
        case Message::Update:
            return ro ? "Este necesara actualizarea la ultima versiune din google play"
                      : "Update to the latest game version to play further";
        case Message::Connection:
            return ro ? "Este necesara conexiunea la internet si autentificarea printr-un cont google. "
                        "Conecteaza-te si reporneste jocul"
                      : "Internet connection and google authentication required. Please connect then restart "
                        "the game";
        case Message::Referral:
            return ro ? "Ai primit " + std::to_string(coins) + " de monede"
                      : "You received " + std::to_string(coins) + " coins";
        case Message::Clone:
            return ro ? "Contul nu se potriveste cu datele curente. Reinstaleaza jocul sau schimba contul "
                        "pentru a "
                        "continua"
                      : "Account doesn't match data. Please reinstall the application or change your account";
        case Message::FirstBan:
            return ro ? "Contul tau a fost resetat pentru ca am detectat o tentativa de frauda. Acesta este "
                        "ultimul "
                        "avertisment. Contacteaza " +
                            support + " pentru alte informatii."
                      : "Your account has been erased for trying to cheat. This is your last warning. Please "
                        "contact " +
                            support;
        case Message::PermanentBan:
            return ro ? "Contul tau a fost blocat permanent. Contacteaza " + support +
                            " pentru alte informatii."
                      : "Your account has been permanently banned. Please contact " + support;
        case Message::Root:
            return ro ? "Root detectat. Imposibil de cumparat diamante. Contacteaza " + support +
                            " pentru alte informatii."
                      : "Root detected. Unable to purchase diamonds. Please contact " + support;
    }
    // Reached only by a value without a case. As the switch has no default, compilers can warn
    // about an enumerator that was added but not handled.
    return {};
}

std::string VersionControlMenu::TitleText(Message message, const std::string& language) {
    const bool ro = language == "Romanian";
    switch (message) {
        case Message::Update:
            return ro ? "VERSIUNE NOUĂ" : "NEW VERSION";
        case Message::Connection:
            return ro ? "FĂRĂ CONEXIUNE" : "OFFLINE";
        case Message::Referral:
            return ro ? "RECOMPENSĂ" : "REWARD";
        case Message::Clone:
            return ro ? "ALT CONT" : "WRONG ACCOUNT";
        case Message::FirstBan:
            return ro ? "ULTIMUL AVERTISMENT" : "LAST WARNING";
        case Message::PermanentBan:
            return ro ? "CONT BLOCAT" : "ACCOUNT BLOCKED";
        case Message::Root:
            return ro ? "CUMPĂRĂTURI BLOCATE" : "PURCHASES BLOCKED";
    }
    return {};
}

// Depends on the state, not the message, because the label has to announce what ExitGame will do.
// The cases here and there must stay in step: Update opens the store, RewardReferral and Root
// close the window, the rest quit.
std::string VersionControlMenu::ButtonText(State state, const std::string& language) {
    const bool ro = language == "Romanian";
    switch (state) {
        case State::Update:
            return ro ? "ACTUALIZEAZĂ" : "UPDATE";
        case State::RewardReferral:
        case State::Root:
            return "OK";
        default:
            return ro ? "IEȘIRE" : "QUIT";
    }
}

// English is used until a profile exists.
std::string VersionControlMenu::Language() {
    NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

void VersionControlMenu::SignOutGameServices() {
    if (auto games = Services::Get().gameServices) games->SignOut();
}

// Remembers the language it used so that Update can notice a change. A missing text widget is
// skipped and the others are still filled.
void VersionControlMenu::ApplyTexts() {
    appliedLanguage_ = Language();
    if (Text* t = info.get()) t->text = MessageText(message_, appliedLanguage_, coins_);
    if (Text* t = title.get()) t->text = TitleText(message_, appliedLanguage_);
    if (Text* t = buttonLabel.get()) t->text = ButtonText(state, appliedLanguage_);
}

void VersionControlMenu::Open(State newState, Message message, int coins) {
    // State, message and coins must be stored before ApplyTexts, which reads them from the
    // members.
    state = newState;
    message_ = message;
    coins_ = coins;
    ApplyTexts();
    open_ = true;
    // Above every other garage window and the opening overlay: nothing may hide this message.
    transform()->SetAsLastSibling();
    if (Animator* a = animator.get()) a->Play("Awake");
}

void VersionControlMenu::ShowUpdateWindow() {
    Open(State::Update, Message::Update);
}

void VersionControlMenu::ShowConnectionWindow() {
    Open(State::InternetConnection, Message::Connection);
}

void VersionControlMenu::ShowReferralSuccess(int coins) {
    Open(State::RewardReferral, Message::Referral, coins);
}

void VersionControlMenu::ShowCloneAccountWindow() {
    // Set ahead of the sign-out, so the state is already Clone while that runs; Open then sets it
    // again together with the texts.
    state = State::Clone;
    SignOutGameServices();
    Open(State::Clone, Message::Clone);
}

// Fewer than 1 ban shows nothing, exactly 1 shows the last warning once, and 2 or more show the
// permanent ban on each call. For bans == 1 the first call finds 0 in the preferences, stores 1
// and opens the window; a later call finds the 1 and returns.
void VersionControlMenu::ShowBannedWindow(int bans) {
    // With no ban message to show, the state still becomes Ban, except under a message that is
    // already up: its button keeps the action its text promises (a referral reward's OK must not
    // quit the game).
    const bool keepOpenWindow = open_;
    if (!keepOpenWindow) state = State::Ban;
    Message message = Message::PermanentBan;
    if (bans == 1) {
        // Returning here, as with no bans, also skips the sign-out below.
        if (Prefs::GetInt(kBanShownKey, 0) != 0) return;
        Prefs::SetInt(kBanShownKey, 1);
        message = Message::FirstBan;
    } else if (bans < 1) {
        return;
    }
    // Reached only with a message to show. Unlike the early returns, this path replaces a window
    // that is already open, and Open moves its state to Ban.
    SignOutGameServices();
    Open(State::Ban, message);
}

void VersionControlMenu::ShowRootWindow() {
    Open(State::Root, Message::Root);
}

// The action of the window's button, chosen by the state and so by the last window shown, even
// after it was closed.
void VersionControlMenu::ExitGame() {
    switch (state) {
        case State::Update: {
            const std::string& store = OnlineSettings::Get().invitationLink.storePage;
            Log::Info("opening the store page {}", store);
            // The window stays open behind the store page: open_ is not cleared, so the update
            // message is still there when the player comes back.
            Application::OpenURL(store);
            break;
        }
        case State::RewardReferral:
        case State::Root:
            // Clearing open_ stops the language refresh in Update and lets a later
            // ShowBannedWindow set the Ban state even when it shows no message.
            open_ = false;
            if (Animator* a = animator.get()) a->Play("Sleep");
            break;
        // Covers the connection, clone and ban states, whose button reads QUIT.
        default:
            Application::Quit();
            break;
    }
}

bool VersionControlMenu::IsOpen() const {
    return open_;
}

// Tests open_ first, so a closed window does not look up the language each frame. ApplyTexts
// records the new language, so one change leads to one rewrite.
void VersionControlMenu::Update() {
    // The language switch may change the language while the window is up.
    if (open_ && Language() != appliedLanguage_) ApplyTexts();
}

}  // namespace rov
