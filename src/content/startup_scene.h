#pragma once
// The start-up (build index 0): the title screen with the progress label "ERRORTEXT", which
// loads the profile and the long-lived objects, tries the game services sign-in (without them
// the game goes on offline) and then opens the garage.
#include <string>

#include "platform/core/core.h"

namespace rov {
class RectTransform;
class Text;
}  // namespace rov

namespace rov::content {

void BuildStartupScene();

// The title picture (sky, hills, a car and the logo) filling `parent`; the start-up screen and
// the garage's opening overlay share it. Returns the stretched root named `name`.
RectTransform* BuildTitleCard(Transform* parent, const std::string& name);

// Runs the start-up steps and opens the garage once they are done and at least `minSeconds`
// of real time have passed (the title stays readable even when everything is instant).
class StartupSequence : public Component {
    ROV_COMPONENT(StartupSequence)
  public:
    static constexpr int kGarageScene = 1;
    // How long the sign-in may take before the game goes on without it.
    static constexpr float kSignInTimeout = 4.0f;

    float minSeconds = 1.0f;
    Ref<Text> status;
    Ref<RectTransform> progressFill;
    float progressWidth = 0.0f;

    void Start() override;
    void Update() override;

  private:
    Routine Run();
    void Show(const std::string& code);
    float started_ = 0.0f;
    float progress_ = 0.0f;
};

}  // namespace rov::content
