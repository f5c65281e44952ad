/*
 * Tests particle systems and trails, mostly by stepping time by hand and counting what is alive.
 * The helpers build a system on an inactive object and switch it on once it is configured; tests
 * then drive it through Play, Emit, Stop and Simulate, or let engine ticks age a trail. Fixed
 * seeds make the random parts repeatable, and one test draws both effects and reads pixels back.
 */
#include <gtest/gtest.h>

#include "render_fixture.h"

using namespace rov;
using rov::testing_render::RenderTest;

namespace {
// Set up like a template: configured while inactive, then switched on (Awake may play).
template <typename Fn>
ParticleSystem* AddParticles(Vector2 at, uint64_t seed, Fn&& configure) {
    auto* go = GameObject::Create("fx");
    go->SetActive(false);
    go->transform()->localPosition = at;
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->randomSeed = seed;
    configure(*ps);
    // Switched on last, so the seed and settings such as playOnAwake = false are in place before
    // Awake can act on them.
    go->SetActive(true);
    return ps;
}
ParticleSystem* AddParticles(Vector2 at, uint64_t seed) {
    return AddParticles(at, seed, [](ParticleSystem&) {});
}
// With automatic play off, particles come only from an explicit Emit or Play, which lets tests
// rely on exact counts and positions.
ParticleSystem* AddIdleParticles(Vector2 at, uint64_t seed) {
    return AddParticles(at, seed, [](ParticleSystem& p) { p.playOnAwake = false; });
}
}  // namespace

TEST(Particles, SameSeedSameParticlesDifferentSeedDifferent) {
    Engine engine;
    auto run = [](uint64_t seed) {
        auto* ps = AddParticles({0, 0}, seed);
        ps->rateOverTime = 50;
        ps->startSpeedMin = 1;
        ps->startSpeedMax = 4;
        for (int i = 0; i < 30; ++i) ps->Simulate(1.0f / 60);
        std::vector<Vector2> out;
        for (auto& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    // All three systems live in the same engine, so equal results for seed 42 also show that one
    // system's random draws don't disturb another's. Positions are compared exactly and in order.
    auto a = run(42), b = run(42), c = run(43);
    // Without this, two runs that emitted nothing would count as equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Particles, EmissionLifetimeAndLimits) {
    Engine engine;
    auto* ps = AddParticles({0, 0}, 1);
    ps->rateOverTime = 100;
    ps->startLifetimeMin = ps->startLifetimeMax = 0.5f;
    // Far above the 50 particles expected at most, so the cap plays no part until it is lowered
    // below.
    ps->maxParticles = 1000;
    engine.Tick(0.0);  // Awake: plays on awake
    EXPECT_TRUE(ps->isPlaying());
    // 100 per second for 0.25 s gives 25 particles.
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 25);
    ps->Simulate(0.5f);  // the first 25 die, 50 more are born
    EXPECT_EQ(ps->particleCount(), 50);

    ps->maxParticles = 10;
    ps->Clear();
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 10);

    ps->Stop();
    EXPECT_TRUE(ps->isPlaying());  // still showing its live particles
    EXPECT_FALSE(ps->isEmitting());
    // Longer than the 0.5 s lifetime, so the last ten particles die, and only then does the system
    // count as no longer playing.
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(Particles, OneShotBurstStopsAfterItsDuration) {
    Engine engine;
    auto* ps = AddParticles({0, 0}, 9, [](ParticleSystem& p) {
        p.playOnAwake = false;
        p.looping = false;
        p.duration = 0.2f;
        p.rateOverTime = 0;
        p.burstCount = 8;
        p.startLifetimeMin = p.startLifetimeMax = 0.3f;
    });
    engine.Tick(0.0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    // The burst appears within Play itself, before any time is simulated.
    EXPECT_EQ(ps->particleCount(), 8);
    // At 0.25 s the 0.2 s duration is over but the 0.3 s lifetime is not: emission has ended with
    // all 8 alive. The next step reaches 0.35 s and they die.
    ps->Simulate(0.25f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Simulate(0.1f);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();  // replays
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST(Particles, ConeFollowsTheTransformAndGravityPullsDown) {
    Engine engine;
    auto* ps = AddIdleParticles({0, 0}, 5);
    // Zero angle and radius remove the random spread, so the particle leaves straight along the
    // object's up axis: speed 2 for 0.5 s puts it 1 unit to the left.
    ps->angle = 0;
    ps->radius = 0;
    ps->startSpeedMin = ps->startSpeedMax = 2;
    ps->transform()->localRotation = 90;  // up turned to the left
    ps->Emit(1);
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_NEAR(ps->particles()[0].position.x, -1.0f, 1e-3f);
    EXPECT_NEAR(ps->particles()[0].position.y, 0.0f, 1e-3f);

    ps->Clear();
    ps->transform()->localRotation = 0;
    ps->gravityModifier = 1;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->Emit(1);
    ps->Simulate(0.1f);
    // Starting from rest, this needs a downward pull of more than 9 units per second squared over
    // the 0.1 s.
    EXPECT_LT(ps->particles()[0].velocity.y, -0.9f);

    ps->Clear();
    ps->shape = ParticleSystem::Shape::Circle;
    ps->gravityModifier = 0;
    ps->startSpeedMin = ps->startSpeedMax = 1;
    ps->Emit(40);
    float left = 0, right = 0;
    // Counts particles by the sign of their horizontal speed; a circle must send a fair share each
    // way, where a narrow upward cone could not be relied on to.
    for (auto& p : ps->particles()) (p.velocity.x < 0 ? left : right) += 1;
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST_F(RenderTest, ParticlesAndTrailsDrawWhereTheyAre) {
    auto* ps = AddIdleParticles({-5, 0}, 3);
    ps->startSpeedMin = ps->startSpeedMax = 0;
    ps->radius = 0;
    ps->startSizeMin = ps->startSizeMax = 2;
    ps->startColor = Color(1, 0, 0, 1);
    ps->colorOverLifetimeEnd = Color::white();  // no fade, so the centre is exactly red at birth
    ps->Emit(1);
    Draw();
    EXPECT_GT(Pixel(50, 50).r, 0.8f);
    EXPECT_COLOR(Pixel(80, 50), kBackground);

    auto* go = GameObject::Create("car");
    go->transform()->localPosition = {2, 0};
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 1;
    // One unit wide is 10 pixels, 5 on each side of row 50, so row 40 lies clear of the trail.
    trail->startWidth = trail->endWidth = 1;
    trail->startColor = trail->endColor = Color(0, 1, 0, 1);
    // Each tick lets the trail sample the object's position, so one is needed at x=2 and another
    // after the move. The 1 s lifetime keeps both samples for the draw.
    engine.Tick(0.1);
    go->transform()->localPosition = {8, 0};
    engine.Tick(0.1);
    EXPECT_GE(trail->positionCount(), 2);
    Draw();
    EXPECT_COLOR(Pixel(150, 50), Color(0, 1, 0, 1));  // along the path from x=2 to x=8
    EXPECT_COLOR(Pixel(150, 40), kBackground);        // half a unit wide each side
}

TEST(Trails, SamplesExpireAndStopWhenNotEmitting) {
    Engine engine;
    auto* go = GameObject::Create("car");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.25f;
    // After five ticks the samples are about 0.4, 0.3, 0.2, 0.1 and 0 s old; a 0.25 s lifetime
    // leaves the three at x = 2, 3 and 4.
    for (int i = 0; i < 5; ++i) {
        go->transform()->localPosition = {float(i), 0};
        engine.Tick(0.1);
    }
    EXPECT_EQ(trail->positionCount(), 3);  // only the last quarter second
    trail->emitting = false;
    go->transform()->localPosition = {10, 0};
    // Old samples keep ageing with emission off: x=2 expires, 3 and 4 remain, and the move to 10
    // is not recorded.
    engine.Tick(0.1);
    EXPECT_EQ(trail->positionCount(), 2);
    EXPECT_NE(trail->GetPosition(trail->positionCount() - 1).x, 10.0f);
    engine.Tick(0.3);
    EXPECT_EQ(trail->positionCount(), 0);
}
