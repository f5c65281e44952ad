/*
 * Builds the garage menu screen entirely in code and runs its behaviour afterwards.
 * BuildGarageScene creates the camera and canvas, then the menu row and the panels inside a layout
 * root, and hands their pointers to a GarageMenu component on the canvas. From then on button
 * callbacks change state through that component, and its Update brings the Back button, the eye
 * picture and the language badge in line each frame. Objects are often found again by name, so the
 * name strings tie the builders and the lookups together. Build order matters as well: later
 * siblings are drawn over earlier ones, and callbacks that need GarageMenu are attached only once
 * it exists.
 */
#include "content/garage_scene.h"

#include "content/extras.h"
#include "content/feedback.h"
#include "daily/daily_window.h"

#include <cmath>

#include "content/backgrounds.h"
#include "content/level_scene.h"
#include "content/startup_scene.h"
#include "driving/exit_menu.h"
#include "driving/game_manager.h"
#include "garage/buyable_items.h"
#include "garage/garage_panels.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "garage/menu_icons.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "monetisation/ad_manager.h"
#include "online/debug_only.h"
#include "online/get_connection_manager.h"
#include "online/version_control_window.h"
#include "platform/render/art.h"
#include "platform/render/camera.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "presentation/audio_manager.h"
#include "presentation/privacy_policy.h"
#include "presentation/scene_master.h"
#include "presentation/sound_tables.h"
#include "presentation/translate_manager.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"

namespace rov::content {
namespace {

// CloseTopmost finds the calendar's canvas by this name, so it is taken from the daily window's
// own constant and cannot drift from it.
constexpr const char* kDailyCanvasName = daily_window::kCanvasName;

// The room the garage's rows and panels are laid out for, in reference units.
constexpr float kGarageMinimumWidth = 1920;
// Both minimums go to ScreenInsets in BuildGarageScene. The fixed positions in this code assume at
// least this much room.
constexpr float kGarageMinimumHeight = 1080;
// A panel's height at 16:9 (the garage's height less its margins).
constexpr float kPanelDesignHeight = 1080 - 30 - 130;

// Falls back to English when there is no profile, so callers get a usable language at any time.
std::string Language() {
    NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

// An authored label in both languages.
void Translate(Text* t, const std::string& en, const std::string& ro) {
    // A null text is ignored, which lets callers pass on the result of a lookup unchecked. Both
    // strings stay with the component on the text's own object.
    if (t) t->gameObject()->AddComponent<TranslatableText>(en, ro);
}

// Relies on the label being a child named after the button plus "Label". Renaming a button's
// object before this runs makes the lookup return null, and the label then keeps its default look.
Text* LabelOf(Button* b) {
    Transform* t = b->transform()->Find(b->gameObject()->name + "Label");
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

// A pill button with a soft shadow under it; its label is kept in the profile's language.
Button* MenuButton(Transform* parent, const std::string& name, const std::string& en, const std::string& ro,
                   Color face, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize = 40,
                   bool translate = true) {
    // The shadow is a sibling made before the button, so it is drawn underneath, 7 units lower.
    // Hiding the button does not hide it: code that toggles a pill must also toggle the object
    // named name + "Shadow", as is done for ButtonBack.
    Image* shadow = ui::MakeImage(parent, name + "Shadow", look::kButtonShadow, anchor, pos + Vector2{0, -7},
                                  size, size.y / 2);
    shadow->raycastTarget = false;
    Button* b = ui::MakeButton(parent, name, en, face, anchor, pos, size, look::kWhite, fontSize);
    // Half the height as corner radius gives fully round ends, for example 40 for an 80-unit-high
    // button.
    if (auto* img = b->gameObject()->GetComponent<Image>()) img->cornerRadius = size.y / 2;
    if (Text* t = LabelOf(b)) {
        t->shadowColor = look::kBlack.WithAlpha(0.3f);
        t->shadowOffset = {2, -3};
        if (translate) Translate(t, en, ro);
    }
    return b;
}

// The same with a label from the garage's text table.
Button* GarageButton(Transform* parent, const std::string& name, GarageText text, Color face, Vector2 anchor,
                     Vector2 pos, Vector2 size) {
    // Both languages are read from the table once, at build time; a later language switch works
    // from the strings stored with the label.
    Button* b = MenuButton(parent, name, GarageString(text, "English"), GarageString(text, "Romanian"), face,
                           anchor, pos, size, 36);
    return b;
}

// The sound (speaker) or music (note) switch picture, crossed out when off.
Bitmap SwitchPicture(bool musicIcon, bool on) {
    const int n = 128;
    Bitmap img(n, n);
    // A faint disc 4 pixels off the main one shows at its edge as a soft shadow, so it has to be
    // painted first.
    art::FillCircle(img, {64, 68}, 60, Color(0.08f, 0.12f, 0.22f, 0.25f));
    art::FillCircle(img, {64, 64}, 60,
                    Paint::Linear({0, 4}, {0, 124}, Color::RGB(0x6B7896), Color::RGB(0x434E68)));
    const Color ink = on ? look::kWhite : look::kWhite.WithAlpha(0.55f);
    if (musicIcon) {
        art::FillEllipse(img, {46, 86}, {13, 10}, ink);
        art::FillEllipse(img, {84, 78}, {13, 10}, ink);
        art::DrawLine(img, {57, 86}, {57, 38}, 6, ink);
        art::DrawLine(img, {95, 78}, {95, 30}, 6, ink);
        art::FillPolygon(img, {{54, 36}, {98, 26}, {98, 40}, {54, 50}}, ink);
    } else {
        art::FillPolygon(img, {{30, 52}, {48, 52}, {70, 32}, {70, 96}, {48, 76}, {30, 76}}, ink);
        if (on) {
            for (int k = 0; k < 2; ++k) {
                // Two sound waves of radius 18 and 32 around (70, 64), the middle of the speaker's
                // wide edge. Each arc runs from -45 to 45 degrees as ten straight pieces of 9
                // degrees; 0.01745 turns degrees into radians.
                const float r = 18.0f + 14.0f * float(k);
                for (int a = -45; a < 45; a += 9) {
                    const float a0 = float(a) * 0.01745f, a1 = float(a + 9) * 0.01745f;
                    art::DrawLine(img, {70 + r * std::cos(a0), 64 + r * std::sin(a0)},
                                  {70 + r * std::cos(a1), 64 + r * std::sin(a1)}, 5, ink);
                }
            }
        }
    }
    // Drawn last so that the stroke lies over the symbol.
    if (!on) art::DrawLine(img, {32, 32}, {96, 96}, 9, look::kRed);
    return img;
}

SpriteRef SwitchSprite(bool musicIcon, bool on) {
    // Both flags go into the key, giving four distinct names such as "garage.switch.music.off".
    // Any new input to SwitchPicture has to be added here too, or two different pictures would
    // share a name.
    const std::string key =
        std::string("garage.switch.") + (musicIcon ? "music." : "sound.") + (on ? "on" : "off");
    return ArtSprite(key, [musicIcon, on] { return SwitchPicture(musicIcon, on); });
}

// A caption under a round button of the menu row.
void Caption(Image* button, const std::string& en, const std::string& ro, float width = 112) {
    // The caption is a child of the button and hangs below its bottom edge, so it moves and hides
    // with it. Buttons next to each other in the row stand 120 units apart, so the default width
    // of 112 leaves 8 units between words.
    Text* t = ui::MakeText(button->transform(), button->gameObject()->name + "Caption", en, 22, look::kWhite,
                           TextAnchor::MiddleCenter, ui::kBottom, {0, -30}, {width, 30}, true);
    t->wrap = false;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 14;
    // 20 keeps the row one size in both languages; only the longest Romanian word shrinks.
    t->resizeTextMaxSize = 20;
    t->shadowColor = look::kTitleShadow;
    t->shadowOffset = {1, -2};
    Translate(t, en, ro);
}

// Makes only the plain round disc. BuildGarageScene adds the picture and the SpriteSwap, because
// they depend on the stored preference.
Button* SwitchButton(Transform* parent, const std::string& name, Vector2 pos) {
    Image* img = ui::MakeImage(parent, name, look::kSlateBlue, ui::kTopLeft, pos, {96, 96}, 48);
    img->raycastTarget = true;
    auto* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    return b;
}

// A round picture button of the menu row.
Button* IconButton(Transform* parent, const std::string& name, garage_art::MenuSymbol symbol, Color face,
                   Vector2 anchor, Vector2 pos, float size) {
    Image* img = ui::MakeImage(parent, name, face, anchor, pos, {size, size}, size / 2);
    img->sprite = garage_art::MenuIcon(symbol, face);
    // The face colour is already passed to the icon, so the image's own colour goes to white to
    // avoid tinting the picture a second time.
    img->color = look::kWhite;
    img->raycastTarget = true;
    auto* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    return b;
}

// Expects a button with an Image on the same object, as SwitchButton and IconButton make it;
// Caption uses the result without a null check.
Image* ImageOf(Button* b) {
    return b->gameObject()->GetComponent<Image>();
}

// What the menu row made that the garage menu keeps up to date.
struct MenuRow {
    // Plain pointers are enough because the struct lives only while BuildGarageScene wires things
    // up; what must last is copied into GarageMenu.
    Image* volume = nullptr;
    Image* music = nullptr;
    Image* hideName = nullptr;
    DEBUGONLY* account = nullptr;
    Text* languageBadge = nullptr;
    Button* language = nullptr;
};

// Under the counters, left to right: sound, music, language, privacy, the account label, daily
// rewards, leaderboard, share. Made before the panels, so an open panel covers the row.
MenuRow BuildMenuRow(Transform* c) {
    using garage_art::MenuSymbol;
    MenuRow row;
    // Shared top edge of the row. The 96-unit buttons start at x = 30 in steps of 120, the account
    // pill fills 510 to 894, and the buttons go on from 920.
    constexpr float y = -130;
    Button* volume = SwitchButton(c, "ButtonVolume", {30, y});
    // The audio manager is looked up at each tap instead of being captured, so a tap without one
    // does nothing. The change of picture is a separate listener, added in BuildGarageScene.
    volume->onClick.AddListener([] {
        if (AudioManager* a = AudioManager::instance.get()) a->ToggleVolume();
    });
    Caption(ImageOf(volume), "Sound", "Sunet");
    Button* music = SwitchButton(c, "ButtonMusic", {150, y});
    music->onClick.AddListener([] {
        if (AudioManager* a = AudioManager::instance.get()) a->ToggleMusic();
    });
    Caption(ImageOf(music), "Music", "Muzică");
    row.volume = ImageOf(volume);
    row.music = ImageOf(music);

    // Gets no click handler here: switching goes through GarageMenu, which does not exist yet when
    // the row is built.
    row.language =
        IconButton(c, "ButtonLanguage", MenuSymbol::Language, look::kBlue, ui::kTopLeft, {270, y}, 96);
    Caption(ImageOf(row.language), "Language", "Limba");
    Image* badge = ui::MakeImage(row.language->transform(), "ButtonLanguageBadge", look::kOrange,
                                 ui::kBottomRight, {12, -4}, {52, 32}, 16);
    // The badge overlaps the button's corner, so it must let taps through to the button beneath.
    badge->raycastTarget = false;
    row.languageBadge = ui::MakeText(badge->transform(), "ButtonLanguageCode", "EN", 20, look::kWhite,
                                     TextAnchor::MiddleCenter, ui::kCenter, {}, {52, 32}, true);

    Button* privacy =
        IconButton(c, "ButtonPrivacy", MenuSymbol::Privacy, look::kSlateBlue, ui::kTopLeft, {390, y}, 96);
    // The longest word of the row; the account pill leaves room on its right and both neighbours'
    // words are short, so it may take more than its share.
    Caption(ImageOf(privacy), "Privacy", "Confidențial", 136);
    Ref<PrivacyPolicy> policy = privacy->gameObject()->AddComponent<PrivacyPolicy>();
    // The callback keeps a Ref and tests it, so a tap after the component is gone does nothing.
    // The other component callbacks here follow the same pattern.
    privacy->onClick.AddListener([policy] {
        if (policy) policy->SearchForPrivacy();
    });

    // The account label: who is signed in, the id as stars until the eye shows it.
    Image* card = ui::MakeImage(c, "AccountPanel", look::kSteel.WithAlpha(0.88f), ui::kTopLeft, {510, y},
                                {384, 96}, 48);
    card->raycastTarget = false;
    Image* avatar =
        ui::MakeImage(card->transform(), "AccountAvatar", look::kWhite, ui::kLeft, {8, 0}, {80, 80}, 40);
    avatar->sprite = garage_art::MenuIcon(MenuSymbol::Account, look::kBlue);
    avatar->raycastTarget = false;
    // Shared layout of the two account lines. A line starts at x = 100 and is 196 wide, ending at
    // 296; the eye button begins at 384 - 12 - 72 = 300, so 4 units stay free between them.
    auto line = [&](const std::string& name, int size, Color colour, Vector2 anchor, Vector2 pos, bool bold) {
        Text* t = ui::MakeText(card->transform(), name, "", size, colour, TextAnchor::MiddleLeft, anchor, pos,
                               {196, 38}, bold);
        t->wrap = false;
        t->resizeTextForBestFit = true;
        // Small enough for a 28-character id (or its stars) and the Romanian offline line to stay
        // clear of the eye button.
        t->resizeTextMinSize = 10;
        t->resizeTextMaxSize = size;
        return t;
    };
    Text* accountName = line("AccountName", 28, look::kWhite, ui::kTopLeft, {100, -10}, true);
    Text* accountId = line("AccountId", 24, look::kAccountIdText, ui::kBottomLeft, {100, 10}, false);
    // The component receives both lines to write into. Its hidden flag is read by
    // GarageMenu::Update to choose the eye picture.
    auto* account = card->gameObject()->AddComponent<DEBUGONLY>();
    account->AUTHSTATUS = accountName;
    account->AUTHSTATUS2 = accountId;
    // The shut eye is only the starting picture; GarageMenu::Update sets the one that matches the
    // hidden flag.
    Button* hide = IconButton(card->transform(), "ButtonHideName", MenuSymbol::EyeShut, look::kSlateBlue,
                              ui::kRight, {-12, 0}, 72);
    Ref<DEBUGONLY> accountRef = account;
    hide->onClick.AddListener([accountRef] {
        if (accountRef) accountRef->HideName();
    });
    row.hideName = ImageOf(hide);
    row.account = account;

    // Daily rewards and sharing get their behaviour from the features that own them.
    Button* daily = IconButton(c, "ButtonDaily", MenuSymbol::Daily, look::kRed, ui::kTopLeft, {920, y}, 96);
    Caption(ImageOf(daily), "Daily", "Zilnic");
    Button* board = IconButton(c, "ButtonLeaderboard", MenuSymbol::Leaderboard, look::kGreen, ui::kTopLeft,
                               {1040, y}, 96);
    Caption(ImageOf(board), "Ranks", "Clasament");
    Ref<GetConnectionManager> boards = board->gameObject()->AddComponent<GetConnectionManager>();
    board->onClick.AddListener([boards] {
        if (boards) boards->ShowLeaderboard();
    });
    Button* share =
        IconButton(c, "ButtonShare", MenuSymbol::Share, look::kPurple, ui::kTopLeft, {1160, y}, 96);
    Caption(ImageOf(share), "Share", "Distribuie");
    return row;
}

// Splits the window into two levels. ExitUI stays active and carries ExitMenu and the Animator,
// while only its child ExitPanel is switched on and off. That way the opening clip can activate a
// panel that is still hidden. The clips address the panel by name, so "ExitPanel" must match in
// all of them.
void BuildExitWindow(Transform* canvas) {
    RectTransform* exitUI = ui::MakeStretched(canvas, "ExitUI");
    RectTransform* panel = ui::MakeStretched(exitUI->transform(), "ExitPanel");
    panel->gameObject()->AddComponent<CanvasGroup>();
    // Far larger than the 1920 by 1080 reference, so the dimming reaches past the edges on other
    // screen shapes too.
    Image* dim = ui::MakeImage(panel->transform(), "ExitDim", look::kExitDim, ui::kCenter, {}, {4000, 3000});
    dim->raycastTarget = true;  // nothing behind the window reacts while it is open
    const Vector2 size{820, 480};
    Image* window =
        ui::MakeImage(panel->transform(), "ExitWindow", look::kDarkWindowTop, ui::kCenter, {}, size, 40);
    window->sprite = ArtSprite("garage.exitwindow", [size] {
        return hud_art::Panel(int(size.x), int(size.y), look::kDarkWindowTop, look::kDarkWindowBottom, 40);
    });
    // With a picture the tint must be white to show its gradient; without one the window keeps its
    // flat dark colour and stays readable.
    if (window->sprite) window->color = look::kWhite;
    window->raycastTarget = true;
    Text* title = ui::MakeText(window->transform(), "ExitTitle", "QUIT THE GAME?", 60, look::kWhite,
                               TextAnchor::MiddleCenter, ui::kTop, {0, -90}, {size.x - 80, 90}, true);
    title->wrap = false;
    Translate(title, "QUIT THE GAME?", "IEȘI DIN JOC?");
    Text* note =
        ui::MakeText(window->transform(), "ExitNote", "Your garage is saved.", 34, look::kDarkWindowNote,
                     TextAnchor::MiddleCenter, ui::kTop, {0, -170}, {size.x - 80, 60});
    Translate(note, "Your garage is saved.", "Garajul tău este salvat.");

    auto* menu = exitUI->gameObject()->AddComponent<ExitMenu>();
    Ref<ExitMenu> self = menu;
    MenuButton(window->transform(), "ButtonExitYes", "QUIT", "IEȘIRE", look::kRed, ui::kBottom, {-180, 60},
               {300, 110})
        ->onClick.AddListener([self] {
            if (self) self->ExitGame();
        });
    // CloseTopmost presses this button by name for the back key, so the name and the listener
    // together define how the window is dismissed.
    MenuButton(window->transform(), "ButtonExitNo", "STAY", "RĂMÂI", look::kGreen, ui::kBottom, {180, 60},
               {300, 110})
        ->onClick.AddListener([self] {
            if (self) self->ResumeGame();
        });
    panel->gameObject()->SetActive(false);

    auto* anim = exitUI->gameObject()->AddComponent<Animator>();
    // Unscaled time keeps the window animating even when game time is stopped.
    anim->updateMode = Animator::UpdateMode::UnscaledTime;
    AnimationClip awake;
    // Activates the panel at time 0, then fades it in over 0.18 s while it grows from 0.85 to
    // 1.04, and settles at full size by 0.25 s. The clip length has to reach that last key.
    awake.Active("ExitPanel", {{0.0f, true}})
        .Alpha("ExitPanel", {{0.0f, 0.0f}, {0.18f, 1.0f}})
        .Scale("ExitPanel", {{0.0f, {0.85f, 0.85f}}, {0.18f, {1.04f, 1.04f}}, {0.25f, {1, 1}}}, true);
    awake.length = 0.25f;
    anim->AddState("Awake", awake);
    AnimationClip sleep;
    // The panel is deactivated only at 0.2 s, when the fade has reached zero; an earlier key would
    // cut the animation short.
    sleep.Alpha("ExitPanel", {{0.0f, 1.0f}, {0.2f, 0.0f}})
        .Scale("ExitPanel", {{0.0f, {1, 1}}, {0.2f, {0.9f, 0.9f}}}, true)
        .Active("ExitPanel", {{0.0f, true}, {0.2f, false}});
    sleep.length = 0.2f;
    anim->AddState("Sleep", sleep);
    menu->animator = anim;
}

}  // namespace

// Needs a SceneMaster in the current scene; BuildGarageScene puts one on the canvas. Without one
// it logs a warning and returns false, otherwise the result is that of the switcher.
bool LoadSelectedLevel() {
    SceneMaster* master = FindObjectOfType<SceneMaster>();
    if (!master) {
        Log::Warning("no scene switcher in this scene; the level does not start");
        return false;
    }
    return master->LoadSelectedLevel();
}

// Closes the other panels before showing the chosen one, so at most one is open. Any value other
// than Characters or Levels means the shop. If the chosen panel is missing, the others are still
// closed.
void GarageMenu::Open(Panel panel) {
    GameObject* target = panel == Panel::Characters ? characterPanel.get()
                         : panel == Panel::Levels   ? levelPanel.get()
                                                    : shopPanel.get();
    for (GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p && p != target) p->SetActive(false);
    if (target) target->SetActive(true);
}

// Affects only the three panels; the windows on the canvas, such as the god-mode offer, stay as
// they are.
void GarageMenu::CloseAll() {
    for (GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p) p->SetActive(false);
}

// Looks at each panel's own active flag, not at whether its parents are shown.
bool GarageMenu::AnyOpen() const {
    for (const GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p && p->activeSelf()) return true;
    return false;
}

// Any language other than Romanian gets the English text.
std::string GarageMenu::PlayHintText(const std::string& language) {
    if (language == TranslateManager::kRomanian) return "Cumpără întâi un vehicul: atinge-i prețul";
    return "Buy a vehicle first: tap its price";
}

void GarageMenu::Play() {
    // Vehicle 0 means nothing is selected to drive, so the run is held back and the hint shown.
    // Without a selector manager the check is skipped and loading goes ahead.
    const SelectorManager* sel = SelectorManager::instance.get();
    if (sel && sel->vehicleID == 0) {
        if (GameObject* hint = playHint.get()) {
            hint->SetActive(true);
            // The hint has no TranslatableText, so its wording is set for the current language
            // each time it is shown.
            if (Transform* t = hint->transform()->Find("PlayHintText"))
                if (auto* text = t->gameObject()->GetComponent<Text>()) text->text = PlayHintText(Language());
            // Each further tap starts the three seconds again; Update counts them down and hides
            // the hint.
            hintLeft = 3.0f;
        }
        return;
    }
    LoadSelectedLevel();
}

namespace {
// Presses a shown, usable button as a tap would.
bool PressIfShown(const char* name) {
    // Runs the button's own listeners, so closing by key does exactly what a tap does. A missing
    // or non-interactable button returns false, and CloseTopmost moves on to the next name.
    GameObject* go = GameObject::Find(name);
    if (!go) return false;
    auto* b = go->GetComponent<Button>();
    if (!b || !b->IsInteractable()) return false;
    b->onClick.Invoke();
    return true;
}
}  // namespace

// Closes one thing per call and returns true, or returns false when there was nothing to close.
// For example, with the god-mode offer open over the shop, the first call cancels the offer, the
// second closes the panel and the third returns false. The order of names is the order of closing,
// and a renamed button silently drops out of it.
bool GarageMenu::CloseTopmost() {
    // Windows first, topmost first: the reward card over the daily calendar, the calendar, the
    // god-mode offer, the quit question; then a purchase waiting for its second tap; then a panel.
    for (const char* name : {"ButtonCloseReward", "ButtonCloseDaily", "ButtonDailyOk", "BuyGodWindowCancel",
                             "ButtonExitNo", "BuyCancel", "UpgradeCancel", "BuyCoinCancel"})
        if (PressIfShown(name)) return true;
    // Reached when none of the buttons above could be pressed: if the calendar's canvas is still
    // found, it is switched off directly.
    if (GameObject* daily = GameObject::Find(kDailyCanvasName)) {
        daily->SetActive(false);
        return true;
    }
    GarageMenu* menu = FindObjectOfType<GarageMenu>();
    // While the opening overlay is active the panels are left alone and the call returns false. An
    // overlay that no longer exists does not block anything.
    if (menu && menu->AnyOpen() && !(menu->overlay && menu->overlay->activeSelf())) {
        menu->CloseAll();
        return true;
    }
    return false;
}

// Derives what is shown from the current state every frame, so code that opens or closes a panel
// need not tell the Back button about it.
void GarageMenu::Update() {
    if (hintLeft > 0) {
        // Counts real time, so the hint also disappears while game time is stopped. Once the value
        // is at or below zero this block is skipped until Play sets it again.
        hintLeft -= Time::unscaledDeltaTime;
        if (hintLeft <= 0 && playHint) playHint->SetActive(false);
    }
    const bool overlayUp = overlay && overlay->activeSelf();
    const bool showBack = AnyOpen() && !overlayUp;
    // Button and shadow are separate siblings, so both are switched, and only when their state
    // differs from the wanted one.
    if (backButton && backButton->activeSelf() != showBack) backButton->SetActive(showBack);
    if (backShadow && backShadow->activeSelf() != showBack) backShadow->SetActive(showBack);
    // Without pictures the eye button is left as it was built. Otherwise index 1, the shut eye,
    // stands for a hidden name and index 0 for a visible one.
    if (hideNameImage && hideNameSprites[0]) {
        hideNameImage->sprite = hideNameSprites[account && account->hidden ? 1 : 0];
        hideNameImage->color = look::kWhite;
    }
    if (languageBadge) languageBadge->text = Language() == TranslateManager::kRomanian ? "RO" : "EN";
}

void GarageMenu::SwitchLanguage() {
    // Texts are redone only when the change reports success; otherwise the labels keep their
    // language. The badge needs no call here because Update rewrites it.
    if (!translator) return;
    if (translator->ChangeLanguage(TranslateManager::OtherLanguage(Language()))) translator->translateTexts();
}

void BuildGarageScene() {
    // Must come first: the next line already uses the selector manager's instance.
    EnsureLongLivedObjects();
    if (auto* sel = SelectorManager::instance.get()) sel->vehicleCount = GarageSkinCounts();
    // The driver panel shows the day's luck the game manager drew.
    if (!GenerateCharInfo::todaysLuck) {
        // Installed only when no source is set, so an existing one is kept. It captures nothing
        // and asks for the game manager at each call, giving an empty table when there is none.
        GenerateCharInfo::todaysLuck = [] {
            GameManager* gm = GameManager::instance.get();
            return gm ? gm->luck : luck::Table{};
        };
    }

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {0, 0, -10};
    cam->AddComponent<Camera>();
    BuildBackground(1);
    sound_tables::CreateMusicManager();

    Canvas* canvas = ui::CreateCanvas("GarageCanvas", 0);
    Transform* c = canvas->transform();
    auto* translator = canvas->gameObject()->AddComponent<TranslateManager>();
    // The free function LoadSelectedLevel finds this component by type; without it PLAY could not
    // start a level.
    canvas->gameObject()->AddComponent<SceneMaster>();
    // The garage itself lies above the banner while one is shown, and shrinks evenly on screens
    // too narrow or too short for it; full-screen windows stay on the canvas and cover the banner.
    RectTransform* layoutRoot = ui::MakeStretched(c, "GarageLayout");
    auto* insets = layoutRoot->gameObject()->AddComponent<ScreenInsets>();
    // Passed as a function instead of a number because the banner can appear or vanish after the
    // scene is built. No ad manager counts as no banner.
    insets->bottom = [] {
        const AdManager* ads = AdManager::instance.get();
        return ads ? ads->BannerHeightPixels() : 0.0f;
    };
    insets->minimumSize = {kGarageMinimumWidth, kGarageMinimumHeight};
    Transform* g = layoutRoot->transform();
    MenuRow row = BuildMenuRow(g);

    GarageWidgets w = BuildGarageWidgets(g);
    // Moves the offer out of the inset, shrinking layout so that it can fill the screen. Later
    // lookups must therefore search under the canvas c, not under g.
    if (Transform* god = g->Find("BuyGodWindow")) god->SetParent(c, false);
    // On screens taller than 16:9 (for their width) the panels grow taller; what they hold keeps
    // to their middle instead of sinking to the bottom edge. At 16:9 nothing moves.
    for (GameObject* panel : {w.characterPanel.get(), w.levelPanel.get(), w.shopPanel.get()}) {
        if (!panel) continue;
        for (Transform* child : panel->transform()->children()) {
            auto* rt = child->gameObject()->GetComponent<RectTransform>();
            // Only children pinned to the bottom edge at a single horizontal point are moved.
            // Those stretched across the width or anchored at another height keep their anchors.
            if (!rt || rt->anchorMin.x != rt->anchorMax.x || rt->anchorMin.y != 0.0f ||
                rt->anchorMax.y != 0.0f)
                continue;
            // Moving the anchor up to the middle is offset by half the design height, 920 / 2 =
            // 460. A child at y = 40 becomes -420: in a 920-unit panel it still sits at 460 - 420
            // = 40, while in a 1100-unit panel it sits at 550 - 420 = 130.
            rt->anchorMin.y = rt->anchorMax.y = 0.5f;
            rt->anchoredPosition.y -= kPanelDesignHeight / 2;
        }
    }
    auto* menu = canvas->gameObject()->AddComponent<GarageMenu>();
    menu->translator = translator;
    menu->volumeImage = row.volume;
    menu->musicImage = row.music;
    for (bool on : {true, false}) {
        // Index 0 is the "on" picture and index 1 the "off" one, matching preferences where 1
        // means off.
        menu->volumeSprites[on ? 0 : 1] = SwitchSprite(false, on);
        menu->musicSprites[on ? 0 : 1] = SwitchSprite(true, on);
    }
    // The switches' pictures follow their preferences ("Volume"/"Music" 1 = off). Without
    // pictures (no renderer) they stay plain discs.
    for (bool musicSwitch : {false, true}) {
        Image* img = musicSwitch ? row.music : row.volume;
        auto* swap = img->gameObject()->AddComponent<SpriteSwap>();
        swap->target = img;
        swap->nickname = musicSwitch ? AudioManager::kMusicKey : AudioManager::kVolumeKey;
        // The order must stay on, then off, because the stored preference value counts 1 as off.
        swap->sprites = {SwitchSprite(musicSwitch, true), SwitchSprite(musicSwitch, false)};
        // White only when a picture exists; otherwise the disc keeps its slate colour and stays
        // visible.
        if (swap->sprites[0]) img->color = look::kWhite;
        Ref<SpriteSwap> ref = swap;
        if (auto* b = img->gameObject()->GetComponent<Button>())
            b->onClick.AddListener([ref] {
                if (ref) ref->SwapSprite();
            });
    }
    menu->hideNameImage = row.hideName;
    menu->account = row.account;
    // The order matches the index computed in GarageMenu::Update: 0 for a visible name, 1 for a
    // hidden one.
    menu->hideNameSprites[0] = garage_art::MenuIcon(garage_art::MenuSymbol::EyeOpen, look::kSlateBlue);
    menu->hideNameSprites[1] = garage_art::MenuIcon(garage_art::MenuSymbol::EyeShut, look::kSlateBlue);
    menu->languageBadge = row.languageBadge;
    menu->characterPanel = w.characterPanel;
    menu->levelPanel = w.levelPanel;
    menu->shopPanel = w.shopPanel;
    Ref<GarageMenu> self = menu;
    // Completes the button from BuildMenuRow, now that there is a menu for the callback to hold.
    row.language->onClick.AddListener([self] {
        if (self) self->SwitchLanguage();
    });

    // Top bar, right of the counters: the panels.
    GarageButton(g, "ButtonCharacters", GarageText::Drivers, look::kOrange, ui::kTopRight, {-510, -30},
                 {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Characters);
        });
    // The three top buttons are 230 wide and 245 apart, measured from the right edge, which leaves
    // gaps of 15 units.
    GarageButton(g, "ButtonLevels", GarageText::Levels, look::kBlue, ui::kTopRight, {-265, -30}, {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Levels);
        });
    GarageButton(g, "ButtonShop", GarageText::Shop, look::kPurple, ui::kTopRight, {-20, -30}, {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Shop);
        });
    // Bottom right, under the tuning panel: start the run.
    Button* play = MenuButton(g, "ButtonPlay", "PLAY", "JOACĂ", look::kGreen, ui::kBottomRight, {-30, 40},
                              {590, 150}, 64);
    play->onClick.AddListener([self] {
        if (self) self->Play();
    });
    {
        // Why PLAY did nothing: a note just above it for a few seconds.
        Image* hint =
            ui::MakeImage(g, "PlayHint", look::kPlayHint, ui::kBottomRight, {-30, 200}, {590, 76}, 38);
        // The note must not take taps. It starts at y = 200, 10 units above the PLAY button, which
        // spans 40 to 190.
        hint->raycastTarget = false;
        Text* t = ui::MakeText(hint->transform(), "PlayHintText", GarageMenu::PlayHintText("English"), 30,
                               look::kWhite, TextAnchor::MiddleCenter, ui::kCenter, {}, {550, 64}, true);
        t->wrap = false;
        t->resizeTextForBestFit = true;
        t->resizeTextMinSize = 18;
        t->resizeTextMaxSize = 30;
        hint->gameObject()->SetActive(false);
        menu->playHint = hint->gameObject();
    }

    // Closes whichever panel is open; sits in the panels' title row.
    Button* back = MenuButton(g, "ButtonBack", "BACK", "ÎNAPOI", look::kSlateBlue, ui::kTopRight, {-70, -160},
                              {240, 80}, 36);
    back->onClick.AddListener([self] {
        if (self) self->CloseAll();
    });
    menu->backButton = back->gameObject();
    // The shadow is found by the name MenuButton gave it and kept for Update, which has to switch
    // it together with the button.
    if (Transform* shadow = g->Find("ButtonBackShadow")) {
        menu->backShadow = shadow->gameObject();
        shadow->gameObject()->SetActive(false);
    }
    back->gameObject()->SetActive(false);
    // Brings the offer in front of the garage layout. This happens before the exit window is
    // built, so that window, added later to the same canvas, is drawn over the offer.
    for (const char* above : {"BuyGodWindow"})
        if (Transform* t = c->Find(above)) t->SetAsLastSibling();

    BuildExitWindow(c);
    BuildVersionControlWindow(c);
    AddPurchaseCelebration(c);
    // The handler captures nothing, and CloseTopmost looks everything up anew, so it does not
    // depend on this particular menu still existing.
    GameManager::backKeyHandler = [] { return GarageMenu::CloseTopmost(); };
    // The god-mode counter offers more god time.
    if (Transform* god = g->Find("Counters/GodCounter")) {
        auto* img = god->gameObject()->GetComponent<Image>();
        auto* b = god->gameObject()->AddComponent<Button>();
        if (img) {
            // A counter normally only displays a value; as a button its image has to accept taps.
            img->raycastTarget = true;
            b->targetGraphic = img;
        }
        Ref<GameObject> window;
        // Searched under the canvas because the window was moved there above. If it is not found,
        // the Ref stays empty and a tap does nothing.
        if (Transform* w = c->Find("BuyGodWindow")) window = w->gameObject();
        b->onClick.AddListener([window] {
            if (window) window->SetActive(true);
        });
    }

    // The opening overlay covers the garage while it settles, then the game manager removes it.
    RectTransform* overlay = BuildTitleCard(c, "OverlayBossPanel");
    overlay->gameObject()->AddComponent<OverlayBoss>();
    // While this object is active, Update hides the Back button and CloseTopmost does not close
    // panels.
    menu->overlay = overlay->gameObject();

    // Called last, when the whole tree under the canvas exists, including ButtonDaily and
    // ButtonShare, which have no listener so far.
    AddGarageExtras(c);
}

}  // namespace rov::content
