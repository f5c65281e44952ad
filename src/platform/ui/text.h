#pragma once
// UI text: DejaVu Sans (regular or bold) at a size in reference units, aligned in its rectangle,
// wrapped at word boundaries, optionally shrunk to fit.
#include <string>

#include "platform/ui/canvas.h"

namespace rov {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
    ROV_COMPONENT(Text)
  public:
    std::string text;
    int fontSize = 36;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wrap long lines at the rectangle's width; off lets them run past it.
    bool wrap = true;
    // Drop lines that do not fit the rectangle's height entirely (at least one stays).
    bool truncate = false;
    // Shrink (never grow past resizeTextMaxSize) until the text fits the rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    float lineSpacing = 1.0f;
    // A drop shadow behind the letters, off while its alpha is 0.
    Color shadowColor = Color::clear();
    Vector2 shadowOffset{2, -2};

    Text() {
        color = Color::RGB(0x323232);
        raycastTarget = false;  // labels let taps through to what they label
    }
    Text(std::string value, int size, Color c = Color::RGB(0x323232), TextAnchor a = TextAnchor::MiddleCenter)
        : Text() {
        text = std::move(value);
        fontSize = size;
        color = c;
        alignment = a;
    }

    void Draw(UIDrawContext& ctx) override;
    bool AppendDrawKey(DrawKey& key) const override;
    // Width and height the text needs at reference scale when wrapped at maxWidth (0 = no wrap).
    Vector2 PreferredSize(float maxWidth = 0) const;
    // How the text lies when drawn with this transform into this rectangle: whether every line
    // fits the rectangle (width, and height unless lines are truncated), and the screen box the
    // letters cover.
    struct ScreenFit {
        bool fits = true;
        Rect ink;
    };
    ScreenFit FitOnScreen(const Affine2& toScreen, const Rect& localRect) const;
    // The font size actually used at the last draw (after best fit), in reference units.
    int lastDrawnFontSize() const { return lastSize_; }

  private:
    int lastSize_ = 0;
};

}  // namespace rov
