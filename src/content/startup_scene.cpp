#include "content/startup_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/level_hud_art.h"
#include "content/level_scene.h"
#include "garage/garage_art.h"
#include "garage/garage_panels.h"
#include "online/connection_manager.h"
#include "platform/render/art.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/ui/ui.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"
#include "profile/status_label.h"

namespace rov::content {
namespace {

constexpr Color kSkyTop = Color::RGB(0x2E7BD8);
constexpr Color kSkyBottom = Color::RGB(0xBFE6FF);
constexpr Color kLogo = Color::RGB(0xFFC53D);
constexpr Color kLogoEdge = Color::RGB(0x7A3E0C);

// A rolling ridge across the picture: base height plus two sine waves, closed at the bottom.
std::vector<Vector2> Ridge(int w, int h, float base, float amp1, float len1, float amp2, float len2, float phase) {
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
    Bitmap img = art::LinearGradient(w, h, kSkyTop, kSkyBottom);
    art::FillCircle(img, {760, 120}, 90, Paint::Radial({760, 120}, 160, Color(1, 0.96f, 0.75f, 0.55f), Color(1, 1, 1, 0)));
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
    art::FillPolygon(img, front, Paint::Linear({0, 390}, {0, 540}, Color::RGB(0x5DB848), Color::RGB(0x2E6B2C)));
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
    Image* back = root->gameObject()->AddComponent<Image>(kSkyBottom);
    back->sprite = ArtSprite("title.backdrop", [] { return TitlePicture(); });
    if (back->sprite) back->color = Color::white();
    // The card covers the screen and takes every tap while it is up.
    back->raycastTarget = true;

    Image* car = ui::MakeImage(root->transform(), name + "Car", Color::white(), ui::kBottom, {560, 180}, {420, 240});
    car->sprite = garage_art::Vehicle(1, 0);
    car->preserveAspect = true;
    car->raycastTarget = false;
    car->transform()->localRotation = 10.0f;

    Shadowed(root->transform(), name + "Logo", "Rovanta", 190, kLogo, ui::kTop, {0, -120}, {1400, 230}, kLogoEdge,
             {6, -9});
    Shadowed(root->transform(), name + "Tagline", "UPHILL. DOWNHILL. ALL THE WAY.", 40, Color::white(), ui::kTop,
             {0, -360}, {1400, 60}, Color(0.1f, 0.2f, 0.35f, 0.6f), {2, -3});
    return root;
}

void BuildStartupScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = {0, 0, -10};
    cam->AddComponent<Camera>()->backgroundColor = kSkyBottom;

    Canvas* canvas = ui::CreateCanvas("StartupCanvas", 0);
    Transform* c = canvas->transform();
    BuildTitleCard(c, "Title");

    // Progress: a bar filling over the wait, the status code beside it.
    Image* track = ui::MakeImage(c, "ProgressTrack", Color(0.05f, 0.12f, 0.08f, 0.55f), ui::kBottom, {0, 120},
                                 {640, 26}, 13);
    track->raycastTarget = false;
    Image* fill = ui::MakeImage(track->transform(), "ProgressFill", kLogo, ui::kLeft, {0, 0}, {26, 26}, 13);
    fill->raycastTarget = false;
    Text* status = Shadowed(c, "ERRORTEXT", "", 30, Color(1, 1, 1, 0.9f), ui::kBottom, {0, 62}, {640, 44},
                            Color(0, 0, 0, 0.5f), {2, -2});

    // The profile's load reports its steps on the label above (it finds it by name).
    if (!StatusLabel::writer) {
        StatusLabel::writer = [](GameObject& go, const std::string& code) {
            if (auto* t = go.GetComponent<Text>()) t->text = code;
        };
    }
    EnsureLongLivedObjects();
    if (auto* sel = SelectorManager::instance.get()) sel->vehicleCount = GarageSkinCounts();

    auto* seq = canvas->gameObject()->AddComponent<StartupSequence>();
    seq->status = status;
    seq->progressFill = fill->GetComponent<RectTransform>();
    seq->progressWidth = 640;
}

void StartupSequence::Start() {
    started_ = Time::unscaledTime;
    StartCoroutine(Run());
}

void StartupSequence::Update() {
    // The bar runs over the minimum wait; the last bit fills when the garage is about to open.
    float t = minSeconds > 0 ? (Time::unscaledTime - started_) / minSeconds : 1.0f;
    float shown = std::max(progress_ * 0.2f, std::min(t, 1.0f) * 0.95f) + progress_ * 0.05f;
    if (progressFill) progressFill->sizeDelta.x = std::max(26.0f, progressWidth * std::min(shown, 1.0f));
}

void StartupSequence::Show(const std::string& code) {
    // Through the profile's label, so these codes join the load's in its trail.
    if (NewPlayer* p = NewPlayer::instance.get()) p->ERRORTEXT.SetText(code);
    if (status) status->text = code;
}

Routine StartupSequence::Run() {
    Show(NewPlayer::instance ? "P1" : "P0");
    if (!ConnectionManager::instance) GameObject::Create("ConnectionManager")->AddComponent<ConnectionManager>();

    // Game services first; without them (offline services, no account) the game goes on offline.
    Show("GS");
    std::shared_ptr<GameServices> services = Services::Get().gameServices;
    bool signedIn = false;
    if (services) {
        Task<std::string> auth = services->Authenticate();
        const float deadline = Time::unscaledTime + kSignInTimeout;
        while (!auth.IsCompleted() && Time::unscaledTime < deadline) co_await NextFrame{};
        signedIn = auth.IsCompletedSuccessfully();
    }
    if (ConnectionManager* cm = ConnectionManager::instance.get()) cm->gameServicesAvailable = signedIn;
    Show(signedIn ? "GS1" : "GS0");

    // No cloud sign-in without the game services: the profile stays the local one.
    if (ConnectionManager* cm = ConnectionManager::instance.get()) {
        cm->cloudAvailable = false;
        cm->cloudUserID = ConnectionManager::kNoUser;
    }
    Show(signedIn ? "ON" : "OFF");

    while (Time::unscaledTime - started_ < minSeconds) co_await NextFrame{};
    progress_ = 1.0f;
    Show("M");
    SceneManager::LoadScene(kGarageScene);
}

}  // namespace rov::content
