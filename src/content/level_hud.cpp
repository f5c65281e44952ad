/*
 * Builds a level's presentation in code: one canvas holding the gameplay HUD, the pause, game-over
 * and god-time windows, plus the backdrop, audio players, camera and rear wall. BuildLevelHud puts
 * LevelHud, the car bridge and the SceneMaster on the canvas before the builders run, because
 * those copy references into their button callbacks. Presses then reach the car through the
 * bridge, or LevelHud for pausing and scene changes. Animations are played by state name on
 * objects found by name, so the name strings must stay in step with their users. LevelHud::Update
 * polls the car, the revive button and the sound settings each frame and adjusts titles, layout
 * and labels to match.
 */
#include "content/level_hud.h"

#include <functional>

#include "content/backgrounds.h"
#include "content/feedback.h"
#include "driving/camera_controller.h"
#include "driving/car_controller.h"
#include "driving/death_ui.h"
#include "driving/revmeter.h"
#include "garage/garage_panels.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "presentation/audio_manager.h"
#include "presentation/scene_master.h"
#include "presentation/sound_tables.h"
#include "presentation/translate_manager.h"
#include "profile/new_player.h"

namespace rov::content {
namespace {

namespace art = hud_art;

// The narrowest the HUD gets, in reference units: the bottom row's pedals, buttons and dials.
constexpr float kHudMinimumWidth = 1720;
// The game-over window's place from the right edge.
constexpr float kDeathWindowX = -70;

// The desktop keys in two lines, each key beside what it does.
constexpr const char* kPauseKeysEnglish[2] = {"Keys: Right/Up gas \xC2\xB7 Left/Down brake \xC2\xB7 B boost",
                                              "G god mode \xC2\xB7 P pause \xC2\xB7 Esc back"};
// BuildPauseUI pairs these with the English lines by index, so both arrays need the same two
// entries in the same order.
constexpr const char* kPauseKeysRomanian[2] = {
    "Taste: Dreapta/Sus accelerație \xC2\xB7 Stânga/Jos frână \xC2\xB7 B impuls",
    "G invincibil \xC2\xB7 P pauză \xC2\xB7 Esc înapoi"};

Animator* AnimatorOn(GameObject* go) {
    auto* a = go->AddComponent<Animator>();
    // The pause window fades while the game is frozen.
    a->updateMode = Animator::UpdateMode::UnscaledTime;
    return a;
}

// Makes a picture that still shows something when its drawing is missing: the image starts in the
// fallback colour and keeps it if no sprite comes back. Calls that share a key, as the two dial
// caps do, also ask for the same drawing at the same size.
Image* Picture(Transform* parent, const std::string& name, const std::string& key,
               const std::function<Bitmap()>& make, Vector2 anchor, Vector2 pos, Vector2 size,
               Color fallback) {
    Image* img = ui::MakeImage(parent, name, fallback, anchor, pos, size);
    img->sprite = ArtSprite(key, make);
    // The image colour tints the sprite, so it goes to white to let the drawing's own colours
    // through.
    if (img->sprite) img->color = look::kWhite;
    // Decoration must not catch touches meant for a button beneath it; PictureButton and Window
    // switch this back on for the pictures that should.
    img->raycastTarget = false;
    return img;
}

// A Picture that can be pressed. The button sits on the same object as its image and uses it as
// the target graphic, so the whole picture is the touch area.
Button* PictureButton(Transform* parent, const std::string& name, const std::string& key,
                      const std::function<Bitmap()>& make, Vector2 anchor, Vector2 pos, Vector2 size,
                      Color fallback) {
    Image* img = Picture(parent, name, key, make, anchor, pos, size, fallback);
    img->raycastTarget = true;
    // Without a drawing the flat shape is rounded by half its shorter side: a square becomes a
    // circle, and the 220 by 330 gas pedal gets a radius of 110.
    if (!img->sprite) img->cornerRadius = std::min(size.x, size.y) / 2;
    auto* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    return b;
}

// One-line HUD text with a drop shadow for legibility over the moving level. Callers that need
// another shadow change it on the returned text.
Text* Label(Transform* parent, const std::string& name, const std::string& text, int size, Color c,
            TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box, bool bold = true) {
    Text* t = ui::MakeText(parent, name, text, size, c, align, anchor, pos, box, bold);
    t->wrap = false;
    t->shadowColor = look::kHudShadow;
    t->shadowOffset = {2, -3};
    return t;
}

// An authored label in both languages.
Text* Tr(Text* t, const std::string& romanian) {
    // The text's current content is taken as the English version, so the English wording has to be
    // set before this call. The same text is returned, null included, which lets callers wrap a
    // Label and go on setting it up.
    if (t) t->gameObject()->AddComponent<TranslatableText>(t->text, romanian);
    return t;
}

// A round picture button with a caption underneath.
Button* RoundButton(Transform* parent, const std::string& name, Color face, art::Symbol symbol,
                    Vector2 anchor, Vector2 pos, float size) {
    // The drawing's key comes from the name alone, not from the colour, symbol or size, so each
    // round button needs a name of its own.
    const std::string key = "hud.round." + name;
    return PictureButton(
        parent, name, key, [face, symbol, size] { return art::RoundButton(int(size), face, symbol); }, anchor,
        pos, {size, size}, face);
}

// A wide rounded button with an icon on its left and a label.
Button* WideButton(Transform* parent, const std::string& name, const std::string& label,
                   const std::string& romanian, Color face, art::Symbol symbol, Vector2 pos, Vector2 size) {
    Button* b = ui::MakeButton(parent, name, label, face, ui::kTop, pos, size, look::kWhite, 40);
    // On the 110 high buttons the icon is 90 across and starts 12 from the left, so it ends at
    // 102; the caption then starts at 90 + 16 = 106 and stays clear of it.
    const float icon = size.y - 20;
    // The caption is looked up by the button's name plus "Label". If that child is not found, the
    // button still works but its text is neither moved aside nor translated.
    if (auto* caption = b->transform()->Find(name + "Label")) {
        // The caption keeps to the room right of the icon, so a long word shrinks instead of
        // running under it on the narrow buttons.
        if (auto* rt = caption->gameObject()->GetComponent<RectTransform>()) rt->Stretch(icon + 16, 8, 12, 8);
        if (auto* t = caption->gameObject()->GetComponent<Text>()) {
            t->shadowColor = Color(0, 0, 0, 0.3f);
            Tr(t, romanian);
        }
    }
    Picture(
        b->transform(), name + "Icon", "hud.icon." + name,
        [face, symbol, icon] { return art::RoundButton(int(icon), face, symbol); }, ui::kLeft, {12, 0},
        {icon, icon}, Color(1, 1, 1, 0.3f));
    return b;
}

// A dimmed screen with a window in the middle; the window is returned.
Transform* Window(Transform* panel, const std::string& name, const std::string& title,
                  const std::string& romanian, Vector2 size, Color top, Color bottom) {
    // Made before the window so that it lies beneath it, and far larger than the screen so that no
    // edge shows on wide or tall displays. BuildDeathUI finds it again by the "Dim" suffix to
    // lighten it.
    Image* dim =
        ui::MakeImage(panel, name + "Dim", Color(0.05f, 0.06f, 0.1f, 0.6f), ui::kCenter, {}, {4000, 3000});
    dim->raycastTarget = true;  // the game behind cannot be touched
    Image* window = Picture(
        panel, name + "Window", "hud.window." + name,
        [size, top, bottom] { return art::Panel(int(size.x), int(size.y), top, bottom, 36); }, ui::kCenter,
        {}, size, top);
    // The drawn panel has corners of 36; the plain fallback gets the same radius.
    if (!window->sprite) window->cornerRadius = 36;
    window->raycastTarget = true;
    Tr(Label(window->transform(), name + "Title", title, 64, look::kWhite, TextAnchor::MiddleCenter, ui::kTop,
             {0, -70}, {size.x - 80, 90}),
       romanian);
    return window->transform();
}

// An alpha ramp for the object at the given path, where an empty path means the animator's own
// object. The two flags add activity keys, so a hidden object can be switched on before fading in
// or switched off after fading out.
AnimationClip Fade(const std::string& path, float from, float to, float seconds, bool showFirst,
                   bool hideAfter) {
    AnimationClip c;
    if (showFirst) c.Active(path, {{0.0f, true}});
    c.Alpha(path, {{0.0f, from}, {seconds, to}});
    // The object is held active from the first key and goes inactive only at the last one;
    // switching it off sooner would cut the fade short.
    if (hideAfter) c.Active(path, {{0.0f, true}, {seconds, false}});
    c.length = seconds;
    return c;
}

// Shows a hidden panel with a small bounce. At 0.3 seconds it is fully opaque and 4% too large
// after 0.21, then settles to its true size at 0.3. The first keys set activity, alpha and scale,
// so it starts properly from whatever PopOut left behind.
AnimationClip PopIn(const std::string& path, float seconds) {
    AnimationClip c;
    c.Active(path, {{0.0f, true}})
        .Alpha(path, {{0.0f, 0.0f}, {seconds * 0.7f, 1.0f}})
        .Scale(path, {{0.0f, {0.85f, 0.85f}}, {seconds * 0.7f, {1.04f, 1.04f}}, {seconds, {1, 1}}}, true);
    c.length = seconds;
    return c;
}

// The counterpart of PopIn: shrinks to 90% while fading, then deactivates the object. It ends at
// alpha 0 and scale 0.9, so the panel has to come back through a clip that resets what this one
// changed.
AnimationClip PopOut(const std::string& path, float seconds) {
    AnimationClip c;
    c.Alpha(path, {{0.0f, 1.0f}, {seconds, 0.0f}})
        .Scale(path, {{0.0f, {1, 1}}, {seconds, {0.9f, 0.9f}}}, true)
        .Active(path, {{0.0f, true}, {seconds, false}});
    c.length = seconds;
    return c;
}

void BuildTopLeft(Transform* game) {
    // Fuel: can, track and the filling bar. God mode turns the bar gold (no fuel is burnt).
    RectTransform* fuel = ui::MakeRect(game, "FuelImageSliderParent", ui::kTopLeft, {36, -30}, {560, 84});
    Picture(
        fuel->transform(), "FuelIcon", "hud.fuel.icon", [] { return art::FuelIcon(84); }, ui::kLeft, {0, 0},
        {84, 84}, look::kRed);
    Picture(
        fuel->transform(), "FuelTrack", "hud.fuel.track", [] { return art::FuelBarTrack(460, 50); },
        ui::kLeft, {94, 0}, {460, 50}, look::kArtInk);
    // The fill is 12 units smaller than the 460 by 50 track in both directions, and x = 94 + 6 =
    // 100 leaves an even 6 unit margin at its two ends.
    Image* bar = Picture(
        fuel->transform(), "FuelImageSlider", "hud.fuel.fill", [] { return art::FuelBarFill(448, 38); },
        ui::kLeft, {100, 2}, {448, 38}, look::kGreen);
    // A filled image is cut off rather than squeezed, so a falling fuel level trims the bar from
    // its right end and leaves the drawing undistorted.
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    bar->fillOrigin = Image::Left;
    Animator* fuelAnim = AnimatorOn(fuel->gameObject());
    {
        // The bar turns yellow while the whole group, addressed by the empty path, swells by 6%
        // and returns. The colour stays yellow after the clip ends, until GodModeSleep brings it
        // back.
        AnimationClip awake;
        awake.Colour("FuelImageSlider", {{0.0f, look::kWhite}, {0.3f, look::kYellow}});
        awake.Scale("", {{0.0f, {1, 1}}, {0.15f, {1.06f, 1.06f}}, {0.3f, {1, 1}}}, true);
        fuelAnim->AddState("GodModeAwake", awake);
        AnimationClip sleep;
        sleep.Colour("FuelImageSlider", {{0.0f, look::kYellow}, {0.3f, look::kWhite}});
        fuelAnim->AddState("GodModeSleep", sleep);
    }

    // Coins and gems.
    RectTransform* counters = ui::MakeRect(game, "CoinsGemsContainer", ui::kTopLeft, {40, -128}, {560, 64});
    Picture(
        counters->transform(), "CoinIcon", "hud.coin", [] { return art::CoinIcon(60); }, ui::kLeft, {0, 0},
        {60, 60}, look::kYellow);
    AddCountUp(Label(counters->transform(), "CoinTextMain", "0", 46, look::kWhite, TextAnchor::MiddleLeft,
                     ui::kLeft, {72, 0}, {220, 64}));
    Picture(
        counters->transform(), "GemIcon", "hud.gem", [] { return art::GemIcon(60); }, ui::kLeft, {300, 0},
        {60, 60}, Color::RGB(0x3DDAD7));
    AddCountUp(Label(counters->transform(), "GemTextMain", "0", 46, look::kWhite, TextAnchor::MiddleLeft,
                     ui::kLeft, {372, 0}, {180, 64}));
    // Uses the same two state names as the fuel group. Only the coin figure changes colour here,
    // but the swell covers coins and gems together.
    Animator* countersAnim = AnimatorOn(counters->gameObject());
    {
        AnimationClip awake;
        awake.Colour("CoinTextMain", {{0.0f, look::kWhite}, {0.3f, look::kYellow}});
        awake.Scale("", {{0.0f, {1, 1}}, {0.15f, {1.08f, 1.08f}}, {0.3f, {1, 1}}}, true);
        countersAnim->AddState("GodModeAwake", awake);
        AnimationClip sleep;
        sleep.Colour("CoinTextMain", {{0.0f, look::kYellow}, {0.3f, look::kWhite}});
        countersAnim->AddState("GodModeSleep", sleep);
    }
}

void BuildTopCentre(Transform* game) {
    Text* distance = Label(game, "DistanceTraveled", "0 m", 84, look::kWhite, TextAnchor::MiddleCenter,
                           ui::kTop, {0, -24}, {700, 110});
    distance->shadowOffset = {3, -4};

    // Air time: the car shows this group during a real jump with the coins it is worth.
    RectTransform* air = ui::MakeRect(game, "AirTime", ui::kTop, {0, -140}, {420, 70});
    // The corner radius of 35 is half the height of 70, which gives the strip fully round ends.
    Image* pill = ui::MakeImage(air->transform(), "AirTimePill", Color(0.07f, 0.08f, 0.12f, 0.55f),
                                ui::kCenter, {}, {420, 70}, 35);
    pill->raycastTarget = false;
    Tr(Label(air->transform(), "AirTimeCaption", "AIR TIME", 30, Color::RGB(0xBFE3FF), TextAnchor::MiddleLeft,
             ui::kLeft, {30, 0}, {180, 60}),
       "ÎN AER");
    Label(air->transform(), "AirTimeValue", "+0", 44, look::kYellow, TextAnchor::MiddleRight, ui::kRight,
          {-30, 0}, {200, 60});

    // Flip reward: pops up and fades out.
    Text* flip = Label(game, "FlipValue", "", 96, look::kYellow, TextAnchor::MiddleCenter, ui::kCenter,
                       {0, 170}, {600, 130});
    // The flip text rests fully transparent and becomes visible only while FlipAwake plays. The
    // shadow Label gave it is cleared too, so nothing of it can linger between flips.
    flip->color.a = 0.0f;
    flip->shadowColor = Color(0, 0, 0, 0.0f);
    Animator* flipAnim = AnimatorOn(flip->gameObject());
    AnimationClip pop;
    // Appears within 0.08 seconds, overshoots to 1.3 times its size at 0.18 and settles at 0.32.
    // It then holds until 1.0 and has faded out by 1.4, ready to be played again.
    pop.Alpha("", {{0.0f, 0.0f}, {0.08f, 1.0f}, {1.0f, 1.0f}, {1.4f, 0.0f}})
        .Scale("", {{0.0f, {0.4f, 0.4f}}, {0.18f, {1.3f, 1.3f}}, {0.32f, {1, 1}}}, true);
    flipAnim->AddState("FlipAwake", pop);

    // God mode: a golden banner while it lasts.
    RectTransform* god = ui::MakeRect(game, "GodModeUI", ui::kTop, {0, -230}, {460, 76});
    Image* banner = ui::MakeImage(god->transform(), "GodModeBanner", Color(1.0f, 0.77f, 0.24f, 0.92f),
                                  ui::kCenter, {}, {460, 76}, 38);
    banner->raycastTarget = false;
    // Dark lettering on gold needs a pale shadow instead of the dark one from Label; it can be set
    // here because Tr hands the text back.
    Tr(Label(banner->transform(), "GodModeLabel", "GOD MODE", 44, look::kArtInk, TextAnchor::MiddleCenter,
             ui::kCenter, {}, {440, 70}),
       "INVINCIBIL")
        ->shadowColor = Color(1, 1, 1, 0.4f);
    // Only the banner is switched off. Its parent GodModeUI carries the animator and stays active,
    // so it can run the clip that turns the banner on.
    banner->gameObject()->SetActive(false);
    Animator* godAnim = AnimatorOn(god->gameObject());
    godAnim->AddState("GodModeUIAwake", PopIn("GodModeBanner", 0.3f));
    godAnim->AddState("GodModeUISleep", PopOut("GodModeBanner", 0.3f));
}

void BuildGauges(Transform* game) {
    // Rev counter, left of centre.
    const float revSize = 270;
    Image* rev = Picture(
        game, "Revmeter", "hud.dial.rev", [revSize] { return art::RevDial(int(revSize)); }, ui::kBottom,
        {-175, 24}, {revSize, revSize}, Color::RGB(0x22262E));
    if (!rev->sprite) rev->cornerRadius = revSize / 2;
    Label(rev->transform(), "RevCaption", "RPM", 26, Color::RGB(0xB8C0CC), TextAnchor::MiddleCenter,
          ui::kCenter, {52, -62}, {110, 36});
    // The needle scales with the dial: 270 * 0.42 gives 113.4 units.
    const float revNeedle = revSize * 0.42f;
    Image* revN = Picture(
        rev->transform(), "needleRev", "hud.needle.rev",
        [revNeedle] { return art::Needle(int(revNeedle), 18, 22, Color::RGB(0xFF5A36)); }, ui::kCenter, {},
        {revNeedle, 18}, Color::RGB(0xFF5A36));
    // Moves the turning point from the needle's middle to its hub, 22 units from the left end, or
    // about 0.19 of its length. The needle is anchored at the dial's centre, so the hub lands
    // there. The same 22 is passed to art::Needle, so change both together.
    ui::RectOf(revN->gameObject())->pivot = {22.0f / revNeedle, 0.5f};
    // Puts the needle on its rest mark from the first frame; with no rotation it would lie level.
    revN->transform()->localRotation = Revmeter::ZERO_ACCEL_ANGLE;
    // Made after the needle so that it covers the hub.
    Picture(
        rev->transform(), "RevCap", "hud.dial.cap", [] { return art::DialCap(40); }, ui::kCenter, {},
        {40, 40}, Color::RGB(0x9AA3AF));
    rev->gameObject()->AddComponent<Revmeter>();

    // Speedometer, right of centre.
    const float speedSize = 310;
    Image* speed = Picture(
        game, "Speedometer", "hud.dial.speed", [speedSize] { return art::SpeedDial(int(speedSize)); },
        ui::kBottom, {175, 14}, {speedSize, speedSize}, Color::RGB(0x22262E));
    if (!speed->sprite) speed->cornerRadius = speedSize / 2;
    Label(speed->transform(), "SpeedCaption", "km/h", 26, Color::RGB(0xB8C0CC), TextAnchor::MiddleCenter,
          ui::kCenter, {0, -78}, {120, 36});
    // An empty holder for the speed figures, created before the needle so that the needle passes
    // over them. The Speedometer receives it as labelParent below.
    RectTransform* labels = ui::MakeRect(speed->transform(), "SpeedLabels", ui::kCenter, {}, {10, 10});
    const float speedNeedle = speedSize * 0.42f;
    Image* speedN = Picture(
        speed->transform(), "needleSpeed", "hud.needle.speed",
        [speedNeedle] { return art::Needle(int(speedNeedle), 18, 24, Color::RGB(0xFF5A36)); }, ui::kCenter,
        {}, {speedNeedle, 18}, Color::RGB(0xFF5A36));
    // The same hub arrangement as on the rev counter: 24 units out of 130.2, or about 0.18 of the
    // length, matching the 24 given to art::Needle.
    ui::RectOf(speedN->gameObject())->pivot = {24.0f / speedNeedle, 0.5f};
    speedN->transform()->localRotation = Speedometer::ZERO_SPEED_ANGLE;
    Picture(
        speed->transform(), "SpeedCap", "hud.dial.cap", [] { return art::DialCap(40); }, ui::kCenter, {},
        {40, 40}, Color::RGB(0x9AA3AF));
    auto* meter = speed->gameObject()->AddComponent<Speedometer>();
    meter->labelParent = labels->transform();
    // 93 units on this 310 wide dial, whose edge is 155 from the centre; as a fraction of the size
    // it follows if the dial is resized.
    meter->labelRadius = speedSize * 0.3f;
}

void BuildControls(Transform* game, LevelHud* hud) {
    // The callbacks run long after this function returns, so they hold copies of these references
    // and test them before each use; an empty one makes the button do nothing.
    Ref<GetCarController> bridge = hud->bridge;
    Ref<LevelHud> self = hud;

    Button* brake = PictureButton(
        game, "ButtonBrake", "hud.pedal.brake", [] { return art::BrakePedal(250, 250); }, ui::kBottomLeft,
        {50, 40}, {250, 250}, Color::RGB(0x3A404C));
    // Pedals act while held, so they listen to press and release separately instead of to a click.
    // The release ends the reversing and then puts the car in neutral; the gas pedal below mirrors
    // this.
    brake->onPointerDown.AddListener([bridge] {
        if (bridge) bridge->Reverse();
    });
    brake->onPointerUp.AddListener([bridge] {
        if (!bridge) return;
        bridge->StopReversing();
        bridge->Neutral();
    });

    Button* gas = PictureButton(
        game, "ButtonGas", "hud.pedal.gas", [] { return art::GasPedal(220, 330); }, ui::kBottomRight,
        {-50, 40}, {220, 330}, Color::RGB(0x3A404C));
    gas->onPointerDown.AddListener([bridge] {
        if (bridge) bridge->Drive();
    });
    gas->onPointerUp.AddListener([bridge] {
        if (!bridge) return;
        bridge->StopDrive();
        bridge->Neutral();
    });

    Button* god =
        RoundButton(game, "ButtonGodMode", look::kPurple, art::Symbol::God, ui::kBottomLeft, {330, 70}, 150);
    // Goes through LevelHud and not straight to the bridge, because a press without god time left
    // may open the offer window instead of toggling.
    god->onClick.AddListener([self] {
        if (self) self->GodButton();
    });
    Label(god->transform(), "GodTextMain", "0.00s", 30, look::kWhite, TextAnchor::MiddleCenter, ui::kBottom,
          {0, -34}, {180, 40});

    Button* boost = RoundButton(game, "ButtonBoost", look::kOrange, art::Symbol::Boost, ui::kBottomRight,
                                {-300, 70}, 150);
    boost->onClick.AddListener([bridge] {
        if (bridge) bridge->Boost();
    });
    Label(boost->transform(), "BoostTextMain", "0", 30, look::kWhite, TextAnchor::MiddleCenter, ui::kBottom,
          {0, -34}, {180, 40});

    Button* pause = RoundButton(game, "ButtonPause", Color::RGB(0x4A5263), art::Symbol::Pause, ui::kTopRight,
                                {-36, -30}, 120);
    pause->gameObject()->tag = "OPTIONS";
    pause->onClick.AddListener([self] {
        if (self) self->PauseButton();
    });
}

// Everything shown while driving hangs under this one root, whose CanvasGroup lets the clips with
// an empty path fade the whole HUD at once.
void BuildGameUI(Transform* canvas, LevelHud* hud) {
    RectTransform* game = ui::MakeStretched(canvas, "GameUI");
    game->gameObject()->AddComponent<CanvasGroup>();
    BuildTopLeft(game->transform());
    BuildTopCentre(game->transform());
    BuildGauges(game->transform());
    BuildControls(game->transform(), hud);

    // A golden rim round the screen while god mode lasts.
    Image* glow = ui::MakeImage(game->transform(), "GodGlow", Color(1.0f, 0.8f, 0.2f, 0.0f), ui::kCenter, {},
                                {1940, 1100}, 0);
    glow->raycastTarget = false;
    glow->gameObject()->SetActive(false);
    // The rim was added last and would cover the gauges and buttons; index 0 moves it behind them.
    glow->transform()->SetSiblingIndex(0);

    Animator* anim = AnimatorOn(game->gameObject());
    // The two pairs run in opposite directions: GameUIAwake fades the HUD in, while
    // GameUIDeathAwake fades it out because the game-over window is what wakes. GameUIDeathSleep
    // brings the HUD back.
    anim->AddState("GameUIAwake", Fade("", 0.0f, 1.0f, 0.2f, false, false));
    anim->AddState("GameUISleep", Fade("", 1.0f, 0.0f, 0.2f, false, false));
    anim->AddState("GameUIDeathAwake", Fade("", 1.0f, 0.0f, 0.3f, false, false));
    anim->AddState("GameUIDeathSleep", Fade("", 0.0f, 1.0f, 0.3f, false, false));
    // The rim peaks at an alpha of 0.18, which is also where GameUIGodSleep starts, so a change to
    // one needs the other or the glow will jump.
    AnimationClip godOn;
    godOn.Active("GodGlow", {{0.0f, true}}).Alpha("GodGlow", {{0.0f, 0.0f}, {0.3f, 0.18f}});
    anim->AddState("GameUIGodAwake", godOn);
    anim->AddState("GameUIGodSleep", Fade("GodGlow", 0.18f, 0.0f, 0.3f, false, true));
}

void BuildPauseUI(Transform* canvas, LevelHud* hud) {
    RectTransform* pauseUI = ui::MakeStretched(canvas, "PauseUI");
    RectTransform* panel = ui::MakeStretched(pauseUI->transform(), "PausePanel");
    panel->gameObject()->AddComponent<CanvasGroup>();
    Transform* window = Window(panel->transform(), "Pause", "PAUSED", "PAUZĂ", {780, 760},
                               Color::RGB(0x3E4A66), Color::RGB(0x232A3B));
    Ref<LevelHud> self = hud;
    // The three buttons are 110 high and spaced 130 apart, leaving 20 units between them.
    WideButton(window, "ButtonResume", "RESUME", "CONTINUĂ", look::kGreen, art::Symbol::Play, {0, -170},
               {560, 110})
        ->onClick.AddListener([self] {
            if (self) self->ResumeButton();
        });
    WideButton(window, "ButtonRestartPause", "RESTART", "REÎNCEPE", look::kOrange, art::Symbol::Restart,
               {0, -300}, {560, 110})
        ->onClick.AddListener([self] {
            if (self) self->Restart();
        });
    WideButton(window, "ButtonMenuPause", "GARAGE", "GARAJ", look::kBlue, art::Symbol::Home, {0, -430},
               {560, 110})
        ->onClick.AddListener([self] {
            if (self) self->Menu();
        });
    // The wording here only lasts until LevelHud::Update writes the label. It depends on the
    // switch as well as the language, so neither sound button gets a TranslatableText, which holds
    // one fixed text per language.
    Button* volume = ui::MakeButton(window, "ButtonVolume", "SOUND: ON", Color::RGB(0x56627D), ui::kTop,
                                    {-140, -575}, {260, 86}, look::kWhite, 30);
    volume->onClick.AddListener([self] {
        if (self) self->ToggleVolume();
    });
    Button* music = ui::MakeButton(window, "ButtonMusic", "MUSIC: ON", Color::RGB(0x56627D), ui::kTop,
                                   {140, -575}, {260, 86}, look::kWhite, 30);
    music->onClick.AddListener([self] {
        if (self) self->ToggleMusic();
    });
    // The desktop keys, for a player at a keyboard.
    for (int line = 0; line < 2; ++line) {
        // The two lines sit at -668 and -704. They do not wrap; best fit shrinks a long
        // translation from 26 down to 16 to keep it within 720 units.
        Text* keys = ui::MakeText(window, line == 0 ? "PauseKeys" : "PauseKeys2", kPauseKeysEnglish[line], 26,
                                  Color::RGB(0xC9D3E3), TextAnchor::MiddleCenter, ui::kTop,
                                  {0, -668.0f - 36.0f * float(line)}, {720, 34});
        keys->wrap = false;
        keys->resizeTextForBestFit = true;
        keys->resizeTextMinSize = 16;
        keys->resizeTextMaxSize = 26;
        Tr(keys, kPauseKeysRomanian[line]);
    }
    // Update writes to these labels each frame. If a lookup fails the reference stays empty and
    // Update skips that label.
    if (auto* t = volume->transform()->Find("ButtonVolumeLabel"))
        hud->volumeLabel = t->gameObject()->GetComponent<Text>();
    if (auto* t = music->transform()->Find("ButtonMusicLabel"))
        hud->musicLabel = t->gameObject()->GetComponent<Text>();
    // The window starts hidden while PauseUI, which holds the animator, stays active so that
    // PauseUIAwake can switch the panel on.
    panel->gameObject()->SetActive(false);

    Animator* anim = AnimatorOn(pauseUI->gameObject());
    anim->AddState("PauseUIAwake", PopIn("PausePanel", 0.25f));
    anim->AddState("PauseUISleep", PopOut("PausePanel", 0.2f));
}

// One line of the run's results: a translated caption on the left and an empty value text on the
// right, which is returned for the caller to hand on. An empty icon function leaves the picture
// out, but the caption keeps its indent so that all rows line up.
Text* StatRow(Transform* window, const std::string& name, const std::string& caption,
              const std::string& romanian, float y, const std::function<Bitmap()>& icon, Color iconFallback) {
    Image* row = ui::MakeImage(window, name + "Row", Color(0, 0, 0, 0.22f), ui::kTop, {0, y}, {640, 84}, 24);
    row->raycastTarget = false;
    if (icon)
        Picture(row->transform(), name + "Icon", "hud.death." + name, icon, ui::kLeft, {18, 0}, {60, 60},
                iconFallback);
    Tr(Label(row->transform(), name + "Caption", caption, 34, Color::RGB(0xC9D3E3), TextAnchor::MiddleLeft,
             ui::kLeft, {96, 0}, {260, 70}),
       romanian);
    return Label(row->transform(), name, "", 48, look::kWhite, TextAnchor::MiddleRight, ui::kRight, {-26, 0},
                 {300, 70});
}

void BuildDeathUI(Transform* canvas, LevelHud* hud) {
    RectTransform* deathUI = ui::MakeStretched(canvas, "DeathUI");
    RectTransform* panel = ui::MakeStretched(deathUI->transform(), "DeathPanel");
    panel->gameObject()->AddComponent<CanvasGroup>();
    const Color top = Color::RGB(0x5A3A66), bottom = Color::RGB(0x2A1F3A);
    Transform* window = Window(panel->transform(), "Death", "RUN OVER", "CURSĂ ÎNCHEIATĂ",
                               {820, LevelHud::kDeathWindowWithRevive}, top, bottom);
    // The window stands at the right edge and the dimming is light, so the wreck stays in view.
    if (auto* rt = window->gameObject()->GetComponent<RectTransform>()) {
        // Anchors and pivot all move to the middle of the right edge, so an x of -70 is exactly
        // the gap between window and screen edge. The pivot's height of 0.5 also makes the window
        // shrink evenly from top and bottom when Update changes its height.
        rt->anchorMin = rt->anchorMax = rt->pivot = {1.0f, 0.5f};
        rt->anchoredPosition = {kDeathWindowX, 0};
    }
    if (Transform* dim = panel->transform()->Find("DeathDim"))
        if (auto* img = dim->gameObject()->GetComponent<Image>())
            img->color = Color(0.05f, 0.06f, 0.1f, 0.18f);
    // The title changes with the way the run ended, so it is kept for Update and may shrink from
    // 64 to 36 to fit the longer wordings.
    if (Transform* t = window->Find("DeathTitle")) {
        hud->deathTitle = t->gameObject()->GetComponent<TranslatableText>();
        if (auto* text = t->gameObject()->GetComponent<Text>()) {
            text->resizeTextForBestFit = true;
            text->resizeTextMinSize = 36;
            text->resizeTextMaxSize = 64;
        }
    }
    // Without a revive on offer the window is shorter; its picture is drawn for that size too.
    hud->deathWindow = window->gameObject()->GetComponent<Image>();
    // Index 0 is the tall picture for a window with a revive, index 1 the short one; Update picks
    // by the same order. Each height has its own drawing because stretching one would distort the
    // rounded corners.
    hud->deathWindowSprites[0] = hud->deathWindow->sprite;
    hud->deathWindowSprites[1] = ArtSprite("hud.window.DeathShort", [top, bottom] {
        return art::Panel(820, int(LevelHud::kDeathWindowAlone), top, bottom, 36);
    });
    Text* coins = StatRow(
        window, "DeathCoins", "COINS", "MONEDE", -160, [] { return art::CoinIcon(60); }, look::kYellow);
    Text* distance = StatRow(window, "DeathDistance", "DISTANCE", "DISTANȚĂ", -256, nullptr, look::kWhite);
    Text* air = StatRow(window, "DeathAirTime", "AIR TIME", "TIMP ÎN AER", -352, nullptr, look::kWhite);

    Ref<LevelHud> self = hud;
    Ref<GetCarController> bridge = hud->bridge;
    Button* revive = WideButton(window, "ButtonRevive", "REVIVE", "REÎNVIE", look::kGreen,
                                art::Symbol::Revive, {0, -470}, {600, 110});
    revive->onClick.AddListener([bridge] {
        if (bridge) bridge->Revive();
    });
    // Restart and garage share a row: centres 350 apart and 340 wide each, with 10 units between
    // them. Their starting height assumes a revive on offer, and Update moves them when there is
    // none.
    Button* restart = WideButton(window, "ButtonRestartDeath", "RESTART", "REÎNCEPE", look::kOrange,
                                 art::Symbol::Restart, {-175, LevelHud::kDeathRowWithRevive}, {340, 110});
    restart->onClick.AddListener([self] {
        if (self) self->Restart();
    });
    Button* menu = WideButton(window, "ButtonMenuDeath", "GARAGE", "GARAJ", look::kBlue, art::Symbol::Home,
                              {175, LevelHud::kDeathRowWithRevive}, {340, 110});
    menu->onClick.AddListener([self] {
        if (self) self->Menu();
    });
    hud->revive = revive->gameObject();
    hud->deathRow[0] = restart->gameObject()->GetComponent<RectTransform>();
    hud->deathRow[1] = menu->gameObject()->GetComponent<RectTransform>();
    panel->gameObject()->SetActive(false);

    Animator* anim = AnimatorOn(deathUI->gameObject());
    {
        // Slides in from the right edge.
        AnimationClip in;
        // The window starts 900 units to the right at x = 830, slides to -86 by 0.3 seconds, and
        // eases back to its resting -70 at 0.4. The keys build on kDeathWindowX, so the slide ends
        // where the layout placed the window.
        in.Active("DeathPanel", {{0.0f, true}})
            .Alpha("DeathPanel", {{0.0f, 0.0f}, {0.2f, 1.0f}})
            .Position("DeathPanel/DeathWindow",
                      {{0.0f, {kDeathWindowX + 900, 0}},
                       {0.3f, {kDeathWindowX - 16, 0}},
                       {0.4f, {kDeathWindowX, 0}}},
                      true);
        in.length = 0.4f;
        anim->AddState("DeathUIAwake", in);
    }
    anim->AddState("DeathUISleep", PopOut("DeathPanel", 0.2f));

    // DeathUI is given the value texts, the animator and the revive button directly, so renaming
    // those rows does not cut its links.
    auto* death = deathUI->gameObject()->AddComponent<DeathUI>();
    death->textCoinsCollected = coins;
    death->textDistanceTravelled = distance;
    death->textAirTime = air;
    death->animator = anim;
    death->reviveButton = revive;
}

}  // namespace

// Looks the level's player up by name on each call and returns null when the object or its
// component is absent, so callers need a fallback.
AudioManager* LevelHud::LevelAudio() {
    if (GameObject* go = GameObject::Find("AudioManagerLevel")) return go->GetComponent<AudioManager>();
    return nullptr;
}

// Any language other than "Romanian", an unknown one included, gets the English wording.
std::string LevelHud::SwitchText(bool music, bool on, const std::string& language) {
    if (language == "Romanian") {
        if (music) return on ? "MUZICĂ: DA" : "MUZICĂ: NU";
        return on ? "SUNET: DA" : "SUNET: NU";
    }
    if (music) return on ? "MUSIC: ON" : "MUSIC: OFF";
    return on ? "SOUND: ON" : "SOUND: OFF";
}

// Works out the reason from the car's present state, so it falls back to None as soon as the car
// is no longer dead. The order matters: an empty tank is tested first and wins even if the car
// also lies behind the wall.
LevelHud::EndReason LevelHud::ReasonOfCar() {
    const CarController* car = CarController::instance.get();
    if (!car || !car->hasDied) return EndReason::None;
    // A dry tank ends the run without the fire.
    if (!car->shouldExplode) return EndReason::OutOfFuel;
    // Past the wall at the start the car drops onto the floor behind it.
    if (GameObject* edge = GameObject::Find("TrailingGround"))
        if (car->rb && car->rb->transform()->position().x < edge->transform()->position().x)
            return EndReason::Fell;
    return EndReason::DriverDown;
}

// Each pair is English first, then Romanian. The default covers None with the same words
// BuildDeathUI gives the window.
std::pair<std::string, std::string> LevelHud::EndTitle(EndReason reason) {
    switch (reason) {
        case EndReason::OutOfFuel:
            return {"Out of fuel", "Fără combustibil"};
        case EndReason::DriverDown:
            return {"Driver down", "Șofer doborât"};
        case EndReason::Fell:
            return {"Fell", "Ai căzut"};
        default:
            return {"RUN OVER", "CURSĂ ÎNCHEIATĂ"};
    }
}

void LevelHud::GodButton() {
    CarController* car = CarController::instance.get();
    const NewPlayer* p = NewPlayer::instance.get();
    // Needs a car that is not already in god mode and a profile with no time left. With god mode
    // running this is false even at zero time, so the press goes to ToggleGod and can still end
    // it.
    const bool noTimeLeft = car && !car->isGod && p && !(p->godMode > 0.0f);
    // The offer opens only over a live, unpaused run, so it does not stack on the pause or
    // game-over window. When this fails the press falls through to ToggleGod.
    if (noTimeLeft && godWindow && !car->hasDied && !car->isPaused) {
        // Where a player looks for more: the offer of god time, over the waiting run.
        if (bridge) bridge->PauseGame();
        // The flag records that this window caused the pause; Update needs it to know that closing
        // the window should resume the run.
        godWindow->SetActive(true);
        godOfferOpen = true;
        return;
    }
    if (bridge) bridge->ToggleGod();
}

void LevelHud::Update() {
    // The offer is closed by deactivating its window, and this notices it on the next frame.
    // Clearing the flag first makes the resume happen once, and a pause started by the pause
    // button is left alone.
    if (godOfferOpen && godWindow && !godWindow->activeSelf()) {
        godOfferOpen = false;
        if (bridge) bridge->ResumeGame();
    }
    // The game-over title: why this run ended; a revive puts the plain title back.
    if (auto* title = dynamic_cast<TranslatableText*>(deathTitle.get())) {
        const EndReason reason = ReasonOfCar();
        // The title is rewritten only when the reason changes, not on each frame.
        if (reason != shownReason) {
            shownReason = reason;
            auto [en, ro] = EndTitle(reason);
            title->textEnglish = en;
            title->textRomana = ro;
            title->SetText();
        }
    }
    // Without a revive on offer the restart and garage buttons move up into its place.
    if (revive) {
        // activeSelf ignores hidden parents, so the layout follows the revive button's own state
        // even while the game-over panel is still hidden.
        const bool offered = revive->activeSelf();
        const float y = offered ? kDeathRowWithRevive : kDeathRowAlone;
        for (const Ref<RectTransform>& b : deathRow)
            if (b) b->anchoredPosition.y = y;
        // Height and picture change together with the row. The sprite is swapped only if the
        // matching drawing exists; otherwise the window keeps what it shows.
        if (Image* window = deathWindow.get()) {
            if (auto* rt = window->gameObject()->GetComponent<RectTransform>())
                rt->sizeDelta.y = offered ? kDeathWindowWithRevive : kDeathWindowAlone;
            if (deathWindowSprites[offered ? 0 : 1]) window->sprite = deathWindowSprites[offered ? 0 : 1];
        }
    }
    const NewPlayer* player = NewPlayer::instance.get();
    const std::string language = player ? player->language : std::string("English");
    // Rewritten every frame, so a change of switch or language made anywhere else appears without
    // a notification.
    if (volumeLabel) volumeLabel->text = SwitchText(false, AudioManager::EffectsOn(), language);
    if (musicLabel) musicLabel->text = SwitchText(true, AudioManager::MusicOn(), language);
}

namespace {
// A missing object or animator is skipped silently, so a misspelt name shows up only as an
// animation that does not play.
void PlayOn(const std::string& object, const std::string& state) {
    if (GameObject* go = GameObject::Find(object))
        if (auto* a = go->GetComponent<Animator>()) a->Play(state);
}
}  // namespace

// Does nothing for a dead or already paused car, which also covers a run held by the god-time
// offer. Without a bridge it returns before the animations, so the window never opens over a run
// that was not paused.
void LevelHud::PauseButton() {
    const CarController* car = CarController::instance.get();
    if (!car || car->isPaused || car->hasDied || !bridge) return;
    bridge->PauseGame();
    PlayOn("PauseUI", "PauseUIAwake");
    PlayOn("GameUI", "GameUISleep");
}

// Undoes PauseButton in the same order: the run resumes first, then the window pops out while the
// HUD fades back in, both over 0.2 seconds.
void LevelHud::ResumeButton() {
    if (bridge) bridge->ResumeGame();
    PlayOn("PauseUI", "PauseUISleep");
    PlayOn("GameUI", "GameUIAwake");
}

void LevelHud::Restart() {
    if (sceneMaster) sceneMaster->ReloadScene();
}

void LevelHud::Menu() {
    if (sceneMaster) sceneMaster->LoadMenu();
}

// Switches one player per press: the level's own if there is one, otherwise the long-lived one.
void LevelHud::ToggleVolume() {
    if (AudioManager* level = LevelAudio()) {
        level->ToggleVolume();
    } else if (AudioManager* kept = AudioManager::instance.get()) {
        kept->ToggleVolume();
    }
}

void LevelHud::ToggleMusic() {
    // The theme plays on the long-lived player; the level's own has no music to switch.
    if (AudioManager* kept = AudioManager::instance.get()) {
        kept->ToggleMusic();
    } else if (AudioManager* level = LevelAudio()) {
        level->ToggleMusic();
    }
}

GameObject* BuildLevelHud() {
    Canvas* canvas = ui::CreateCanvas("LevelHUD", 10);
    // Pedals, power-ups and gauges share the bottom edge: on squarer screens the HUD shrinks
    // evenly rather than letting them run into each other.
    canvas->minimumWidth = kHudMinimumWidth;
    GameObject* root = canvas->gameObject();
    auto* hud = root->AddComponent<LevelHud>();
    // Must be set before the builders run: BuildControls and BuildDeathUI copy this reference into
    // their callbacks, and copies taken earlier would stay empty.
    hud->bridge = root->AddComponent<GetCarController>();
    hud->sceneMaster = root->AddComponent<SceneMaster>();
    // The build order is also the stacking order: pause and game-over windows lie over the HUD,
    // and the god-time window, added last, lies over them all.
    BuildGameUI(canvas->transform(), hud);
    BuildPauseUI(canvas->transform(), hud);
    BuildDeathUI(canvas->transform(), hud);
    {
        // BuildGodWindow requires a widget set to fill in; here only the window itself is kept and
        // the set is dropped at the end of the block.
        GarageWidgets widgets;
        hud->godWindow = BuildGodWindow(canvas->transform(), widgets)->gameObject();
    }
    return root;
}

// Creates the parts of a level's presentation and returns handles to them, so the caller can
// connect them to the rest of the level.
LevelPresentation BuildLevelPresentation(int levelID) {
    LevelPresentation out;
    out.background = BuildBackground(levelID);
    out.hud = BuildLevelHud();
    out.music = sound_tables::CreateMusicManager();
    out.audio = sound_tables::CreateLevelAudioManager();

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {1, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    // Starts at the controller's smallest view, so the first frame already has a size within its
    // range.
    camera->orthographicSize = CameraController::MINCAMERASIZE;
    out.camera = cam->AddComponent<CameraController>();

    // A wall behind the car with a floor running back from its foot: the car cannot reverse far,
    // and a car that gets past it anyway drops onto the floor and ends its run.
    GameObject* edge = GameObject::Create("TrailingGround");
    edge->tag = "Ground";
    // This x is also the line ReasonOfCar compares the car with, and it finds the object by the
    // name "TrailingGround"; keep the name and the wall's place at local x = 0 in step with it.
    edge->transform()->localPosition = {-27, -10, -0.1f};
    auto* collider = edge->AddComponent<EdgeCollider2D>();
    // Points are relative to the object. From its starting place the wall runs from (-27, 30) down
    // to (-27, -10), and the floor continues back to (-87, -10).
    collider->SetPoints({{0, 40}, {0, 0}, {-60, 0}});
    out.trailingEdge = edge->AddComponent<ColliderFollower>();
    return out;
}

}  // namespace rov::content
