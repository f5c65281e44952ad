/*
 * Builds one screen that shows the interface controls side by side, each in a titled panel. The
 * scene builder makes the camera, canvas, background and header, then calls one function per
 * panel; positions are fixed numbers measured from the panel's top left corner, with negative y
 * going down. After building, two small components keep the gauges and page dots moving each
 * frame, animators run the looping effects, and the remaining changes come from listeners on the
 * controls. Listeners hold a Ref to what they change and test it before use.
 */
#include "content/gallery.h"

#include <cmath>
#include <string>
#include <vector>

#include "look/palette.h"
#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace rov {
namespace {

// The cards' colours, in turn.
constexpr Color kCardColours[] = {look::kBlue, look::kTeal, look::kTangerine, look::kPink, look::kPurple};

// Moves the fill gauges so the gallery shows them changing.
class GalleryMotion : public Component {
    ROV_COMPONENT(GalleryMotion)
  public:
    Ref<Image> horizontal, vertical, radial;
    Ref<Text> horizontalLabel, radialLabel;

    // The sines are shifted and scaled from -1..1 to 0..1, the range of a fill amount. The two
    // bars have different rates, so they drift apart, while the radial gauge climbs evenly,
    // completes a turn in four seconds and jumps back to 0.
    void Update() override {
        float t = Time::unscaledTime;
        float a = 0.5f + 0.5f * std::sin(t * 1.3f);
        float b = 0.5f + 0.5f * std::sin(t * 0.9f + 1.0f);
        float c = Mathf::Repeat(t * 0.25f, 1.0f);
        if (horizontal) horizontal->fillAmount = a;
        if (vertical) vertical->fillAmount = b;
        if (radial) radial->fillAmount = c;
        if (horizontalLabel)
            horizontalLabel->text = "Fuel " + std::to_string(int(std::lround(a * 100))) + "%";
        // Rounding rather than cutting off lets the label reach 100% just before the gauge starts
        // again.
        if (radialLabel) radialLabel->text = std::to_string(int(std::lround(c * 100))) + "%";
    }
};

// Highlights the dot of the carousel's current page.
class PageDots : public Component {
    ROV_COMPONENT(PageDots)
  public:
    Ref<PagedScroll> pages;
    std::vector<Ref<Image>> dots;
    Ref<Text> caption;

    void Update() override {
        if (!pages) return;
        // Dot i stands for page i, so the dots must be added in page order. Polling the page here
        // means that swipes and arrow buttons need no code of their own to update the dots.
        int p = pages->currentPage();
        for (size_t i = 0; i < dots.size(); ++i) {
            if (!dots[i]) continue;
            bool on = int(i) == p;
            // Uses the same colour table as the cards, so the lit dot has the colour of the card
            // in view.
            dots[i]->color = on ? kCardColours[i % 5] : look::kTrack;
            float s = on ? 1.3f : 1.0f;
            dots[i]->transform()->localScale = {s, s, 1};
        }
        if (caption)
            caption->text = "Card " + std::to_string(p + 1) + " of " + std::to_string(pages->pageCount);
    }
};

// A white rounded panel with a soft shadow and a title; children are placed from its top left.
Transform* Panel(Transform* parent, const std::string& name, const std::string& title, Vector2 pos,
                 Vector2 size) {
    // Made before the panel so that it is drawn beneath it, and shifted 8 units down so that its
    // lower edge shows.
    ui::MakeImage(parent, name + "Shadow", look::kDeepBlue.WithAlpha(0.1f), ui::kBottomLeft,
                  pos + Vector2{0, -8}, size, 30);
    Image* panel = ui::MakeImage(parent, name, Color::white(), ui::kBottomLeft, pos, size, 30);
    ui::MakeText(panel->transform(), name + "Title", title, 34, look::kInk, TextAnchor::UpperLeft,
                 ui::kTopLeft, {30, -22}, {size.x - 60, 48}, true);
    // Callers parent their controls to the panel itself, so a panel can be moved without touching
    // the positions inside it.
    return panel->transform();
}

// Fixes the anchor to the top left, so `topLeft` is an offset into the parent: {30, -80} means 30
// to the right and 80 down.
Text* Label(Transform* parent, const std::string& name, const std::string& text, int size, Vector2 topLeft,
            Vector2 box, TextAnchor align = TextAnchor::MiddleLeft, Color c = look::kInk, bool bold = false) {
    return ui::MakeText(parent, name, text, size, c, align, ui::kTopLeft, topLeft, box, bold);
}

void BuildTexts(Transform* canvas) {
    Transform* p = Panel(canvas, "TextsPanel", "Texts", {45, 400}, {600, 480});
    Label(p, "TextSmall", "Small text, 24", 24, {30, -80}, {540, 34}, TextAnchor::MiddleLeft, look::kMuted);
    Label(p, "TextRegular", "Regular text, 32", 32, {30, -116}, {540, 42});
    Label(p, "TextLarge", "Large bold, 48", 48, {30, -160}, {540, 60}, TextAnchor::MiddleLeft, look::kBlue,
          true);
    const char* words[] = {"Left", "Centre", "Right"};
    const TextAnchor aligns[] = {TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight};
    // The rows are 52 apart and 44 high, which leaves gaps of 8. Their tops lie at -232, -284 and
    // -336, so the last one ends at -380, just above the wrapped text at -390.
    for (int i = 0; i < 3; ++i) {
        Image* box = ui::MakeImage(p, std::string("AlignBox") + words[i], look::kBackdrop, ui::kTopLeft,
                                   {30, -232.0f - i * 52.0f}, {540, 44}, 12);
        // The text box is 510 wide inside a 540 box, which keeps left and right aligned words 15
        // away from the edges.
        Text* t = ui::MakeText(box->transform(), std::string("Align") + words[i], words[i], 26, look::kInk,
                               aligns[i], ui::kCenter, {}, {510, 44});
        (void)t;
    }
    Text* para = Label(p, "TextWrapped", "Long text wraps at word boundaries inside its box.", 24, {30, -390},
                       {330, 66}, TextAnchor::UpperLeft, look::kMuted);
    para->lineSpacing = 1.05f;
    Image* fitBox = ui::MakeImage(p, "BestFitBox", look::kNoteBox, ui::kTopLeft, {380, -392}, {190, 60}, 12);
    // Asks for size 48 in a box only 176 wide, so that the text has to shrink to fit. The upper
    // limit repeats the requested size, and the lower one stops the shrinking at 12.
    Text* fit = ui::MakeText(fitBox->transform(), "TextBestFit", "Best fit shrinks me", 48, look::kTangerine,
                             TextAnchor::MiddleCenter, ui::kCenter, {}, {176, 52}, true);
    fit->resizeTextForBestFit = true;
    fit->resizeTextMinSize = 12;
    fit->resizeTextMaxSize = 48;
}

void BuildButtons(Transform* canvas) {
    Transform* p = Panel(canvas, "ButtonsPanel", "Buttons and controls", {660, 400}, {600, 480});
    Button* tap =
        ui::MakeButton(p, "GalleryButton", "Tap me", look::kBlue, ui::kTopLeft, {30, -86}, {250, 96});
    Text* count = Label(p, "GalleryLabel", "Tapped 0 times", 34, {300, -86}, {270, 96},
                        TextAnchor::MiddleLeft, look::kInk, true);
    // One line however high the count goes.
    count->wrap = false;
    count->resizeTextForBestFit = true;
    count->resizeTextMinSize = 18;
    count->resizeTextMaxSize = 34;
    Ref<Text> countRef = count;
    // The count lives on the heap because the listener runs long after this function has returned.
    // The listener's own copy of the pointer keeps it alive.
    auto taps = std::make_shared<int>(0);
    tap->onClick.AddListener([countRef, taps] {
        // Tested before counting, so taps are not counted once the label is gone.
        if (!countRef) return;
        ++*taps;
        countRef->text = "Tapped " + std::to_string(*taps) + " times";
    });

    Button* hold =
        ui::MakeButton(p, "GalleryHold", "Hold me", look::kTeal, ui::kTopLeft, {30, -200}, {250, 96});
    Text* holdState = Label(p, "GalleryHoldState", "Released", 30, {300, -200}, {270, 96},
                            TextAnchor::MiddleLeft, look::kMuted);
    Ref<Text> holdRef = holdState;
    // Listens to press and release separately instead of to a click, so the label shows the held
    // state for as long as the press lasts.
    hold->onPointerDown.AddListener([holdRef] {
        if (holdRef) holdRef->text = "Held down";
    });
    hold->onPointerUp.AddListener([holdRef] {
        if (holdRef) holdRef->text = "Released";
    });

    Button* off =
        ui::MakeButton(p, "GalleryDisabled", "Disabled", look::kPurple, ui::kTopLeft, {30, -314}, {250, 80});
    off->interactable = false;

    Toggle* toggle =
        ui::MakeToggle(p, "GalleryToggle", look::kTrack, look::kPink, ui::kTopLeft, {310, -314}, 80);
    Text* toggleLabel = Label(p, "GalleryToggleLabel", "Sound on", 30, {410, -314}, {170, 80});
    Ref<Text> toggleRef = toggleLabel;
    toggle->onValueChanged.AddListener([toggleRef](bool on) {
        if (toggleRef) toggleRef->text = on ? "Sound on" : "Sound off";
    });

    Slider* slider = ui::MakeSlider(p, "GallerySlider", look::kTrack, look::kTangerine, ui::kTopLeft,
                                    {30, -420}, {330, 36});
    // The starting value is set before the listener is attached, so the label below is given its
    // matching "50%" by hand. Change both together.
    slider->value = 0.5f;
    Text* sliderLabel = Label(p, "GallerySliderLabel", "Volume 50%", 30, {380, -410}, {200, 56});
    Ref<Text> sliderRef = sliderLabel;
    slider->onValueChanged.AddListener([sliderRef](float v) {
        if (sliderRef) sliderRef->text = "Volume " + std::to_string(int(std::lround(v * 100))) + "%";
    });
}

void BuildFills(Transform* canvas) {
    Transform* p = Panel(canvas, "FillsPanel", "Fill amounts", {1275, 400}, {600, 480});
    // Added first, but its references are filled in at the end of the function, once the gauges
    // exist.
    auto* motion = p->gameObject()->AddComponent<GalleryMotion>();

    Label(p, "FillHorizontalCaption", "Horizontal", 24, {30, -84}, {300, 32}, TextAnchor::MiddleLeft,
          look::kMuted);
    // The track has the same place and size as the bar and is made first, so it shows wherever the
    // bar is not filled.
    ui::MakeImage(p, "FillHorizontalTrack", look::kTrack, ui::kTopLeft, {30, -122}, {540, 44}, 22);
    Image* bar = ui::MakeImage(p, "FillHorizontal", look::kTeal, ui::kTopLeft, {30, -122}, {540, 44}, 22);
    bar->type = Image::Type::Filled;
    bar->fillMethod = Image::FillMethod::Horizontal;
    Text* barText = ui::MakeText(bar->transform(), "FillHorizontalText", "Fuel", 26, Color::white(),
                                 TextAnchor::MiddleLeft, ui::kCenter, {8, 0}, {510, 44}, true);
    // The white words stand partly on the teal bar and partly on the bare track as the fill moves;
    // the shadow sets them off from both.
    barText->shadowColor = look::kBlack.WithAlpha(0.35f);

    Label(p, "FillVerticalCaption", "Vertical", 24, {30, -190}, {160, 32}, TextAnchor::MiddleLeft,
          look::kMuted);
    ui::MakeImage(p, "FillVerticalTrack", look::kTrack, ui::kTopLeft, {60, -226}, {80, 220}, 20);
    Image* column =
        ui::MakeImage(p, "FillVertical", look::kTangerine, ui::kTopLeft, {60, -226}, {80, 220}, 20);
    column->type = Image::Type::Filled;
    column->fillMethod = Image::FillMethod::Vertical;

    Label(p, "FillRadialCaption", "Radial", 24, {250, -190}, {300, 32}, TextAnchor::MiddleLeft, look::kMuted);
    ui::MakeImage(p, "FillRadialTrack", look::kTrack, ui::kTopLeft, {290, -226}, {220, 220}, 110);
    // A corner radius of 110 on a 220 square gives a full disc. The white hole of 150 laid over it
    // leaves a ring (220 - 150) / 2 = 35 thick.
    Image* ring = ui::MakeImage(p, "FillRadial", look::kPink, ui::kTopLeft, {290, -226}, {220, 220}, 110);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    // The sweep starts at twelve o'clock.
    ring->fillOrigin = Image::Origin360Top;
    Image* hole =
        ui::MakeImage(ring->transform(), "FillRadialHole", Color::white(), ui::kCenter, {}, {150, 150}, 75);
    Text* pct = ui::MakeText(hole->transform(), "FillRadialText", "0%", 40, look::kInk,
                             TextAnchor::MiddleCenter, ui::kCenter, {}, {150, 60}, true);

    motion->horizontal = bar;
    motion->vertical = column;
    motion->radial = ring;
    motion->horizontalLabel = barText;
    motion->radialLabel = pct;
}

void BuildCarousel(Transform* canvas) {
    Transform* p = Panel(canvas, "CarouselPanel", "Paged carousel", {45, 40}, {900, 320});
    RectTransform* content = nullptr;
    ScrollRect* view = ui::MakeScrollView(p, "GalleryCarousel", look::kTouchArea, ui::kTopLeft, {30, -76},
                                          {840, 190}, &content);
    // Pages lie side by side, so dragging is limited to the horizontal.
    view->vertical = false;
    view->movementType = ScrollRect::MovementType::Unrestricted;
    const int n = 5;
    const float step = 400;
    content->Place(ui::kCenter, {0, 0}, {n * step, 190});
    for (int i = 0; i < n; ++i) {
        // Spreads the cards evenly around the middle of the content: with five cards 400 apart, x
        // is -800, -400, 0, 400 and 800. Cards are 360 wide, which leaves 40 between them. The
        // colour is looked up by i directly, so n must not exceed the length of the colour table.
        float x = -step * (n - 1) / 2 + i * step;
        Image* card = ui::MakeImage(content->transform(), "Card" + std::to_string(i + 1), kCardColours[i],
                                    ui::kCenter, {x, 0}, {360, 170}, 26);
        ui::MakeText(card->transform(), "CardTitle" + std::to_string(i + 1), "Card " + std::to_string(i + 1),
                     46, Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {0, 14}, {320, 70}, true);
        ui::MakeText(card->transform(), "CardHint" + std::to_string(i + 1), "swipe or tap the arrows", 22,
                     look::kWhite.WithAlpha(0.85f), TextAnchor::MiddleCenter, ui::kCenter, {0, -40},
                     {320, 36});
    }
    auto* pages = view->gameObject()->AddComponent<PagedScroll>();
    pages->pageCount = n;
    pages->pageStep = step;
    // The content has to move opposite to a card to bring it to the middle. Card 1 sits at -800,
    // so the content starts at 400 * 4 / 2 = 800. This must stay in step with the card positions
    // above.
    pages->firstPagePosition = step * (n - 1) / 2;
    pages->startingPage = 0;

    auto* dots = p->gameObject()->AddComponent<PageDots>();
    dots->pages = pages;
    for (int i = 0; i < n; ++i) {
        Image* dot =
            ui::MakeImage(p, "PageDot" + std::to_string(i + 1), look::kTrack, ui::kTopLeft, {}, {16, 16}, 8);
        // Centred pivots so the current dot grows in place.
        dot->GetComponent<RectTransform>()->Place(ui::kTopLeft, {388.0f + i * 30, -292}, {16, 16},
                                                  ui::kCenter);
        // Added in the order of the pages, which the highlighting relies on. The current dot grows
        // from 16 to about 21, still well clear of its neighbours 30 away.
        dots->dots.push_back(dot);
    }
    dots->caption = Label(p, "CarouselCaption", "Card 1 of 5", 24, {30, -270}, {300, 40},
                          TextAnchor::MiddleLeft, look::kMuted);

    // Both arrows go through the pager instead of moving the content, so the current page, the
    // dots and the caption stay in agreement.
    Ref<PagedScroll> pagesRef = pages;
    Button* prev = ui::MakeButton(p, "CarouselPrev", "<", look::kInk, ui::kTopLeft, {700, -262}, {76, 50},
                                  Color::white(), 32);
    Button* next = ui::MakeButton(p, "CarouselNext", ">", look::kInk, ui::kTopLeft, {794, -262}, {76, 50},
                                  Color::white(), 32);
    prev->onClick.AddListener([pagesRef] {
        if (pagesRef) pagesRef->PreviousPage();
    });
    next->onClick.AddListener([pagesRef] {
        if (pagesRef) pagesRef->NextPage();
    });
}

void BuildGrid(Transform* canvas) {
    Transform* p = Panel(canvas, "GridPanel", "Grid", {960, 40}, {440, 320});
    RectTransform* area = ui::MakeRect(p, "GalleryGrid", ui::kTopLeft, {30, -76}, {380, 220});
    auto* grid = area->gameObject()->AddComponent<GridLayoutGroup>();
    // Four columns need 4 * 84 + 3 * 14 = 378 of the 380 available, and two rows need 2 * 98 + 16
    // = 212 of the 220. A larger cell or gap would no longer fit the area.
    grid->cellSize = {84, 98};
    grid->spacing = {14, 16};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    const Color colours[] = {look::kBlue,   look::kTeal,   look::kTangerine, look::kPink,
                             look::kPurple, look::kYellow, look::kInk,       look::kTeal};
    for (int i = 0; i < 8; ++i) {
        // The cells get no position of their own, since the layout group places them in the order
        // they are added.
        Image* cell = ui::MakeImage(area->transform(), "GridCell" + std::to_string(i + 1), colours[i],
                                    ui::kCenter, {}, {84, 98}, 18);
        ui::MakeText(cell->transform(), "GridCellText" + std::to_string(i + 1), std::to_string(i + 1), 40,
                     Color::white(), TextAnchor::MiddleCenter, ui::kCenter, {}, {84, 98}, true);
    }
}

void BuildWindowAndFade(Transform* canvas) {
    Transform* p = Panel(canvas, "WindowPanel", "Animator and group", {1415, 40}, {460, 320});

    // A small window: opens with "Awake", closes with "Sleep", and has a badge spinning forever.
    Image* window = ui::MakeImage(p, "GalleryWindow", look::kInk, ui::kTopLeft, {30, -76}, {210, 150}, 22);
    auto* windowAnim = window->gameObject()->AddComponent<Animator>();
    windowAnim->AddWindowStates();
    // Unscaled time keeps the window moving even when the game's time scale is zero; the other two
    // animators in this panel do the same.
    windowAnim->updateMode = Animator::UpdateMode::UnscaledTime;
    ui::MakeText(window->transform(), "GalleryWindowText", "Window", 30, Color::white(),
                 TextAnchor::UpperCenter, ui::kTop, {0, -12}, {190, 40}, true);
    Image* badge =
        ui::MakeImage(window->transform(), "GalleryBadge", look::kYellow, ui::kBottom, {0, 18}, {56, 56}, 12);
    auto* spin = badge->gameObject()->AddComponent<Animator>();
    AnimationClip turn;
    // A full turn ends at the angle where it began and the scale comes back to 1, so the loop has
    // no visible jump.
    turn.Rotation("", {{0.0f, 0.0f}, {2.0f, -360.0f}})
        .Scale("", {{0.0f, {1, 1}}, {1.0f, {1.15f, 1.15f}}, {2.0f, {1, 1}}}, true);
    turn.loop = true;
    spin->AddState("Spin", turn);
    spin->defaultState = "Spin";
    spin->updateMode = Animator::UpdateMode::UnscaledTime;
    spin->Play("Spin");

    // The button is a child of the panel and not of the window, so it is still there to open the
    // window again after closing it.
    Button* toggle = ui::MakeButton(p, "GalleryWindowButton", "Close", look::kBlue, ui::kTopLeft, {30, -240},
                                    {210, 60}, Color::white(), 30);
    Ref<Animator> animRef = windowAnim;
    Ref<Text> toggleText = toggle->GetComponentInChildren<Text>();
    toggle->onClick.AddListener([animRef, toggleText] {
        if (!animRef) return;
        // A window counts as closed when its object is inactive or its animator is in "Sleep", so
        // a press during the closing animation opens it again.
        bool open = animRef->gameObject()->activeSelf() && animRef->currentState() != "Sleep";
        animRef->Play(open ? "Sleep" : "Awake");
        // The label names what the next press will do, not the present state.
        if (toggleText) toggleText->text = open ? "Open" : "Close";
    });

    // A group whose alpha breathes, fading everything inside it together.
    RectTransform* fade = ui::MakeRect(p, "GalleryFade", ui::kTopLeft, {260, -76}, {170, 224});
    // The animation changes the alpha of this one group, and the back image and the text fade with
    // it without being animated themselves.
    fade->gameObject()->AddComponent<CanvasGroup>();
    ui::MakeImage(fade->transform(), "GalleryFadeBack", look::kPurple, ui::kCenter, {}, {170, 224}, 22);
    ui::MakeText(fade->transform(), "GalleryFadeText", "Canvas group fade", 26, Color::white(),
                 TextAnchor::MiddleCenter, ui::kCenter, {}, {150, 120}, true);
    auto* breathe = fade->gameObject()->AddComponent<Animator>();
    AnimationClip clip;
    // Starts and ends at full alpha so that the loop is smooth, and stops at 0.2 so that the group
    // never vanishes completely.
    clip.Alpha("", {{0.0f, 1.0f}, {1.5f, 0.2f}, {3.0f, 1.0f}}, true);
    clip.loop = true;
    breathe->AddState("Breathe", clip);
    breathe->defaultState = "Breathe";
    breathe->updateMode = Animator::UpdateMode::UnscaledTime;
    breathe->Play("Breathe");
}

}  // namespace

void BuildGalleryScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->backgroundColor = look::kBackdrop;

    Canvas* canvas = ui::CreateCanvas("GalleryCanvas");
    Transform* root = canvas->transform();
    // Made first on the canvas, so that the header and panels are drawn over it.
    ui::MakeStretched(root, "Background")->gameObject()->AddComponent<Image>(look::kBackdrop);
    Image* header = ui::MakeImage(root, "Header", look::kInk, ui::kTop, {0, 0}, {0, 150});
    RectTransform* hr = header->GetComponent<RectTransform>();
    // Both anchors lie on the top edge, one at each corner, so the header spans the canvas and its
    // width of 0 means no difference from that span. The pivot at the top makes its 150 of height
    // hang downwards.
    hr->anchorMin = {0, 1};
    hr->anchorMax = {1, 1};
    hr->pivot = {0.5f, 1};
    ui::MakeText(header->transform(), "Title", "Widget gallery", 64, Color::white(), TextAnchor::MiddleLeft,
                 ui::kLeft, {45, 8}, {900, 90}, true);
    ui::MakeText(header->transform(), "Subtitle", "Every control the game is built from, on one screen", 28,
                 look::kWhite.WithAlpha(0.75f), TextAnchor::MiddleRight, ui::kRight, {-45, 8}, {900, 60});

    // The panels form two rows with gaps of 15. The upper one runs 45 to 645, 660 to 1260 and 1275
    // to 1875, the lower one 45 to 945, 960 to 1400 and 1415 to 1875. Widening a panel means
    // moving those to its right.
    BuildTexts(root);
    BuildButtons(root);
    BuildFills(root);
    BuildCarousel(root);
    BuildGrid(root);
    BuildWindowAndFade(root);
}

}  // namespace rov
