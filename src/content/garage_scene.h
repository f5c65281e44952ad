#pragma once
// The garage menu (build index 1): the garage widgets over a meadow backdrop, the buttons that
// open the driver, level and shop panels, the play button, the sound switches, the opening
// overlay and the quit window.
//
// Object names: "ButtonPlay", "ButtonCharacters", "ButtonLevels", "ButtonShop", "ButtonBack",
// "ButtonVolume", "ButtonMusic", "OverlayBossPanel", "ExitUI" (window "ExitPanel" with
// "ButtonExitYes", "ButtonExitNo"), plus everything BuildGarageWidgets makes.
#include <string>

#include "platform/core/gameobject.h"
#include "platform/render/graphics.h"

namespace rov {
class Image;
}

namespace rov::content {

void BuildGarageScene();

// Starts the selected level (scene levelID + 1). Does nothing while the vehicle, driver or
// level choice is 0 (a new player owns no vehicle yet). Returns whether a load was asked for.
bool LoadSelectedLevel();

// The garage's panel switching: one of the driver, level and shop panels at a time, with the
// back button shown while one is open (and the opening overlay has gone).
class GarageMenu : public Component {
    ROV_COMPONENT(GarageMenu)
  public:
    enum class Panel { Characters, Levels, Shop };

    Ref<GameObject> characterPanel, levelPanel, shopPanel;
    Ref<GameObject> backButton, overlay;
    // The switch pictures: [0] on, [1] off.
    Ref<Image> volumeImage, musicImage;
    SpriteRef volumeSprites[2], musicSprites[2];

    void Open(Panel panel);
    void CloseAll();
    bool AnyOpen() const;

    void Update() override;
};

// A label in the profile's language, for the menu texts the garage table does not hold.
class MenuText : public Component {
    ROV_COMPONENT(MenuText)
  public:
    std::string english, romanian;

    MenuText() = default;
    MenuText(std::string en, std::string ro) : english(std::move(en)), romanian(std::move(ro)) {}

    void OnEnable() override { Apply(); }
    void Update() override;
    void Apply();

  private:
    std::string applied_;
};

}  // namespace rov::content
