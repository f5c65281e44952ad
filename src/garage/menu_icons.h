#pragma once
// Round picture buttons of the garage's menu row: a coloured disc with a white symbol, drawn once
// and cached (named blank sprites without a renderer, like every garage picture).
#include "platform/core/math.h"
#include "platform/render/graphics.h"

namespace rov::garage_art {

enum class MenuSymbol { Daily, Leaderboard, Share, Privacy, Language, EyeOpen, EyeShut, Account };

// The disc in `face` with `symbol` on it, `size` pixels square.
SpriteRef MenuIcon(MenuSymbol symbol, Color face, int size = 128);

}  // namespace rov::garage_art
