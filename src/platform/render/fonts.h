#pragma once
// Fonts and rendered text. Fonts are opened once per (bold, pixel size); rendered strings are
// textures cached by (text, weight, size, colour, wrap width) with a least-recently-used bound,
// so a label drawn every frame costs one texture draw. Text is blended (anti-aliased) at integer
// pixel sizes so it stays crisp. The colour's alpha is not baked in: draw with a tint for fades.
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/render/graphics.h"

typedef struct _TTF_Font TTF_Font;

namespace rov {

class Fonts {
  public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit Fonts(Graphics& graphics, std::string regularPath = kRegularPath,
                   std::string boldPath = kBoldPath, size_t maxCachedTexts = 512);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False when the font file is missing or unreadable (logged once, naming the package).
    bool available(bool bold) const;
    // The open font, or null when it is not available. Sizes are clamped to 1..512.
    TTF_Font* Font(bool bold, int pixelSize);

    // The text as a texture (null for empty text or a missing font). Lines break at '\n' and,
    // with wrapWidth > 0, at word boundaries to fit that many pixels.
    TextureRef RenderText(const std::string& text, bool bold, int pixelSize, Color color, int wrapWidth = 0);
    // Pixel size of the rendered text (what RenderText's texture would measure).
    PixelPoint MeasureText(const std::string& text, bool bold, int pixelSize, int wrapWidth = 0);
    int LineHeight(bool bold, int pixelSize);
    // Draws with the top left at `topLeft`; the colour's alpha fades the text.
    void Draw(Graphics& g, const std::string& text, bool bold, int pixelSize, Color color, Vector2 topLeft,
              int wrapWidth = 0);

    size_t cachedTextCount() const { return lru_.size(); }
    void ClearTextCache();

  private:
    struct Entry {
        std::string key;
        TextureRef texture;
    };
    static int ClampSize(int s);
    Graphics& graphics_;
    std::string paths_[2];
    bool missing_[2] = {false, false};
    bool ttfReady_ = false;
    size_t maxTexts_;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace rov
