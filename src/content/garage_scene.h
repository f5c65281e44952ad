#pragma once
// The garage menu (build index 1): the garage widgets over a meadow backdrop, the buttons that
// open the driver, level and shop panels, the play button, the menu row (sound, music, language,
// privacy, the account label, daily rewards, leaderboard, share), the opening overlay and the
// quit window.
//
// Object names: "ButtonPlay", "ButtonCharacters", "ButtonLevels", "ButtonShop", "ButtonBack",
// "ButtonVolume", "ButtonMusic", "ButtonLanguage", "ButtonPrivacy", "ButtonDaily",
// "ButtonLeaderboard", "ButtonShare", "AccountPanel" (texts "AccountName", "AccountId", button
// "ButtonHideName"), "OverlayBossPanel", "ExitUI" (window "ExitPanel" with "ButtonExitYes",
// "ButtonExitNo"), a TranslateManager and the SceneMaster on the canvas "GarageCanvas", plus everything
// BuildGarageWidgets makes.
#include <string>

#include "platform/core/gameobject.h"
#include "platform/render/graphics.h"

namespace rov {
class DEBUGONLY;
class Image;
class Text;
class TranslateManager;
}  // namespace rov

namespace rov::content {

void BuildGarageScene();

// Starts the selected level through SceneMaster::LoadSelectedLevel (the play button's action).
bool LoadSelectedLevel();

// The garage's panel switching: one of the driver, level and shop panels at a time, with the
// back button shown while one is open (and the opening overlay has gone); the switch pictures
// follow the sound settings and the language button shows the language in use.
class GarageMenu : public Component {
    ROV_COMPONENT(GarageMenu)
  public:
    enum class Panel { Characters, Levels, Shop };

    Ref<GameObject> characterPanel, levelPanel, shopPanel;
    Ref<GameObject> backButton, backShadow, overlay;
    // The switch pictures: [0] on, [1] off.
    Ref<Image> volumeImage, musicImage;
    SpriteRef volumeSprites[2], musicSprites[2];
    // The account label's eye: [0] id shown, [1] id hidden.
    Ref<DEBUGONLY> account;
    Ref<Image> hideNameImage;
    SpriteRef hideNameSprites[2];
    Ref<Text> languageBadge;
    Ref<TranslateManager> translator;

    // Shown for a moment when PLAY cannot start a run, saying why.
    Ref<GameObject> playHint;
    float hintLeft = 0;

    void Open(Panel panel);
    void CloseAll();
    bool AnyOpen() const;
    // The play button: starts the selected level, or says why it cannot (no vehicle owned yet).
    void Play();
    static std::string PlayHintText(const std::string& language);
    // The back key in the garage: closes the topmost window or panel; false when there is none
    // (the quit window is offered then).
    static bool CloseTopmost();
    // The language button: the other language, then every shown text follows.
    void SwitchLanguage();

    void Update() override;
};

}  // namespace rov::content
