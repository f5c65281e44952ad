/*
 * Builds the account message window in code: an always active root, a hidden panel with dim layer,
 * emblem, texts and one button, and the two animations that show and hide it. The menu component
 * and the Animator sit on the root, outside the panel they switch on and off. The menu receives
 * references to the parts it fills in, and the button calls back into its ExitGame. The account
 * check is created last, as a child of the root.
 */
#include "online/version_control_window.h"

#include "look/hud_art.h"
#include "look/palette.h"
#include "online/new_player_id_resolver.h"
#include "online/version_control_menu.h"
#include "platform/render/art.h"
#include "platform/ui/ui.h"

namespace rov {
namespace {

// A round amber badge with an exclamation mark, the window's emblem.
Bitmap BadgePicture(int size) {
    // The parts scale with the size. At 150 the radius is 75, so the dark disc of radius 74 leaves
    // a 6 pixel rim around the amber one of radius 68. The bar is 19.5 wide and runs from y 30 to
    // 90; the dot is centred at y 111 with a radius of about 12, which leaves a gap of about 9
    // under the bar.
    Bitmap img(size, size);
    const float r = size * 0.5f;
    const Vector2 c{r, r};
    art::FillCircle(img, c, r - 1, Color::RGB(0x7A3E0C));
    art::FillCircle(img, c, r - 7,
                    Paint::Linear({0, 0}, {0, float(size)}, Color::RGB(0xFFD966), look::kYellow));
    const float w = size * 0.13f;
    art::FillRoundedRect(img, Rect{r - w / 2, size * 0.2f, w, size * 0.4f}, w / 2, Color::RGB(0x3A1F08));
    art::FillCircle(img, {r, size * 0.74f}, w * 0.62f, Color::RGB(0x3A1F08));
    return img;
}

}  // namespace

// The object names matter beyond this function: the root's name is what VersionControlMenu::Find
// looks up, and the animation clips below address the panel and the window by path. Rename them
// only together.
VersionControlMenu* BuildVersionControlWindow(Transform* canvas) {
    RectTransform* root = ui::MakeStretched(canvas, VersionControlMenu::kObjectName);
    RectTransform* panel = ui::MakeStretched(root->transform(), "VersionControlPanel");
    panel->gameObject()->AddComponent<CanvasGroup>();
    // While the message is up nothing behind it reacts: these states stop play.
    Image* dim = ui::MakeImage(panel->transform(), "VersionControlDim", look::kAccountDim, ui::kCenter, {},
                               {4000, 3000});
    // It takes the pointer input that misses the window; the decorative parts further down turn
    // raycastTarget off.
    dim->raycastTarget = true;

    const Vector2 size{1040, 600};
    Image* window = ui::MakeImage(panel->transform(), "VersionControlWindow", look::kDarkWindowTop,
                                  ui::kCenter, {0, -20}, size, 44);
    // The picture is drawn at the window's own size, with the same corner radius of 44 as the
    // plain image.
    window->sprite = ArtSprite("online.accountwindow", [size] {
        return hud_art::Panel(int(size.x), int(size.y), look::kDarkWindowTop, look::kDarkWindowBottom, 44);
    });
    // The flat colour given above stays only when there is no sprite; with one, white keeps the
    // picture's own colours. The badge does the same.
    if (window->sprite) window->color = look::kWhite;
    window->raycastTarget = true;

    Image* badge = ui::MakeImage(window->transform(), "VersionControlBadge", look::kYellow, ui::kTop, {0, 70},
                                 {150, 150}, 75);
    badge->sprite = ArtSprite("online.accountbadge", [] { return BadgePicture(150); });
    if (badge->sprite) badge->color = look::kWhite;
    badge->preserveAspect = true;
    badge->raycastTarget = false;

    Text* title = ui::MakeText(window->transform(), "VersionControlTitle", "", 54, look::kYellow,
                               TextAnchor::MiddleCenter, ui::kTop, {0, -110}, {size.x - 100, 80}, true);
    title->wrap = false;
    title->resizeTextForBestFit = true;
    title->resizeTextMinSize = 36;
    title->resizeTextMaxSize = 54;
    title->shadowColor = look::kBlack.WithAlpha(0.35f);
    title->shadowOffset = {2, -3};
    title->raycastTarget = false;

    Text* info = ui::MakeText(window->transform(), "VersionControlText", "", 38, look::kDarkWindowText,
                              TextAnchor::MiddleCenter, ui::kTop, {0, -170}, {size.x - 120, 230});
    info->wrap = true;
    // The Romanian wordings run longer; they shrink rather than spill onto the button.
    info->resizeTextForBestFit = true;
    info->resizeTextMinSize = 26;
    info->resizeTextMaxSize = 38;
    info->lineSpacing = 1.1f;
    info->raycastTarget = false;

    // The shadow shares this size and sits 7 units lower than the button (53 against 60). Half the
    // height, 55, as corner radius gives both of them fully round ends.
    const Vector2 buttonSize{400, 110};
    Image* buttonShadow =
        ui::MakeImage(window->transform(), "VersionControlButtonShadow", look::kAccountShadow, ui::kBottom,
                      {0, 53}, buttonSize, buttonSize.y / 2);
    buttonShadow->raycastTarget = false;
    Button* button = ui::MakeButton(window->transform(), "VersionControlButton", "QUIT", look::kRed,
                                    ui::kBottom, {0, 60}, buttonSize, look::kWhite, 44);
    if (auto* img = button->gameObject()->GetComponent<Image>()) img->cornerRadius = buttonSize.y / 2;
    Text* label = nullptr;
    // The caption is looked up by name. If it isn't found, label stays null and the menu gets no
    // caption to fill.
    if (Transform* t = button->transform()->Find("VersionControlButtonLabel")) {
        label = t->gameObject()->GetComponent<Text>();
        if (label) {
            label->shadowColor = look::kBlack.WithAlpha(0.3f);
            label->shadowOffset = {2, -3};
        }
    }
    // Hidden until "Awake" switches it on. Only the panel is switched off, since the root carries
    // the components that have to keep running.
    panel->gameObject()->SetActive(false);

    auto* menu = root->gameObject()->AddComponent<VersionControlMenu>();
    menu->info = info;
    menu->title = title;
    menu->buttonLabel = label;
    menu->button = button->gameObject();
    // The listener holds a Ref and tests it, so a click does nothing once the menu is gone.
    Ref<VersionControlMenu> self = menu;
    button->onClick.AddListener([self] {
        if (self) self->ExitGame();
    });

    auto* anim = root->gameObject()->AddComponent<Animator>();
    // The window also opens over a paused clock.
    anim->updateMode = Animator::UpdateMode::UnscaledTime;
    // Switches the panel on at once, fades it in over 0.2 s and lets the window grow from 0.85 to
    // 1.04 before it settles at 1 by 0.28 s. Paths start at the root, where the Animator sits.
    AnimationClip awake;
    awake.Active("VersionControlPanel", {{0.0f, true}})
        .Alpha("VersionControlPanel", {{0.0f, 0.0f}, {0.2f, 1.0f}})
        .Scale("VersionControlPanel/VersionControlWindow",
               {{0.0f, {0.85f, 0.85f}}, {0.2f, {1.04f, 1.04f}}, {0.28f, {1, 1}}}, true);
    awake.length = 0.28f;
    anim->AddState("Awake", awake);
    // The panel is switched off only at 0.2 s, when the fade has reached 0; any earlier would cut
    // the fade short.
    AnimationClip sleep;
    sleep.Alpha("VersionControlPanel", {{0.0f, 1.0f}, {0.2f, 0.0f}})
        .Scale("VersionControlPanel/VersionControlWindow", {{0.0f, {1, 1}}, {0.2f, {0.9f, 0.9f}}}, true)
        .Active("VersionControlPanel", {{0.0f, true}, {0.2f, false}});
    sleep.length = 0.2f;
    anim->AddState("Sleep", sleep);
    menu->animator = anim;

    // The account check runs once the window exists, so a mismatch can be shown at once.
    GameObject::Create("NewPlayerIDResolver", root->transform())->AddComponent<NewPlayerIDResolver>();
    return menu;
}

}  // namespace rov
