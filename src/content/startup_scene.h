#pragma once
// The start-up (build index 0): the title screen with the progress label "ERRORTEXT". It makes
// the long-lived objects and the connection state, whose sequence signs in (without the game
// services the game goes on offline) and then starts the profile load, which opens the garage.
#include <string>

#include "platform/core/core.h"

namespace rov {
class RectTransform;
class Text;
class TranslatableText;
}  // namespace rov

namespace rov::content {

void BuildStartupScene();

// The title picture (sky, hills, a car and the logo) filling `parent`; the start-up screen and
// the garage's opening overlay share it. Returns the stretched root named `name`.
RectTransform* BuildTitleCard(Transform* parent, const std::string& name);

// The title screen's progress: a bar and a line of text following the connection sequence and
// the profile load (which opens the garage itself), and the load's status code in "ERRORTEXT".
class StartupSequence : public Component {
    ROV_COMPONENT(StartupSequence)
  public:
    static constexpr int kGarageScene = 1;

    // When the start-up scene is loaded again after the sequence has run, the garage reopens
    // after this many seconds of real time.
    float minSeconds = 1.0f;
    Ref<Text> status;
    Ref<Text> hint;
    Ref<RectTransform> progressFill;
    float progressWidth = 0.0f;

    void Start() override;
    void Update() override;

    // 0..1: how far the start-up has got.
    static float Progress();
    // The line above the bar in the profile's language; step 0 starting, 1 signing in, 2 loading,
    // 3 done.
    static std::string HintText(const std::string& language, int step);

    // The first frame is only the sky and the progress bar: the title's pictures and the game's
    // long-lived objects (a second or so of drawing) come in the frames after it, so the window
    // never stays black while they are made.
    Routine Boot();

  private:
    Routine Reopen();
    Ref<TranslatableText> taglineText;
    float started_ = 0.0f;
    float shown_ = 0.0f;
};

}  // namespace rov::content
