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
