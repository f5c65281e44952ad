#pragma once
// Builders for UI made in code (scenes, HUDs, windows): each makes one object with a
// RectTransform placed by anchor, position and size, and the usual components on it.
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace rov::ui {

// Anchor points, as fractions of the parent rectangle.
inline constexpr Vector2 kCenter{0.5f, 0.5f};
inline constexpr Vector2 kTopLeft{0, 1};
inline constexpr Vector2 kTop{0.5f, 1};
inline constexpr Vector2 kTopRight{1, 1};
inline constexpr Vector2 kLeft{0, 0.5f};
inline constexpr Vector2 kRight{1, 0.5f};
inline constexpr Vector2 kBottomLeft{0, 0};
inline constexpr Vector2 kBottom{0.5f, 0};
inline constexpr Vector2 kBottomRight{1, 0};

// A root canvas object (Canvas and RectTransform).
Canvas* CreateCanvas(const std::string& name, int sortingOrder = 0);
// A plain UI object; pivot at the anchor.
RectTransform* MakeRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos,
                        Vector2 size);
RectTransform* MakeStretched(Transform* parent, const std::string& name, float left = 0, float bottom = 0,
                             float right = 0, float top = 0);
Image* MakeImage(Transform* parent, const std::string& name, Color color, Vector2 anchor, Vector2 pos,
                 Vector2 size, float cornerRadius = 0);
Text* MakeText(Transform* parent, const std::string& name, const std::string& text, int fontSize, Color color,
               TextAnchor alignment, Vector2 anchor, Vector2 pos, Vector2 size, bool bold = false);
// A rounded button with a centred bold label on a child named NAME + "Label".
Button* MakeButton(Transform* parent, const std::string& name, const std::string& label, Color color,
                   Vector2 anchor, Vector2 pos, Vector2 size, Color labelColor = Color::white(),
                   int fontSize = 40);
// Track, fill area and fill ("Background", "Fill Area/Fill"), rounded.
Slider* MakeSlider(Transform* parent, const std::string& name, Color track, Color fill, Vector2 anchor,
                   Vector2 pos, Vector2 size);
// Background box and check mark ("Background", "Background/Checkmark").
Toggle* MakeToggle(Transform* parent, const std::string& name, Color box, Color check, Vector2 anchor,
                   Vector2 pos, float side);
// A scroll view: this object is the viewport (clipped, with a faint background so it catches
// drags); its child "Content" is the moving rectangle, returned through `contentOut`.
ScrollRect* MakeScrollView(Transform* parent, const std::string& name, Color background, Vector2 anchor,
                           Vector2 pos, Vector2 size, RectTransform** contentOut);

}  // namespace rov::ui
