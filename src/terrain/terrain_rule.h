#pragma once
// One entry of a level's terrain rule list: how the hills look for a stretch of the level, and
// which placement rules may put objects on the pieces made under it.
#include <memory>
#include <string>
#include <vector>

namespace rov {

enum class TerrainStyle { Repeated = 0, Random = 1 };
enum class TerrainLength { Infinite = 0, Fixed = 1 };

struct AllowedPrefabRule {
    std::string Name;  // display only
    int Index = 0;     // into Settings.PrefabRules
    bool Allowed = false;
};

struct TerrainRule {
    TerrainStyle SelectedTerrainStyle = TerrainStyle::Repeated;
    TerrainLength SelectedTerrainLength = TerrainLength::Infinite;
    float MinimumKeyVertexHeight = 0.0f;
    float MaximumKeyVertexHeight = 0.0f;
    float MinimumKeyVertexSpacing = 1.0f;
    float MaximumKeyVertexSpacing = 1.0f;
    float CalculatedVertexSpacing = 1.0f;
    float RuleLength = 0.0f;
    float MeshLength = 10.0f;
    float Angle = 0.0f;          // degrees about z
    bool ExpandedRules = false;  // editor display state only
    std::vector<AllowedPrefabRule> AllowedPrefabs;

    // True when the rule lists `prefabRuleIndex` as allowed.
    bool Allows(int prefabRuleIndex) const {
        for (const auto& a : AllowedPrefabs)
            if (a.Allowed && a.Index == prefabRuleIndex) return true;
        return false;
    }
};

// Rules are shared by reference between the displayer, the settings and the generator, so the
// generator's current rule can be found again in the list by identity.
using TerrainRuleList = std::vector<std::shared_ptr<TerrainRule>>;

}  // namespace rov
