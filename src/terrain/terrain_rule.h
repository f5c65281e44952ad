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

// Heights, spacings and lengths in metres along x from the level's start.
struct TerrainRule {
    TerrainStyle SelectedTerrainStyle =
        TerrainStyle::Repeated;  ///< Repeated: even zig-zag; Random: drawn hills
    TerrainLength SelectedTerrainLength = TerrainLength::Infinite;  ///< Fixed: the rule ends after RuleLength
    float MinimumKeyVertexHeight = 0.0f;   ///< lowest key vertex above the stretch's base line, m
    float MaximumKeyVertexHeight = 0.0f;   ///< highest key vertex above the stretch's base line, m
    float MinimumKeyVertexSpacing = 1.0f;  ///< least x between key vertices, m
    float MaximumKeyVertexSpacing = 1.0f;  ///< most x between key vertices, m
    float CalculatedVertexSpacing = 1.0f;  ///< x between the outline's vertices between key vertices, m
    float RuleLength = 0.0f;               ///< x the rule lasts when Fixed, m
    float MeshLength = 10.0f;              ///< x one terrain piece covers, m
    float Angle = 0.0f;                    ///< tilt of the stretch about z, degrees
    bool ExpandedRules = false;            ///< editor display state only
    std::vector<AllowedPrefabRule> AllowedPrefabs;  ///< placement rules that may place on this stretch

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
