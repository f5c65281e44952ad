#include "content/garage_scene.h"

#include "content/extras.h"

#include <cmath>

#include "content/backgrounds.h"
#include "content/level_hud_art.h"
#include "content/level_scene.h"
#include "content/startup_scene.h"
#include "driving/exit_menu.h"
#include "driving/game_manager.h"
#include "garage/garage_panels.h"
#include "garage/garage_texts.h"
#include "garage/info_panels.h"
#include "platform/render/art.h"
#include "platform/render/camera.h"
#include "platform/ui/animator.h"
#include "platform/ui/ui.h"
#include "presentation/audio_manager.h"
#include "presentation/sound_tables.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"

namespace rov::content {
namespace {

constexpr Color kWhite = Color::RGB(0xFFFFFF);
constexpr Color kGreen = Color::RGB(0x2BB673);
constexpr Color kBlue = Color::RGB(0x3D7BFD);
constexpr Color kOrange = Color::RGB(0xF08A24);
constexpr Color kPurple = Color::RGB(0x7B4FD6);
constexpr Color kSlate = Color::RGB(0x56627D);
constexpr Color kRed = Color::RGB(0xE63946);
constexpr Color kShadow = Color(0.08f, 0.12f, 0.22f, 0.22f);

std::string Language() {
    NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

Text* LabelOf(Button* b) {
    Transform* t = b->transform()->Find(b->gameObject()->name + "Label");
    return t ? t->gameObject()->GetComponent<Text>() : nullptr;
}

// A pill button with a soft shadow under it; its label is kept in the profile's language.
Button* MenuButton(Transform* parent, const std::string& name, const std::string& en, const std::string& ro,
                   Color face, Vector2 anchor, Vector2 pos, Vector2 size, int fontSize = 40, bool translate = true) {
    Image* shadow = ui::MakeImage(parent, name + "Shadow", kShadow, anchor, pos + Vector2{0, -7}, size, size.y / 2);
    shadow->raycastTarget = false;
    Button* b = ui::MakeButton(parent, name, en, face, anchor, pos, size, kWhite, fontSize);
    if (auto* img = b->gameObject()->GetComponent<Image>()) img->cornerRadius = size.y / 2;
    if (Text* t = LabelOf(b)) {
        t->shadowColor = Color(0, 0, 0, 0.3f);
        t->shadowOffset = {2, -3};
        if (translate) t->gameObject()->AddComponent<MenuText>(en, ro);
    }
    return b;
}

// The same with a label from the garage's text table.
Button* GarageButton(Transform* parent, const std::string& name, GarageText text, Color face, Vector2 anchor,
                     Vector2 pos, Vector2 size) {
    Button* b = MenuButton(parent, name, GarageString(text, "English"), GarageString(text, "Romanian"), face, anchor,
                           pos, size, 36);
    return b;
}

// The sound (speaker) or music (note) switch picture, crossed out when off.
Bitmap SwitchPicture(bool musicIcon, bool on) {
    const int n = 128;
    Bitmap img(n, n);
    art::FillCircle(img, {64, 68}, 60, Color(0.08f, 0.12f, 0.22f, 0.25f));
    art::FillCircle(img, {64, 64}, 60, Paint::Linear({0, 4}, {0, 124}, Color::RGB(0x6B7896), Color::RGB(0x434E68)));
    const Color ink = on ? kWhite : Color(1, 1, 1, 0.55f);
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
                const float r = 18.0f + 14.0f * float(k);
                for (int a = -45; a < 45; a += 9) {
                    const float a0 = float(a) * 0.01745f, a1 = float(a + 9) * 0.01745f;
                    art::DrawLine(img, {70 + r * std::cos(a0), 64 + r * std::sin(a0)},
                                  {70 + r * std::cos(a1), 64 + r * std::sin(a1)}, 5, ink);
                }
            }
        }
    }
    if (!on) art::DrawLine(img, {32, 32}, {96, 96}, 9, kRed);
    return img;
}

SpriteRef SwitchSprite(bool musicIcon, bool on) {
    const std::string key = std::string("garage.switch.") + (musicIcon ? "music." : "sound.") + (on ? "on" : "off");
    return ArtSprite(key, [musicIcon, on] { return SwitchPicture(musicIcon, on); });
}

Button* SwitchButton(Transform* parent, const std::string& name, Vector2 pos) {
    Image* img = ui::MakeImage(parent, name, kSlate, ui::kTopLeft, pos, {96, 96}, 48);
    img->raycastTarget = true;
    auto* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    return b;
}

void BuildExitWindow(Transform* canvas) {
    RectTransform* exitUI = ui::MakeStretched(canvas, "ExitUI");
    RectTransform* panel = ui::MakeStretched(exitUI->transform(), "ExitPanel");
    panel->gameObject()->AddComponent<CanvasGroup>();
    Image* dim = ui::MakeImage(panel->transform(), "ExitDim", Color(0.05f, 0.06f, 0.1f, 0.6f), ui::kCenter, {},
                               {4000, 3000});
    dim->raycastTarget = true;  // nothing behind the window reacts while it is open
    const Vector2 size{820, 480};
    Image* window = ui::MakeImage(panel->transform(), "ExitWindow", Color::RGB(0x3E4A66), ui::kCenter, {}, size, 40);
    window->sprite = ArtSprite("garage.exitwindow", [size] {
        return hud_art::Panel(int(size.x), int(size.y), Color::RGB(0x3E4A66), Color::RGB(0x232A3B), 40);
    });
    if (window->sprite) window->color = kWhite;
    window->raycastTarget = true;
    Text* title = ui::MakeText(window->transform(), "ExitTitle", "QUIT THE GAME?", 60, kWhite,
                               TextAnchor::MiddleCenter, ui::kTop, {0, -90}, {size.x - 80, 90}, true);
    title->wrap = false;
    title->gameObject()->AddComponent<MenuText>("QUIT THE GAME?", "IEȘI DIN JOC?");
    Text* note = ui::MakeText(window->transform(), "ExitNote", "Your garage is saved.", 34, Color::RGB(0xC9D3E3),
                              TextAnchor::MiddleCenter, ui::kTop, {0, -170}, {size.x - 80, 60});
    note->gameObject()->AddComponent<MenuText>("Your garage is saved.", "Garajul tău este salvat.");

    auto* menu = exitUI->gameObject()->AddComponent<ExitMenu>();
    Ref<ExitMenu> self = menu;
    MenuButton(window->transform(), "ButtonExitYes", "QUIT", "IEȘIRE", kRed, ui::kBottom, {-180, 60}, {300, 110})
        ->onClick.AddListener([self] {
            if (self) self->ExitGame();
        });
    MenuButton(window->transform(), "ButtonExitNo", "STAY", "RĂMÂI", kGreen, ui::kBottom, {180, 60}, {300, 110})
        ->onClick.AddListener([self] {
            if (self) self->ResumeGame();
        });
    panel->gameObject()->SetActive(false);

    auto* anim = exitUI->gameObject()->AddComponent<Animator>();
    anim->updateMode = Animator::UpdateMode::UnscaledTime;
    AnimationClip awake;
    awake.Active("ExitPanel", {{0.0f, true}})
        .Alpha("ExitPanel", {{0.0f, 0.0f}, {0.18f, 1.0f}})
        .Scale("ExitPanel", {{0.0f, {0.85f, 0.85f}}, {0.18f, {1.04f, 1.04f}}, {0.25f, {1, 1}}}, true);
    awake.length = 0.25f;
    anim->AddState("Awake", awake);
    AnimationClip sleep;
    sleep.Alpha("ExitPanel", {{0.0f, 1.0f}, {0.2f, 0.0f}})
        .Scale("ExitPanel", {{0.0f, {1, 1}}, {0.2f, {0.9f, 0.9f}}}, true)
        .Active("ExitPanel", {{0.0f, true}, {0.2f, false}});
    sleep.length = 0.2f;
    anim->AddState("Sleep", sleep);
    menu->animator = anim;
}

}  // namespace

bool LoadSelectedLevel() {
    const SelectorManager* sel = SelectorManager::instance.get();
    if (!sel || sel->vehicleID == 0 || sel->characterID == 0 || sel->levelID == 0) return false;
    Time::timeScale = 1.0f;
    return SceneManager::LoadScene(sel->levelID + 1);
}

void GarageMenu::Open(Panel panel) {
    GameObject* target = panel == Panel::Characters ? characterPanel.get()
                         : panel == Panel::Levels   ? levelPanel.get()
                                                    : shopPanel.get();
    for (GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p && p != target) p->SetActive(false);
    if (target) target->SetActive(true);
}

void GarageMenu::CloseAll() {
    for (GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p) p->SetActive(false);
}

bool GarageMenu::AnyOpen() const {
    for (const GameObject* p : {characterPanel.get(), levelPanel.get(), shopPanel.get()})
        if (p && p->activeSelf()) return true;
    return false;
}

void GarageMenu::Update() {
    const bool overlayUp = overlay && overlay->activeSelf();
    const bool showBack = AnyOpen() && !overlayUp;
    if (backButton && backButton->activeSelf() != showBack) backButton->SetActive(showBack);
    // Without pictures (no renderer) the switches stay plain discs.
    if (volumeImage && volumeSprites[0]) {
        volumeImage->sprite = volumeSprites[AudioManager::EffectsOn() ? 0 : 1];
        volumeImage->color = kWhite;
    }
    if (musicImage && musicSprites[0]) {
        musicImage->sprite = musicSprites[AudioManager::MusicOn() ? 0 : 1];
        musicImage->color = kWhite;
    }
}

void MenuText::Update() {
    if (Language() != applied_) Apply();
}

void MenuText::Apply() {
    applied_ = Language();
    if (auto* t = gameObject()->GetComponent<Text>()) t->text = applied_ == "Romanian" ? romanian : english;
}

void BuildGarageScene() {
    EnsureLongLivedObjects();
    if (auto* sel = SelectorManager::instance.get()) sel->vehicleCount = GarageSkinCounts();
    // The driver panel shows the day's luck the game manager drew.
    if (!GenerateCharInfo::todaysLuck) {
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
    // Under the counters: the sound and music switches, pictures that follow their state
    // (made first, so the panels cover them).
    Button* volume = SwitchButton(c, "ButtonVolume", {30, -130});
    volume->onClick.AddListener([] {
        if (AudioManager* a = AudioManager::instance.get()) a->ToggleVolume();
    });
    Button* music = SwitchButton(c, "ButtonMusic", {140, -130});
    music->onClick.AddListener([] {
        if (AudioManager* a = AudioManager::instance.get()) a->ToggleMusic();
    });
    Image* volumeImage = volume->gameObject()->GetComponent<Image>();
    Image* musicImage = music->gameObject()->GetComponent<Image>();

    GarageWidgets w = BuildGarageWidgets(c);
    auto* menu = canvas->gameObject()->AddComponent<GarageMenu>();
    menu->volumeImage = volumeImage;
    menu->musicImage = musicImage;
    for (bool on : {true, false}) {
        menu->volumeSprites[on ? 0 : 1] = SwitchSprite(false, on);
        menu->musicSprites[on ? 0 : 1] = SwitchSprite(true, on);
    }
    menu->characterPanel = w.characterPanel;
    menu->levelPanel = w.levelPanel;
    menu->shopPanel = w.shopPanel;
    Ref<GarageMenu> self = menu;

    // Top bar, right of the counters: the panels.
    GarageButton(c, "ButtonCharacters", GarageText::Drivers, kOrange, ui::kTopRight, {-510, -30}, {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Characters);
        });
    GarageButton(c, "ButtonLevels", GarageText::Levels, kBlue, ui::kTopRight, {-265, -30}, {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Levels);
        });
    GarageButton(c, "ButtonShop", GarageText::Shop, kPurple, ui::kTopRight, {-20, -30}, {230, 80})
        ->onClick.AddListener([self] {
            if (self) self->Open(GarageMenu::Panel::Shop);
        });
    // Bottom right, under the tuning panel: start the run.
    Button* play = MenuButton(c, "ButtonPlay", "PLAY", "JOACĂ", kGreen, ui::kBottomRight, {-30, 40}, {590, 150}, 64);
    play->onClick.AddListener([] { LoadSelectedLevel(); });

    // Closes whichever panel is open; sits in the panels' title row.
    Button* back = MenuButton(c, "ButtonBack", "BACK", "ÎNAPOI", kSlate, ui::kTopRight, {-70, -160}, {240, 80}, 36);
    back->onClick.AddListener([self] {
        if (self) self->CloseAll();
    });
    menu->backButton = back->gameObject();
    back->gameObject()->SetActive(false);
    for (const char* above : {"BuyGodWindow"})
        if (Transform* t = c->Find(above)) t->SetAsLastSibling();

    BuildExitWindow(c);

    // The opening overlay covers the garage while it settles, then the game manager removes it.
    RectTransform* overlay = BuildTitleCard(c, "OverlayBossPanel");
    overlay->gameObject()->AddComponent<OverlayBoss>();
    menu->overlay = overlay->gameObject();

    AddGarageExtras(c);
}

}  // namespace rov::content
