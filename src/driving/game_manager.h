#pragma once
// The long-lived game manager: the template objects of every level, vehicle and character (which
// carry their records), the day's luck of each character, the back key and background switches
// (pause a running level, offer to quit in the garage, save), and the garage's opening overlay.
#include <functional>
#include <string>
#include <vector>

#include "driving/luck.h"
#include "platform/core/core.h"
#include "profile/catalogue.h"

namespace rov {

class GameManager : public Component, public CatalogueObjects {
    ROV_COMPONENT(GameManager)
  public:
    Ref<GameObject> overlay;
    static inline Ref<GameManager> instance;
    std::vector<Ref<GameObject>> Levels;
    std::vector<Ref<GameObject>> Vehicles;
    std::vector<Ref<GameObject>> CharacterObjs;
    bool hidOverlay = false;
    Pcg32 random;
    luck::Table luck{};
    bool checkedReferrals = false;

    // Today's day of the year (1..366); empty = the device's local calendar. Tests set it.
    static inline std::function<int()> dayOfYearSource;
    // What a scene shows above its own screen that the back key closes first (a window, a panel);
    // returns whether it took the key. The garage installs one; a running level has none.
    static inline std::function<bool()> backKeyHandler;

    // Keeps the first instance across scene loads; a second one removes itself.
    void Awake() override;
    // First enable: the luck of today's date, then the search for the account window.
    void OnEnable() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Seeds `random` with the day of the year and draws the five luck values in character order.
    void DrawLuck(int dayOfYear);
    // The back key and a switch to the background: pause a running level, offer to quit in the
    // garage once its overlay has gone, and save.
    void HandlePause();
    void StartCounting(float seconds);
    void UseBanInfo();
    void SetLanguage(const std::string& language);
    void RestartTutorial();

    static int TodayDayOfYear();
    // Hides the active object of that name, if there is one.
    static void HideObject(const std::string& name);

    const std::vector<Ref<GameObject>>& VehicleObjects() const override { return Vehicles; }
    const std::vector<Ref<GameObject>>& CharacterObjects() const override { return CharacterObjs; }
    const std::vector<Ref<GameObject>>& LevelObjects() const override { return Levels; }

  private:
    Routine HideOverlay(float seconds);
    Routine FindBanWindow();
    bool drewLuck_ = false;
};

}  // namespace rov
