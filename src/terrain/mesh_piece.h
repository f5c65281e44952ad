#pragma once
// One of the three meshes of a terrain piece: the front face, the decorative band in front of it,
// or the strip along the top that runs back in depth and carries the ground collider.
#include <functional>
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "terrain/settings.h"
#include "terrain/transform_helpers.h"
#include "terrain/vertex_generator.h"

namespace rov {

// Draw order of the terrain planes among renderers of the same sorting order.
namespace RenderQueue {
inline constexpr int Background = 0;
inline constexpr int FrontPlane = 1;
inline constexpr int DetailPlane = 2;
}  // namespace RenderQueue

class MeshPiece {
  public:
    using Plane = MeshPlane;

    // Installed by the game manager: the ground material of a level (1..5), or null for the
    // physics default. Without it the ground collider keeps the default material.
    static inline std::function<PhysicsMaterial2DPtr(int levelID)> groundMaterialForLevel;
    // Only x and y are drawn, so depth is shown obliquely: a vertex is drawn raised by
    // (z - start z) times this, which shows the top strip as the road surface behind the front edge.
    static inline float DepthLift = 0.3f;
    // Terrain draws behind everything at the default sorting order (cars, pickups, scenery).
    static inline int SortingOrder = -10;

    MeshPiece(VertexGenerator* vg, Plane planeType, const Settings* settings);

    const Settings* settings;
    VertexGenerator* vg;
    Plane PlaneType;
    Ref<GameObject> MeshObject;  // "MeshPiece", tag "Ground", layer 9
    std::vector<Vector3> KeyTopVerticies;
    std::vector<Vector3> AllTopVerticies;
    std::vector<Vector3> KeyBottomVerticies;
    std::vector<Vector3> AllBottomVerticies;
    // Interleaved lower/upper vertices (even index lower edge, odd upper), before and after the
    // piece's rotation.
    std::vector<Vector3> PlaneVerticies;
    std::vector<Vector3> RotatedPlaneVerticies;
    Ref<MeshFilter> meshFilter;
    Ref<MeshRenderer> meshRenderer;
    Ref<EdgeCollider2D> polyCollider;  // the ground edge (top plane only)
    MeshRef mesh;

    // Corners of RotatedPlaneVerticies; (0,0,0) while the piece has no vertices.
    Vector3 BottomLeftCorner() const { return At(RotatedPlaneVerticies, 0); }
    Vector3 TopLeftCorner() const { return At(RotatedPlaneVerticies, 1); }
    Vector3 BottomRightCorner() const {
        return RotatedPlaneVerticies.size() < 2 ? Vector3{}
                                                : RotatedPlaneVerticies[RotatedPlaneVerticies.size() - 2];
    }
    Vector3 TopRightCorner() const {
        return RotatedPlaneVerticies.empty() ? Vector3{} : RotatedPlaneVerticies.back();
    }
    // Where the top strip of the piece starts: the first upper vertex before rotation.
    Vector3 StartTopMesh() const { return At(PlaneVerticies, 1); }

    // KeyTopVerticies := the generator's next key vertices (advancing the repeating heights for
    // the front plane only).
    void PopulateKeyVerticies(Plane planeType);
    // Builds the plane with its first upper vertex on `origin`, rotated by `angle` degrees
    // about it; the second form takes the key vertices (e.g. the front plane's) instead of the
    // stored ones. Nothing is made for fewer than two key vertices.
    void Create(Vector3 origin, float angle);
    void Create(Vector3 origin, float angle, const std::vector<Vector3>& keyVerticies);
    // A bridging quad (or strip) between two pieces: the lists are used as they are.
    void CreateCorner(const std::vector<Vector3>& keyTopVerticies,
                      const std::vector<Vector3>& keyBottomVerticies);
    // Shifts the built plane so that its start (element 1, or element 0 for the top plane) lies
    // on `move`, and rebuilds the mesh and collider there.
    void MoveMesh(Vector3 move, Plane planeType);

    // Texture coordinates for the current RotatedPlaneVerticies (exposed for tests).
    std::vector<Vector2> TextureCoordinates() const;
    void TextureCoordinates(std::vector<Vector2>& uv) const;

    // Puts the piece aside for reuse: its object switched off (its ground line given back to the
    // physics world) and every vertex list emptied, as a new piece starts. Building it again
    // switches the same object back on and refills the lists, mesh and line in their storage.
    void Park();
    // The switched-off object kept for reuse, if any.
    GameObject* parkedObject() const { return parked_.get(); }

  private:
    static Vector3 At(const std::vector<Vector3>& v, size_t i) { return i < v.size() ? v[i] : Vector3{}; }
    void SetVerticies(Vector3 origin, float angle, const std::vector<Vector3>* keyVerticies);
    void SetCornerVerticies(const std::vector<Vector3>& top, const std::vector<Vector3>& bottom);
    void CreateMesh();
    const MaterialRef& PlaneMaterial() const;

    Ref<GameObject> parked_;
    // The renderer's copy of the plane material when that does not carry the plane's order.
    MaterialRef ownMaterial_;
    // Buffers handed to the mesh and the collider and back again.
    std::vector<Vector3> drawn_;
    std::vector<int> triangles_;
    std::vector<Vector2> uv_;
    std::vector<Vector2> linePoints_;
};

}  // namespace rov
