// The left end of every level: reversing from the start meets a solid bank, so the car neither
// falls nor spins, and earns nothing; the bank's ground edge joins the first terrain vertex.
#include <algorithm>

#include "content/scenery.h"
#include "platform/physics/physics.h"
#include "support/lab_run.h"
#include "track/start_bank.h"
#include "track/terrain_displayer.h"
#include "track/track_builder.h"
#include "track_fixture.h"

namespace rov::track_test {
namespace {

class StartEdgeRun : public test_support::LabRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartEdgeRun, ReversingFromTheStartEarnsNothing) {
    const int level = GetParam();
    for (int vehicle : {1, 8}) {  // the slowest and the fastest reverse
        for (std::uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE(::testing::Message()
                         << "level " << level << " vehicle " << vehicle << " seed " << seed);
            balance::RunSpec spec;
            spec.level = level;
            spec.vehicle = vehicle;
            spec.seed = seed;
            spec.reverseOnly = true;
            spec.capSeconds = 25.0f;
            const balance::RunResult r = balance::RunOne(spec);
            EXPECT_EQ(r.coins, 0);
            EXPECT_EQ(r.airScore, 0.0f);
            EXPECT_EQ(r.flips, 0);
            // Bumps against the bank may lift a wheel for a moment, never the whole car for long.
            EXPECT_LT(r.longestAir, 0.5f);
            EXPECT_NE(r.end, balance::EndReason::BigFall);
        }
    }
}

// The invisible wall that follows the car never stands on the bank's ramp, where it would stop a
// reversing car on ground the player sees as open: near the start it stands at the ramp's foot,
// further on 27 units behind the car. Start positions vary by seed (x 4 to 7 for these).
TEST_P(StartEdgeRun, TheTrailingWallNeverStandsOnTheBank) {
    const int level = GetParam();
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(::testing::Message() << "level " << level << " seed " << seed);
        for (bool reverse : {true, false}) {
            float groundStart = 0, faceX = 0;
            int onBank = 0, frames = 0;
            balance::RunSpec spec;
            spec.level = level;
            spec.seed = seed;
            spec.reverseOnly = reverse;
            spec.policy = balance::Policy::HoldGas;
            spec.capSeconds = 12.0f;
            spec.onFrame = [&] {
                GameObject* wall = GameObject::Find("TrailingGround");
                const auto displayers = FindObjectsOfType<TerrainDisplayer>();
                TerrainDisplayer* d = displayers.empty() ? nullptr : displayers.front();
                if (!wall || !d || !d->terrainManager) return;
                groundStart = d->terrainManager->settings.OriginalStartPoint.x;
                faceX = groundStart + start_bank::Outline()[2].x;
                const float x = wall->transform()->position().x;
                ++frames;
                if (x > faceX + 0.01f && x < groundStart - 0.01f) ++onBank;
            };
            balance::RunOne(spec);
            EXPECT_GT(frames, 0);
            EXPECT_EQ(onBank, 0) << "the wall stood between the face (x " << faceX
                                 << ") and the ground start (x " << groundStart << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StartEdgeRun, ::testing::Values(1, 2, 3, 4, 5));

class StartBankTest : public TrackTest {};

TEST_F(StartBankTest, TheBankIsGroundJoinedToTheFirstTerrainVertexAndTallerThanACar) {
    MakeProfile();
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        selector->levelID = level;
        const Vector3 origin{-20.0f, -11.0f, 0.0f};
        TerrainDisplayer* d = BuildLevelTrack(level, content::LevelCarriers(), nullptr, origin);
        ASSERT_NE(d, nullptr);
        d->GenerateTerrainBetween(-30.0f, 30.0f, 0.0f);
        ASSERT_FALSE(d->terrainManager->AllFrontTopVerticies.empty());
        // The level's opening stages are played once: the track hands the loop start on.
        EXPECT_GT(d->terrainManager->settings.LoopFromRule, 0);
        EXPECT_EQ(d->terrainManager->VertexGen->settings.LoopFromRule,
                  d->terrainManager->settings.LoopFromRule);
        const Vector3 first = d->terrainManager->AllFrontTopVerticies.front();

        GameObject* bankObject = GameObject::Find("StartBank");
        ASSERT_NE(bankObject, nullptr);
        Transform* bank = bankObject->transform();
        EdgeCollider2D* edge = nullptr;
        for (Transform* child : bank->children())
            if (auto* c = child->gameObject()->GetComponent<EdgeCollider2D>()) edge = c;
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->gameObject()->tag, "Ground");
        const std::vector<Vector2> pts = edge->points();
        ASSERT_GE(pts.size(), 4u);
        // No gap: the bank ends exactly where the hills begin.
        EXPECT_NEAR(pts.back().x, first.x, 1e-3f);
        EXPECT_NEAR(pts.back().y, first.y, 1e-3f);
        float top = -1e9f;
        for (size_t i = 1; i < pts.size(); ++i) {
            EXPECT_GE(pts[i].x, pts[i - 1].x) << "the outline runs left to right, nothing overhangs";
            top = std::max(top, pts[i].y);
        }
        EXPECT_GE(top - first.y, start_bank::kFaceHeight - 0.01f);
        // Drawn: a front face and the top strip carry renderers.
        int drawn = 0;
        for (Transform* child : bank->children())
            if (child->gameObject()->GetComponent<MeshRenderer>()) ++drawn;
        EXPECT_GE(drawn, 2);
        DestroyImmediate(bankObject);
        DestroyImmediate(d->gameObject());
    }
}

}  // namespace
}  // namespace rov::track_test
