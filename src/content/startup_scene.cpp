#include "content/startup_scene.h"
#include "platform/audio/audio_source.h"
#include "presentation/audio_manager.h"
#include "presentation/sound_tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/level_scene.h"
#include "content/vehicles.h"
#include "driving/game_manager.h"
#include "garage/characters.h"
#include "garage/garage_art.h"
#include "garage/garage_panels.h"
#include "look/hud_art.h"
#include "look/palette.h"
#include "online/connection_manager.h"
#include "platform/render/art.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "presentation/translate_manager.h"
#include "profile/catalogue.h"
#include "profile/level.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/status_label.h"

namespace rov::content {
namespace {

// A rolling ridge across the picture: base height plus two sine waves, closed at the bottom.
std::vector<Vector2> Ridge(int w, int h, float base, float amp1, float len1, float amp2, float len2,
                           float phase) {
    std::vector<Vector2> pts;
    for (int x = -8; x <= w + 8; x += 8) {
        float fx = float(x);
        float y = base + amp1 * std::sin(fx / len1 + phase) + amp2 * std::sin(fx / len2 + phase * 2.3f);
        pts.push_back({fx, y});
    }
    pts.push_back({float(w + 8), float(h + 8)});
    pts.push_back({-8.0f, float(h + 8)});
    return pts;
}

// The title backdrop: sky, sun, far range, two rows of green hills and a dirt road on the front one.
Bitmap TitlePicture() {
    const int w = 960, h = 540;
    Bitmap img = art::LinearGradient(w, h, look::kSkyTop, look::kSkyBottom);
    art::FillCircle(img, {760, 120}, 90,
                    Paint::Radial({760, 120}, 160, Color(1, 0.96f, 0.75f, 0.55f), Color(1, 1, 1, 0)));
    art::FillCircle(img, {760, 120}, 54, Color::RGB(0xFFF3B8));
    for (Vector2 c : {Vector2{170, 110}, Vector2{430, 70}, Vector2{620, 170}}) {
        art::FillEllipse(img, c, {70, 22}, Color(1, 1, 1, 0.85f));
        art::FillEllipse(img, c + Vector2{-28, -14}, {34, 22}, Color(1, 1, 1, 0.85f));
        art::FillEllipse(img, c + Vector2{22, -18}, {40, 26}, Color(1, 1, 1, 0.85f));
    }
    art::FillPolygon(img, Ridge(w, h, 300, 40, 70, 18, 23, 0.7f), Color::RGB(0x8FB7D9));
    art::FillPolygon(img, Ridge(w, h, 350, 34, 95, 10, 31, 2.1f),
                     Paint::Linear({0, 300}, {0, 540}, Color::RGB(0x7CCB5A), Color::RGB(0x3F8F3A)));
    auto front = Ridge(w, h, 430, 30, 120, 8, 40, 4.0f);
    art::FillPolygon(img, front,
                     Paint::Linear({0, 390}, {0, 540}, Color::RGB(0x5DB848), Color::RGB(0x2E6B2C)));
    // The road follows the front ridge a little below its crest.
    std::vector<Vector2> road;
    for (size_t i = 0; i + 2 < front.size(); ++i) road.push_back(front[i] + Vector2{0, 14});
    for (size_t i = 0; i + 1 < road.size(); ++i)
        art::DrawLine(img, road[i], road[i + 1], 14, Color::RGB(0x9A6B3F));
    for (size_t i = 0; i + 1 < road.size(); ++i)
        art::DrawLine(img, road[i] + Vector2{0, -6}, road[i + 1] + Vector2{0, -6}, 3, Color::RGB(0xC79A62));
    return img;
}

Text* Shadowed(Transform* parent, const std::string& name, const std::string& text, int size, Color c,
               Vector2 anchor, Vector2 pos, Vector2 box, Color shadow, Vector2 offset) {
    Text* t = ui::MakeText(parent, name, text, size, c, TextAnchor::MiddleCenter, anchor, pos, box, true);
    t->wrap = false;
    t->shadowColor = shadow;
    t->shadowOffset = offset;
    t->raycastTarget = false;
    return t;
}

}  // namespace

RectTransform* BuildTitleCard(Transform* parent, const std::string& name) {
    RectTransform* root = ui::MakeStretched(parent, name);
    Image* back = root->gameObject()->AddComponent<Image>(look::kSkyBottom);
    back->sprite = ArtSprite("title.backdrop", [] { return TitlePicture(); });
    if (back->sprite) back->color = Color::white();
    // The card covers the screen and takes every tap while it is up.
    back->raycastTarget = true;

    // Wheels on the road of the front ridge.
    Image* car =
        ui::MakeImage(root->transform(), name + "Car", Color::white(), ui::kBottom, {560, 232}, {420, 240});
    car->sprite = garage_art::Vehicle(1, 0);
    car->preserveAspect = true;
    car->raycastTarget = false;
    car->transform()->localRotation = 10.0f;

    Shadowed(root->transform(), name + "Logo", "Rovanta", 190, look::kYellow, ui::kTop, {0, -120},
             {1400, 230}, look::kLogoEdge, {6, -9});
    Text* tagline = Shadowed(root->transform(), name + "Tagline", "UPHILL. DOWNHILL. ALL THE WAY.", 40,
                             Color::white(), ui::kTop, {0, -360}, {1400, 60}, look::kTaglineShadow, {2, -3});
    tagline->gameObject()->AddComponent<TranslatableText>("UPHILL. DOWNHILL. ALL THE WAY.",
                                                          "LA DEAL. LA VALE. TOT DRUMUL.");
    return root;
}

namespace {

// The long-lived objects the start-up works on, made without loading anything, and the
// connection state that runs the sign-in and then the profile load.
void CreateStartupObjects() {
    CreateLongLivedObjects();
    // A second connection state (the start-up scene loaded again) removes itself at once and the
    // first one keeps its state; only the first runs the sequence.
    GameObject* connection = GameObject::Create("ConnectionManager");
    connection->SetActive(false);
    connection->AddComponent<ConnectionManager>()->runSequenceOnStart = true;
    connection->SetActive(true);
}

}  // namespace

void BuildStartupScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {0, 0, -10};
    cam->AddComponent<Camera>()->backgroundColor = look::kSkyBottom;

    Canvas* canvas = ui::CreateCanvas("StartupCanvas", 0);
    Transform* c = canvas->transform();

    // Progress: what is going on in words, a bar, and the load's status code under it.
    Text* hint = Shadowed(c, "StartupHint", "", 36, Color::white(), ui::kBottom, {0, 176}, {900, 50},
                          look::kBlack.WithAlpha(0.45f), {2, -2});
    Image* track =
        ui::MakeImage(c, "ProgressTrack", look::kProgressTrack, ui::kBottom, {0, 120}, {640, 26}, 13);
    track->raycastTarget = false;
    Image* fill =
        ui::MakeImage(track->transform(), "ProgressFill", look::kYellow, ui::kLeft, {0, 0}, {26, 26}, 13);
    fill->raycastTarget = false;
    Text* status = Shadowed(c, "ERRORTEXT", "", 30, look::kWhite.WithAlpha(0.9f), ui::kBottom, {0, 62},
                            {640, 44}, look::kBlack.WithAlpha(0.5f), {2, -2});

    // The profile's load reports its steps on the label above (it finds it by name).
    if (!StatusLabel::writer) {
        StatusLabel::writer = [](GameObject& go, const std::string& code) {
            if (auto* t = go.GetComponent<Text>()) t->text = code;
        };
    }
    auto* seq = canvas->gameObject()->AddComponent<StartupSequence>();
    seq->status = status;
    seq->hint = hint;
    seq->progressFill = fill->GetComponent<RectTransform>();
    seq->progressWidth = 640;
    seq->StartCoroutine(seq->Boot());
}

Routine StartupSequence::Boot() {
    // Frame 1 is drawn with the sky and the bar; then the title; then the objects that load.
    const auto built = Time::frameCount;
    while (Time::frameCount < built + 2) co_await NextFrame{};
    Transform* c = transform();
    RectTransform* title = BuildTitleCard(c, "Title");
    if (title) title->transform()->SetSiblingIndex(0);
    co_await NextFrame{};
    // A profile kept from an earlier start reports to this scene's label.
    if (NewPlayer* p = NewPlayer::instance.get()) p->ERRORTEXT.Bind(status->gameObject());
    CreateStartupObjects();
    if (auto* sel = SelectorManager::instance.get()) sel->vehicleCount = GarageSkinCounts();
}

float StartupSequence::Progress() {
    // The connection steps take the first third, the profile load (codes D1..D19) the rest.
    const ConnectionManager* cm = ConnectionManager::instance.get();
    float p = cm ? 0.08f * static_cast<float>(cm->stage) : 0.0f;
    if (const NewPlayer* player = NewPlayer::instance.get()) {
        const std::string& code = player->ERRORTEXT.text();
        if (code.size() >= 2 && code[0] == 'D') {
            int n = 0;
            for (size_t k = 1; k < code.size() && n < 100; ++k) {
                if (code[k] < '0' || code[k] > '9') {
                    n = 0;
                    break;
                }
                n = n * 10 + (code[k] - '0');
            }
            if (n > 0) p = std::max(p, 0.35f + 0.65f * std::min(n, 19) / 19.0f);
        }
    }
    return std::min(p, 1.0f);
}

std::string StartupSequence::HintText(const std::string& language, int step) {
    const bool ro = language == "Romanian";
    switch (step) {
        case 0:
            return ro ? "Se pornește..." : "Starting...";
        case 1:
            return ro ? "Conectare la cont..." : "Signing in...";
        case 2:
            return ro ? "Se încarcă garajul..." : "Loading your garage...";
        default:
            return ro ? "Gata!" : "Ready!";
    }
}

void StartupSequence::Start() {
    started_ = Time::unscaledTime;
    // The title's sting, once per start of the game (not when the scene is shown again).
    static bool stungOnce = false;
    if (!stungOnce && AudioManager::EffectsOn()) {
        stungOnce = true;
        for (const Sound& s : sound_tables::UiSounds()) {
            if (s.name != "StartupSting" || !s.clip) continue;
            auto* src = gameObject()->AddComponent<AudioSource>();
            src->playOnAwake = false;
            src->PlayOneShot(s.clip, s.volume);
        }
    }
    const ConnectionManager* cm = ConnectionManager::instance.get();
    // The start-up scene loaded again after the sequence has run: nothing will open the garage
    // for us, so go on after the title has been up for a moment.
    if (cm && cm->stage == ConnectionManager::Stage::Done) StartCoroutine(Reopen());
}

void StartupSequence::Update() {
    const ConnectionManager* cm = ConnectionManager::instance.get();
    const float target = Progress();
    shown_ += (target - shown_) * std::min(1.0f, Time::unscaledDeltaTime * 6.0f);
    if (progressFill)
        progressFill->sizeDelta.x = std::max(26.0f, progressWidth * std::clamp(shown_, 0.0f, 1.0f));
    if (Text* t = hint.get()) {
        int step = 0;
        if (cm && cm->stage >= ConnectionManager::Stage::CloudApp) step = 1;
        if (cm && cm->stage >= ConnectionManager::Stage::StartGame) step = 2;
        if (target >= 0.999f) step = 3;
        const NewPlayer* p = NewPlayer::instance.get();
        t->text = HintText(p ? p->language : std::string("English"), step);
    }
    // The profile picks its language on its first frame, after the title was made.
    if (!taglineText) {
        if (GameObject* go = GameObject::Find("TitleTagline"))
            taglineText = go->GetComponent<TranslatableText>();
    }
    if (TranslatableText* t = taglineText.get()) t->SetText();
    if (Text* s = status.get()) {
        if (const NewPlayer* p = NewPlayer::instance.get()) s->text = p->ERRORTEXT.text();
    }
}

Routine StartupSequence::Reopen() {
    while (Time::unscaledTime - started_ < minSeconds) co_await NextFrame{};
    SceneManager::LoadScene(kGarageScene);
}

}  // namespace rov::content
