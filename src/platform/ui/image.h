#pragma once
// UI pictures: a sprite or a plain colour, optionally rounded, sliced or partly filled (gauges).
#include "platform/render/graphics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw.h"

namespace rov {

class Image : public Graphic {
    ROV_COMPONENT(Image)
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // fillOrigin values per method.
    enum OriginHorizontal { Left = 0, Right = 1 };
    enum OriginVertical { Bottom = 0, Top = 1 };
    enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

    SpriteRef sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    // Without a sprite: corners rounded with this radius in reference units (0 = square).
    // A square image with a radius of half its side is a circle.
    float cornerRadius = 0.0f;
    // Type Sliced with a sprite: its border in texture pixels, drawn at sliceScale reference
    // units per pixel.
    ui::Borders sliceBorder;
    float sliceScale = 1.0f;

    void Draw(UIDrawContext& ctx) override;
    bool AppendDrawKey(DrawKey& key) const override;

    Image() = default;
    explicit Image(Color c) { color = c; }
};

}  // namespace rov
