#pragma once
// Turns the level's terrain rules into the outline of one terrain piece after another: key
// vertices drawn from the level's fixed number stream, then a dense outline eased between them.
// x grows along the whole level; the mesh code moves each piece to where the last one ended.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "terrain/random_counter.h"
#include "terrain/settings.h"
#include "terrain/terrain_rule.h"

namespace rov {

class VertexGenerator {
  public:
    // Reads the running level from the garage selection (level 1 when there is none). Throws
    // std::invalid_argument("Terrain rules required to generate vertices") when settings.Rules is empty or
    // holds a missing rule.
    explicit VertexGenerator(Settings settings);
    VertexGenerator(Settings settings, int levelID);
    VertexGenerator(Settings settings, int levelID, RandomCounter counter);

    Settings settings;
    std::shared_ptr<TerrainRule> CurrentTerrainRule;
    TerrainRuleList TerrainRules;
    bool LoopRules = true;
    float CurrentLocation = 0.0f;
    float RuleStartLocation = 0.0f;
    float TotalDistanceTraveled = 0.0f;
    bool RepeatingPointsAtTop = false;
    float CalculatedVertexSpacing = 0.0f;
    int LevelID = 1;
    RandomCounter randomCounter;

    float DistanceTraveledSinceRuleStart() const { return TotalDistanceTraveled - RuleStartLocation; }

    // Hands over to the next rule (or back to the first) once a Fixed rule is used up.
    void UpdateTerrainRule();
    // Position of the current rule in TerrainRules; -1 when there is none or it is not listed.
    int GetCurrentTerrainRuleIndex() const;

    // The key vertices of the next piece; none once no rule is current. The list may be short
    // (a Fixed rule ran out mid-piece) or empty (a Random rule on a level without a stream).
    std::optional<std::vector<Vector3>> GenerateKeyVerticies(bool updateRepeatingPointLocation);
    // The same into `out` (emptied first); false where the above gives none.
    bool GenerateKeyVerticies(bool updateRepeatingPointLocation, std::vector<Vector3>& out);

    float GetKeyVertexStepSize1() { return StepSize(1); }
    float GetKeyVertexStepSize2() { return StepSize(2); }
    float GetKeyVertexStepSize3() { return StepSize(3); }
    float GetKeyVertexStepSize4() { return StepSize(4); }
    float GetKeyVertexStepSize5() { return StepSize(5); }
    float GetKeyVertexRandomHeight1() { return RandomHeight(1); }
    float GetKeyVertexRandomHeight2() { return RandomHeight(2); }
    float GetKeyVertexRandomHeight3() { return RandomHeight(3); }
    float GetKeyVertexRandomHeight4() { return RandomHeight(4); }
    float GetKeyVertexRandomHeight5() { return RandomHeight(5); }

    // The dense outline from the first to the last key vertex, cosine-eased, about
    // CalculatedVertexSpacing apart. Empty for fewer than two key vertices. Before the first
    // piece (spacing 0) only the key vertices themselves are returned.
    std::vector<Vector3> GenerateCalculatedVertices(const std::vector<Vector3>& keyVertices) const;
    void GenerateCalculatedVertices(const std::vector<Vector3>& keyVertices, std::vector<Vector3>& out) const;

    // lower[0], upper[0], lower[1], upper[1], ...: even indices on the lower edge, odd on the
    // upper; as many pairs as `upper` has (stops early if `lower` is shorter).
    static std::vector<Vector3> GetPlaneVerticies(const std::vector<Vector3>& lower,
                                                  const std::vector<Vector3>& upper);
    static void GetPlaneVerticies(const std::vector<Vector3>& lower, const std::vector<Vector3>& upper,
                                  std::vector<Vector3>& out);

  private:
    float StepSize(int map);
    float RandomHeight(int map);
    void AdoptRules();
    bool warnedBadSpacing_ = false;
};

}  // namespace rov
