// The on-screen notices of the save system, in the player's language.
#include <array>
#include <string>

#include "platform/core/application.h"
#include "platform/services/services.h"
#include "profile/new_player.h"
#include "profile/save_system.h"

namespace rov {
namespace {

struct NoticeText {
    const char* englishTitle;
    const char* englishMessage;
    const char* romanianTitle;
    const char* romanianMessage;
};

constexpr NoticeText kSaveFailed{
    "Progress not saved", "Saving failed. You can play on, but your progress may not be kept.",
    "Progres nesalvat", "Salvarea a eșuat. Poți juca mai departe, dar progresul s-ar putea pierde."};
constexpr NoticeText kProfileSetAside{
    "New profile started", "Your saved profile was damaged. It was kept aside and a new one was begun.",
    "Profil nou", "Profilul salvat era deteriorat. A fost păstrat deoparte și s-a început unul nou."};

// Tries the command-line override first, then the live profile. The device language counts only
// while no profile object exists yet, as can happen with a notice raised early.
std::string Language() {
    if (!NewPlayer::languageOverride.empty()) return NewPlayer::languageOverride;
    if (NewPlayer* p = NewPlayer::instance.get()) return p->language;
    return Application::systemLanguage();
}

// Only the exact text "Romanian" selects the Romanian pair; "French", for example, gets English.
void Show(const NoticeText& t) {
    const bool ro = Language() == "Romanian";
    const std::string title = ro ? t.romanianTitle : t.englishTitle;
    const std::string message = ro ? t.romanianMessage : t.englishMessage;
    // Where nothing can be shown the log already holds the reason.
    if (auto notifications = Services::Get().notifications) notifications->ShowNotice(title, message);
}

// Limits the failure notice to one per run of failures, so a save that fails on several files does
// not show several notices.
bool gSaveFailedShown = false;

}  // namespace

// The flag is set before showing, so the notice counts as given even where no notification service
// exists.
void ShowSaveFailedNotice() {
    if (gSaveFailedShown) return;
    gSaveFailedShown = true;
    Show(kSaveFailed);
}

// Called after a successful write, which lets the next failure be shown again.
void ResetSaveFailedNotice() {
    gSaveFailedShown = false;
}

void ShowProfileSetAsideNotice() {
    Show(kProfileSetAside);
}

}  // namespace rov
