#pragma once
// A simple particle emitter for fire, backfire pops and dust: particles are born from a cone or
// a circle, fly with a start speed under scaled gravity, and fade through a colour and size
// ramp over their lifetime. Simulation runs in Update with scaled time whether or not frames are
// drawn, with the system's own random stream, so a run with a seed looks the same every time.
#include <cstdint>
#include <vector>

#include "platform/core/random.h"
#include "platform/render/world_renderer.h"

namespace rov {

class ParticleSystem : public WorldRenderer {
    ROV_COMPONENT(ParticleSystem)
  public:
    enum class Shape { Cone, Circle };
    enum class Space { World, Local };

    // Main.
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    int maxParticles = 200;
    Space simulationSpace = Space::World;
    float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;
    float startSpeedMin = 2.0f, startSpeedMax = 2.0f;
    float startSizeMin = 0.2f, startSizeMax = 0.2f;  // world units (diameter)
    Color startColor = Color::white();
    float gravityModifier = 0.0f;  // times (0, -9.81)
    float drag = 0.0f;             // fraction of speed lost per second
    // Emission: particles per second while playing, plus `burstCount` at each start of a cycle.
    float rateOverTime = 10.0f;
    int burstCount = 0;
    // Shape. Cone: around the transform's up direction, `angle` degrees off it at most, born
    // across a base of `radius`. Circle: in every direction from inside `radius`.
    Shape shape = Shape::Cone;
    float angle = 25.0f;
    float radius = 0.1f;
    // Over lifetime: colour (tint times startColor) and size multiplier from birth to death.
    Color colorOverLifetimeStart = Color::white(), colorOverLifetimeEnd = Color(1, 1, 1, 0);
    float sizeOverLifetimeStart = 1.0f, sizeOverLifetimeEnd = 1.0f;
    TextureRef texture;       // default: a soft round dot
    uint64_t randomSeed = 0;  // 0: derived from the system's creation order

    void Play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && !stopped_; }
    bool isStopped() const { return !playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Advances the simulation (Update calls it with the frame's scaled time).
    void Simulate(float dt);

    struct Particle {
        Vector2 position, velocity;
        float age, lifetime, size;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void Awake() override;
    void Update() override;
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
    std::optional<Rect> WorldBounds() const override;

  private:
    void EmitOne();
    Pcg32& Rng();
    std::vector<Particle> particles_;
    bool playing_ = false, stopped_ = true;
    float cycleTime_ = 0, emitDebt_ = 0;
    bool seeded_ = false;
    Pcg32 rng_;
    std::vector<RawVertex> verts_;
    std::vector<int> indices_;
};

}  // namespace rov
