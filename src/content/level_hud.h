#pragma once
// The level's HUD, built in code: fuel gauge, coin and gem counters, distance, air time and flip
// rewards, the rev counter and speedometer, the pedals and power-up buttons, the pause window and
// the game-over panel. Every object the driving code looks up by name is here under that name:
//   "GameUI", "PauseUI", "DeathUI", "DistanceTraveled", "AirTimeValue", "FuelImageSlider",
//   "FuelImageSliderParent", "GodModeUI", "CoinsGemsContainer", "FlipValue", "needleRev",
//   "needleSpeed", the "OPTIONS"-tagged "ButtonPause", and the controls "ButtonGas", "ButtonBrake",
//   "ButtonBoost", "ButtonGodMode"; in "PauseUI" "ButtonResume", "ButtonRestartPause",
//   "ButtonMenuPause", "ButtonVolume", "ButtonMusic"; in "DeathUI" "ButtonRevive",
//   "ButtonRestartDeath", "ButtonMenuDeath" and the texts "DeathCoins", "DeathDistance",
//   "DeathAirTime". The balance texts "CoinTextMain", "GemTextMain", "GodTextMain" and
//   "BoostTextMain" are left for the in-level counters to fill.
#include <string>
#include <utility>

#include "platform/core/core.h"
#include "platform/render/graphics.h"

namespace rov {
class GetCarController;
class SceneMaster;
class AudioManager;
class CameraController;
class ColliderFollower;
class Text;
class RectTransform;
class Image;
}  // namespace rov

namespace rov::content {

// The HUD's own behaviour: what its buttons do besides forwarding to the car, and the labels of
// the two sound switches.
class LevelHud : public Component {
    ROV_COMPONENT(LevelHud)
  public:
    Ref<GetCarController> bridge;
    Ref<SceneMaster> sceneMaster;
    Ref<Text> volumeLabel, musicLabel;
    // The game-over panel's revive button and the restart and garage buttons under it.
    Ref<GameObject> revive;
    Ref<RectTransform> deathRow[2];
    static constexpr float kDeathRowWithRevive = -610;
    static constexpr float kDeathRowAlone = -470;
    // The window round it, tall with the revive button, short without: [0] tall, [1] short.
    Ref<Image> deathWindow;
    SpriteRef deathWindowSprites[2];
    static constexpr float kDeathWindowWithRevive = 790;
    static constexpr float kDeathWindowAlone = 650;

    // The game-over title says why the run ended; set once per end of run.
    enum class EndReason { None, OutOfFuel, DriverDown, Fell };
    Ref<Component> deathTitle;  // the title's TranslatableText
    EndReason shownReason = EndReason::None;
    static EndReason ReasonOfCar();
    // The title for a reason in English and Romanian ("RUN OVER" when there is none).
    static std::pair<std::string, std::string> EndTitle(EndReason reason);

    // The god-mode offer (a BuyGodWindow): opened by the god-mode button when no god time is left;
    // the run waits while it is up.
    Ref<GameObject> godWindow;
    bool godOfferOpen = false;
    void GodButton();

    void Update() override;

    // The pause button: pause the run and swap the controls for the pause window.
    void PauseButton();
    // The resume button: carry on and bring the controls back.
    void ResumeButton();
    void Restart();
    void Menu();
    // The sound switches: effects on the level's player, music on the long-lived one.
    void ToggleVolume();
    void ToggleMusic();

    static AudioManager* LevelAudio();
    // The pause window's switch labels in `language` (English for any other).
    static std::string SwitchText(bool music, bool on, const std::string& language);
};

// The HUD canvas "LevelHUD" with the car bridge (GetCarController), the scene switcher and the
// game-over panel's DeathUI on it.
GameObject* BuildLevelHud();

// Everything of a level's look and sound around the car and the ground.
struct LevelPresentation {
    GameObject* background = nullptr;          // "Background", drawn before the world
    GameObject* hud = nullptr;                 // "LevelHUD"
    AudioManager* audio = nullptr;             // the level's effects, "AudioManagerLevel"
    AudioManager* music = nullptr;             // the long-lived theme player (made if missing)
    CameraController* camera = nullptr;        // on "Main Camera"
    ColliderFollower* trailingEdge = nullptr;  // "TrailingGround", tagged "Ground"
};
// Builds the background of level `levelID` (1..5), the HUD, the level's sound player, the main
// camera with its controller and the trailing ground edge. The car, its driver and the terrain
// come from the level set-up; the camera and the edge find the car once it exists.
LevelPresentation BuildLevelPresentation(int levelID);

}  // namespace rov::content
