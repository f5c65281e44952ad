#pragma once
// Fonts and rendered text lines for UI texts: DejaVu Sans and Sans Bold through SDL_ttf, one open
// font per pixel size, one cached white texture per (renderer, style, size, line); texts are
// tinted when drawn, so colour changes cost nothing.
#include <string>
#include <vector>

#include "platform/render/graphics.h"

typedef struct _TTF_Font TTF_Font;

namespace rov::ui {

// Null (with one log line for the whole run) when the font cannot be opened.
TTF_Font* UIFont(bool bold, int px);
int TextLineWidth(bool bold, int px, const std::string& line);
int TextLineHeight(bool bold, int px);
// Splits at '\n' and, when `wrap` is set, between words (inside over-long words when needed)
// so that no line is wider than maxWidthPx.
std::vector<std::string> WrapText(const std::string& text, bool bold, int px, float maxWidthPx, bool wrap);
// A white texture of one line; null for an empty line or a missing font.
TextureRef TextLineTexture(Graphics& g, const std::string& line, bool bold, int px);

}  // namespace rov::ui
