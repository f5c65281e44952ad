#pragma once
// Vector-list helpers shared by the outline generator, the terrain meshes and object placement.
#include <vector>

#include "platform/core/math.h"

namespace rov {

// Room for n elements, twice that when the list has to grow: lists refilled piece after piece
// (of varying lengths) soon stop reallocating.
template <typename T>
void ReserveWithRoom(std::vector<T>& v, size_t n) {
    if (v.capacity() < n) v.reserve(2 * n);
}

// The three meshes of a terrain piece; the mesh piece class exposes this as its Plane enum.
enum class MeshPlane { Front = 0, Top = 1, Detail = 2 };

class TransformHelpers {
  public:
    static std::vector<Vector3> CopyList(const std::vector<Vector3>& list) { return list; }
    static Vector3 CopyVertex(Vector3 v) { return v; }

    // Shifts every vertex by (newStartVertex - originalStartVertex). With copyVertices the list is
    // left alone and the shifted copy returned; otherwise the list itself is shifted (and returned).
    static std::vector<Vector3> MoveStartVertex(std::vector<Vector3>& verticies, Vector3 originalStartVertex,
                                                Vector3 newStartVertex, bool copyVertices);
    // As above, taking the start from the interleaved plane list: element 1 (the first upper
    // vertex) for the Front and Detail planes, element 0 for the Top plane. A list too short to
    // have that element is not moved.
    static std::vector<Vector3> MoveStartVertex(std::vector<Vector3>& verticies, Vector3 newStartVertex,
                                                bool copyVertices, MeshPlane planeType);

    // Counter-clockwise by `angle` degrees about the z axis; z is kept. Exactly v when angle is 0.
    static Vector3 RotateVertex(Vector3 v, float angle);
    static std::vector<Vector3> RotateVertices(const std::vector<Vector3>& list, float angle);
    static void RotateVertices(const std::vector<Vector3>& list, float angle, std::vector<Vector3>& out);
    // Every vertex shifted by (to - from), in place.
    static void ShiftVertices(std::vector<Vector3>& verticies, Vector3 from, Vector3 to);

    // Cosine easing between y1 (mu = 0) and y2 (mu = 1).
    static float CosineInterpolate(float y1, float y2, float mu);
    // p1 moved `distance` towards p2; p1 itself when the two points coincide.
    static Vector3 GetPointAlongLine(Vector3 p1, Vector3 p2, float distance);
};

}  // namespace rov
