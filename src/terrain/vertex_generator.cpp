/*
 * Walks along the level's x axis piece by piece, placing key vertices by the current terrain rule
 * and easing a denser outline between them. GenerateKeyVerticies advances CurrentLocation and
 * TotalDistanceTraveled by the same steps and stores the piece's spacing in
 * CalculatedVertexSpacing, so it has to run before GenerateCalculatedVertices fills in that piece.
 * UpdateTerrainRule checks for a hand-over before and after a piece. GetPlaneVerticies keeps no
 * state and only interleaves two edges.
 */
#include "terrain/vertex_generator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/core/log.h"
#include "profile/selector_manager.h"
#include "profile/variables_namespace.h"
#include "terrain/transform_helpers.h"

namespace rov {

namespace {
int SelectedLevel() {
    return SelectorManager::instance ? SelectorManager::instance->levelID : 1;
}
}  // namespace

VertexGenerator::VertexGenerator(Settings s) : VertexGenerator(std::move(s), SelectedLevel()) {}

VertexGenerator::VertexGenerator(Settings s, int levelID)
    : VertexGenerator(std::move(s), levelID, RandomCounter()) {}

VertexGenerator::VertexGenerator(Settings s, int levelID, RandomCounter counter)
    : settings(std::move(s)), LevelID(levelID), randomCounter(std::move(counter)) {
    AdoptRules();
}

void VertexGenerator::AdoptRules() {
    if (settings.Rules.empty()) throw std::invalid_argument("Terrain rules required to generate vertices");
    for (const auto& r : settings.Rules)
        if (!r) throw std::invalid_argument("Terrain rules required to generate vertices");
    TerrainRules = settings.Rules;
    CurrentTerrainRule = TerrainRules.front();
}

void VertexGenerator::UpdateTerrainRule() {
    // Only a Fixed rule can run out. A rule of another length kind stays current, and a null rule
    // stays null, so terrain that has ended does not restart here.
    if (!CurrentTerrainRule || CurrentTerrainRule->SelectedTerrainLength != TerrainLength::Fixed) return;
    // The comparison is strict and steps are not shortened: with RuleLength 100 and steps of 30
    // the rule lasts until 120, and the next rule counts from 120, not 100.
    if (!(DistanceTraveledSinceRuleStart() > CurrentTerrainRule->RuleLength)) return;
    const int index = GetCurrentTerrainRuleIndex();
    if (index >= 0 && index + 1 < static_cast<int>(TerrainRules.size())) {
        CurrentTerrainRule = TerrainRules[static_cast<size_t>(index) + 1];
        RuleStartLocation = CurrentLocation;
    } else if (LoopRules) {
        // With four rules and LoopFromRule 1 the order is 0, 1, 2, 3, 1, 2, 3, so rule 0 plays
        // once. Zero, a negative value or one past the end restarts at the first rule.
        const int from = settings.LoopFromRule;
        const bool listed = from > 0 && from < static_cast<int>(TerrainRules.size());
        CurrentTerrainRule = listed ? TerrainRules[static_cast<size_t>(from)] : TerrainRules.front();
        RuleStartLocation = CurrentLocation;
    } else {
        CurrentTerrainRule = nullptr;
    }
    RepeatingPointsAtTop = false;
}

int VertexGenerator::GetCurrentTerrainRuleIndex() const {
    if (!CurrentTerrainRule) return -1;
    for (size_t i = 0; i < TerrainRules.size(); ++i)
        if (TerrainRules[i] == CurrentTerrainRule) return static_cast<int>(i);
    return -1;
}

std::optional<std::vector<Vector3>> VertexGenerator::GenerateKeyVerticies(bool updateRepeatingPointLocation) {
    std::vector<Vector3> result;
    if (!GenerateKeyVerticies(updateRepeatingPointLocation, result)) return std::nullopt;
    return result;
}

bool VertexGenerator::GenerateKeyVerticies(bool updateRepeatingPointLocation, std::vector<Vector3>& result) {
    result.clear();
    UpdateTerrainRule();
    if (!CurrentTerrainRule) return false;
    // Keep the rule alive and fixed for this piece even if the list is edited meanwhile.
    const std::shared_ptr<TerrainRule> rule = CurrentTerrainRule;
    const float z = settings.OriginalStartPoint.z;
    const bool repeated = rule->SelectedTerrainStyle == TerrainStyle::Repeated;
    const bool random = rule->SelectedTerrainStyle == TerrainStyle::Random;
    const float end = CurrentLocation + rule->MeshLength;

    while (CurrentLocation < end) {
        if (rule->SelectedTerrainLength == TerrainLength::Fixed &&
            DistanceTraveledSinceRuleStart() > rule->RuleLength)
            break;  // the piece ends early at the hand-over
        // StepSize(1) runs on each pass even when the level's own value replaces it. With unequal
        // spacing limits, level 1 asks stream 1 for two numbers per step and uses the second.
        float step = GetKeyVertexStepSize1();
        const bool levelStream = IsLevelID(LevelID);
        if (levelStream) step = StepSize(LevelID);
        if (!(step > 0.0f) || !std::isfinite(step)) {
            // A rule without a positive spacing would never reach the end of the piece.
            if (!warnedBadSpacing_)
                Log::Error("Terrain rule {} has no positive key vertex spacing; its pieces end at once",
                           GetCurrentTerrainRuleIndex());
            warnedBadSpacing_ = true;
            break;
        }
        if (levelStream && random) result.emplace_back(CurrentLocation + step, RandomHeight(LevelID), z);
        // With spacing 10, heights 0 and 5 and MeshLength 30, the first piece gets (10, 0), (20,
        // 5), (30, 0), and the extra flip at the end makes the next one open with (40, 0). Without
        // updateRepeatingPointLocation a Repeated rule adds no points but still moves forward.
        if (repeated && updateRepeatingPointLocation) {
            const float y =
                RepeatingPointsAtTop ? rule->MaximumKeyVertexHeight : rule->MinimumKeyVertexHeight;
            result.emplace_back(CurrentLocation + step, y, z);
            RepeatingPointsAtTop = !RepeatingPointsAtTop;
        }
        CurrentLocation += step;
        TotalDistanceTraveled += step;
        // The next piece's first vertex is joined onto this piece's last one, so it must start
        // at the height this piece ended on.
        if (CurrentLocation >= end && repeated && updateRepeatingPointLocation)
            RepeatingPointsAtTop = !RepeatingPointsAtTop;
    }

    // Taken from the rule that made this piece, before the update below can switch to one with a
    // different spacing.
    CalculatedVertexSpacing = rule->CalculatedVertexSpacing;
    UpdateTerrainRule();
    return true;
}

float VertexGenerator::StepSize(int map) {
    const TerrainRule& r = *CurrentTerrainRule;
    if (r.MinimumKeyVertexSpacing == r.MaximumKeyVertexSpacing) return r.MinimumKeyVertexSpacing;
    // The number is scaled by the maximum, then clamped: with limits 10 and 40, 0.5 gives 20,
    // while 0.1 gives 4 and is raised to 10. Equal limits return above without using a number.
    const float v = randomCounter.NextFloat01Map(map) * r.MaximumKeyVertexSpacing;
    return Mathf::Clamp(v, r.MinimumKeyVertexSpacing, r.MaximumKeyVertexSpacing);
}

float VertexGenerator::RandomHeight(int map) {
    const TerrainRule& r = *CurrentTerrainRule;
    const float v = randomCounter.NextFloat01Map(map) * r.MaximumKeyVertexHeight;
    return Mathf::Clamp(v, r.MinimumKeyVertexHeight, r.MaximumKeyVertexHeight);
}

std::vector<Vector3> VertexGenerator::GenerateCalculatedVertices(const std::vector<Vector3>& keys) const {
    std::vector<Vector3> out;
    GenerateCalculatedVertices(keys, out);
    return out;
}

void VertexGenerator::GenerateCalculatedVertices(const std::vector<Vector3>& keys,
                                                 std::vector<Vector3>& out) const {
    // Emptied before keys is read, so the two must not be the same vector.
    out.clear();
    if (keys.size() < 2) return;
    const float z = settings.OriginalStartPoint.z;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Vector3 a = keys[i], b = keys[i + 1];
        out.push_back(a);
        const float dx = b.x - a.x;
        if (!(CalculatedVertexSpacing > 0.0f)) continue;  // no spacing yet: key vertices only
        // A gap of 9.3 with spacing 2 rounds up to 10, giving 5 steps and 4 points in between,
        // 1.86 apart. Rounding up keeps the real distance from exceeding the wanted spacing.
        const double steps = std::ceil(std::ceil(static_cast<double>(dx)) / CalculatedVertexSpacing);
        // Written as a negated test so that NaN is refused too. Gaps that need fewer than two
        // steps, run backwards or ask for over 100000 steps keep just their key vertices.
        if (!(steps >= 2.0) || steps > 100000.0) continue;
        const int n = static_cast<int>(steps);
        for (int k = 1; k < n; ++k) {
            const float mu = static_cast<float>(k) / static_cast<float>(n);
            out.emplace_back(a.x + static_cast<float>(k) * dx / static_cast<float>(n),
                             TransformHelpers::CosineInterpolate(a.y, b.y, mu), z);
        }
    }
    out.push_back(keys.back());
}

std::vector<Vector3> VertexGenerator::GetPlaneVerticies(const std::vector<Vector3>& lower,
                                                        const std::vector<Vector3>& upper) {
    std::vector<Vector3> out;
    GetPlaneVerticies(lower, upper, out);
    return out;
}

void VertexGenerator::GetPlaneVerticies(const std::vector<Vector3>& lower, const std::vector<Vector3>& upper,
                                        std::vector<Vector3>& out) {
    out.clear();
    const size_t n = std::min(lower.size(), upper.size());
    ReserveWithRoom(out, n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(lower[i]);
        out.push_back(upper[i]);
    }
}

}  // namespace rov
