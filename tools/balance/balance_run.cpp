#include "balance_run.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <random>

#include <nlohmann/json.hpp>

#include "content/live_counts.h"
#include "content/scenes.h"
#include "driving/car_controller.h"
#include "driving/drive_bot.h"
#include "driving/game_manager.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/services/dispatch.h"
#include "platform/services/services.h"
#include "profile/vehicle.h"

namespace rov::balance {

const char* PolicyName(Policy p) {
    switch (p) {
        case Policy::HoldGas:
            return "hold-gas";
        case Policy::Casual:
            return "casual";
        case Policy::Skilled:
            return "skilled";
    }
    return "?";
}

bool PolicyFromName(const std::string& name, Policy& out) {
    for (Policy p : {Policy::HoldGas, Policy::Casual, Policy::Skilled})
        if (name == PolicyName(p)) {
            out = p;
            return true;
        }
    return false;
}

const char* UpgradeName(const Upgrades& u) {
    if (u.engine == 1 && u.fuel == 1 && u.grip == 1) return "new";
    if (u.engine == 15 && u.fuel == 15 && u.grip == 15) return "half";
    if (u.engine == 30 && u.fuel == 30 && u.grip == 30) return "full";
    return "custom";
}

const char* EndReasonName(EndReason r) {
    switch (r) {
        case EndReason::Fuel:
            return "fuel";
        case EndReason::Crash:
            return "crash";
        case EndReason::BigFall:
            return "bigfall";
        case EndReason::TimeCap:
            return "timecap";
        case EndReason::Distance:
            return "distance";
    }
    return "?";
}

namespace {

std::string gDataDir;
constexpr double kFrame = 1.0 / 60.0;

void SetSteps(std::uint16_t& rank, std::uint16_t& level, int steps) {
    steps = std::clamp(steps, 1, 30);
    // steps = rank * 6 + level - 6, levels 1..6
    rank = static_cast<std::uint16_t>((steps - 1) / 6 + 1);
    level = static_cast<std::uint16_t>(steps - (rank - 1) * 6);
}

// The two pedals as the on-screen buttons move them: one call on press, release and neutral.
struct Pedals {
    bool gas = false, brake = false;
    void Set(CarController& car, bool wantGas, bool wantBrake) {
        if (gas && !wantGas) {
            car.StopDriving();
            car.IsNeutral();
            gas = false;
        }
        if (brake && !wantBrake) {
            car.StopReversing();
            car.IsNeutral();
            brake = false;
        }
        if (wantGas && !gas) {
            car.IsDriving();
            gas = true;
        }
        if (wantBrake && !brake) {
            car.IsReversing();
            brake = true;
        }
    }
};

struct Seen {
    double t;
    float pitch, spin, ground, airTime, speed;
    float airLeft;  // how long the car will still fly, judged from its height and vertical speed
    bool airborne;
};

// A human-like player: sees the car a reaction time late, holds the gas in long bursts with short
// lifts, lifts off late when the nose climbs, brakes when it is nearly over, and in the air makes
// late, partial corrections that sometimes overshoot. One player in four goes for a backflip when
// a jump looks big enough for a whole turn: the gas held in the air turns the nose up and over,
// and once most of a turn is done the player lets go and lands the car as usual (or does not).
class CasualDriver {
  public:
    explicit CasualDriver(std::uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 7) {
        reaction_ = U(0.2f, 0.3f);
        liftAt_ = U(40.0f, 52.0f);
        brakeAt_ = U(60.0f, 72.0f);
        airWait_ = U(0.35f, 0.6f);
        airTolerance_ = U(15.0f, 30.0f);
        // Drawn apart from the rest so the other habits stay what they were for each seed.
        std::mt19937_64 trait(seed ^ 0xF1195EEDull);
        flipper_ = std::uniform_real_distribution<float>(0.0f, 1.0f)(trait) < 0.25f;
        NextBurst(0.0);
    }

    void Decide(double t, const Seen& now, bool& gas, bool& brake) {
        seen_.push_back(now);
        while (seen_.size() > 1 && seen_[1].t <= t - reaction_) seen_.pop_front();
        const Seen& s = seen_.front();
        if (!s.airborne) {
            turned_ = 0;
            flipping_ = false;
        } else {
            turned_ += s.spin * static_cast<float>(t - lastT_);
        }
        lastT_ = t;
        if (t < pulseEnd_ && pulseAir_ && !pulseOverdo_ && s.airborne) {
            // Lets go once the nose looks about right (as seen, a reaction time late).
            const float error = Mathf::DeltaAngle(s.ground, s.pitch);
            if ((pulseBrake_ && error < airTolerance_ * 0.5f) || (pulseGas_ && error > -airTolerance_ * 0.5f))
                pulseEnd_ = t;
        }
        if (t < pulseEnd_) {
            gas = pulseGas_;
            brake = pulseBrake_;
            return;
        }
        gas = brake = false;
        pulseAir_ = pulseOverdo_ = false;
        if (s.airborne && flipper_ && !flipping_ && s.airTime > 0.35f && s.airLeft > 2.6f) flipping_ = true;
        if (flipping_ && s.airborne && turned_ < 290.0f) {
            gas = true;  // nose up and over
            return;
        }
        if (s.airborne) {
            if (s.airTime < airWait_) {
                // Lets go of the gas once the jump is felt; corrects only later.
            } else {
                const float error = Mathf::DeltaAngle(s.ground, s.pitch);
                if (std::fabs(error) > airTolerance_) {
                    const bool noseDown = error > 0;
                    float len = U(0.15f, 0.4f);
                    const bool overdo = U(0.0f, 1.0f) < 0.3f;
                    if (overdo) len += U(0.2f, 0.4f);  // overdoes it, whatever it sees
                    Pulse(t + len, !noseDown, noseDown);
                    pulseAir_ = true;
                    pulseOverdo_ = overdo;
                    gas = pulseGas_;
                    brake = pulseBrake_;
                }
            }
        } else if (s.pitch > brakeAt_) {
            Pulse(t + U(0.3f, 0.6f), false, true);
            brake = true;
        } else if (s.pitch > liftAt_ && s.spin > -5.0f) {
            Pulse(t + U(0.3f, 0.8f), false, false);
        } else {
            if (t >= burstEnd_) NextBurst(t);
            gas = burstOn_;
        }
    }

  private:
    float U(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    void Pulse(double until, bool g, bool b) {
        pulseEnd_ = until;
        pulseGas_ = g;
        pulseBrake_ = b;
    }
    void NextBurst(double t) {
        burstOn_ = !burstOn_;
        burstEnd_ = t + (burstOn_ ? U(2.0f, 7.0f) : U(0.2f, 0.7f));
    }

    std::mt19937_64 rng_;
    std::deque<Seen> seen_;
    float reaction_, liftAt_, brakeAt_, airWait_, airTolerance_;
    bool flipper_ = false, flipping_ = false;
    bool pulseAir_ = false, pulseOverdo_ = false;  // an air correction; one held on regardless
    float turned_ = 0;                             // degrees turned (nose up) in this jump
    double lastT_ = 0;
    double pulseEnd_ = -1, burstEnd_ = 0;
    bool pulseGas_ = false, pulseBrake_ = false, burstOn_ = false;
};

// Time until the car meets the ground straight below it, falling from its height with its vertical
// speed: what a player judges when deciding whether a jump is big.
float AirLeft(CarController& car) {
    const Vector2 pos = car.transform()->position();
    Vector2 from = pos;
    for (int i = 0; i < 6; ++i) {
        RaycastHit2D hit = Physics2D::Raycast(from, {0, -1}, 200.0f);
        if (!hit) return 0.0f;
        if (hit.collider && hit.collider->CompareTag("Ground")) {
            const float h = std::max(0.0f, pos.y - hit.point.y - 0.5f);
            const float g = 9.81f * std::max(0.05f, car.rb->gravityScale());
            const float vy = car.rb->velocity().y;
            return (vy + std::sqrt(vy * vy + 2.0f * g * h)) / g;
        }
        from = hit.point + Vector2{0, -0.02f};
    }
    return 0.0f;
}

void ClearDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(gDataDir, ec);
    std::filesystem::create_directories(gDataDir, ec);
}

}  // namespace

void Init(const std::string& dataDir) {
    gDataDir = dataDir;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ClearDataDir();
    // Thousands of level loads: only warnings and errors are worth reading.
    if (Log::Level() < LogLevel::Warning) Log::SetLevel(LogLevel::Warning);
    Application::persistentDataPath = gDataDir;
    Services::Set(Services::Offline());
    content::RegisterScenes();
}

RunResult RunOne(const RunSpec& spec) {
    RunResult out;
    ClearDataDir();
    Prefs::Open((std::filesystem::path(gDataDir) / "prefs.json").string());
    MainThreadDispatcher::Clear();
    Time::Reset();
    Random::InitState(spec.seed);
    // The seed also picks the day, and with it the drivers' luck of that day.
    const int day = static_cast<int>(spec.seed % 365) + 1;
    GameManager::dayOfYearSource = [day] { return day; };

    auto engine = std::make_unique<Engine>();
    content::LaunchOptions launch;
    launch.play = content::Play{spec.level, spec.vehicle, 1};
    launch.backend = "offline";
    launch.lang = "English";
    if (!content::StartFirstScene(launch)) {
        engine.reset();
        GameManager::dayOfYearSource = nullptr;
        return out;
    }
    if (GameManager* gm = GameManager::instance.get()) {
        const size_t i = static_cast<size_t>(spec.vehicle - 1);
        if (i < gm->Vehicles.size() && gm->Vehicles[i])
            if (Vehicle* v = gm->Vehicles[i]->GetComponent<Vehicle>()) {
                SetSteps(v->rankEngine, v->levelEngine, spec.upgrades.engine);
                SetSteps(v->rankFuel, v->levelFuel, spec.upgrades.fuel);
                SetSteps(v->rankGrip, v->levelGrip, spec.upgrades.grip);
            }
    }

    Pedals pedals;
    CasualDriver casual(spec.seed);
    const long long maxFrames = static_cast<long long>(spec.capSeconds / kFrame);
    double t = 0;
    float stretch = 0, stretchStartX = 0;
    int lastFlips = 0;
    bool wasInAir = false;
    const float pitchUntil = spec.stopAtDistance > 0 ? spec.stopAtDistance : 150.0f;
    long long frame = 0;
    for (; frame < maxFrames; ++frame) {
        engine->Tick(kFrame);
        t += kFrame;
        CarController* car = CarController::instance.get();
        if (!car || !car->rb) continue;
        if (car->hasDied) break;
        if (spec.onFrame) spec.onFrame();

        const float pitch = Mathf::DeltaAngle(0.0f, car->rb->rotation());
        // The drop from the spawn height onto the ground is not a jump.
        const bool air = car->inAir && t > 1.0;
        if (air) {
            out.airSeconds += static_cast<float>(kFrame);
            if (!wasInAir) {
                stretch = 0;
                stretchStartX = car->maxDistance;
            }
            stretch += static_cast<float>(kFrame);
            if (stretch > out.longestAir) out.longestAir = stretch;
            if (stretch > 1.0f && out.firstJumpAt < 0) out.firstJumpAt = stretchStartX;
        } else if (car->maxDistance < pitchUntil && t > 1.0) {
            out.maxPitch = std::max(out.maxPitch, pitch);
        }
        wasInAir = air;
        const int flips = car->frontFlips + car->backFlips;
        if (flips > lastFlips) out.flips += flips - lastFlips;
        lastFlips = flips;

        if (spec.watchLive && frame % 10 == 0) {
            nlohmann::json live;
            content::AddLiveCounts(live);
            auto keep = [&live](const char* key, int& best) {
                if (live.contains(key) && live[key].is_number()) best = std::max(best, live[key].get<int>());
            };
            keep("terrainPieces", out.maxTerrainPieces);
            keep("placedObjects", out.maxPlacedObjects);
            keep("pooledObjects", out.maxPooledObjects);
            keep("gameObjects", out.maxGameObjects);
        }
        if (spec.stopAtDistance > 0 && car->maxDistance >= spec.stopAtDistance) {
            out.end = EndReason::Distance;
            break;
        }
        if (t < 0.5) continue;  // the car settles on its wheels first
        bool gas = false, brake = false;
        if (spec.reverseOnly) {
            brake = true;
        } else {
            switch (spec.policy) {
                case Policy::HoldGas:
                    gas = true;
                    break;
                case Policy::Skilled: {
                    const DrivePedals p = DecideDrive(*car, pedals.gas);
                    gas = p.gas;
                    brake = p.brake;
                    break;
                }
                case Policy::Casual: {
                    Seen s{t,
                           pitch,
                           car->rb->angularVelocity(),
                           car->inAir ? GroundAngleBelow(*car) : 0.0f,
                           car->airTimeCurrent,
                           car->rb->velocity().magnitude(),
                           AirLeft(*car),
                           car->reallyInAir || (car->inAir && car->airTimeCurrent > 0.15f)};
                    casual.Decide(t, s, gas, brake);
                    break;
                }
            }
        }
        pedals.Set(*car, gas, brake);
        if (spec.trace && frame % 6 == 0) {
            const Vector2 pos = car->transform()->position();
            const Vector2 v = car->rb->velocity();
            // The ground a little ahead, where the track has been built: the real profile.
            const float aheadX = pos.x + 15.0f;
            float groundY = NAN;
            Vector2 from{aheadX, pos.y + 40.0f};
            for (int i = 0; i < 8; ++i) {
                RaycastHit2D hit = Physics2D::Raycast(from, {0, -1}, 120.0f);
                if (!hit) break;
                if (hit.collider && hit.collider->CompareTag("Ground")) {
                    groundY = hit.point.y;
                    break;
                }
                from = hit.point + Vector2{0, -0.02f};
            }
            std::fprintf(spec.trace, "%.2f,%.1f,%.2f,%.2f,%.1f,%.2f,%d,%d,%d,%.2f,%d,%.2f,%.2f\n", t,
                         car->maxDistance, pos.x, pos.y, pitch, v.magnitude(), car->inAir ? 1 : 0,
                         gas ? 1 : 0, brake ? 1 : 0, car->fuelCapacityCurrent,
                         car->frontFlips + car->backFlips, aheadX, groundY);
        }
    }
    out.seconds = static_cast<float>(t);
    if (CarController* car = CarController::instance.get()) {
        out.distance = car->maxDistance;
        out.coins = car->coins;
        out.airScore = car->airTimeTotal;
        if (car->hasDied) {
            GameObject* trailing = GameObject::Find("TrailingGround");
            const float x = car->transform()->position().x;
            if (!car->shouldExplode)
                out.end = EndReason::Fuel;
            else if (trailing && x - trailing->transform()->position().x <= -25.0f)
                out.end = EndReason::BigFall;
            else
                out.end = EndReason::Crash;
        }
    }
    engine.reset();
    GameManager::dayOfYearSource = nullptr;
    MainThreadDispatcher::Clear();
    Time::Reset();
    return out;
}

}  // namespace rov::balance
