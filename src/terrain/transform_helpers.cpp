/*
 * Moves, rotates and interpolates vertices for the terrain code, with no state of its own.
 * Rotation turns about the world origin, so a list lying elsewhere also changes place and has to
 * be shifted if its start is to stay put.
 */
#include "terrain/transform_helpers.h"

#include <cmath>

namespace rov {

namespace {
size_t StartIndex(MeshPlane planeType) {
    return planeType == MeshPlane::Top ? 0 : 1;
}
}  // namespace

std::vector<Vector3> TransformHelpers::MoveStartVertex(std::vector<Vector3>& verticies,
                                                       Vector3 originalStartVertex, Vector3 newStartVertex,
                                                       bool copyVertices) {
    // Both points arrive by value, so the overload below can pass an element of the very list
    // being shifted. A start of (2, 1, 0) moved to (10, 4, 0) shifts everything by (8, 3, 0).
    const Vector3 shift = newStartVertex - originalStartVertex;
    if (copyVertices) {
        std::vector<Vector3> out;
        out.reserve(verticies.size());
        for (const Vector3& v : verticies) out.push_back(v + shift);
        return out;
    }
    for (Vector3& v : verticies) v += shift;
    // Returns a full copy even after shifting in place; ShiftVertices does the same work without
    // one.
    return verticies;
}

std::vector<Vector3> TransformHelpers::MoveStartVertex(std::vector<Vector3>& verticies,
                                                       Vector3 newStartVertex, bool copyVertices,
                                                       MeshPlane planeType) {
    const size_t i = StartIndex(planeType);
    if (verticies.size() <= i) return verticies;
    return MoveStartVertex(verticies, verticies[i], newStartVertex, copyVertices);
}

// At 90 degrees (2, 1) becomes (-1, 2).
Vector3 TransformHelpers::RotateVertex(Vector3 v, float angle) {
    if (angle == 0.0f) return v;
    const double r = static_cast<double>(angle) * static_cast<double>(Mathf::Deg2Rad);
    const double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(v.x * c - v.y * s), static_cast<float>(v.x * s + v.y * c), v.z};
}

std::vector<Vector3> TransformHelpers::RotateVertices(const std::vector<Vector3>& list, float angle) {
    std::vector<Vector3> out;
    RotateVertices(list, angle, out);
    return out;
}

void TransformHelpers::RotateVertices(const std::vector<Vector3>& list, float angle,
                                      std::vector<Vector3>& out) {
    // The output must be a different list from the input, which would otherwise be emptied here
    // before it is read.
    out.clear();
    ReserveWithRoom(out, list.size());
    for (const Vector3& v : list) out.push_back(RotateVertex(v, angle));
}

void TransformHelpers::ShiftVertices(std::vector<Vector3>& verticies, Vector3 from, Vector3 to) {
    const Vector3 shift = to - from;
    for (Vector3& v : verticies) v += shift;
}

// With mu = 0.25 the weight is (1 - cos 45°) / 2, about 0.146, so 0 to 10 gives about 1.46. mu is
// not clamped: past 1 the curve turns back towards y1.
float TransformHelpers::CosineInterpolate(float y1, float y2, float mu) {
    const double m = (1.0 - std::cos(static_cast<double>(mu) * 3.14159265358979323846)) * 0.5;
    return static_cast<float>(y1 * (1.0 - m) + y2 * m);
}

// The distance is not limited to the segment: from (0, 0, 0) towards (3, 4, 0), length 5, a
// distance of 10 gives (6, 8, 0). The length test keeps the division away from zero.
Vector3 TransformHelpers::GetPointAlongLine(Vector3 p1, Vector3 p2, float distance) {
    const Vector3 d = p2 - p1;
    const float len = d.magnitude();
    if (len <= 1e-6f) return p1;
    return p1 + d * (distance / len);
}

}  // namespace rov
