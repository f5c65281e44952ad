#pragma once
// Drawing primitives for UI graphics: quads, nine-slice panels and radial fans, each given as a
// rectangle in local space (y up) plus the local -> screen map, so rotation and scale come free.
#include "platform/render/graphics.h"
#include "platform/ui/affine.h"

namespace rov::ui {

// Texture coordinates; v0 is the top edge (texture rows run downwards).
struct UVRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// Border widths, in the order left, bottom, right, top.
struct Borders {
    float left = 0, bottom = 0, right = 0, top = 0;
};

// The part of a texture a sprite covers, as UVs (the whole texture for a null region).
UVRect SpriteUV(const Sprite& s);

void DrawQuad(Graphics& g, const Texture* tex, const Rect& local, const UVRect& uv, const Affine2& toScreen,
              Color c);
// Nine-slice: corners keep their size, edges stretch one way, the middle both.
// `borderTex` in texture pixels of `region`, `borderLocal` in local units.
void DrawSliced(Graphics& g, const Texture& tex, const PixelRect& region, const Borders& borderTex,
                Borders borderLocal, const Rect& local, const Affine2& toScreen, Color c);

// 0 bottom, 1 right, 2 top, 3 left.
void DrawRadial(Graphics& g, const Texture* tex, const UVRect& uv, const Rect& local, const Affine2& toScreen,
                Color c, float amount, int origin, bool clockwise);

// A white disc with soft edges, 2R+2 pixels square with R = roundTextureRadius: sliced with
// borders R it draws rounded rectangles; stretched whole it draws circles and ellipses.
inline constexpr int kRoundTextureRadius = 64;
TextureRef RoundTexture(Graphics& g);

}  // namespace rov::ui
