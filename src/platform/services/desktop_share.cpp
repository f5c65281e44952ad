/*
 * Copies a share request to the clipboard and shows it on a sheet that one full-screen button
 * closes. Share works in a fixed order: clipboard, canvas, sheet, focus, so the focus is taken
 * only once a sheet has been built. The sheet reference tells whether one is up, and holdsFocus
 * whether the focus still has to be returned. Both live in a shared State, which the close
 * listener holds only weakly.
 */
#include "platform/services/desktop_share.h"

#include <SDL2/SDL.h>

#include <utility>

#include "platform/services/desktop_overlay.h"

namespace rov {

namespace {

using namespace desktop;

constexpr Color kDone = Color::RGB(0x1E9E63);

bool SdlClipboard(const std::string& text) {
    // SDL's clipboard calls need the video subsystem, so a run without a window is turned away
    // here with an info line instead of an SDL error.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Info("share: no video subsystem, the clipboard is not available");
        return false;
    }
    // SDL returns 0 for success here and a negative number for failure.
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning("share: cannot set the clipboard: {}", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace

struct DesktopShareService::State {
    DesktopShareSettings settings;
    // Main thread only.
    Ref<Canvas> canvas;
    Ref<GameObject> sheet;
    // The focus was taken by a sheet and not given back yet (also when the sheet went away with
    // its engine).
    bool holdsFocus = false;

    void GiveFocusBack() {
        // Several paths may call this for the same sheet. The flag makes the later calls do
        // nothing, and clearing it before SetFocus keeps a call made from inside SetFocus from
        // repeating it.
        if (!holdsFocus) return;
        holdsFocus = false;
        Application::SetFocus(true);
    }
};

DesktopShareService::DesktopShareService(DesktopShareSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

DesktopShareService::~DesktopShareService() {
    Remove(state_->sheet.get());
    state_->GiveFocusBack();
}

bool DesktopShareService::IsSheetOpen() const {
    return static_cast<bool>(state_->sheet);
}

std::string DesktopShareService::ClipboardText(const ShareRequest& r) {
    // A line break is added only between two non-empty parts: "Hi" and "Look" give "Hi\nLook",
    // while "Look" alone stays "Look".
    if (r.subject.empty()) return r.text;
    if (r.text.empty()) return r.subject;
    return r.subject + "\n" + r.text;
}

bool DesktopShareService::Share(const ShareRequest& request) {
    if (state_->sheet) {
        Log::Info("share: a share sheet is already open");
        return false;
    }
    // The flag can still be set here when the earlier sheet vanished without its close listener
    // running. Returning that focus first keeps every taking paired with one giving back.
    state_->GiveFocusBack();
    const auto& setClipboard = state_->settings.setClipboard;
    // The copy comes before the canvas check, so the text may be on the clipboard even when Share
    // returns false for want of a screen. A failed copy does not stop the sheet; it only changes
    // the note and its colour.
    bool copied = setClipboard ? setClipboard(ClipboardText(request)) : SdlClipboard(ClipboardText(request));

    Canvas* canvas = EnsureCanvas(state_->canvas, "ShareCanvas", kShareOrder);
    if (!canvas) {
        Log::Warning("share: no screen to show the share sheet on");
        return false;
    }

    RectTransform* root = ui::MakeStretched(canvas->transform(), "ShareSheet");
    Image* dim = root->gameObject()->AddComponent<Image>(style::kDim);
    Button* closer = root->gameObject()->AddComponent<Button>();
    closer->targetGraphic = dim;
    // The button's graphic is the full-screen dim, which would otherwise change its look with each
    // hover and press.
    closer->transition = Selectable::Transition::None;
    state_->sheet = root->gameObject();

    // A sheet rising from the bottom edge; its lower rounded corners sit below the screen.
    Vector2 size{1200, 520};
    // The offset of -40 puts the lowest 40 of the card's 520 units under the screen edge, so 480
    // stay in view.
    Image* card = Card(root->transform(), "ShareCard", ui::kBottom, {0, -40}, size, 40);
    Transform* c = card->transform();
    ui::MakeImage(c, "ShareHandle", style::kLine, ui::kTop, {0, -22}, {120, 10}, 5)->raycastTarget = false;
    std::string title = request.chooserTitle.empty() ? std::string("Share") : request.chooserTitle;
    ui::MakeText(c, "ShareTitle", title, 40, style::kInk, TextAnchor::MiddleLeft, ui::kTopLeft, {64, -52},
                 {size.x - 128, 60}, true);
    ui::MakeImage(c, "ShareRule", style::kLine, ui::kTop, {0, -124}, {size.x - 128, 2})->raycastTarget =
        false;
    Text* subject = ui::MakeText(c, "ShareSubject", request.subject, 34, style::kInk, TextAnchor::MiddleLeft,
                                 ui::kTopLeft, {64, -142}, {size.x - 128, 50}, true);
    subject->resizeTextForBestFit = true;
    subject->resizeTextMaxSize = 34;
    Text* message = ui::MakeText(c, "ShareMessage", request.text, 30, style::kMuted, TextAnchor::UpperLeft,
                                 ui::kTopLeft, {64, -202}, {size.x - 128, 130});
    message->resizeTextForBestFit = true;
    message->resizeTextMinSize = 16;
    message->resizeTextMaxSize = 30;

    Color noteColor = copied ? kDone : style::kMuted;
    Image* pill = ui::MakeImage(c, "ShareClipboardPill", noteColor.WithAlpha(0.12f), ui::kTopLeft, {64, -352},
                                {420, 56}, 28);
    pill->raycastTarget = false;
    ui::MakeText(pill->transform(), "ShareClipboardNote",
                 copied ? "Copied to clipboard" : "Clipboard unavailable", 26, noteColor,
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {400, 56}, true);
    ui::MakeText(c, "ShareHint", "Tap anywhere to close", 24, style::kMuted, TextAnchor::MiddleRight,
                 ui::kTopRight, {-64, -352}, {500, 56});

    // A strong pointer in the listener would keep State alive for as long as the button exists,
    // even after the service is destroyed.
    std::weak_ptr<State> weak = state_;
    closer->onClick.AddListener([weak] {
        auto s = weak.lock();
        if (!s || !s->sheet) return;
        Remove(s->sheet.get());
        // Cleared before the focus returns: the caller learns of the closing through the focus
        // change and may call Share from there, which must not find the old sheet.
        s->sheet = nullptr;
        s->GiveFocusBack();
    });
    // The sheet has the focus now, as a phone's share sheet would.
    state_->holdsFocus = true;
    Application::SetFocus(false);
    return true;
}

}  // namespace rov
