#pragma once
// The bank at the left end of a level: the ground rises from where the hills begin into a steep,
// tall face, drawn with the level's own planes, so a car reversing from the start meets solid
// ground instead of an open edge.
#include <vector>

#include "platform/core/core.h"

namespace rov {

class TerrainDisplayer;

namespace start_bank {
// The outline relative to the first ground vertex, left to right: a flat top, the face, then a
// concave ramp that meets the ground at (0, 0) level with it.
std::vector<Vector2> Outline();
inline constexpr float kFaceHeight = 14.0f;
inline constexpr float kDepth = 40.0f;  // how far the top runs back to the left
}  // namespace start_bank

// Builds the bank's planes and ground edge against the displayer's first ground vertex (its
// origin), under a root object "StartBank". Null when the displayer has no terrain.
GameObject* BuildStartBank(TerrainDisplayer& displayer);

}  // namespace rov
