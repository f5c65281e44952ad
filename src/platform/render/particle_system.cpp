/*
 * Emits particles, moves them and draws them as textured squares. Update passes the frame time to
 * Simulate, which first ages and moves the living and then emits new ones, so a newborn is not
 * moved until the next step. Two flags give the state: playing and not stopped emits, playing and
 * stopped lets the remaining particles die out, and not playing is finished. DrawWorld only reads
 * the particles.
 */
#include "platform/render/particle_system.h"

#include <cmath>

#include "platform/core/time.h"
#include "platform/render/art.h"
#include "platform/render/renderer.h"

namespace rov {

Pcg32& ParticleSystem::Rng() {
    if (!seeded_) {
        // Seeding waits for the first draw, so a randomSeed set after construction still counts;
        // changing it later has no effect.
        rng_.Seed(randomSeed ? randomSeed : 0x9E3779B97F4A7C15ULL ^ creationSerial(), 0x5DEECE66DULL);
        seeded_ = true;
    }
    return rng_;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    // Does nothing while emitting. During the dying-out phase it starts a new cycle and keeps the
    // particles still alive.
    if (playing_ && !stopped_) return;
    playing_ = true;
    stopped_ = false;
    cycleTime_ = 0;
    emitDebt_ = 0;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    stopped_ = true;
    if (clear) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
    // Particles beyond the cap are dropped, not postponed, and a negative cap counts as zero.
    for (int i = 0; i < count && int(particles_.size()) < std::max(maxParticles, 0); ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    Pcg32& r = Rng();
    Vector2 dir, offset;
    if (shape == Shape::Circle) {
        float a = r.Range(0.0f, 360.0f);
        dir = Vector2::right().Rotated(a);
        // The square root spreads births evenly over the disc: a draw of 0.25 gives half the
        // radius, and that inner disc is a quarter of the area.
        offset = dir * (radius * std::sqrt(r.Value()));
    } else {
        float a = r.Range(-angle, angle);
        dir = Vector2::up().Rotated(a);
        offset = Vector2::right() * r.Range(-radius, radius);
    }
    Particle p;
    // The floor keeps DrawWorld from dividing age by a zero lifetime.
    p.lifetime = std::max(r.Range(startLifetimeMin, startLifetimeMax), 1e-3f);
    p.age = 0;
    p.size = r.Range(startSizeMin, startSizeMax);
    p.color = startColor;
    float speed = r.Range(startSpeedMin, startSpeedMax);
    // World space fixes the transform at birth, so a moving emitter leaves its particles behind.
    // Local space stores them relative to it, and DrawWorld applies the transform on each draw.
    if (simulationSpace == Space::World) {
        const Transform* t = transform();
        float rot = t->rotation();
        p.position = Vector2(t->position()) + offset.Rotated(rot);
        p.velocity = dir.Rotated(rot) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    Vector2 gravity = Vector2{0, -9.81f} * gravityModifier;
    // Turned back here because DrawWorld turns local positions forward, so the pull still points
    // down in the world.
    if (simulationSpace == Space::Local) gravity = gravity.Rotated(-transform()->rotation());
    // Clamped so that a long step cannot reverse the motion: drag 2 over 0.6 s would give -0.2.
    float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
    size_t live = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        // Survivors slide down in place, in their old order; the write index never passes the one
        // being read.
        particles_[live++] = p;
    }
    particles_.resize(live);

    if (playing_ && !stopped_) {
        cycleTime_ += dt;
        // Fractions carry over between steps: rate 10 at 0.016 s adds 0.16, so the seventh step
        // reaches 1.12, emits one and keeps 0.12.
        emitDebt_ += std::max(rateOverTime, 0.0f) * dt;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= float(n);
        Emit(n);
        if (cycleTime_ >= duration) {
            if (looping) {
                // The overshoot carries into the next cycle. A step spanning several cycles still
                // gives one burst.
                cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
                if (burstCount > 0) Emit(burstCount);
            } else {
                stopped_ = true;
            }
        }
    }
    if (stopped_ && particles_.empty()) playing_ = false;
}

std::optional<Rect> ParticleSystem::WorldBounds() const {
    if (particles_.empty()) return Rect{};
    // Local positions are relative to the transform, so no world box is worked out from them.
    if (simulationSpace == Space::Local) return std::nullopt;
    float x0 = particles_[0].position.x, x1 = x0, y0 = particles_[0].position.y, y1 = y0, s = 0;
    for (const auto& p : particles_) {
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
        // The larger of the two multipliers covers each size in between.
        s = std::max(s, p.size * std::max(sizeOverLifetimeStart, sizeOverLifetimeEnd));
    }
    return Rect{x0 - s, y0 - s, x1 - x0 + 2 * s, y1 - y0 + 2 * s};
}

void ParticleSystem::DrawWorld(Graphics& g, const ViewTransform& view) {
    if (particles_.empty()) return;
    const Texture* tex = texture && texture->Ready() ? texture.get() : nullptr;
    if (!tex) {
        if (Renderer* r = Renderer::Current()) {
            static const std::string kDot = "rov.particle.dot";
            if (auto t = r->textures().GetOrCreate(kDot, [] { return art::SoftDot(32); })) tex = t.get();
        }
    }
    verts_.clear();
    indices_.clear();
    const Transform* t = transform();
    Vector3 origin = t->position();
    float rot = t->rotation();
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        Color c = Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, life);
        c = {c.r * p.color.r, c.g * p.color.g, c.b * p.color.b, c.a * p.color.a};
        if (c.a <= 0.002f) continue;
        Vector2 world =
            simulationSpace == Space::World ? p.position : Vector2(origin) + p.position.Rotated(rot);
        Vector2 centre = view.Apply(world);
        float half = p.size * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, life) *
                     view.pixelsPerUnit / 2;
        if (half <= 0.05f) continue;
        Color8 col = ToColor8(c);
        // Indices count from this particle's first corner; its two triangles share the diagonal
        // from k to k + 2.
        int k = static_cast<int>(verts_.size());
        verts_.push_back({{centre.x - half, centre.y - half}, col, {0, 0}});
        verts_.push_back({{centre.x + half, centre.y - half}, col, {1, 0}});
        verts_.push_back({{centre.x + half, centre.y + half}, col, {1, 1}});
        verts_.push_back({{centre.x - half, centre.y + half}, col, {0, 1}});
        indices_.insert(indices_.end(), {k, k + 1, k + 2, k + 2, k + 3, k});
    }
    if (!indices_.empty())
        g.DrawGeometryRaw(tex, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                          static_cast<int>(indices_.size()));
}

}  // namespace rov
