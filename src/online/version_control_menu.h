#pragma once
// The garage menu's message window, a component on the object named "VersionControlUI": one
// window for the states that stop or interrupt play (update needed, connection needed, referral
// reward paid, another account's profile, banned for cheating, purchases refused on a modified
// device). Each Show... call sets the state, the text in the profile's language and opens the
// window ("Awake"); the single button acts by state (ExitGame).
#include <string>

#include "online/banned_window_host.h"
#include "platform/core/gameobject.h"

namespace rov {

class Animator;
class Text;

class VersionControlMenu : public Component, public BannedWindowHost {
    ROV_COMPONENT(VersionControlMenu)
  public:
    enum class State : int {
        Update = 0,
        InternetConnection = 1,
        RewardReferral = 2,
        Clone = 3,
        Ban = 4,
        Root = 5
    };
    // Each text the window shows.
    enum class Message { Update, Connection, Referral, Clone, FirstBan, PermanentBan, Root };

    static constexpr const char* kObjectName = "VersionControlUI";
    // 1 once the first-ban message has been shown on this device; never reset.
    static constexpr const char* kBanShownKey = "banWindowShowed";

    Ref<Text> info;
    Ref<Animator> animator;
    Ref<GameObject> button;
    State state = State::Update;
    // Optional parts of the window's look: a heading and the button's caption, by state.
    Ref<Text> title;
    Ref<Text> buttonLabel;

    // Virtual so a test can stand in for the window and see what was asked of it.
    virtual void ShowUpdateWindow();
    virtual void ShowConnectionWindow();
    void ShowReferralSuccess(int coins);
    // Also signs the player out of the game services.
    void ShowCloneAccountWindow();
    // bans 1: the last warning, once per device; 2 or more: the permanent ban, every time; 0 or
    // less: only the state. The state becomes Ban (when nothing is shown, only if no other
    // message is up, whose button must keep its action); a shown ban window signs out.
    void ShowBannedWindow(int bans) override;
    void ShowRootWindow();
    // The button: Update opens the store page (the window stays); RewardReferral and Root close
    // the window; every other state quits the game.
    void ExitGame();

    // Whether the window is showing (its last animation was "Awake").
    bool IsOpen() const;

    void Update() override;

    // The message in "English" or "Romanian" (anything else reads as English); `coins` is used by
    // the referral message, the support contact from the settings by the ban and root ones.
    static std::string MessageText(Message message, const std::string& language, int coins = 0);
    static std::string TitleText(Message message, const std::string& language);
    static std::string ButtonText(State state, const std::string& language);

    // The window in the loaded scenes, or null when the menu has none.
    static VersionControlMenu* Find() {
        GameObject* go = GameObject::Find(kObjectName);
        return go ? go->GetComponent<VersionControlMenu>() : nullptr;
    }

  private:
    void Open(State newState, Message message, int coins = 0);
    void ApplyTexts();
    static std::string Language();
    static void SignOutGameServices();

    Message message_ = Message::Update;
    int coins_ = 0;
    bool open_ = false;
    std::string appliedLanguage_;
};

}  // namespace rov
