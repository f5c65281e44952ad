/*
 * Builds the daily rewards window in code, once. EnsureDailyRewards is the way in: it fetches the
 * calendar, gives its rewards their pictures, makes the canvas with the card, the scrolling grid
 * and the reward panel, and hands them to a DailyRewardsManager, which runs the window from then
 * on. The manager's object stays inactive until its fields are set, because its Awake and OnEnable
 * read them. Small helpers make captions and buttons that follow the profile's language, and
 * IconSprite draws the reward pictures by name.
 */
#include "daily/daily_window.h"

#include "daily/daily_rewards_manager.h"
#include "daily/integration_daily_rewards.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "platform/render/art.h"
#include "platform/ui/ui.h"
#include "profile/new_player.h"

namespace rov::daily_window {
namespace {

std::string Language() {
    const NewPlayer* p = NewPlayer::instance.get();
    return p ? p->language : std::string("English");
}

// A caption that follows the profile's language.
class DailyCaption : public Component {
    ROV_COMPONENT(DailyCaption)
  public:
    DailyCaption() = default;
    DailyCaption(std::string en, std::string ro) : english(std::move(en)), romanian(std::move(ro)) {}
    std::string english, romanian;
    // Polls the language each frame but touches the text only on a change. applied_ starts empty,
    // so the first Update normally writes as well. A language other than the two is remembered
    // too, and the text keeps its last wording.
    void Update() override {
        const std::string lang = Language();
        if (lang == applied_) return;
        applied_ = lang;
        if (auto* t = GetComponent<Text>()) {
            if (lang == "English") t->text = english;
            if (lang == "Romanian") t->text = romanian;
        }
    }

  private:
    std::string applied_;
};

// The starting text is chosen here as well, so the caption is right before DailyCaption's first
// Update; anything but Romanian starts in English.
Text* Caption(Transform* parent, const std::string& name, const std::string& en, const std::string& ro,
              int size, Color color, Vector2 anchor, Vector2 pos, Vector2 box, bool bold = true) {
    Text* t = ui::MakeText(parent, name, Language() == "Romanian" ? ro : en, size, color,
                           TextAnchor::MiddleCenter, anchor, pos, box, bold);
    t->raycastTarget = false;
    t->gameObject()->AddComponent<DailyCaption>(en, ro);
    return t;
}

Button* Pill(Transform* parent, const std::string& name, const std::string& en, const std::string& ro,
             Color face, Vector2 anchor, Vector2 pos, Vector2 size) {
    Button* b = ui::MakeButton(parent, name, en, face, anchor, pos, size, look::kWhite, 42);
    if (auto* img = b->GetComponent<Image>()) img->cornerRadius = size.y / 2;
    // Relies on the label being named after the button plus "Label"; without that child the button
    // keeps its English text and does not follow the language.
    if (Transform* label = b->transform()->Find(name + "Label"))
        if (auto* t = label->gameObject()->GetComponent<Text>()) {
            t->text = Language() == "Romanian" ? ro : en;
            t->gameObject()->AddComponent<DailyCaption>(en, ro);
        }
    return b;
}

Button* Cross(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos) {
    Image* disc = ui::MakeImage(parent, name, look::kSlateBlue, anchor, pos, {84, 84}, 42);
    disc->raycastTarget = true;
    auto* b = disc->gameObject()->AddComponent<Button>();
    b->targetGraphic = disc;
    Text* x = ui::MakeText(disc->transform(), name + "Label", "\u2715", 44, look::kWhite,
                           TextAnchor::MiddleCenter, ui::kCenter, {0, 2}, {84, 84}, true);
    x->raycastTarget = false;
    return b;
}

// ---- icons ---------------------------------------------------------------------------------

Bitmap Several(const Bitmap& one, int size) {
    // Sets three copies of one square picture in a triangle, later ones over earlier ones. With
    // size 160 and a 96 pixel picture they go to (60, 62), (2, 54) and (32, 4); size has to exceed
    // the picture by at least 10 for the offsets to stay at 0 or more.
    Bitmap img(size, size);
    const int s = one.width();
    img.Blit(one, size - s - 4, size - s - 2);
    img.Blit(one, 2, size - s - 10);
    img.Blit(one, (size - s) / 2, 4);
    return img;
}

Bitmap Chest(int size) {
    Bitmap img(size, size);
    // Shapes are given as fractions of the size, so the chest scales. The lid ends at 0.46 and the
    // body starts at 0.42; the band from 0.42 to 0.48 is drawn after both and hides that overlap.
    const float s = static_cast<float>(size);
    art::FillRoundedRect(
        img, {s * 0.1f, s * 0.42f, s * 0.8f, s * 0.46f}, s * 0.06f,
        Paint::Linear({0, s * 0.42f}, {0, s * 0.88f}, Color::RGB(0xB06A2C), Color::RGB(0x7A431A)));
    art::FillRoundedRect(
        img, {s * 0.08f, s * 0.22f, s * 0.84f, s * 0.24f}, s * 0.1f,
        Paint::Linear({0, s * 0.22f}, {0, s * 0.46f}, Color::RGB(0xC98040), Color::RGB(0x94541F)));
    art::FillRoundedRect(img, {s * 0.08f, s * 0.42f, s * 0.84f, s * 0.06f}, s * 0.02f, Color::RGB(0xF2C14E));
    art::FillRoundedRect(img, {s * 0.42f, s * 0.36f, s * 0.16f, s * 0.2f}, s * 0.03f, Color::RGB(0xF2C14E));
    const Bitmap gem = hud_art::GemIcon(size / 3);
    img.Blit(gem, size / 2 - gem.width() / 2, static_cast<int>(s * 0.02f));
    return img;
}

}  // namespace

// Each picture has its own key and drawing function. The stack and the pile start from 96 pixel
// icons so that three fit into 160. An unknown name gives a null sprite, which the caller has to
// accept.
SpriteRef IconSprite(const std::string& icon) {
    constexpr int kSize = 160;
    if (icon == "coins") return ArtSprite("daily.coins", [] { return hud_art::CoinIcon(kSize); });
    if (icon == "gems") return ArtSprite("daily.gems", [] { return hud_art::GemIcon(kSize); });
    if (icon == "coin_stack")
        return ArtSprite("daily.coin_stack", [] { return Several(hud_art::CoinIcon(96), kSize); });
    if (icon == "gem_pile")
        return ArtSprite("daily.gem_pile", [] { return Several(hud_art::GemIcon(96), kSize); });
    if (icon == "chest") return ArtSprite("daily.chest", [] { return Chest(kSize); });
    return nullptr;
}

namespace {

GameObject* BuildTileTemplate(Transform* parent) {
    RectTransform* root = ui::MakeRect(parent, "DailyRewardTemplate", ui::kCenter, {}, {180, 300});
    GameObject* go = root->gameObject();
    auto* tile = go->AddComponent<DailyRewardsUI>();
    Transform* t = root->transform();
    // Made before the background so that it lies behind it; being 16 larger each way, it shows as
    // a rim 8 wide.
    Image* glow = ui::MakeImage(t, "TileGlow", look::kGlow, ui::kCenter, {}, {196, 316}, 30);
    glow->raycastTarget = false;
    Image* back = ui::MakeImage(t, "TileBackground", look::kWindowTile, ui::kCenter, {}, {180, 300}, 24);
    // None of the tile's graphics take pointer hits, which leaves dragging to the scroll view
    // behind them.
    back->raycastTarget = false;
    Text* dayText = ui::MakeText(t, "TileDay", "Day 1", 34, look::kWindowInk, TextAnchor::MiddleCenter,
                                 ui::kTop, {0, -16}, {170, 50}, true);
    dayText->raycastTarget = false;
    Image* icon = ui::MakeImage(t, "TileIcon", look::kWhite, ui::kCenter, {0, 4}, {130, 130});
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    Text* amount = ui::MakeText(t, "TileAmount", "0", 40, look::kWindowInk, TextAnchor::MiddleCenter,
                                ui::kBottom, {0, 18}, {170, 56}, true);
    amount->raycastTarget = false;
    // Out on the corner, clear of the "Day N" caption.
    Image* mark = ui::MakeImage(t, "TileClaimed", look::kGreen, ui::kTopRight, {24, 24}, {50, 50}, 25);
    mark->raycastTarget = false;
    Text* check = ui::MakeText(mark->transform(), "TileClaimedCheck", "\u2714", 30, look::kWhite,
                               TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {50, 50}, true);
    check->raycastTarget = false;

    tile->textDay = dayText;
    tile->textReward = amount;
    tile->imageRewardBackground = back;
    tile->imageReward = icon;
    tile->colorClaim = look::kWhite;
    tile->colorUnclaimed = look::kWhite.WithAlpha(0.45f);
    tile->claimedMark = mark->gameObject();
    tile->availableGlow = glow->gameObject();
    mark->gameObject()->SetActive(false);
    glow->gameObject()->SetActive(false);
    go->SetActive(false);
    return go;
}

}  // namespace

DailyRewardsManager* EnsureDailyRewards() {
    // Later calls return the window already built, so calling this again does not make a second
    // one.
    if (DailyRewardsManager* existing = DailyRewardsManager::instance.get()) return existing;

    // The calendar comes first: its rewards get their pictures below, before the manager copies
    // each Reward into a tile. A sprite set after that would not reach the tile.
    DailyRewards* calendar = DailyRewards::instance();
    if (calendar && !calendar->GetComponent<IntegrationDailyRewards>())
        calendar->gameObject()->AddComponent<IntegrationDailyRewards>();
    // The window shows the list's pictures.
    if (calendar)
        for (Reward& r : calendar->rewards)
            if (!r.sprite) r.sprite = IconSprite(r.icon);

    Canvas* canvas = ui::CreateCanvas(kCanvasName, kSortingOrder);
    // The card is wider than a 4:3 screen's height-scaled canvas: shrink evenly there instead.
    canvas->minimumWidth = 1660;
    DontDestroyOnLoad(canvas->gameObject());
    Transform* c = canvas->transform();
    Image* dim = ui::MakeImage(c, "DailyDim", look::kDailyDim, ui::kCenter, {}, {4000, 3000});
    dim->raycastTarget = true;  // nothing behind the window reacts while it is open

    // The 1560 width plus 50 on either side gives the canvas's minimum width of 1660, so a wider
    // card needs that number raised as well.
    const Vector2 cardSize{1560, 820};
    Image* cardShadow =
        ui::MakeImage(c, "DailyCardShadow", look::kWindowShadow, ui::kCenter, {0, -12}, cardSize, 44);
    cardShadow->raycastTarget = false;
    Image* card = ui::MakeImage(c, "DailyCard", look::kWhite, ui::kCenter, {}, cardSize, 44);
    card->raycastTarget = true;
    Transform* k = card->transform();
    Image* header = ui::MakeImage(k, "DailyHeader", look::kPurple, ui::kTop, {0, -20}, {1520, 130}, 34);
    header->raycastTarget = false;
    Caption(header->transform(), "DailyTitle", "DAILY REWARDS", "PREMII ZILNICE", 64, look::kWhite,
            ui::kCenter, {0, 0}, {1200, 110});
    Button* cross = Cross(k, "ButtonCloseDaily", ui::kTopRight, {-50, -43});

    RectTransform* content = nullptr;
    ScrollRect* scroll =
        ui::MakeScrollView(k, "DailyScroll", look::kTouchArea, ui::kCenter, {0, 70}, {1440, 340}, &content);
    scroll->horizontal = false;
    scroll->vertical = true;
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    // Seven columns fill the 1440 wide view exactly: 7 x 180 for tiles, 6 x 26 for gaps and 2 x 12
    // for padding. One row takes 300 + 40 = 340, the height of the view, so a 7-day list fits
    // without scrolling; 31 days make 5 rows, 1644 high. Change these sizes together.
    grid->cellSize = {180, 300};
    grid->spacing = {26, 26};
    grid->padding = {12, 12, 20, 20};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 7;
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->fitHeight = true;

    Text* timeLeft = ui::MakeText(k, "DailyTimeLeft", "", 52, look::kWindowInk, TextAnchor::MiddleCenter,
                                  ui::kBottom, {0, 205}, {1200, 80}, true);
    timeLeft->raycastTarget = false;
    Caption(k, "DailyHint", "Come back every day: a missed day starts again at day 1",
            "Revino zilnic: o zi ratată o ia de la ziua 1", 30, look::kWindowMuted, ui::kBottom, {0, 150},
            {1300, 50}, false);
    // The claim and close buttons share one spot and one size. UpdateUI shows one at a time, so
    // they have to be moved together.
    Button* claim =
        Pill(k, "ButtonClaim", "CLAIM", "REVENDICĂ", look::kGreen, ui::kBottom, {0, 30}, {460, 110});
    Button* ok =
        Pill(k, "ButtonDailyOk", "CLOSE", "ÎNCHIDE", look::kSlateBlue, ui::kBottom, {0, 30}, {460, 110});

    // The reward panel, over the window.
    RectTransform* panel = ui::MakeStretched(c, "PanelReward");
    Image* panelDim =
        ui::MakeImage(panel->transform(), "RewardDim", look::kRewardDim, ui::kCenter, {}, {4000, 3000});
    // Covers the window too, so its buttons and tiles do not react while a prize is shown.
    panelDim->raycastTarget = true;
    Image* rewardShadow = ui::MakeImage(panel->transform(), "RewardCardShadow", look::kWindowShadow,
                                        ui::kCenter, {0, -12}, {760, 600}, 44);
    rewardShadow->raycastTarget = false;
    Image* rewardCard =
        ui::MakeImage(panel->transform(), "RewardCard", look::kWhite, ui::kCenter, {}, {760, 600}, 44);
    rewardCard->raycastTarget = true;
    Transform* r = rewardCard->transform();
    Caption(r, "RewardTitle", "YOU WON!", "AI CÂȘTIGAT!", 54, look::kPurple, ui::kTop, {0, -40}, {520, 90});
    Image* glow = ui::MakeImage(r, "RewardGlow", look::kRewardGlow, ui::kCenter, {0, 55}, {220, 220}, 110);
    glow->raycastTarget = false;
    Image* rewardImage = ui::MakeImage(r, "RewardImage", look::kWhite, ui::kCenter, {0, 55}, {180, 180});
    rewardImage->raycastTarget = false;
    rewardImage->preserveAspect = true;
    Text* rewardAmount = ui::MakeText(r, "RewardAmount", "", 64, look::kWindowInk, TextAnchor::MiddleCenter,
                                      ui::kBottom, {0, 168}, {600, 76}, true);
    rewardAmount->raycastTarget = false;
    Button* resume = Pill(r, "ButtonResumeReward", "COLLECT", "COLECTEAZĂ", look::kGreen, ui::kBottom,
                          {0, 40}, {420, 104});
    Button* closeReward = Cross(r, "ButtonCloseReward", ui::kTopRight, {-40, -40});
    panel->gameObject()->SetActive(false);

    // The controller and the tile template live on one object kept across loads; the template
    // stays inactive under it.
    GameObject* holder = GameObject::Create("DailyRewardsManager");
    DontDestroyOnLoad(holder);
    // While the holder is inactive, adding the component does not yet run Awake or OnEnable. Those
    // need canvas and dailyRewards, and Start needs the template, grid and buttons, so the fields
    // are set before the object is activated.
    holder->SetActive(false);
    GameObject* templ = BuildTileTemplate(holder->transform());
    auto* manager = holder->AddComponent<DailyRewardsManager>();
    manager->canvas = canvas->gameObject();
    manager->dailyRewardTemplate = templ;
    manager->panelReward = panel->gameObject();
    manager->textReward = rewardAmount;
    manager->imageReward = rewardImage;
    manager->buttonCloseReward = closeReward;
    manager->buttonResumeReward = resume;
    manager->buttonReward = claim;
    // This pill is hidden by UpdateUI while a claim waits; the corner cross, buttonCloseWindow,
    // stays available throughout.
    manager->buttonClose = ok;
    manager->buttonCloseWindow = cross;
    manager->textTimeLeft = timeLeft;
    manager->dailyRewardsGroup = grid;
    manager->scrollRect = scroll;
    manager->dailyRewards = calendar;
    // Activation runs Awake, which registers the instance returned below and hides the canvas.
    holder->SetActive(true);
    return DailyRewardsManager::instance.get();
}

}  // namespace rov::daily_window
