#pragma once
// One stretch of terrain: its front, detail and top meshes under one scene object, or a corner
// piece bridging two stretches whose slope angles differ.
#include <memory>
#include <vector>

#include "terrain/mesh_piece.h"

namespace rov {

class TerrainPiece {
  public:
    explicit TerrainPiece(const Settings* settings);
    TerrainPiece(const TerrainPiece&) = delete;
    TerrainPiece& operator=(const TerrainPiece&) = delete;

    const Settings* settings;
    float TerrainAngle = 0.0f;      // the rule's angle; 0 for corner pieces
    Ref<GameObject> TerrainObject;  // "TerrainPiece"; none when nothing was built
    std::vector<std::unique_ptr<MeshPiece>> MeshPieces;

    MeshPiece* FrontMesh() const { return First(MeshPlane::Front); }
    MeshPiece* DetailMesh() const { return First(MeshPlane::Detail); }
    MeshPiece* TopMesh() const { return First(MeshPlane::Top); }
    // Where the next piece starts: the front mesh's top-right corner.
    Vector3 NextTerrainOrigin() const;

    // Builds the next piece of the current rule starting at `origin`.
    void Create(VertexGenerator* vg, Vector3 origin);
    // Builds the bridge between `previous` and `next` (whose meshes are already in place).
    void CreateCorner(VertexGenerator* vg, const TerrainPiece& previous, const TerrainPiece& next);

  private:
    MeshPiece* First(MeshPlane p) const;
    void Adopt(std::unique_ptr<MeshPiece> mp);
};

}  // namespace rov
