/*
 * Opens fonts on demand and turns strings into cached textures. Draw and wrapped measuring go
 * through RenderText, which looks in the cache first and asks Font only on a miss. The cache is a
 * list in order of use plus a map from key to list position, and the two must change together. A
 * missing font or failed render gives null or zero sizes rather than stopping the program.
 */
#include "platform/render/fonts.h"

#include <SDL2/SDL_ttf.h>

#include <cstdio>

#include "platform/core/log.h"

namespace rov {
namespace {
// Opening the file tests read permission as well as existence.
bool Readable(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
}  // namespace

// The cache bound is at least 1, so the text just rendered survives the eviction loop in
// RenderText. Each weight is checked separately: a missing bold file leaves regular text working.
Fonts::Fonts(Graphics& graphics, std::string regularPath, std::string boldPath, size_t maxCachedTexts)
    : graphics_(graphics),
      paths_{std::move(regularPath), std::move(boldPath)},
      maxTexts_(std::max<size_t>(maxCachedTexts, 1)) {
    for (int i = 0; i < 2; ++i)
        if (!Readable(paths_[i])) {
            missing_[i] = true;
            Log::Error("font {} not found: install fonts-dejavu-core", paths_[i]);
        }
    if (TTF_Init() == 0)
        ttfReady_ = true;
    else
        Log::Error("fonts: SDL_ttf failed to start: {}", TTF_GetError());
}

// Fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last, and only if
// TTF_Init succeeded.
Fonts::~Fonts() {
    ClearTextCache();
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

bool Fonts::available(bool bold) const {
    return ttfReady_ && !missing_[bold ? 1 : 0];
}

int Fonts::ClampSize(int s) {
    return s < 1 ? 1 : (s > 512 ? 512 : s);
}

TTF_Font* Fonts::Font(bool bold, int pixelSize) {
    if (!available(bold)) return nullptr;
    // Clamped before the key is made, so requests for 600 and 512 share one open font.
    pixelSize = ClampSize(pixelSize);
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(paths_[bold ? 1 : 0].c_str(), pixelSize);
    if (!f) {
        // A file that exists but does not parse: report once and stop trying.
        Log::Error("font {} could not be opened ({}): install fonts-dejavu-core", paths_[bold ? 1 : 0],
                   TTF_GetError());
        // The flag covers the whole weight: after one failed open, available() refuses it at every
        // size.
        missing_[bold ? 1 : 0] = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

TextureRef Fonts::RenderText(const std::string& text, bool bold, int pixelSize, Color color, int wrapWidth) {
    if (text.empty()) return nullptr;
    pixelSize = ClampSize(pixelSize);
    wrapWidth = std::max(wrapWidth, 0);
    // Alpha is forced to 1 so that one texture serves every step of a fade; Draw applies the real
    // alpha as a tint.
    const Color8 c8 = ToColor8(color.WithAlpha(1));
    const SDL_Color c{c8.r, c8.g, c8.b, c8.a};
    // The text goes last because it may itself contain '|'; the fields before it cannot. Bold "Hi"
    // at 16 pixels in pure red without wrapping gives "1|16|ff0000|0|Hi".
    std::string key = fmt::format("{}|{}|{:02x}{:02x}{:02x}|{}|{}", bold ? 1 : 0, pixelSize, c.r, c.g, c.b,
                                  wrapWidth, text);
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing moves the entry to the front without invalidating iterators, so index_ needs no
        // update.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->texture;
    }
    TTF_Font* font = Font(bold, pixelSize);
    if (!font) return nullptr;
    // A newline needs the wrapping call even without a width; a wrap width of 0 then breaks at
    // newlines only.
    SDL_Surface* s =
        wrapWidth > 0 || text.find('\n') != std::string::npos
            ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, static_cast<Uint32>(wrapWidth))
            : TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!s) {
        Log::Warning("fonts: could not render text '{}': {}", text.substr(0, 40), TTF_GetError());
        return nullptr;
    }
    TextureRef t = graphics_.CreateTexture(s, "text:" + text.substr(0, 32), true);
    // Freed before the texture is checked, so a failed creation does not leak the surface.
    // Failures are not cached, and the next call tries again.
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    lru_.push_front(Entry{key, t});
    index_[key] = lru_.begin();
    while (lru_.size() > maxTexts_) {
        // The key is read from the last entry, so the index goes first and the entry after it.
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
    return t;
}

PixelPoint Fonts::MeasureText(const std::string& text, bool bold, int pixelSize, int wrapWidth) {
    // Empty text still takes up one line in height, so a layout does not collapse when a label is
    // blank.
    if (text.empty()) return {0, LineHeight(bold, pixelSize)};
    if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
        // Wrapping is SDL_ttf's own; measuring its result keeps layout and drawing in agreement,
        // and the texture is then already cached for the draw.
        TextureRef t = RenderText(text, bold, pixelSize, Color::white(), wrapWidth);
        return t ? PixelPoint{t->width, t->height} : PixelPoint{0, 0};
    }
    // A single line is measured from the font alone, without creating a texture.
    TTF_Font* font = Font(bold, pixelSize);
    if (!font) return {0, 0};
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return {0, 0};
    return {w, h};
}

int Fonts::LineHeight(bool bold, int pixelSize) {
    TTF_Font* font = Font(bold, pixelSize);
    return font ? TTF_FontLineSkip(font) : 0;
}

void Fonts::Draw(Graphics& g, const std::string& text, bool bold, int pixelSize, Color color, Vector2 topLeft,
                 int wrapWidth) {
    TextureRef t = RenderText(text, bold, pixelSize, color, wrapWidth);
    if (!t) return;
    // Whole pixels: a text texture drawn between pixels is resampled and turns soft.
    Rect dst{std::round(topLeft.x), std::round(topLeft.y), float(t->width), float(t->height)};
    // The texture already carries the colour, so the tint is white with only the alpha passed on.
    g.DrawTexture(*t, nullptr, dst, Color(1, 1, 1, color.a));
}

// index_ holds iterators into lru_, so neither may be cleared alone. Open fonts stay open.
void Fonts::ClearTextCache() {
    lru_.clear();
    index_.clear();
}

}  // namespace rov
