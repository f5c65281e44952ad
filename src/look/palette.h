#pragma once
// The game's colours, one name per colour and role. Screens and widgets take their colours from
// here; the drawings keep their own tones inside their recipes (a cow's patches are not a UI
// colour). The engine's own windows (platform/services) keep theirs, as the engine knows no game.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/math.h"

namespace rov::look {

// Light panels with navy text: the garage's carousels, info panels and shop, and the gallery.
inline constexpr Color kInk = Color::RGB(0x26344A);        // titles and values
inline constexpr Color kMuted = Color::RGB(0x6B7A90);      // captions and units
inline constexpr Color kNavy = Color::RGB(0x22314D);       // price boxes, pills
inline constexpr Color kNavyDeep = Color::RGB(0x1A2438);   // a price box that opens the shop
inline constexpr Color kPanel = Color::RGB(0xFFFFFF);      // cards
inline constexpr Color kBackdrop = Color::RGB(0xEEF2F8);   // full-area panels, the gallery's page
inline constexpr Color kRowBack = Color::RGB(0xF3F6FB);    // rows of an info panel
inline constexpr Color kTrack = Color::RGB(0xDDE3EC);      // a gauge's empty track
inline constexpr Color kTeal = Color::RGB(0x1FBF8F);       // confirm and bought states
inline constexpr Color kGold = Color::RGB(0xE0A21B);       // coin accents on panels
inline constexpr Color kSlate = Color::RGB(0x5B6779);      // neutral panel buttons
inline constexpr Color kCoral = Color::RGB(0xE5484D);      // cancel on panels
inline constexpr Color kTangerine = Color::RGB(0xFD8A24);  // panel accents
inline constexpr Color kPink = Color::RGB(0xE8457F);       // gallery cards
inline constexpr Color kCardShadow = Color(0.08f, 0.12f, 0.22f, 0.16f);

// Shared accents of every screen.
inline constexpr Color kWhite = Color::RGB(0xFFFFFF);
inline constexpr Color kYellow = Color::RGB(0xFFC53D);  // coins, the logo, the account badge
inline constexpr Color kBlue = Color::RGB(0x3D7BFD);
inline constexpr Color kPurple = Color::RGB(0x7B4FD6);

// The level's HUD, the garage scene's buttons and the drawn icons.
inline constexpr Color kArtInk = Color::RGB(0x1B1E25);  // outlines and dark text on bright faces
inline constexpr Color kGreen = Color::RGB(0x2BB673);
inline constexpr Color kOrange = Color::RGB(0xF08A24);
inline constexpr Color kRed = Color::RGB(0xE63946);
inline constexpr Color kSlateBlue = Color::RGB(0x56627D);
inline constexpr Color kButtonShadow = Color(0.08f, 0.12f, 0.22f, 0.22f);  // garage scene buttons
inline constexpr Color kHudShadow{0, 0, 0, 0.55f};                         // behind HUD texts

// The gauges' dials.
inline constexpr Color kDialFaceTop = Color::RGB(0x343A47);
inline constexpr Color kDialFaceBottom = Color::RGB(0x14171D);
inline constexpr Color kDialRimLight = Color::RGB(0xE3E7ED);
inline constexpr Color kDialRimDark = Color::RGB(0x737B88);
inline constexpr Color kDialTick = Color::RGB(0xF4F1E8);

// Windows over a screen: the daily reward and the account window.
inline constexpr Color kWindowInk = Color::RGB(0x1E2633);
inline constexpr Color kWindowMuted = Color::RGB(0x6B7789);
inline constexpr Color kWindowTile = Color::RGB(0xF2F5FA);
inline constexpr Color kGlow = Color::RGB(0xFFC233);  // today's reward
inline constexpr Color kWindowShadow{0.08f, 0.12f, 0.22f, 0.25f};
// Dark windows (the account window, the garage's exit question): face gradient and texts.
inline constexpr Color kDarkWindowTop = Color::RGB(0x3E4A66);
inline constexpr Color kDarkWindowBottom = Color::RGB(0x232A3B);
inline constexpr Color kDarkWindowText = Color::RGB(0xE4EAF4);
inline constexpr Color kDarkWindowNote = Color::RGB(0xC9D3E3);
inline constexpr Color kAccountIdText = Color::RGB(0xB9C6DB);
inline constexpr Color kAccountShadow = Color(0.08f, 0.12f, 0.22f, 0.35f);

// What covers the screen behind a window.
inline constexpr Color kExitDim = Color(0.05f, 0.06f, 0.1f, 0.6f);
inline constexpr Color kDailyDim = Color(0.04f, 0.06f, 0.1f, 0.66f);
inline constexpr Color kRewardDim = kDailyDim.WithAlpha(0.55f);
inline constexpr Color kAccountDim = Color(0.03f, 0.04f, 0.08f, 0.72f);
inline constexpr Color kGodWindowDim = Color(0.05f, 0.08f, 0.15f, 0.55f);
inline constexpr Color kRewardGlow = Color(1.0f, 0.76f, 0.2f, 0.25f);  // behind the reward shown

// Translucent layers over a scene: the bases are used at the alpha of each role.
inline constexpr Color kBlack = Color(0, 0, 0);                   // text shadows
inline constexpr Color kShadowBlue = Color(0.08f, 0.12f, 0.22f);  // a panel's soft edge
inline constexpr Color kDeepBlue = Color(0.1f, 0.15f, 0.25f);     // counter pills, card shadows
inline constexpr Color kSteel = Color(0.13f, 0.19f, 0.3f);        // glass panels and arrow buttons
inline constexpr Color kPlayHint = Color(0.1f, 0.13f, 0.22f, 0.94f);
inline constexpr Color kTitleShadow = Color(0.05f, 0.1f, 0.2f, 0.45f);
inline constexpr Color kCelebrationRing = Color(1.0f, 0.85f, 0.3f, 0.7f);  // a purchase's burst
// A scroll view's face: invisible, yet it takes the drags over its whole area.
inline constexpr Color kTouchArea = Color(1, 1, 1, 0.01f);

// The shop's offer cells and the gallery's note box.
inline constexpr Color kGemCell = Color::RGB(0xE8F7FF);
inline constexpr Color kPowerCell = Color::RGB(0xF1ECFF);
inline constexpr Color kCoinCell = Color::RGB(0xFFF6DD);
inline constexpr Color kNoteBox = Color::RGB(0xFFF4D6);

// The start-up screen.
inline constexpr Color kSkyTop = Color::RGB(0x2E7BD8);
inline constexpr Color kSkyBottom = Color::RGB(0xBFE6FF);
inline constexpr Color kLogoEdge = Color::RGB(0x7A3E0C);
inline constexpr Color kTaglineShadow = Color(0.1f, 0.2f, 0.35f, 0.6f);
inline constexpr Color kProgressTrack = Color(0.05f, 0.12f, 0.08f, 0.55f);

// Garage prices: the price text, and the tint of a price the player cannot pay in coins or gems.
inline constexpr Color kPriceText = Color::white();
inline constexpr Color kShortfallRed = Color(1.0f, 0.231f, 0.188f, 1.0f);
inline constexpr Color kGemShortfall = Color(0.3537736f, 0.9342496f, 1.0f, 1.0f);

// A colour as the data files write it, "#RRGGBB" (either case); none for anything else.
constexpr std::optional<Color> ParseHexColour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return Color::RGB(v);
}

}  // namespace rov::look
