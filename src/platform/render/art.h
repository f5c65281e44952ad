#pragma once
// Procedural art: pixel buffers, anti-aliased shapes, gradients and noise, composed on the CPU
// once and cached as textures. Shapes are filled by signed distance, so edges get exact
// one-pixel coverage ramps at any size. Pixel coordinates: origin top left, y down, a pixel's
// centre at (x + 0.5, y + 0.5).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rov {

// Packs a colour as 0xRRGGBBAA (straight alpha) and back.
uint32_t PackRGBA(Color c);
Color UnpackRGBA(uint32_t p);

class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height, Color fill = Color::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    // 0xRRGGBBAA per pixel, row-major, top row first (what Graphics::CreateTexture takes).
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    std::vector<uint32_t>& pixels() { return pixels_; }

    Color GetPixel(int x, int y) const;  // clear outside the image
    void SetPixel(int x, int y, Color c);
    // Source-over with the colour's alpha times `coverage`.
    void BlendPixel(int x, int y, Color c, float coverage = 1.0f);
    void Fill(Color c);

    // Source-over composite of `src` with its top left at (x, y).
    void Blit(const Bitmap& src, int x, int y, float opacity = 1.0f);
    // Bilinear composite of `src` scaled by `scale`, rotated clockwise by `rotationDeg` about its
    // centre, placed with that centre at `center`.
    void DrawImage(const Bitmap& src, Vector2 center, Vector2 scale = {1, 1}, float rotationDeg = 0.0f,
                   float opacity = 1.0f);
    Bitmap Scaled(int width, int height) const;  // bilinear (box-filtered when shrinking)
    Bitmap Cropped(int x, int y, int width, int height) const;
    void FlipX();
    void FlipY();
    // Multiplies every pixel by `c` (alpha included).
    void Multiply(Color c);
    // Blurs colour and alpha together (premultiplied), three box passes approximating a Gaussian.
    void Blur(int radius);
    // A copy grown by `pad` pixels on each side with a soft shadow of the current shape beneath it.
    Bitmap WithDropShadow(Vector2 offset, int blurRadius, Color shadow, int pad) const;
    // Gives fully transparent pixels the colour of their visible neighbours so linear filtering
    // does not pull dark fringes into the edges of shapes. Done before upload.
    void BleedEdges(int passes = 2);

  private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

struct GradientStop {
    float t;
    Color color;
};

// What a shape is filled with: one colour, or a gradient evaluated per pixel.
class Paint {
  public:
    Paint(Color c) : kind_(Kind::Solid), stops_{{0, c}} {}  // NOLINT: a colour is a paint
    static Paint Solid(Color c) { return Paint(c); }
    // From `from` (first stop) to `to` (last stop), in image pixels.
    static Paint Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops);
    static Paint Linear(Vector2 from, Vector2 to, Color a, Color b) {
        return Linear(from, to, {{0, a}, {1, b}});
    }
    static Paint Radial(Vector2 center, float radius, std::vector<GradientStop> stops);
    static Paint Radial(Vector2 center, float radius, Color inner, Color outer) {
        return Radial(center, radius, {{0, inner}, {1, outer}});
    }
    Color At(float x, float y) const;

  private:
    enum class Kind { Solid, Linear, Radial };
    Paint(Kind k, std::vector<GradientStop> s) : kind_(k), stops_(std::move(s)) {}
    Color Sample(float t) const;
    Kind kind_;
    std::vector<GradientStop> stops_;
    Vector2 a_{}, b_{};
    float radius_ = 1;
};

namespace art {

// Fills every pixel by coverage = clamp(0.5 - d) of a signed distance d (negative inside) in
// pixels, within the box [x0,x1) x [y0,y1).
void FillDistance(Bitmap& img, const std::function<float(float x, float y)>& signedDistance,
                  const Paint& paint, int x0, int y0, int x1, int y1);

void FillCircle(Bitmap& img, Vector2 center, float radius, const Paint& paint);
void FillRing(Bitmap& img, Vector2 center, float innerRadius, float outerRadius, const Paint& paint);
void FillEllipse(Bitmap& img, Vector2 center, Vector2 radii, const Paint& paint);
void FillRoundedRect(Bitmap& img, const Rect& r, float radius, const Paint& paint);
void StrokeRoundedRect(Bitmap& img, const Rect& r, float radius, float thickness, const Paint& paint);
// Any simple or self-touching polygon (non-zero winding), points in pixels.
void FillPolygon(Bitmap& img, const std::vector<Vector2>& points, const Paint& paint);
void StrokePolygon(Bitmap& img, const std::vector<Vector2>& points, float thickness, const Paint& paint,
                   bool closed = true);
// A line with round caps.
void DrawLine(Bitmap& img, Vector2 a, Vector2 b, float thickness, const Paint& paint);
Rect BoundsOfPoints(const std::vector<Vector2>& points);

// Whole-image gradients.
Bitmap LinearGradient(int width, int height, Color top, Color bottom);
Bitmap LinearGradient(int width, int height, Vector2 from, Vector2 to, std::vector<GradientStop> stops);
Bitmap RadialGradient(int width, int height, Color inner, Color outer);

// Value noise that tiles seamlessly: `cells` lattice cells across the image, `octaves` layers
// each with twice the cells and `persistence` times the weight. Values in 0..1.
struct NoiseParams {
    int cellsX = 8, cellsY = 8;
    int octaves = 4;
    float persistence = 0.5f;
    uint64_t seed = 1;
};
std::vector<float> ValueNoise(int width, int height, const NoiseParams& p);
// Noise mapped between two colours.
Bitmap NoiseTexture(int width, int height, const NoiseParams& p, Color low, Color high);

// A panel as the UI uses it: rounded rectangle with fill, outline and an optional soft shadow
// (shadowBlur 0 = none). The image includes `pad` pixels around the panel for the shadow.
struct PanelStyle {
    Paint fill = Color::RGB(0xFFFFFF);
    Color outline = Color::RGB(0x2B2B2B);
    float outlineWidth = 0;
    float radius = 12;
    int shadowBlur = 0;
    Vector2 shadowOffset{0, 4};
    Color shadow = Color(0, 0, 0, 0.35f);
};
Bitmap Panel(int width, int height, const PanelStyle& style, int* padOut = nullptr);

// A soft round dot (white, alpha falling to the rim): the default particle.
Bitmap SoftDot(int size);

}  // namespace art
}  // namespace rov
