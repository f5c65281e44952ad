#pragma once
// Pieces shared by the desktop stand-ins of phone services (ads, store, share sheet, reminder
// toasts): a root canvas kept across scene loads and drawn above the game, a per-frame hook on
// unscaled time (so overlays keep running while the game is paused at time scale 0) and a small
// flat visual style. Everything here runs on the main thread.
#include <functional>
#include <string>

#include "platform/core/core.h"
#include "platform/ui/ui.h"

namespace rov::desktop {

// Far above any sorting order a game uses; later parts stack over earlier ones.
inline constexpr int kAdsOrder = 30000;
inline constexpr int kStoreOrder = 30100;
inline constexpr int kShareOrder = 30200;
inline constexpr int kToastOrder = 30300;

// Calls `onFrame` with the unscaled seconds of every frame.
class FrameHook : public Component {
    ROV_COMPONENT(FrameHook)
  public:
    std::function<void(float)> onFrame;
    void Update() override;
};

// The root canvas held in `slot`, created (and kept across scene loads) when missing or when it
// went away with an earlier engine. Null when no engine is running.
Canvas* EnsureCanvas(Ref<Canvas>& slot, const std::string& name, int sortingOrder);
// The FrameHook on a canvas made by EnsureCanvas.
FrameHook* HookOf(Canvas* canvas);
// Hides a UI object at once and destroys it at the end of the (next) frame; no effect on null.
void Remove(GameObject* go);

namespace style {
inline constexpr Color kInk = Color::RGB(0x1E2633);
inline constexpr Color kMuted = Color::RGB(0x6B7789);
inline constexpr Color kCard = Color::RGB(0xFFFFFF);
inline constexpr Color kLine = Color::RGB(0xE3E8EF);
inline constexpr Color kAccent = Color::RGB(0x3D7BFD);
inline constexpr Color kConfirm = Color::RGB(0x22B573);
inline constexpr Color kNeutral = Color::RGB(0xE6EAF0);
inline constexpr Color kDim{0.04f, 0.06f, 0.09f, 0.72f};
}  // namespace style

// A white rounded card with a soft shadow under it; the card's transform is returned.
Image* Card(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
            float radius = 28, Color fill = style::kCard);
// A round button with a drawn cross.
Button* CloseButton(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float side,
                    Color disc, Color cross);

}  // namespace rov::desktop
