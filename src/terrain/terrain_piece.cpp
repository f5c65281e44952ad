/*
 * Builds one stretch of terrain, or the corner between two, as up to three meshes under a single
 * scene object. The front mesh comes first and decides whether there is a piece at all; its key
 * vertices then shape the detail and top meshes. Take and Adopt move mesh pieces between the spare
 * slots, one per plane, and the live list, and Park sends them all back for the next build.
 */
#include "terrain/terrain_piece.h"

#include <utility>

namespace rov {

TerrainPiece::TerrainPiece(const Settings* s) : settings(s) {}

MeshPiece* TerrainPiece::First(MeshPlane p) const {
    for (const auto& m : MeshPieces)
        if (m->PlaneType == p) return m.get();
    return nullptr;
}

Vector3 TerrainPiece::NextTerrainOrigin() const {
    if (MeshPiece* f = FrontMesh()) return f->TopRightCorner();
    return settings->OriginalStartPoint;
}

std::unique_ptr<MeshPiece> TerrainPiece::Take(VertexGenerator* vg, MeshPlane p) {
    std::unique_ptr<MeshPiece>& spare = spare_[static_cast<int>(p)];
    // A spare is bound to the generator it was made with, so it serves only that one. Moving it
    // out leaves the slot empty.
    if (spare && spare->vg == vg) return std::move(spare);
    return std::make_unique<MeshPiece>(vg, p, settings);
}

// TerrainObject must exist before a mesh piece that built something is passed in, since its
// transform becomes the parent.
void TerrainPiece::Adopt(std::unique_ptr<MeshPiece> mp) {
    if (!mp->MeshObject) {
        spare_[static_cast<int>(mp->PlaneType)] = std::move(mp);
        return;
    }
    mp->MeshObject->transform()->SetParent(TerrainObject->transform());
    MeshPieces.push_back(std::move(mp));
}

void TerrainPiece::Park() {
    for (auto& m : MeshPieces) {
        m->Park();
        // The plane can still be read for the index, as std::move is only a cast. One slot per
        // plane is enough because a build makes at most one mesh for each.
        spare_[static_cast<int>(m->PlaneType)] = std::move(m);
    }
    MeshPieces.clear();
}

int TerrainPiece::ObjectCount() const {
    int n = TerrainObject ? 1 : 0;
    for (const auto& m : MeshPieces) n += m->MeshObject ? 1 : 0;
    for (const auto& m : spare_) n += m && m->parkedObject() ? 1 : 0;
    return n;
}

// Appends to MeshPieces without clearing it, so the piece must be new, parked or left unbuilt by
// the attempt before. Without a front mesh it stops early and Built stays false.
void TerrainPiece::Create(VertexGenerator* vg, Vector3 origin) {
    if (!vg || !vg->CurrentTerrainRule) return;
    TerrainAngle = vg->CurrentTerrainRule->Angle;

    auto front = Take(vg, MeshPlane::Front);
    front->PopulateKeyVerticies(MeshPlane::Front);
    front->Create(origin, TerrainAngle);
    if (!front->MeshObject) {
        Adopt(std::move(front));
        return;
    }

    if (!TerrainObject) TerrainObject = GameObject::Create("TerrainPiece");
    // Asked for before Adopt, which takes the front mesh piece away.
    const Vector3 topStart = front->StartTopMesh();
    Adopt(std::move(front));
    // The front plane's key vertices shape the other two planes.
    const std::vector<Vector3>& keys = FrontMesh()->KeyTopVerticies;
    if (settings->DrawDetailMeshRenderer) {
        auto detail = Take(vg, MeshPlane::Detail);
        detail->Create(origin + settings->DetailPlaneOffset, TerrainAngle, keys);
        Adopt(std::move(detail));
    }
    if (settings->DrawTopMeshCollider || settings->DrawTopMeshRenderer) {
        auto top = Take(vg, MeshPlane::Top);
        top->Create(topStart, TerrainAngle, keys);
        Adopt(std::move(top));
    }
}

// Joins the right edge of the previous piece to the left edge of the next, plane by plane, so both
// need a front mesh and must already stand in their final places.
void TerrainPiece::CreateCorner(VertexGenerator* vg, const TerrainPiece& previous, const TerrainPiece& next) {
    TerrainAngle = 0.0f;
    const MeshPiece* pf = previous.FrontMesh();
    const MeshPiece* nf = next.FrontMesh();
    if (!pf || !nf) return;

    const Vector3 upper0 = pf->TopRightCorner(), upper1 = nf->TopLeftCorner();
    cornerTop_.assign({upper0, upper1});
    cornerBottom_.assign({pf->BottomRightCorner(), nf->BottomLeftCorner()});
    auto front = Take(vg, MeshPlane::Front);
    front->CreateCorner(cornerTop_, cornerBottom_);
    if (!front->MeshObject) {
        Adopt(std::move(front));
        return;
    }
    if (!TerrainObject) TerrainObject = GameObject::Create("TerrainPiece");
    Adopt(std::move(front));

    const MeshPiece* pd = previous.DetailMesh();
    const MeshPiece* nd = next.DetailMesh();
    if (pd && nd) {
        cornerTop_.assign({pd->TopRightCorner(), nd->TopLeftCorner()});
        cornerBottom_.assign({pd->BottomRightCorner(), nd->BottomLeftCorner()});
        auto detail = Take(vg, MeshPlane::Detail);
        detail->CreateCorner(cornerTop_, cornerBottom_);
        Adopt(std::move(detail));
    }
    if (settings->DrawTopMeshCollider || settings->DrawTopMeshRenderer) {
        // The strip runs from the front's upper edge back along z: with a TopPlaneHeight of 6, an
        // edge point (100, 5, 0) gets its far partner at (100, 5, 6).
        const Vector3 back{0.0f, 0.0f, settings->TopPlaneHeight};
        cornerTop_.assign({upper0 + back, upper1 + back});
        cornerBottom_.assign({upper0, upper1});
        auto top = Take(vg, MeshPlane::Top);
        top->CreateCorner(cornerTop_, cornerBottom_);
        Adopt(std::move(top));
    }
}

}  // namespace rov
