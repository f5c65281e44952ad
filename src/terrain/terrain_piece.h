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
    // Whether the last Create or CreateCorner made the piece (its front mesh).
    bool Built() const { return FrontMesh() != nullptr; }

    // Builds the next piece of the current rule starting at `origin`.
    void Create(VertexGenerator* vg, Vector3 origin);
    // Builds the bridge between `previous` and `next` (whose meshes are already in place).
    void CreateCorner(VertexGenerator* vg, const TerrainPiece& previous, const TerrainPiece& next);

    // Puts the piece aside for reuse: every mesh object switched off and its lists emptied; the
    // piece object stays (empty of anything shown). The next Create or CreateCorner builds it
    // again in the same objects and storage.
    void Park();
    // Scene objects this piece holds, shown or parked.
    int ObjectCount() const;
    // The frame it was left behind in; -1 when that happened outside a frame.
    int retiredFrame = -1;
    // Taken from the parked ones: goes to the end of the manager's children, as a new piece would.
    bool relist = false;

  private:
    MeshPiece* First(MeshPlane p) const;
    // A mesh piece for the plane: the parked one when there is one, else a new one.
    std::unique_ptr<MeshPiece> Take(VertexGenerator* vg, MeshPlane p);
    // Keeps a built mesh piece under this piece; one that made nothing goes back to the spares.
    void Adopt(std::unique_ptr<MeshPiece> mp);
    std::unique_ptr<MeshPiece> spare_[3];  // by plane
    std::vector<Vector3> cornerTop_, cornerBottom_;
};

}  // namespace rov
