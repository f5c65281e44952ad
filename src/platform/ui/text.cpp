/*
 * Splits a string into lines, places them in a rectangle by alignment and draws each line as a
 * textured quad. Draw works in screen pixels: it scales the rectangle, picks a size, wraps, drops
 * surplus lines if asked, then divides back to local units for the quads. FitOnScreen takes the
 * same steps but measures instead of drawing, so the two have to change together. PreferredSize
 * stands apart and measures at the plain font size, with no transform and no best fit.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/draw.h"
#include "platform/ui/font_cache.h"

namespace rov {
namespace {

struct Laid {
    int px = 1;
    std::vector<std::string> lines;
    float lineH = 0;
};

// The lower bounds keep the pixel size at 1 or more and stop a zero or negative lineSpacing from
// collapsing the line height.
Laid LayOut(const Text& t, int px, float widthPx) {
    Laid l;
    l.px = std::max(1, px);
    l.lines = ui::WrapText(t.text, t.bold, l.px, widthPx, t.wrap);
    l.lineH = ui::TextLineHeight(t.bold, l.px) * std::max(0.1f, t.lineSpacing);
    return l;
}

// Half a pixel of slack absorbs rounding. Width is tested as well as height because lines can run
// past the rectangle when wrap is off.
bool Fits(const Text& t, const Laid& l, float widthPx, float heightPx) {
    if (l.lines.size() * l.lineH > heightPx + 0.5f) return false;
    for (auto& line : l.lines)
        if (ui::TextLineWidth(t.bold, l.px, line) > widthPx + 0.5f) return false;
    return true;
}

}  // namespace

// Holds the fields of this class that shape the drawing. A new one that changes the picture
// belongs here too, or two different looks would give the same key. lastSize_ stays out because it
// is a result of drawing.
bool Text::AppendDrawKey(DrawKey& k) const {
    k.Put(color);
    k.Put(tint);
    k.Put(text);
    k.Put(fontSize);
    k.Put(bold);
    k.Put(alignment);
    k.Put(wrap);
    k.Put(truncate);
    k.Put(resizeTextForBestFit);
    k.Put(resizeTextMinSize);
    k.Put(resizeTextMaxSize);
    k.Put(lineSpacing);
    k.Put(shadowColor);
    k.Put(shadowOffset);
    return true;
}

void Text::Draw(UIDrawContext& ctx) {
    Color c = drawColor(ctx.alpha);
    if (text.empty() || c.a <= 0.0f) return;
    const Affine2& m = ctx.toScreen;
    float sx = m.scaleX(), sy = m.scaleY();
    // Positions are divided by both scales further down, so a collapsed transform has to leave
    // here.
    if (sx <= 1e-6f || sy <= 1e-6f) return;
    const Rect& r = ctx.localRect;
    float wPx = r.width * sx, hPx = r.height * sy;

    Laid l;
    if (resizeTextForBestFit) {
        // If the minimum exceeds the maximum, the maximum wins: 50 and 40 leave 40 as the only
        // candidate.
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        int hi = std::max(lo, resizeTextMaxSize);
        // Stays at the smallest size when nothing fits, and the text then overflows. From 10 to 40
        // the first trial is 25; if that fits, the search goes on in 26 to 40 with 33.
        int chosen = lo;
        // Fitting is monotonic in the size, so a binary search finds the largest size that fits.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            Laid trial = LayOut(*this, int(std::lround(mid * sy)), wPx);
            if (Fits(*this, trial, wPx, hPx)) {
                chosen = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        lastSize_ = chosen;
        l = LayOut(*this, int(std::lround(chosen * sy)), wPx);
    } else {
        lastSize_ = fontSize;
        l = LayOut(*this, int(std::lround(fontSize * sy)), wPx);
    }
    if (truncate && l.lineH > 0) {
        // A height of 100 pixels with lines of 30 keeps floor(100.5 / 30) = 3 lines.
        size_t fit = std::max<size_t>(1, size_t(std::floor((hPx + 0.5f) / l.lineH)));
        if (l.lines.size() > fit) l.lines.resize(fit);
    }

    // Relies on TextAnchor running row by row, three to a row: MiddleRight is 5, so column 2 and
    // row 1. Reordering the enum would move the text.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float total = l.lines.size() * l.lineH;
    float top = row == 0 ? 0.0f : (row == 1 ? (hPx - total) / 2 : hPx - total);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        TextureRef tex = ui::TextLineTexture(ctx.g, l.lines[i], bold, l.px);
        // A line without a texture draws nothing but still takes up its height, since y comes from
        // the index.
        if (!tex) continue;
        float w = float(tex->width), h = float(tex->height);
        float left = col == 0 ? 0.0f : (col == 1 ? (wPx - w) / 2 : wPx - w);
        float y = top + i * l.lineH + (l.lineH - h) / 2;
        // Whole pixels keep the glyphs sharp when the text is not rotated.
        if (m.axisAligned()) {
            left = std::round(left);
            y = std::round(y);
        }
        // Layout runs down from the top while local y runs up, so the quad's lower edge is yMax
        // minus the line's bottom. With sy 2, y 10 and h 30, it lies 20 units below the top and is
        // 15 high.
        Rect lr{r.x + left / sx, r.yMax() - (y + h) / sy, w / sx, h / sy};
        // Drawn before the letters so that it lies behind them, and its alpha is multiplied by
        // theirs so both fade together. The offset is in local units and scales with the
        // transform.
        if (shadowColor.a > 0.0f) {
            Color sc{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * c.a};
            Rect sr{lr.x + shadowOffset.x, lr.y + shadowOffset.y, lr.width, lr.height};
            ui::DrawQuad(ctx.g, tex.get(), sr, {}, m, sc);
        }
        ui::DrawQuad(ctx.g, tex.get(), lr, {}, m, c);
    }
}

// Leaves lastSize_ alone, so asking does not disturb what lastDrawnFontSize() reports. Empty text
// or a collapsed scale returns the defaults, which count as fitting with no ink worked out.
Text::ScreenFit Text::FitOnScreen(const Affine2& m, const Rect& r) const {
    ScreenFit out;
    float sx = m.scaleX(), sy = m.scaleY();
    if (text.empty() || sx <= 1e-6f || sy <= 1e-6f) return out;
    float wPx = r.width * sx, hPx = r.height * sy;
    int size = fontSize;
    if (resizeTextForBestFit) {
        int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        int hi = std::max(lo, resizeTextMaxSize);
        size = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (Fits(*this, LayOut(*this, int(std::lround(mid * sy)), wPx), wPx, hPx)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    Laid l = LayOut(*this, int(std::lround(size * sy)), wPx);
    if (truncate && l.lineH > 0) {
        size_t fit = std::max<size_t>(1, size_t(std::floor((hPx + 0.5f) / l.lineH)));
        if (l.lines.size() > fit) l.lines.resize(fit);
    }
    float widest = 0;
    for (auto& line : l.lines) widest = std::max(widest, float(ui::TextLineWidth(bold, l.px, line)));
    const float total = l.lines.size() * l.lineH;
    out.fits = widest <= wPx + 1.0f && total <= hPx + 1.0f;
    // The box of the letters in local pixels from the rectangle's top left, then on screen.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    float left = col == 0 ? 0.0f : (col == 1 ? (wPx - widest) / 2 : wPx - widest);
    float top = row == 0 ? 0.0f : (row == 1 ? (hPx - total) / 2 : hPx - total);
    Vector2 a = m.Apply({r.x + left / sx, r.yMax() - top / sy});
    Vector2 b = m.Apply({r.x + (left + widest) / sx, r.yMax() - (top + total) / sy});
    // The transform may swap which corner has the smaller coordinate, so the box is built from the
    // minimum and the absolute difference.
    out.ink = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    return out;
}

// A maxWidth of 0 turns wrapping off even when wrap is set, but line breaks in the text still add
// height.
Vector2 Text::PreferredSize(float maxWidth) const {
    int px = std::max(1, fontSize);
    // One unwrapped line (a counter, a label) is measured as it stands, without splitting it up.
    const bool oneLine = text.find('\n') == std::string::npos && (text.empty() || text.back() != '\r');
    if (oneLine && !(wrap && maxWidth > 0))
        return {float(ui::TextLineWidth(bold, px, text)),
                ui::TextLineHeight(bold, px) * std::max(0.1f, lineSpacing)};
    auto lines = ui::WrapText(text, bold, px, maxWidth, wrap && maxWidth > 0);
    float w = 0;
    for (auto& line : lines) w = std::max(w, float(ui::TextLineWidth(bold, px, line)));
    return {w, lines.size() * ui::TextLineHeight(bold, px) * std::max(0.1f, lineSpacing)};
}

}  // namespace rov
