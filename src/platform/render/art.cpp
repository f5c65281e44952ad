/*
 * Draws shapes, gradients, noise and panels into RGBA bitmaps in memory. A shape is a signed
 * distance function, negative inside; the fill loops turn the distance at a pixel's centre into
 * coverage and pass it with a Paint colour to Bitmap::BlendPixel, which lays it over what is
 * there. Pixels are stored with straight alpha, but resampling and blurring go through Premul so
 * that transparent pixels lend no colour to their neighbours. Drawing order matters, since later
 * calls cover earlier ones.
 */
#include "platform/render/art.h"

#include <algorithm>
#include <cmath>

namespace rov {
namespace {

inline float C01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Clamps and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and anything above 1 gives
// 255.
inline uint32_t B(float v) {
    return static_cast<uint32_t>(C01(v) * 255.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings): v >= 0
}

// Colour already multiplied by alpha. Sums and averages of such values weight each colour by its
// opacity, which straight alpha would not do.
struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};
// 0xFF000080 has alpha 128 / 255 = 0.502, so its red becomes 0.502 as well.
inline Premul ToPremul(uint32_t p) {
    float a = float(p & 0xff) / 255.0f;
    return {float((p >> 24) & 0xff) / 255.0f * a, float((p >> 16) & 0xff) / 255.0f * a,
            float((p >> 8) & 0xff) / 255.0f * a, a};
}
inline Color FromPremul(const Premul& p) {
    // Below this alpha the division would blow up rounding noise, so the result is plain clear.
    if (p.a <= 1e-6f) return Color::clear();
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// Projects p onto the line and clamps to the ends. For a = (0, 0), b = (2, 0) and p = (5, 4), t is
// 10 / 4 clamped to 1 and the distance is 5. A segment of zero length gives the distance to a.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a, ap = p - a;
    float len2 = ab.sqrMagnitude();
    float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(ap, ab) / len2) : 0.0f;
    return (ap - ab * t).magnitude();
}

// Non-zero winding number of `p` around the closed polygon.
int Winding(Vector2 p, const std::vector<Vector2>& pts) {
    int w = 0;
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = pts[i], b = pts[(i + 1) % n];
        float cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // Each edge includes its lower y and excludes its upper one. A vertex shared by two edges
        // going the same way is thus counted once, and horizontal edges are not counted at all.
        // The sign of cross keeps only the edges on one side of p.
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0) ++w;
        } else if (b.y <= p.y && cross < 0) {
            --w;
        }
    }
    return w;
}

float RoundedRectDistance(Vector2 p, const Rect& r, float radius) {
    Vector2 half{r.width / 2, r.height / 2};
    // A radius larger than half the shorter side is cut to that half, giving a pill or a circle.
    radius = Mathf::Clamp(radius, 0.0f, std::min(half.x, half.y));
    Vector2 c = r.center();
    float qx = std::fabs(p.x - c.x) - (half.x - radius);
    float qy = std::fabs(p.y - c.y) - (half.y - radius);
    float outside = Vector2(std::max(qx, 0.0f), std::max(qy, 0.0f)).magnitude();
    // The second term is non-zero only when both q values are negative; it gives points in the
    // inner core their depth.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Scrambles 64 bits so that neighbouring inputs give unrelated outputs. It relies on unsigned
// overflow wrapping round, and the same input gives the same result on every run.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Pseudo-random height of one lattice point, depending only on seed, octave and cell. That is why
// neighbouring cells agree on their shared corners without a stored table.
float Lattice(uint64_t seed, int octave, int ix, int iy) {
    uint64_t h = SplitMix(seed ^ SplitMix(uint64_t(octave) * 0x1000193ULL ^
                                          SplitMix(uint64_t(uint32_t(ix)) << 32 | uint32_t(iy))));
    // The top 24 bits fit a float exactly, and dividing by the largest such value gives a range of
    // 0 to 1 with both ends included.
    return float(h >> 40) / float((1ULL << 24) - 1);
}

// Averages along rows or columns with a running sum, so the cost per pixel does not grow with the
// radius.
void BoxPass(std::vector<Premul>& buf, int w, int h, int radius, bool horizontal) {
    if (radius <= 0) return;
    int len = horizontal ? w : h, lines = horizontal ? h : w;
    std::vector<Premul> line(static_cast<size_t>(len));
    // The divisor stays the full window even at the border, where missing pixels count as
    // transparent, so edges fade out.
    float inv = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> Premul& {
            return horizontal ? buf[size_t(l) * w + i] : buf[size_t(i) * w + l];
        };
        // The results overwrite buf, while the sliding window still has to subtract the old
        // values, so the line is copied first.
        for (int i = 0; i < len; ++i) line[size_t(i)] = at(i);
        Premul sum;
        auto add = [&](int i, float s) {
            if (i < 0 || i >= len) return;  // outside is transparent
            const Premul& p = line[size_t(i)];
            sum.r += s * p.r;
            sum.g += s * p.g;
            sum.b += s * p.b;
            sum.a += s * p.a;
        };
        for (int i = -radius; i <= radius; ++i) add(i, 1);
        for (int i = 0; i < len; ++i) {
            at(i) = {sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv};
            // Moves the window from i to i + 1. With radius 1 and i = 0 it drops index -1, which
            // add ignores, and takes in index 2, leaving 0 to 2 for the next pixel.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}  // namespace

// Red sits in the top byte and alpha in the lowest, so opaque red is 0xFF0000FF. Code here that
// masks with 0xff is reading alpha.
uint32_t PackRGBA(Color c) {
    return B(c.r) << 24 | B(c.g) << 16 | B(c.b) << 8 | B(c.a);
}
Color UnpackRGBA(uint32_t p) {
    return {float((p >> 24) & 0xff) / 255.0f, float((p >> 16) & 0xff) / 255.0f,
            float((p >> 8) & 0xff) / 255.0f, float(p & 0xff) / 255.0f};
}

// ---- Bitmap -----------------------------------------------------------------------------------

Bitmap::Bitmap(int width, int height, Color fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_), PackRGBA(fill)) {}

Color Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    return UnpackRGBA(pixels_[size_t(y) * width_ + x]);
}

// Replaces the pixel including its alpha, unlike BlendPixel. Positions outside are ignored, which
// lets callers draw past the border.
void Bitmap::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * width_ + x] = PackRGBA(c);
}

// Source-over blending in straight alpha, with coverage scaling the colour's alpha.
// Half-transparent white over opaque black has sa = 0.5, da = 0.5 and oa = 1, so each channel
// becomes 0.5.
void Bitmap::BlendPixel(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    float sa = C01(c.a * coverage);
    if (sa <= 0) return;
    uint32_t& px = pixels_[size_t(y) * width_ + x];
    // An opaque source hides the pixel entirely. Alpha is forced to 1 because c.a itself may be
    // larger or smaller than the clamped product.
    if (sa >= 1) {
        px = PackRGBA(c.WithAlpha(1));
        return;
    }
    Color d = UnpackRGBA(px);
    float da = d.a * (1 - sa);
    // Can't be zero, because sa is above zero here, so the divisions below are defined even over
    // an empty pixel.
    float oa = sa + da;
    px = PackRGBA({(c.r * sa + d.r * da) / oa, (c.g * sa + d.g * da) / oa, (c.b * sa + d.b * da) / oa, oa});
}

void Bitmap::Fill(Color c) {
    std::fill(pixels_.begin(), pixels_.end(), PackRGBA(c));
}

void Bitmap::Blit(const Bitmap& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.height_; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width_; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            uint32_t p = src.pixels_[size_t(sy) * src.width_ + sx];
            if ((p & 0xff) == 0) continue;
            BlendPixel(dx, dy, UnpackRGBA(p), opacity);
        }
    }
}

// Walks the destination pixels and maps each one back into src, which leaves no holes whatever the
// rotation. A negative scale mirrors the image. Each destination pixel gets one bilinear sample,
// whereas Scaled averages several when shrinking.
void Bitmap::DrawImage(const Bitmap& src, Vector2 center, Vector2 scale, float rotationDeg, float opacity) {
    if (src.empty() || scale.x == 0 || scale.y == 0) return;
    float rad = rotationDeg * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    float hw = src.width_ * std::fabs(scale.x) / 2, hh = src.height_ * std::fabs(scale.y) / 2;
    // Half size of the upright box around the turned image. A 10 by 4 image turned by 90 degrees
    // has hw = 5 and hh = 2, giving ex = 2 and ey = 5.
    float ex = std::fabs(hw * cs) + std::fabs(hh * sn), ey = std::fabs(hw * sn) + std::fabs(hh * cs);
    int x0 = std::max(0, int(std::floor(center.x - ex))),
        x1 = std::min(width_, int(std::ceil(center.x + ex)) + 1);
    int y0 = std::max(0, int(std::floor(center.y - ey))),
        y1 = std::min(height_, int(std::ceil(center.y + ey)) + 1);
    auto texel = [&](int x, int y) -> Premul {
        // Texels outside count as transparent, so the bilinear mix softens the image's border.
        if (x < 0 || y < 0 || x >= src.width_ || y >= src.height_) return {};
        return ToPremul(src.pixels_[size_t(y) * src.width_ + x]);
    };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Inverse map: undo the clockwise rotation, then the scale.
            float dx = x + 0.5f - center.x, dy = y + 0.5f - center.y;
            float lx = (dx * cs + dy * sn) / scale.x, ly = (-dx * sn + dy * cs) / scale.y;
            // Texel centres lie at half positions, hence the -0.5. In an image 4 wide, lx = -1.5
            // is the centre of the first texel and gives sx = 0.
            float sx = lx + src.width_ / 2.0f - 0.5f, sy = ly + src.height_ / 2.0f - 0.5f;
            if (sx < -1 || sy < -1 || sx > src.width_ || sy > src.height_) continue;
            int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            float fx = sx - ix, fy = sy - iy;
            Premul a = texel(ix, iy), b = texel(ix + 1, iy), c = texel(ix, iy + 1), d = texel(ix + 1, iy + 1);
            auto mix = [&](float pa, float pb, float pc, float pd) {
                return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
            };
            Premul s{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
                     mix(a.a, b.a, c.a, d.a)};
            if (s.a <= 1e-4f) continue;
            BlendPixel(x, y, FromPremul(s), opacity);
        }
}

Bitmap Bitmap::Scaled(int w, int h) const {
    Bitmap out(w, h);
    if (empty() || out.empty()) return out;
    float rx = float(width_) / w, ry = float(height_) / h;
    // Samples per axis for one destination pixel. Shrinking 100 to 40 has rx = 2.5 and takes 3;
    // enlarging takes 1, which is plain bilinear filtering.
    int kx = std::max(1, int(std::ceil(rx))), ky = std::max(1, int(std::ceil(ry)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Premul sum;
            for (int j = 0; j < ky; ++j)
                for (int i = 0; i < kx; ++i) {
                    // Sample points spread over the destination pixel's footprint, bilinear each.
                    float sx = (x + (i + 0.5f) / kx) * rx - 0.5f, sy = (y + (j + 0.5f) / ky) * ry - 0.5f;
                    // Clamping repeats the border texels, so the edges do not fade as they do in
                    // DrawImage. It also keeps sx from going negative, so the int cast below
                    // rounds down.
                    sx = Mathf::Clamp(sx, 0.0f, float(width_ - 1));
                    sy = Mathf::Clamp(sy, 0.0f, float(height_ - 1));
                    int ix = int(sx), iy = int(sy);
                    int ix1 = std::min(ix + 1, width_ - 1), iy1 = std::min(iy + 1, height_ - 1);
                    float fx = sx - ix, fy = sy - iy;
                    Premul a = ToPremul(pixels_[size_t(iy) * width_ + ix]),
                           b = ToPremul(pixels_[size_t(iy) * width_ + ix1]);
                    Premul c = ToPremul(pixels_[size_t(iy1) * width_ + ix]),
                           d = ToPremul(pixels_[size_t(iy1) * width_ + ix1]);
                    auto mix = [&](float pa, float pb, float pc, float pd) {
                        return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
                    };
                    sum.r += mix(a.r, b.r, c.r, d.r);
                    sum.g += mix(a.g, b.g, c.g, d.g);
                    sum.b += mix(a.b, b.b, c.b, d.b);
                    sum.a += mix(a.a, b.a, c.a, d.a);
                }
            float n = float(kx * ky);
            out.pixels_[size_t(y) * w + x] =
                PackRGBA(FromPremul({sum.r / n, sum.g / n, sum.b / n, sum.a / n}));
        }
    return out;
}

Bitmap Bitmap::Cropped(int x, int y, int w, int h) const {
    Bitmap out(w, h);
    // Loops over out's own size, which the constructor has clamped, so a negative w or h copies
    // nothing. Target pixels with no source keep the fill they were built with.
    for (int j = 0; j < out.height_; ++j)
        for (int i = 0; i < out.width_; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < width_ && y + j < height_)
                out.pixels_[size_t(j) * out.width_ + i] = pixels_[size_t(y + j) * width_ + x + i];
    return out;
}

void Bitmap::FlipX() {
    for (int y = 0; y < height_; ++y)
        std::reverse(pixels_.begin() + y * width_, pixels_.begin() + (y + 1) * width_);
}
void Bitmap::FlipY() {
    // Stops at half the height, since going on would swap the rows back. With 5 rows it swaps 0
    // with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(pixels_.begin() + y * width_, pixels_.begin() + (y + 1) * width_,
                         pixels_.begin() + (height_ - 1 - y) * width_);
}

void Bitmap::Multiply(Color c) {
    for (auto& p : pixels_) {
        Color s = UnpackRGBA(p);
        // Alpha is multiplied too, so a colour with alpha below 1 also fades the image. Products
        // above 1 are clamped when packed.
        p = PackRGBA({s.r * c.r, s.g * c.g, s.b * c.b, s.a * c.a});
    }
}

void Bitmap::Blur(int radius) {
    if (radius <= 0 || empty()) return;
    std::vector<Premul> buf(pixels_.size());
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = ToPremul(pixels_[i]);
    // Three box passes of a third of the radius each look close to a Gaussian.
    int r = std::max(1, radius / 3 + (radius % 3 ? 1 : 0));
    // The third is rounded up: radius 7 gives r = 3, so the three passes together reach 9 pixels.
    // Each pass runs over rows and then columns, which equals a square box at far less cost.
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(buf, width_, height_, r, true);
        BoxPass(buf, width_, height_, r, false);
    }
    for (size_t i = 0; i < buf.size(); ++i) pixels_[i] = PackRGBA(FromPremul(buf[i]));
}

// Returns a larger image with this one at (pad, pad). Shadow that falls beyond the padding is cut
// off, so pad has to allow for both offset and blur.
Bitmap Bitmap::WithDropShadow(Vector2 offset, int blurRadius, Color shadow, int pad) const {
    pad = std::max(pad, 0);
    Bitmap out(width_ + 2 * pad, height_ + 2 * pad);
    // The shadow gets a bitmap of its own so that blurring it leaves the image sharp.
    Bitmap mask(out.width_, out.height_);
    int ox = int(std::lround(offset.x)), oy = int(std::lround(offset.y));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float a = float(pixels_[size_t(y) * width_ + x] & 0xff) / 255.0f;
            // The shadow follows the image's own opacity: shadow alpha 0.5 under a pixel of alpha
            // 0.5 gives 0.25.
            if (a > 0) mask.SetPixel(x + pad + ox, y + pad + oy, shadow.WithAlpha(shadow.a * a));
        }
    mask.Blur(blurRadius);
    // The shadow has to go down first, because the image is blended over it.
    out.Blit(mask, 0, 0);
    out.Blit(*this, pad, pad);
    return out;
}

// Gives transparent pixels the average colour of their visible neighbours while their alpha stays
// 0. Nothing looks different by itself, but a filter that mixes straight colours across the edge
// then finds a matching one.
void Bitmap::BleedEdges(int passes) {
    if (empty()) return;
    std::vector<uint8_t> known(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) known[i] = (pixels_[i] & 0xff) != 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Pixels filled in this pass are marked only in next, so they become sources one pass
        // later. Colour therefore spreads one pixel per pass, whatever the scan direction.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                size_t i = size_t(y) * width_ + x;
                if (known[i]) continue;
                float r = 0, g = 0, b = 0;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        size_t j = size_t(ny) * width_ + nx;
                        if (!known[j]) continue;
                        uint32_t p = pixels_[j];
                        r += float((p >> 24) & 0xff);
                        g += float((p >> 16) & 0xff);
                        b += float((p >> 8) & 0xff);
                        ++n;
                    }
                if (!n) continue;
                // No alpha is put in, so the lowest byte stays 0.
                pixels_[i] =  // NOLINTNEXTLINE(bugprone-incorrect-roundings): sums of non-negative channels
                    uint32_t(r / n + 0.5f) << 24 | uint32_t(g / n + 0.5f) << 16 | uint32_t(b / n + 0.5f) << 8;
                next[i] = 1;
            }
        known.swap(next);
    }
}

// ---- Paint -----------------------------------------------------------------------------------

Paint Paint::Linear(Vector2 from, Vector2 to, std::vector<GradientStop> stops) {
    // Sample reads the first and last stop without checking, so there must be at least one.
    if (stops.empty()) stops = {{0, Color::white()}};
    // A stable sort keeps stops with equal t in the order given. Two stops at 0.5 thus make a hard
    // edge from the first colour to the second.
    std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.t < b.t; });
    Paint p(Kind::Linear, std::move(stops));
    p.a_ = from;
    p.b_ = to;
    return p;
}

Paint Paint::Radial(Vector2 center, float radius, std::vector<GradientStop> stops) {
    if (stops.empty()) stops = {{0, Color::white()}};
    std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.t < b.t; });
    Paint p(Kind::Radial, std::move(stops));
    p.a_ = center;
    // Keeps the division by the radius in At defined when the radius is zero or negative.
    p.radius_ = std::max(radius, 1e-4f);
    return p;
}

// Positions beyond the outer stops take the end colours. Between stops at 0.2 and 0.6, t = 0.3 is
// (0.3 - 0.2) / 0.4 = 0.25 of the way from one to the other.
Color Paint::Sample(float t) const {
    if (t <= stops_.front().t) return stops_.front().color;
    if (t >= stops_.back().t) return stops_.back().color;
    for (size_t i = 1; i < stops_.size(); ++i)
        if (t <= stops_[i].t) {
            const auto& a = stops_[i - 1];
            const auto& b = stops_[i];
            float span = b.t - a.t;
            return Color::Lerp(a.color, b.color, span > 0 ? (t - a.t) / span : 1.0f);
        }
    return stops_.back().color;
}

Color Paint::At(float x, float y) const {
    switch (kind_) {
        case Kind::Solid:
            return stops_.front().color;
        case Kind::Linear: {
            Vector2 d = b_ - a_;
            float len2 = d.sqrMagnitude();
            // Projects the point onto the gradient's axis. From (0, 0) to (10, 0), a point at x =
            // 2.5 gives 0.25 whatever its y. Equal end points give 0, the start of the gradient.
            float t = len2 > 0 ? Vector2::Dot(Vector2{x, y} - a_, d) / len2 : 0.0f;
            return Sample(t);
        }
        case Kind::Radial:
            return Sample((Vector2{x, y} - a_).magnitude() / radius_);
    }
    return stops_.front().color;
}

// ---- shapes ----------------------------------------------------------------------------------

namespace art {

// The caller supplies the pixel box, with x1 and y1 exclusive, and the box is clipped to the
// image. Pixels outside it are not drawn even where sd is negative.
void FillDistance(Bitmap& img, const std::function<float(float, float)>& sd, const Paint& paint, int x0,
                  int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.width());
    y1 = std::min(y1, img.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // A distance of -0.5 or less is full coverage, 0 is half and 0.5 or more is none,
            // which gives an edge one pixel wide.
            float cov = C01(0.5f - sd(px, py));
            if (cov > 0) img.BlendPixel(x, y, paint.At(px, py), cov);
        }
}

namespace {
// FillDistance with the distance inlined rather than called through std::function.
template <typename SignedDistance>
void FillBox(Bitmap& img, const SignedDistance& sd, const Paint& paint, float minX, float minY, float maxX,
             float maxY) {
    // Widened by a pixel on each side so that the soft edge outside the shape's bounds is not cut
    // off.
    const int x0 = std::max(int(std::floor(minX)) - 1, 0), y0 = std::max(int(std::floor(minY)) - 1, 0);
    const int x1 = std::min(int(std::ceil(maxX)) + 1, img.width());
    const int y1 = std::min(int(std::ceil(maxY)) + 1, img.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float cov = C01(0.5f - sd(px, py));
            if (cov > 0) img.BlendPixel(x, y, paint.At(px, py), cov);
        }
}
}  // namespace

void FillCircle(Bitmap& img, Vector2 c, float r, const Paint& paint) {
    if (r <= 0) return;
    FillBox(
        img,
        [&](float x, float y) {
            return (Vector2{x, y} - c).magnitude() - r;
        },
        paint, c.x - r, c.y - r, c.x + r, c.y + r);
}

void FillRing(Bitmap& img, Vector2 c, float inner, float outer, const Paint& paint) {
    if (outer <= 0 || outer <= inner) return;
    FillBox(
        img,
        [&](float x, float y) {
            float d = (Vector2{x, y} - c).magnitude();
            // The larger of two distances is the overlap of two shapes, here the outer disc and
            // all that lies outside the inner one. With radii 3 and 5, d = 4 gives -1 (inside) and
            // d = 2 gives 1 (in the hole).
            return std::max(d - outer, inner - d);
        },
        paint, c.x - outer, c.y - outer, c.x + outer, c.y + outer);
}

void FillEllipse(Bitmap& img, Vector2 c, Vector2 radii, const Paint& paint) {
    if (radii.x <= 0 || radii.y <= 0) return;
    FillBox(
        img,
        [&](float x, float y) {
            // First-order distance estimate: exact on the axes, close elsewhere.
            float px = (x - c.x) / radii.x, py = (y - c.y) / radii.y;
            // k0 is 1 on the outline, and k1 measures how fast it changes per pixel. With radii
            // (4, 2) and a point 5 to the right of the centre, k0 = 1.25 and k1 = 0.3125, so the
            // result is 1.25 * 0.25 / 0.3125 = 1.
            float k0 = std::sqrt(px * px + py * py);
            float gx = px / radii.x, gy = py / radii.y;
            float k1 = std::sqrt(gx * gx + gy * gy);
            // At the centre both k values are zero and the quotient is undefined; the smaller
            // radius is the true depth there.
            if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
            return k0 * (k0 - 1.0f) / k1;
        },
        paint, c.x - radii.x, c.y - radii.y, c.x + radii.x, c.y + radii.y);
}

void FillRoundedRect(Bitmap& img, const Rect& r, float radius, const Paint& paint) {
    if (r.width <= 0 || r.height <= 0) return;
    FillBox(
        img,
        [&](float x, float y) {
            return RoundedRectDistance({x, y}, r, radius);
        },
        paint, r.x, r.y, r.xMax(), r.yMax());
}

void StrokeRoundedRect(Bitmap& img, const Rect& r, float radius, float t, const Paint& paint) {
    if (r.width <= 0 || r.height <= 0 || t <= 0) return;
    // The stroke lies inside the rectangle, so an outlined panel keeps its size.
    float h = t / 2;
    // This is the middle line of the stroke. With t = 4 on a width of 20 it starts 2 in and is 16
    // wide, and the band of 2 to either side covers 0 to 4 at the left edge.
    Rect inner{r.x + h, r.y + h, r.width - t, r.height - t};
    float innerRadius = std::max(radius - h, 0.0f);
    FillBox(
        img,
        [&](float x, float y) {
            return std::fabs(RoundedRectDistance({x, y}, inner, innerRadius)) - h;
        },
        paint, r.x, r.y, r.xMax(), r.yMax());
}

void FillPolygon(Bitmap& img, const std::vector<Vector2>& pts, const Paint& paint) {
    if (pts.size() < 3) return;
    // Scanlines: a pixel whose centre lies at least half a pixel from every edge is fully inside
    // or fully outside, decided by the winding of the crossings left of it; only pixels near an
    // edge pay for the exact distance. Coverage comes out the same as measuring every pixel.
    Rect b = BoundsOfPoints(pts);
    const int x0 = std::max(int(std::floor(b.x)) - 1, 0), y0 = std::max(int(std::floor(b.y)) - 1, 0);
    const int x1 = std::min(int(std::ceil(b.xMax())) + 1, img.width());
    const int y1 = std::min(int(std::ceil(b.yMax())) + 1, img.height());
    // Also keeps x1 - x0 positive; a negative value would turn into a huge vector size below.
    if (x0 >= x1 || y0 >= y1) return;
    const size_t n = pts.size();
    // The exact measure visits each edge twice, once for distance and once for winding, so it is
    // kept for pixels marked in nearEdge.
    auto signedDistance = [&](Vector2 p) {
        float d = 1e30f;
        for (size_t i = 0; i < n; ++i) d = std::min(d, SegmentDistance(p, pts[i], pts[(i + 1) % n]));
        return Winding(p, pts) != 0 ? -d : d;
    };
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> crossings;
    std::vector<unsigned char> nearEdge(size_t(x1 - x0));
    constexpr float kSlack = 0.01f;  // wider than float error in the band tests below
    for (int y = y0; y < y1; ++y) {
        const float py = y + 0.5f;
        std::fill(nearEdge.begin(), nearEdge.end(), 0);
        crossings.clear();
        // An edge point within half a pixel of a centre in this row must lie in this band. Row 3
        // has its centres at 3.5, so the band is 2.99 to 4.01.
        const float lo = py - 0.5f - kSlack, hi = py + 0.5f + kSlack;
        for (size_t i = 0; i < n; ++i) {
            Vector2 a = pts[i], c = pts[(i + 1) % n];
            // Pixels within half a pixel of this edge: those around its part inside the row's band.
            if (std::max(a.y, c.y) >= lo && std::min(a.y, c.y) <= hi) {
                float xa = std::min(a.x, c.x), xb = std::max(a.x, c.x);
                // A horizontal edge would divide by zero here, and its whole length lies in the
                // band anyway.
                if (a.y != c.y) {
                    // Clips the edge to the band. From (0, 0) to (10, 10) in row 3, t0 = 0.299 and
                    // t1 = 0.401, so only x from 2.99 to 4.01 matters, plus the slack.
                    float t0 = Mathf::Clamp01((lo - a.y) / (c.y - a.y));
                    float t1 = Mathf::Clamp01((hi - a.y) / (c.y - a.y));
                    float u = a.x + (c.x - a.x) * t0, v = a.x + (c.x - a.x) * t1;
                    xa = std::max(xa, std::min(u, v) - kSlack);
                    xb = std::min(xb, std::max(u, v) + kSlack);
                }
                // Centre x + 0.5 can be within half a pixel of xa only if x is at least xa - 1.
                // For the same edge xa = 2.98 and xb = 4.02, which marks pixels 1 to 5; marking a
                // few too many costs only time.
                int from = std::max(int(std::floor(xa - 1.0f - kSlack)), x0);
                int to = std::min(int(std::ceil(xb + kSlack)), x1 - 1);
                for (int x = from; x <= to; ++x) nearEdge[size_t(x - x0)] = 1;
            }
            // The same crossing rule as Winding: upward edges count +1, downward -1, for points
            // left of them.
            if (a.y <= py && c.y > py)
                crossings.push_back({a.x + (py - a.y) * (c.x - a.x) / (c.y - a.y), +1});
            else if (a.y > py && c.y <= py)
                crossings.push_back({a.x + (py - a.y) * (c.x - a.x) / (c.y - a.y), -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        // Starts with the sum of all crossings and takes off each one as the pixel centre passes
        // it. With crossings of -1 at x = 2 and +1 at x = 8 the value runs 0, 1, 0, so the span
        // between is filled.
        int winding = 0;
        for (const Crossing& k : crossings) winding += k.dir;
        size_t next = 0;
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f;
            while (next < crossings.size() && crossings[next].x <= px) winding -= crossings[next++].dir;
            if (nearEdge[size_t(x - x0)]) {
                float cov = C01(0.5f - signedDistance({px, py}));
                if (cov > 0) img.BlendPixel(x, y, paint.At(px, py), cov);
            } else if (winding != 0) {
                // The centre is at least half a pixel from every edge, so coverage is full and no
                // distance is needed.
                img.BlendPixel(x, y, paint.At(px, py), 1.0f);
            }
        }
    }
}

void StrokePolygon(Bitmap& img, const std::vector<Vector2>& pts, float t, const Paint& paint, bool closed) {
    if (pts.size() < 2 || t <= 0) return;
    Rect b = BoundsOfPoints(pts);
    float h = t / 2;
    // An open line leaves out the edge from the last point to the first: 4 points give 3 segments,
    // or 4 when closed.
    size_t segs = closed ? pts.size() : pts.size() - 1;
    FillBox(
        img,
        [&](float x, float y) {
            Vector2 p{x, y};
            float d = 1e30f;
            for (size_t i = 0; i < segs; ++i)
                d = std::min(d, SegmentDistance(p, pts[i], pts[(i + 1) % pts.size()]));
            // Taking the nearest segment and blending once keeps translucent paint even where
            // segments meet, and makes joins and open ends round.
            return d - h;
        },
        paint, b.x - h, b.y - h, b.xMax() + h, b.yMax() + h);
}

// The ends are round and reach t / 2 past a and b. Equal points draw a dot of diameter t.
void DrawLine(Bitmap& img, Vector2 a, Vector2 b, float t, const Paint& paint) {
    if (t <= 0) return;
    float h = t / 2;
    FillBox(
        img,
        [&](float x, float y) {
            return SegmentDistance({x, y}, a, b) - h;
        },
        paint, std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
        std::max(a.y, b.y) + h);
}

Rect BoundsOfPoints(const std::vector<Vector2>& pts) {
    if (pts.empty()) return {};
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// ---- images ----------------------------------------------------------------------------------

Bitmap LinearGradient(int w, int h, Color top, Color bottom) {
    Bitmap img(w, h);
    // A row has one colour, so it is packed once and filled across. With h = 5, row 2 lies
    // halfway; an image of one row takes the top colour.
    for (int y = 0; y < img.height(); ++y) {
        // Exact end colours on the first and last rows.
        uint32_t p = PackRGBA(Color::Lerp(top, bottom, h > 1 ? float(y) / float(h - 1) : 0.0f));
        std::fill(img.pixels().begin() + size_t(y) * w, img.pixels().begin() + size_t(y + 1) * w, p);
    }
    return img;
}

Bitmap LinearGradient(int w, int h, Vector2 from, Vector2 to, std::vector<GradientStop> stops) {
    Bitmap img(w, h);
    Paint p = Paint::Linear(from, to, std::move(stops));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.SetPixel(x, y, p.At(x + 0.5f, y + 0.5f));
    return img;
}

Bitmap RadialGradient(int w, int h, Color inner, Color outer) {
    Bitmap img(w, h);
    // The radius is half the shorter side, so in an oblong image everything beyond that circle is
    // the plain outer colour.
    Paint p = Paint::Radial({w / 2.0f, h / 2.0f}, std::min(w, h) / 2.0f, inner, outer);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.SetPixel(x, y, p.At(x + 0.5f, y + 0.5f));
    return img;
}

// Adds layers of smoothed random lattices, each twice as fine as the one before and scaled by
// persistence. The result is row by row with w * h values from 0 to 1, or empty if either size is
// not positive.
std::vector<float> ValueNoise(int w, int h, const NoiseParams& p) {
    std::vector<float> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0.0f);
    if (out.empty()) return out;
    int octaves = Mathf::Clamp(p.octaves, 1, 12);
    float amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // The cell count doubles with each octave: 4 cells become 8, then 16. At least one cell is
        // kept so that the modulo below is defined.
        int cx = std::max(1, p.cellsX) << o, cy = std::max(1, p.cellsY) << o;
        for (int y = 0; y < h; ++y) {
            float fy = float(y) * cy / h;
            int iy = int(fy);
            float ty = fy - iy;
            // Eases the blend so that its slope is zero at the lattice lines, which avoids visible
            // creases there: 0.25 becomes 0.0625 * 2.5 = 0.156.
            ty = ty * ty * (3 - 2 * ty);
            int y0 = iy % cy, y1 = (iy + 1) % cy;  // wrapping lattice: the image tiles
            for (int x = 0; x < w; ++x) {
                float fx = float(x) * cx / w;
                int ix = int(fx);
                float tx = fx - ix;
                tx = tx * tx * (3 - 2 * tx);
                int x0 = ix % cx, x1 = (ix + 1) % cx;
                float a = Lattice(p.seed, o, x0, y0), b = Lattice(p.seed, o, x1, y0);
                float c = Lattice(p.seed, o, x0, y1), d = Lattice(p.seed, o, x1, y1);
                out[size_t(y) * w + x] += amp * ((a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty);
            }
        }
        // Sums the weights so that the end result can be scaled back. Three octaves with
        // persistence 0.5 give 1 + 0.5 + 0.25 = 1.75.
        total += amp;
        amp *= p.persistence;
    }
    for (auto& v : out) v = C01(v / total);
    return out;
}

Bitmap NoiseTexture(int w, int h, const NoiseParams& p, Color low, Color high) {
    Bitmap img(w, h);
    auto n = ValueNoise(w, h, p);
    // Noise and bitmap share the same row order and both treat negative sizes as zero, so one
    // index serves for both.
    for (size_t i = 0; i < n.size(); ++i) img.pixels()[i] = PackRGBA(Color::Lerp(low, high, n[i]));
    return img;
}

Bitmap Panel(int w, int h, const PanelStyle& s, int* padOut) {
    Bitmap body(w, h);
    Rect r{0, 0, float(w), float(h)};
    FillRoundedRect(body, r, s.radius, s.fill);
    // Drawn after the fill, which it covers along the border.
    if (s.outlineWidth > 0) StrokeRoundedRect(body, r, s.radius, s.outlineWidth, s.outline);
    int pad = 0;
    if (s.shadowBlur > 0) {
        // Room for the blur and for the larger offset on every side: blur 4 with offset (0, 3)
        // gives 8 + 3 = 11.
        pad = s.shadowBlur * 2 +
              int(std::ceil(std::max(std::fabs(s.shadowOffset.x), std::fabs(s.shadowOffset.y))));
        body = body.WithDropShadow(s.shadowOffset, s.shadowBlur, s.shadow, pad);
    }
    // The caller needs this to place the result, since the panel itself starts at (pad, pad). It
    // is 0 when there is no shadow.
    if (padOut) *padOut = pad;
    return body;
}

Bitmap SoftDot(int size) {
    // White even where alpha is 0, so filtering the texture does not darken its rim.
    Bitmap img(size, size, Color(1, 1, 1, 0));
    float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = (Vector2{x + 0.5f, y + 0.5f} - Vector2{r, r}).magnitude() / r;
            // Falls from 1 at the centre through 0.65 at half the radius to 0 at the rim. The test
            // for d >= 1 is needed because a negative base with exponent 1.5 gives NaN in the
            // corners.
            float a = d >= 1 ? 0.0f : std::pow(1.0f - d * d, 1.5f);
            img.SetPixel(x, y, Color(1, 1, 1, a));
        }
    return img;
}

}  // namespace art
}  // namespace rov
