#pragma once
// Small builders shared by the terrain tests.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/files.h"
#include "terrain/random_counter.h"
#include "terrain/settings.h"
#include "terrain/terrain_rule.h"
#include "terrain/vertex_generator.h"

namespace rov::test {

inline std::shared_ptr<TerrainRule> Rule(TerrainStyle style, TerrainLength length, float minH, float maxH,
                                         float minS, float maxS, float meshLength, float ruleLength = 0.0f) {
    auto r = std::make_shared<TerrainRule>();
    r->SelectedTerrainStyle = style;
    r->SelectedTerrainLength = length;
    r->MinimumKeyVertexHeight = minH;
    r->MaximumKeyVertexHeight = maxH;
    r->MinimumKeyVertexSpacing = minS;
    r->MaximumKeyVertexSpacing = maxS;
    r->CalculatedVertexSpacing = 1.0f;
    r->MeshLength = meshLength;
    r->RuleLength = ruleLength;
    return r;
}

inline Settings SettingsWith(TerrainRuleList rules, float z = 0.0f) {
    Settings s;
    s.Rules = std::move(rules);
    s.OriginalStartPoint = {0.0f, 0.0f, z};
    return s;
}

// Tables of the real lengths whose entry i of table n reads as n * 1000 + i, so a test can see
// exactly which entry of which table was returned.
inline std::shared_ptr<const RandomTables> IndexTables() {
    auto t = std::make_shared<RandomTables>();
    for (int n = 1; n <= 5; ++n)
        for (size_t i = 0; i < RandomTables::ExpectedLength(n); ++i)
            t->Map(n).push_back(static_cast<float>(n * 1000 + static_cast<int>(i)));
    return t;
}

// Every entry of table n is value[n - 1].
inline std::shared_ptr<const RandomTables> ConstantTables(float v1, float v2, float v3, float v4, float v5) {
    auto t = std::make_shared<RandomTables>();
    const float v[5] = {v1, v2, v3, v4, v5};
    for (int n = 1; n <= 5; ++n) t->Map(n).assign(RandomTables::ExpectedLength(n), v[n - 1]);
    return t;
}

inline std::string CommittedTablesPath() {
    return std::string(ROVANTA_SOURCE_DIR) + "/assets/terrain/random_tables.json";
}

// A scratch folder under the build tree, emptied for each test that asks for it.
inline std::string ScratchDir(const std::string& name) {
    std::string dir = std::string(ROVANTA_BINARY_DIR) + "/test_scratch/terrain/" + name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace rov::test
