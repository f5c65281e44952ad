#pragma once
// Small terrain set-ups for the piece and placement tests: an engine per test, rules with
// simple, exactly known outlines, and generators that read all-zero number tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "terrain/mesh_piece.h"
#include "terrain/prefab_manager.h"
#include "terrain/terrain_manager.h"

namespace rov::pieces_test {

// Key vertices every `spacing` units, alternating between heights 0 and `rise` (each piece of
// `meshLength` then starts where the last one ended).
inline std::shared_ptr<TerrainRule> ZigZag(float angle = 0.0f, float meshLength = 10.0f, float spacing = 5.0f,
                                           float rise = 2.0f) {
    auto r = std::make_shared<TerrainRule>();
    r->SelectedTerrainStyle = TerrainStyle::Repeated;
    r->SelectedTerrainLength = TerrainLength::Infinite;
    r->MinimumKeyVertexHeight = 0.0f;
    r->MaximumKeyVertexHeight = rise;
    r->MinimumKeyVertexSpacing = r->MaximumKeyVertexSpacing = spacing;
    r->CalculatedVertexSpacing = 1.0f;
    r->MeshLength = meshLength;
    r->Angle = angle;
    return r;
}

// A rule that ends after `ruleLength` and hands over to the next one.
inline std::shared_ptr<TerrainRule> FixedZigZag(float ruleLength, float angle, float meshLength = 10.0f) {
    auto r = ZigZag(angle, meshLength);
    r->SelectedTerrainLength = TerrainLength::Fixed;
    r->RuleLength = ruleLength;
    return r;
}

inline std::shared_ptr<TerrainRule> Allowing(std::shared_ptr<TerrainRule> r, std::vector<int> indices) {
    for (int i : indices) r->AllowedPrefabs.push_back({"rule", i, true});
    return r;
}

inline Settings BaseSettings(TerrainRuleList rules, Vector3 start = {}) {
    Settings s;
    s.Rules = std::move(rules);
    s.MainPlaneHeight = 20.0f;
    s.TopPlaneHeight = 1.5f;
    s.DetailPlaneHeight = 0.8f;
    s.CornerMeshWidth = 0.2f;
    s.DetailPlaneOffset = {0.0f, 0.1f, -0.2f};
    s.OriginalStartPoint = start;
    return s;
}

inline std::unique_ptr<VertexGenerator> Generator(const Settings& s, int level = 1) {
    return std::make_unique<VertexGenerator>(
        s, level, RandomCounter(std::make_shared<RandomTables>(RandomTables::Zeros())));
}

inline std::unique_ptr<TerrainManager> Manager(const Settings& s, int level = 1) {
    return std::make_unique<TerrainManager>(s, Generator(s, level));
}

inline bool Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

inline std::string Str(Vector3 v) {
    return fmt::format("({:.4f}, {:.4f}, {:.4f})", v.x, v.y, v.z);
}

#define EXPECT_VEC_NEAR(actual, expected)                       \
    EXPECT_TRUE(::rov::pieces_test::Near((actual), (expected))) \
        << "got " << ::rov::pieces_test::Str(actual) << " want " << ::rov::pieces_test::Str(expected)

// An engine per test; objects made here are destroyed with it.
class PiecesTest : public ::testing::Test {
  protected:
    void TearDown() override {
        MeshPiece::groundMaterialForLevel = nullptr;
        PrefabRule::locationMasterFactory = nullptr;
    }
    Engine engine;
};

}  // namespace rov::pieces_test
