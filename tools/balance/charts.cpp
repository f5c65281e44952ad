/*
 * Reduces samples to percentiles and draws box plots or line charts on a log scale into an
 * in-memory image that is saved as a PNG. Each chart call builds its own Canvas, sets up a LogAxis
 * that turns values into pixel rows, draws the grid and then puts the data on top, so later
 * drawing covers earlier drawing. The chart functions return false if the surface cannot be
 * created or the PNG cannot be written. A font that fails to open only leaves out its text.
 */
#include "charts.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace rov::balance {

// Works on its own copy, so sorting leaves the caller's vector in its order. Empty input returns
// zeros with n = 0, which BoxChart takes as "draw no box".
BoxStats Stats(std::vector<float> v) {
    BoxStats s;
    s.n = static_cast<int>(v.size());
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // Interpolates linearly between the two nearest sorted values. With five values, p10 sits at
    // position 0.1 * 4 = 0.4, giving 0.6 * v[0] + 0.4 * v[1]. The bounds test covers the last
    // element, and so also a single sample.
    auto q = [&](float p) {
        const float pos = p * static_cast<float>(v.size() - 1);
        const size_t i = static_cast<size_t>(pos);
        const float f = pos - static_cast<float>(i);
        return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
    };
    s.p10 = q(0.1f);
    s.p25 = q(0.25f);
    s.median = q(0.5f);
    s.p75 = q(0.75f);
    s.p90 = q(0.9f);
    return s;
}

namespace {

// Indexed modulo 8 by series position, for the data and for its legend square alike, so the two
// match. A ninth series gets the first colour again.
constexpr SDL_Color kPalette[] = {{214, 69, 65, 255},   {52, 120, 198, 255}, {46, 160, 67, 255},
                                  {230, 145, 30, 255},  {130, 80, 190, 255}, {40, 170, 170, 255},
                                  {120, 120, 120, 255}, {200, 90, 160, 255}};

// Owns the surface and both fonts and frees them in its destructor. Check ok() before drawing,
// because the drawing methods use the surface without testing it.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, 255, 255, 255, 255));
        // SDL_ttf is started only once per process; later canvases find it running and just open
        // their fonts.
        if (TTF_WasInit() || TTF_Init() == 0) {
            font_ = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15);
            big_ = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 19);
        }
    }
    ~Canvas() {
        if (font_) TTF_CloseFont(font_);
        if (big_) TTF_CloseFont(big_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    void Rect(int x, int y, int w, int h, SDL_Color c) {
        // At least one pixel each way, so a box or line whose size rounds to zero still shows.
        SDL_Rect r{x, y, std::max(1, w), std::max(1, h)};
        SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, c.r, c.g, c.b, c.a));
    }
    // Takes the ends in either order and includes both, hence the + 1. Extra thickness grows
    // downwards from y; in VLine it grows to the right of x.
    void HLine(int x0, int x1, int y, SDL_Color c, int t = 1) {
        Rect(std::min(x0, x1), y, std::abs(x1 - x0) + 1, t, c);
    }
    void VLine(int x, int y0, int y1, SDL_Color c, int t = 1) {
        Rect(x, std::min(y0, y1), t, std::abs(y1 - y0) + 1, c);
    }
    // Stamps 3 by 3 squares along the segment. The step count is the longer side plus one, so
    // neighbouring stamps are less than a pixel apart and leave no gaps: (0,0) to (10,4) takes 11
    // steps. It is at least 1, so a zero-length segment does not divide by zero.
    void Seg(float x0, float y0, float x1, float y1, SDL_Color c) {
        const int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            Rect(static_cast<int>(x0 + (x1 - x0) * f) - 1, static_cast<int>(y0 + (y1 - y0) * f) - 1, 3, 3, c);
        }
    }
    // anchor: 0 left, 1 centre, 2 right
    void Text(const std::string& s, int x, int y, int anchor = 0, bool bold = false,
              SDL_Color c = {40, 40, 40, 255}) {
        TTF_Font* f = bold ? big_ : font_;
        if (!f || s.empty()) return;
        SDL_Surface* t = TTF_RenderUTF8_Blended(f, s.c_str(), c);
        if (!t) return;
        // y is the top of the text; only x depends on the anchor, moving left by half or all of
        // the rendered width.
        SDL_Rect r{x - (anchor == 1 ? t->w / 2 : anchor == 2 ? t->w : 0), y, t->w, t->h};
        SDL_BlitSurface(t, nullptr, surface_, &r);
        SDL_FreeSurface(t);
    }
    bool Save(const std::string& path) { return IMG_SavePNG(surface_, path.c_str()) == 0; }
    int w() const { return w_; }
    int h() const { return h_; }

  private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    TTF_Font* font_ = nullptr;
    TTF_Font* big_ = nullptr;
};

// Rounds to whole units of the chosen scale: 500 gives "500", 20000 gives "20k" and 2000000 gives
// "2M".
std::string Num(float v) {
    char b[32];
    if (v >= 1000000)
        std::snprintf(b, sizeof b, "%.0fM", v / 1e6f);
    else if (v >= 1000)
        std::snprintf(b, sizeof b, "%.0fk", v / 1e3f);
    else
        std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

// Maps a value to a pixel row, with lo at bottom and hi at top. Needs 0 < lo < hi, as it takes
// logarithms and divides by their difference.
struct LogAxis {
    float lo, hi;
    int top, bottom;
    float Y(float v) const {
        // Pins values outside the axis to its edge and keeps zero away from the logarithm. On an
        // axis of 10 to 20000 between rows 540 and 60, 100 gives f = 1 / 3.301 = 0.303, which is
        // about row 395.
        v = std::clamp(v, lo, hi);
        const float f = (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
        return static_cast<float>(bottom) - f * static_cast<float>(bottom - top);
    }
};

// Draws lines at 1, 2 and 5 times each power of ten, the powers themselves darker. The 0.1%
// margins keep a line that falls on an axis end from being lost to float rounding.
void LogGrid(Canvas& c, const LogAxis& a, int left, int right) {
    for (float d = 1; d <= a.hi * 1.001f; d *= 10)
        for (float m : {1.0f, 2.0f, 5.0f}) {
            const float v = d * m;
            if (v < a.lo * 0.999f || v > a.hi * 1.001f) continue;
            const int y = static_cast<int>(a.Y(v));
            c.HLine(left, right, y,
                    m == 1.0f ? SDL_Color{200, 200, 200, 255} : SDL_Color{232, 232, 232, 255});
            c.Text(Num(v), left - 6, y - 9, 2);
        }
}

}  // namespace

bool BoxChart(const std::string& path, const std::string& title, const std::vector<std::string>& series,
              const std::vector<BoxGroup>& groups, float yMin, float yMax, const std::string& yLabel) {
    const int W = 1200, H = 620, left = 80, right = W - 30, top = 60, bottom = H - 80;
    Canvas c(W, H);
    if (!c.ok()) return false;
    c.Text(title, W / 2, 14, 1, true);
    LogAxis a{yMin, yMax, top, bottom};
    LogGrid(c, a, left, right);
    c.Text(yLabel, 10, top - 28);
    // Pixel widths are whole numbers: five groups share 1090 pixels as 218 each, and three boxes
    // in a group get slots of (218 - 20) / 3 = 66. The max calls avoid dividing by zero when there
    // are no groups or boxes.
    const int groupW = (right - left) / std::max<int>(1, static_cast<int>(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        const int gx = left + static_cast<int>(g) * groupW;
        c.Text(groups[g].label, gx + groupW / 2, bottom + 8, 1);
        const int n = static_cast<int>(groups[g].boxes.size());
        const int slot = (groupW - 20) / std::max(1, n);
        for (int i = 0; i < n; ++i) {
            const BoxStats& s = groups[g].boxes[static_cast<size_t>(i)];
            // Skips the drawing but keeps the slot, so the other boxes stay in place and in their
            // series colour.
            if (s.n == 0) continue;
            const SDL_Color col = kPalette[i % 8];
            const int cx = gx + 10 + slot * i + slot / 2, bw = std::max(6, slot * 3 / 5);
            c.VLine(cx, static_cast<int>(a.Y(s.p10)), static_cast<int>(a.Y(s.p90)), col, 2);
            c.HLine(cx - bw / 4, cx + bw / 4, static_cast<int>(a.Y(s.p10)), col, 2);
            c.HLine(cx - bw / 4, cx + bw / 4, static_cast<int>(a.Y(s.p90)), col, 2);
            const int y75 = static_cast<int>(a.Y(s.p75)), y25 = static_cast<int>(a.Y(s.p25));
            // Rows grow downwards, so the 75th percentile is the top edge. The box covers the
            // middle of the whisker, and the median is drawn last to stay visible.
            c.Rect(cx - bw / 2, y75, bw, std::max(2, y25 - y75), col);
            c.HLine(cx - bw / 2, cx + bw / 2, static_cast<int>(a.Y(s.median)), {20, 20, 20, 255}, 3);
        }
    }
    // Legend entries take colours by position, so each group's boxes must be in the same order as
    // series.
    for (size_t i = 0; i < series.size(); ++i) {
        const int x = left + 10 + static_cast<int>(i) * 170;
        c.Rect(x, H - 36, 18, 18, kPalette[i % 8]);
        c.Text(series[i], x + 24, H - 37);
    }
    c.Text("box: middle half, bar: median, whiskers: 10th to 90th percentile", right, H - 37, 2);
    return c.Save(path);
}

bool LineChart(const std::string& path, const std::string& title, const std::vector<Line>& lines,
               const std::vector<std::pair<float, std::string>>& markers, const std::string& xLabel,
               const std::string& yLabel) {
    const int W = 1200, H = 620, left = 90, right = W - 30, top = 60, bottom = H - 90;
    Canvas c(W, H);
    if (!c.ok()) return false;
    c.Text(title, W / 2, 14, 1, true);
    // xMax starts at 1 so that X never divides by zero. Only positive values lower yMin, as zero
    // has no place on a log axis.
    float xMax = 1, yMax = 10, yMin = 1e9f;
    for (const Line& l : lines)
        for (auto [x, y] : l.points) {
            xMax = std::max(xMax, x);
            yMax = std::max(yMax, y);
            if (y > 0) yMin = std::min(yMin, y);
        }
    // Widens the range to whole powers of ten, starting no lower than 1: values from 350 to 42000
    // give an axis from 100 to 100000.
    yMin = std::pow(10.0f, std::floor(std::log10(std::max(1.0f, std::min(yMin, yMax)))));
    yMax = std::pow(10.0f, std::ceil(std::log10(yMax)));
    LogAxis a{yMin, yMax, top, bottom};
    LogGrid(c, a, left, right);
    auto X = [&](float x) { return static_cast<float>(left) + x / xMax * static_cast<float>(right - left); };
    // The power of ten at or below xMax, halved when xMax is under three times that power: 40
    // gives ticks every 10, 25 gives ticks every 5.
    const float step = std::pow(10.0f, std::floor(std::log10(xMax))) /
                       (xMax / std::pow(10.0f, std::floor(std::log10(xMax))) < 3 ? 2 : 1);
    for (float x = 0; x <= xMax; x += step) {
        c.VLine(static_cast<int>(X(x)), top, bottom, {235, 235, 235, 255});
        c.Text(Num(x), static_cast<int>(X(x)), bottom + 6, 1);
    }
    c.Text(xLabel, (left + right) / 2, bottom + 26, 1);
    c.Text(yLabel, 10, top - 28);
    for (size_t i = 0; i < lines.size(); ++i) {
        const SDL_Color col = kPalette[i % 8];
        const auto& p = lines[i].points;
        // A segment needs two positive ends, so a zero value leaves a gap in the line.
        for (size_t k = 1; k < p.size(); ++k)
            if (p[k - 1].second > 0 && p[k].second > 0)
                c.Seg(X(p[k - 1].first), a.Y(p[k - 1].second), X(p[k].first), a.Y(p[k].second), col);
        const int x = left + 10 + static_cast<int>(i) * 220;
        c.Rect(x, H - 34, 18, 18, col);
        c.Text(lines[i].label, x + 24, H - 35);
    }
    // Labels step down through six rows of 18 pixels, so neighbouring markers overlap less; the
    // seventh starts at the top again.
    int row = 0;
    for (auto& [x, label] : markers) {
        c.VLine(static_cast<int>(X(x)), top, bottom, {120, 120, 120, 255});
        c.Text(label, static_cast<int>(X(x)) + 3, top + 4 + (row++ % 6) * 18, 0, false, {90, 90, 90, 255});
    }
    return c.Save(path);
}

}  // namespace rov::balance
