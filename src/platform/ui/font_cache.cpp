/*
 * Opens fonts by weight and pixel size, breaks text into lines that fit a width, and renders lines
 * to textures. Measuring, wrapping and rendering all get their font from UIFont and so share its
 * cache. Rendered lines sit in a second cache that records when each was last used. Both caches
 * are process-wide, limited in size and without locks, so calls must not overlap between threads.
 */
#include "platform/ui/font_cache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/core/log.h"

namespace rov::ui {
namespace {

constexpr size_t kMaxFonts = 48;
constexpr size_t kMaxLines = 1024;

struct FontStore {
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    // Shared by both failure paths in UIFont, so text that cannot be drawn is reported once and
    // not on every frame.
    bool warned = false;
    bool ttfReference = false;
};
// Kept for the whole run on purpose: closing fonts after SDL_ttf shut down at exit would crash.
FontStore& Fonts() {
    static FontStore* s = new FontStore();
    return *s;
}

struct LineKey {
    // A texture belongs to the renderer that made it, so the same line is cached separately for
    // each renderer.
    SDL_Renderer* renderer;
    bool bold;
    int px;
    std::string text;
    bool operator<(const LineKey& o) const {
        return std::tie(renderer, bold, px, text) < std::tie(o.renderer, o.bold, o.px, o.text);
    }
};
struct LineEntry {
    TextureRef tex;
    // Value of LineStore::clock at the last use. The clock advances on each hit and each insert,
    // so no two entries share a value.
    unsigned long long used = 0;
};
struct LineStore {
    std::map<LineKey, LineEntry> lines;
    unsigned long long clock = 0;
};
LineStore& Lines() {
    static LineStore* s = new LineStore();
    return *s;
}

std::string FontPath(bool bold) {
    const char* dir = std::getenv("ROVANTA_FONT_DIR");
    std::string base = dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu";
    return base + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

// Length in bytes of the UTF-8 sequence starting with byte c.
size_t Utf8Len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    // Stray or invalid bytes count as one, so a scan over damaged text still moves forward.
    return 1;
}

int Width(TTF_Font* f, const std::string& s) {
    if (!f || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Greedy wrapping: words join `line` while the whole candidate measures within maxW; otherwise the
// line is emitted and the word starts the next one.
void WrapParagraph(TTF_Font* f, const std::string& para, float maxW, std::vector<std::string>& out) {
    std::string line;
    size_t i = 0;
    while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        if (sp == std::string::npos) sp = para.size();
        std::string word = para.substr(i, sp - i);
        std::string candidate = line.empty() ? word : std::string(line).append(" ").append(word);
        if (line.empty() || Width(f, candidate) <= maxW) {
            line = candidate;
        } else {
            out.push_back(line);
            line = word;
        }
        // A single word wider than the box breaks between characters.
        while (Width(f, line) > maxW && line.size() > 1) {
            size_t cut = 0, next = 0;
            while (next < line.size()) {
                size_t n = next + Utf8Len(static_cast<unsigned char>(line[next]));
                // The first character is accepted even if it alone is too wide (cut is still 0),
                // so each round makes progress. In a box that fits three equal characters,
                // "abcdefgh" gives "abc" and "def", and "gh" stays open for the next word.
                if (Width(f, line.substr(0, n)) > maxW && cut > 0) break;
                cut = next = n;
            }
            if (cut == 0 || cut >= line.size()) break;
            out.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        i = sp + 1;
    }
    // Reached for an empty paragraph too, which keeps blank lines in the text.
    out.push_back(line);
}

}  // namespace

// The cache owns the font. A later call that opens another one may close them all, so use the
// pointer at once and don't store it.
TTF_Font* UIFont(bool bold, int px) {
    px = std::clamp(px, 1, 512);
    FontStore& s = Fonts();
    auto key = std::make_pair(bold, px);
    if (auto it = s.fonts.find(key); it != s.fonts.end()) return it->second;
    // The UI holds its own reference on SDL_ttf for the whole process: the renderer's fonts come
    // and go with each renderer, and its TTF_Quit must not pull the library out from under ours.
    if (!s.ttfReference) {
        if (TTF_Init() != 0) {
            if (!s.warned) Log::Error("ui: text unavailable, SDL_ttf did not start: {}", TTF_GetError());
            s.warned = true;
            return nullptr;
        }
        s.ttfReference = true;
    }
    TTF_Font* f = TTF_OpenFont(FontPath(bold).c_str(), px);
    if (!f) {
        if (!s.warned) Log::Error("ui: text unavailable, cannot open {}: {}", FontPath(bold), TTF_GetError());
        s.warned = true;
        return nullptr;
    }
    // The new font is already open but not yet in the map, so the pointer returned below survives
    // the sweep.
    if (s.fonts.size() >= kMaxFonts) {
        // Best-fit searches open many sizes; drop them all rather than track use.
        for (auto& [k, font] : s.fonts) TTF_CloseFont(font);
        s.fonts.clear();
    }
    s.fonts[key] = f;
    return f;
}

int TextLineWidth(bool bold, int px, const std::string& line) {
    return Width(UIFont(bold, px), line);
}

int TextLineHeight(bool bold, int px) {
    TTF_Font* f = UIFont(bold, px);
    return f ? TTF_FontLineSkip(f) : px;
}

std::vector<std::string> WrapText(const std::string& text, bool bold, int px, float maxWidthPx, bool wrap) {
    std::vector<std::string> out;
    TTF_Font* f = UIFont(bold, px);
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrap && f && maxWidthPx > 0)
            WrapParagraph(f, para, maxWidthPx, out);
        else
            out.push_back(para);
        if (nl == std::string::npos) break;
        // Text ending in a newline gets one more round with an empty paragraph, hence a final
        // empty line.
        start = nl + 1;
    }
    return out;
}

TextureRef TextLineTexture(Graphics& g, const std::string& line, bool bold, int px) {
    if (line.empty()) return nullptr;
    // Clamped as in UIFont before the key is built, so sizes that open the same font share an
    // entry.
    px = std::clamp(px, 1, 512);
    LineStore& s = Lines();
    LineKey key{g.sdl(), bold, px, line};
    auto it = s.lines.find(key);
    // An entry whose texture lost its handle or has another owner counts as a miss and is replaced
    // below.
    if (it != s.lines.end() && it->second.tex && it->second.tex->handle && it->second.tex->owner == g.sdl()) {
        it->second.used = ++s.clock;
        return it->second.tex;
    }
    TTF_Font* f = UIFont(bold, px);
    if (!f) return nullptr;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    TextureRef tex = g.CreateTexture(surf, "text");
    SDL_FreeSurface(surf);
    if (!tex) return nullptr;
    if (s.lines.size() >= kMaxLines) {
        // Drop the least recently used quarter; counters and clocks make new lines every second.
        std::vector<std::pair<unsigned long long, LineKey>> ages;
        for (auto& [k, e] : s.lines) ages.push_back({e.used, k});
        std::sort(ages.begin(), ages.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < ages.size() / 4; ++i) s.lines.erase(ages[i].second);
    }
    s.lines[key] = LineEntry{tex, ++s.clock};
    return tex;
}

}  // namespace rov::ui
