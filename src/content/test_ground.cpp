/*
 * Builds a drivable test scene from a fixed list of slopes. BuildCorners lays out the corners
 * once, TheLayout keeps them, LinearHeight reads a height between them and TestGroundHeight
 * averages it. Both the collider points and the car's starting height come from that last
 * function, so they agree. BuildTestGround puts the ground, camera and HUD in place, adds an audio
 * manager and a profile where they are missing, and spawns the car last; the camera then finds the
 * car through CarController::instance.
 */
#include "content/test_ground.h"

#include <algorithm>
#include <cmath>

#include "content/vehicles.h"
#include "driving/car_controller.h"
#include "driving/driver.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"
#include "presentation/sound_tables.h"
#include "profile/new_player.h"
#include "profile/selector_manager.h"

namespace rov::content {
namespace {

constexpr float kStep = 0.5f;
constexpr float kHillsStart = 620.0f;
constexpr float kEnd = 4200.0f;

float Tan(float deg) {
    return std::tan(deg * Mathf::Deg2Rad);
}

// Corners of the layout, joined by straight lines before the corners are rounded.
struct Corner {
    float x, y;
};

// Each call of to() starts from the previous corner, since its arguments are worked out before x
// and y change. Corners must run left to right with distinct x, because LinearHeight divides by
// the distance between neighbours. Feature ranges are recorded on the way, so changing one piece
// moves those after it, up to the fixed start of the hills.
std::vector<Corner> BuildCorners(std::vector<GroundFeature>& features) {
    std::vector<Corner> c;
    float x = -40.0f, y = 0.0f;
    auto to = [&](float nx, float ny) {
        x = nx;
        y = ny;
        c.push_back({x, y});
    };
    c.push_back({x, y});
    to(40.0f, 0.0f);
    features.push_back({"flat", 0.0f, 40.0f, 0.0f});
    // Climbs of 10 to 30 degrees, each about 5 units high, each followed by a flat and a gentle
    // descent back to the base.
    for (float angle : {10.0f, 15.0f, 20.0f, 25.0f, 30.0f}) {
        // The run follows from the angle: 5.5 / tan(10) is about 31.2, so the first climb goes
        // from x = 40 to about 71.2, while 30 degrees needs only about 9.5.
        const float rise = 5.5f, run = rise / Tan(angle);
        const float x0 = x;
        to(x + run, y + rise);
        features.push_back({"climb" + std::to_string(static_cast<int>(angle)), x0, x, angle});
        to(x + 14.0f, y);
        to(x + rise / Tan(9.0f), 0.0f);
        to(x + 12.0f, 0.0f);
    }
    // A kicker of 22 degrees over a drop onto a 15 degree landing slope.
    const float rampRise = 3.2f;
    const float r0 = x;
    to(x + rampRise / Tan(22.0f), rampRise);
    features.push_back({"ramp", r0, x, 22.0f});
    to(x + 0.6f, 0.6f);
    // The landing slope falls 30 * tan(15), about 8.04, from 0.6 to about -7.44. The ground does
    // not return to 0 afterwards: the dip and the hills are built from this lower level.
    to(x + 30.0f, 0.6f - 30.0f * Tan(15.0f));
    to(x + 25.0f, y);
    // A dip: down and up again.
    const float d0 = x;
    to(x + 12.0f, y - 5.0f);
    to(x + 10.0f, y);
    features.push_back({"dip", d0, x, 0.0f});
    // Flat ground from the end of the dip, near x = 517. If the pieces before it grew past
    // kHillsStart, this corner would be out of order.
    to(kHillsStart, y);
    return c;
}

struct Layout {
    std::vector<Corner> corners;
    std::vector<GroundFeature> features;
    float hillsBase = 0;
};

const Layout& TheLayout() {
    // Built on the first call and kept, so pointers into it, such as the one FindGroundFeature
    // returns, stay valid. BuildCorners fills l.features too, which is why the hills are added
    // after it.
    static const Layout layout = [] {
        Layout l;
        l.corners = BuildCorners(l.features);
        l.hillsBase = l.corners.back().y;
        l.features.push_back({"hills", kHillsStart, kEnd - 20.0f, 0.0f});
        return l;
    }();
    return layout;
}

// Straight-line height at x: level before the first corner, sine waves from kHillsStart on, linear
// interpolation in between. Halfway up the first climb, at x = 55.6, t is 0.5 and the result about
// 2.75.
float LinearHeight(float x) {
    const Layout& l = TheLayout();
    const auto& c = l.corners;
    if (x <= c.front().x) return c.front().y;
    if (x >= kHillsStart) {
        // Low rolling hills, at most about 8 degrees.
        const float t = x - kHillsStart;
        // fade grows from 0 to 1 over 40 units, and subtracting 1.2 * sin(1) cancels the second
        // wave's phase at t = 0. Together they let the hills start level at hillsBase, without a
        // step or a kink.
        const float fade = std::min(1.0f, t / 40.0f);
        return l.hillsBase +
               fade * (3.0f * std::sin(t / 28.0f) + 1.2f * std::sin(t / 9.0f + 1.0f) - 1.2f * std::sin(1.0f));
    }
    for (size_t i = 1; i < c.size(); ++i)
        if (x <= c[i].x) {
            const float t = (x - c[i - 1].x) / (c[i].x - c[i - 1].x);
            return c[i - 1].y + (c[i].y - c[i - 1].y) * t;
        }
    return c.back().y;
}

// A ground object's material: grippy soil.
PhysicsMaterial2DPtr GroundMaterial() {
    static PhysicsMaterial2DPtr m = PhysicsMaterial2D::Create(1.0f, 0.0f, "TestGround");
    return m;
}

// Follows the scene's car: a lead towards where it is going, and a wider view when it is high
// above the ground it left.
class FollowCamera : public Component {
    ROV_COMPONENT(FollowCamera)
  public:
    float lead = 0.0f;

    void LateUpdate() override {
        CarController* car = CarController::instance.get();
        Camera* cam = GetComponent<Camera>();
        if (!car || !cam) return;
        const float dt = Time::unscaledDeltaTime;
        const Vector3 p = car->transform()->position();
        const float vx = car->rb ? car->rb->velocity().x : 0.0f;
        // The wanted lead is a quarter of the horizontal speed, held between -1.5 and 4: a speed
        // of 8 asks for 2, and 16 or more for 4. It changes by at most 2 units per second, so a
        // sudden stop does not jerk the view.
        lead = Mathf::MoveTowards(lead, Mathf::Clamp(vx * 0.25f, -1.5f, 4.0f), dt * 2.0f);
        const float height = std::fabs(p.y - car->lastGroundHeight);
        // Below a height of 4 the target is 7, above it height + 4 up to 18, so 10 units up gives
        // 14. The target jumps from 7 to 8 at height 4; the Lerp below spreads that over several
        // frames.
        const float want = height < 4.0f ? 7.0f : std::min(18.0f, height + 4.0f);
        cam->orthographicSize = Mathf::Lerp(cam->orthographicSize, want, dt * 1.5f);
        transform()->SetPosition({p.x + lead, p.y + 1.2f, -10.0f});
    }
};

// Removes the dev profile with the scene, so it never outlives the test ground.
class DevProfileOwner : public Component {
    ROV_COMPONENT(DevProfileOwner)
  public:
    Ref<GameObject> profile;
    void OnDestroy() override {
        // The profile may already be gone by now, hence the test.
        if (profile) Destroy(profile.get());
    }
};

}  // namespace

float TestGroundHeight(float x) {
    // Rounded corners: the straight-line profile averaged over a short window (the ramp's lip
    // stays sharp enough to launch from).
    constexpr int kTaps = 5;
    constexpr float kHalf = 0.6f;
    float sum = 0;
    // Samples at x - 0.6, x - 0.3, x, x + 0.3 and x + 0.6. Being symmetric, they leave a straight
    // slope unchanged and only soften corners: at x = 40, where the first climb starts, the mean
    // is about 0.03 instead of 0.
    for (int i = 0; i < kTaps; ++i) sum += LinearHeight(x - kHalf + 2.0f * kHalf * i / (kTaps - 1));
    return sum / kTaps;
}

std::vector<Vector2> TestGroundPoints() {
    std::vector<Vector2> pts;
    const float x0 = TheLayout().corners.front().x;
    // Steps of 0.5 add up exactly in float, so the last sample falls on kEnd itself, right beside
    // the wall.
    for (float x = x0; x <= kEnd; x += kStep) pts.push_back({x, TestGroundHeight(x)});
    // End wall.
    pts.push_back({kEnd + 0.5f, TestGroundHeight(kEnd) + 30.0f});
    return pts;
}

const std::vector<GroundFeature>& TestGroundFeatures() {
    return TheLayout().features;
}

const GroundFeature* FindGroundFeature(const std::string& name) {
    for (const GroundFeature& f : TestGroundFeatures())
        if (f.name == name) return &f;
    return nullptr;
}

GameObject* BuildGround(const std::vector<Vector2>& points, const std::string& name) {
    GameObject* ground = GameObject::Create(name);
    ground->tag = "Ground";
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->SetPoints(points);
    edge->SetSharedMaterial(GroundMaterial());

    // Soil down to well below the line, and a grass band along the top.
    auto soil = std::make_shared<Mesh>();
    auto grass = std::make_shared<Mesh>();
    std::vector<Vector2> sv, gv;
    std::vector<int> st, gt;
    for (size_t i = 0; i < points.size(); ++i) {
        Vector2 p = points[i];
        sv.push_back(p);
        sv.push_back({p.x, p.y - 40.0f});
        gv.push_back({p.x, p.y + 0.04f});
        gv.push_back({p.x, p.y - 0.32f});
        if (i == 0) continue;
        // Each point adds an upper and a lower vertex to both meshes, so one set of indices serves
        // soil and grass. For i = 1 they are 0 to 3 and give the triangles (0, 1, 2) and (2, 1,
        // 3).
        const int a = static_cast<int>(2 * (i - 1)), b = a + 1, c = a + 2, d = a + 3;
        for (auto* t : {&st, &gt}) t->insert(t->end(), {a, b, c, c, b, d});
    }
    soil->SetVertices(sv);
    soil->SetTriangles(st);
    grass->SetVertices(gv);
    grass->SetTriangles(gt);
    auto paint = [&](const std::string& part, const MeshRef& mesh, Color c, int order) {
        GameObject* go = GameObject::Create(name + part, ground->transform());
        go->AddComponent<MeshFilter>()->mesh = mesh;
        auto* r = go->AddComponent<MeshRenderer>();
        auto m = std::make_shared<Material>();
        m->color = c;
        r->SetMaterial(m);
        r->sortingOrder = order;
    };
    paint("Soil", soil, Color::RGB(0x9A6B3F), 1);
    paint("Grass", grass, Color::RGB(0x5DBB4A), 2);
    return ground;
}

GameObject* SeatTestDriver(GameObject* car) {
    Transform* holder = car->transform()->Find("DriverHolder");
    Transform* headChecker = car->transform()->Find("HeadChecker");
    if (!holder) return nullptr;
    GameObject* go = GameObject::Create("Driver", holder);
    go->tag = "Driver";
    const Vector2 head = headChecker ? Vector2(headChecker->localPosition) - Vector2(holder->localPosition)
                                     : Vector2{0.05f, 0.5f};
    // The art's head is 0.5 above its seat.
    const float scale = std::max(0.6f, head.y / 0.5f);
    // A head 0.4 above the seat gives scale 0.8; one at 0.2 would give 0.4 and is raised to 0.6.
    // The collider offset below scales along, which puts it at the head checker's height unless
    // that minimum applies.
    go->transform()->localScale = {scale, scale, 1};
    auto* sr =
        go->AddComponent<SpriteRenderer>(MakeTestDriverArt(Color::RGB(0xE4572E), Color::RGB(0xF4F1E8)));
    sr->sortingOrder = kOrderDriver;
    auto* headCollider = go->AddComponent<CircleCollider2D>();
    headCollider->SetRadius(0.15f);
    headCollider->SetOffset({0.05f, 0.5f});
    auto* d = go->AddComponent<Driver>();
    d->nickname = "Tester";
    d->baseAcceleration = 650.0f;
    d->maxAcceleration = 1000.0f;
    d->headCollider2D = headCollider;
    return go;
}

CarController* SpawnCar(const VehicleSpec& model, float x, float groundY) {
    GameObject* car = BuildVehicleTemplate(model);
    // Lowest point of the wheels in car coordinates: wheelY -0.4 and radius 0.35 give -0.75, so on
    // ground at 2 the car is placed at 2.8 and its wheels start 0.05 above the surface.
    const float lowest = model.wheelY - model.wheelRadius;
    car->transform()->localPosition = {x, groundY - lowest + 0.05f, 0};
    SeatTestDriver(car);
    car->SetActive(true);
    return car->GetComponent<CarController>();
}

GameObject* BuildFollowCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = 7.0f;
    cam->backgroundColor = Color::RGB(0x8FD3F4);
    go->AddComponent<FollowCamera>();
    return go;
}

void BuildTestGroundHud() {
    Canvas* canvas = ui::CreateCanvas("GameUI", 10);
    Transform* root = canvas->transform();
    auto* bridge = canvas->gameObject()->AddComponent<GetCarController>();
    // The button handlers copy this reference and test it on each event, so a press after the
    // bridge is destroyed does nothing.
    Ref<GetCarController> b = bridge;

    Button* gas = ui::MakeButton(root, "ButtonGas", "GAS", Color::RGB(0x2FA84F), ui::kBottomRight, {-60, 60},
                                 {260, 200});
    gas->onPointerDown.AddListener([b] {
        if (b) b->Drive();
    });
    gas->onPointerUp.AddListener([b] {
        if (!b) return;
        b->StopDrive();
        b->Neutral();
    });
    Button* brake = ui::MakeButton(root, "ButtonBrake", "BRAKE", Color::RGB(0xD64545), ui::kBottomLeft,
                                   {60, 60}, {260, 200});
    brake->onPointerDown.AddListener([b] {
        if (b) b->Reverse();
    });
    brake->onPointerUp.AddListener([b] {
        if (!b) return;
        b->StopReversing();
        b->Neutral();
    });
    Button* boost = ui::MakeButton(root, "ButtonBoost", "BOOST", Color::RGB(0xFD8A24), ui::kBottomRight,
                                   {-340, 60}, {180, 120}, Color::white(), 34);
    boost->onClick.AddListener([b] {
        if (b) b->Boost();
    });
    Button* god = ui::MakeButton(root, "ButtonGodMode", "GOD", Color::RGB(0x7B4FD6), ui::kBottomRight,
                                 {-540, 60}, {160, 120}, Color::white(), 34);
    god->onClick.AddListener([b] {
        if (b) b->ToggleGod();
    });

    ui::MakeText(root, "DistanceTraveled", "0 m", 64, Color::white(), TextAnchor::MiddleCenter, ui::kTop,
                 {0, -40}, {500, 90}, true)
        ->shadowColor = Color(0, 0, 0, 0.45f);
    RectTransform* fuelParent =
        ui::MakeRect(root, "FuelImageSliderParent", ui::kTopLeft, {40, -40}, {420, 54});
    ui::MakeImage(fuelParent->transform(), "FuelTrack", Color(0, 0, 0, 0.35f), ui::kCenter, {0, 0}, {420, 54},
                  27);
    Image* fuel = ui::MakeImage(fuelParent->transform(), "FuelImageSlider", Color::RGB(0xFFC53D), ui::kCenter,
                                {0, 0}, {404, 40}, 0);
    fuel->type = Image::Type::Filled;
    fuel->fillMethod = Image::FillMethod::Horizontal;
    ui::MakeText(fuelParent->transform(), "FuelLabel", "FUEL", 30, Color::white(), TextAnchor::MiddleCenter,
                 ui::kCenter, {0, 0}, {400, 50}, true);
    RectTransform* airParent = ui::MakeRect(root, "AirTime", ui::kTop, {0, -140}, {400, 70});
    ui::MakeText(airParent->transform(), "AirTimeValue", "", 54, Color::RGB(0xFFE14D),
                 TextAnchor::MiddleCenter, ui::kCenter, {0, 0}, {400, 70}, true)
        ->shadowColor = Color(0, 0, 0, 0.45f);
    airParent->gameObject()->SetActive(false);
}

void BuildTestGround() {
    BuildGround(TestGroundPoints());
    BuildFollowCamera();
    BuildTestGroundHud();
    if (!GameObject::Find("AudioManagerLevel")) sound_tables::CreateLevelAudioManager();

    // Boost and god mode need a profile. Without one, a dev profile that can never be saved
    // (flagged as another account's) lives as long as this scene.
    if (!NewPlayer::instance) {
        GameObject* go = GameObject::Create("DevProfile");
        auto* p = go->AddComponent<NewPlayer>();
        p->cloneAccount = true;
        p->CreditBoost(5);
        p->CreditGodMode(60.0f);
        GameObject::Create("DevProfileOwner")->AddComponent<DevProfileOwner>()->profile = go;
    }

    int tile = testGroundVehicleTile;
    // A selection counts only from tile 1 up; a vehicleID of 0 keeps testGroundVehicleTile. A tile
    // missing from the catalogue falls back to tile 1, which must therefore exist.
    if (SelectorManager* sel = SelectorManager::instance.get(); sel && sel->vehicleID >= 1)
        tile = sel->vehicleID;
    const VehicleSpec* model = VehicleCatalog::Get().ByTile(tile);
    if (!model) model = VehicleCatalog::Get().ByTile(1);
    SpawnCar(*model, 0.0f, TestGroundHeight(0.0f));
}

}  // namespace rov::content
