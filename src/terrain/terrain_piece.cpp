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

void TerrainPiece::Adopt(std::unique_ptr<MeshPiece> mp) {
    if (!mp->MeshObject) return;
    mp->MeshObject->transform()->SetParent(TerrainObject->transform());
    MeshPieces.push_back(std::move(mp));
}

void TerrainPiece::Create(VertexGenerator* vg, Vector3 origin) {
    if (!vg || !vg->CurrentTerrainRule) return;
    TerrainAngle = vg->CurrentTerrainRule->Angle;

    auto front = std::make_unique<MeshPiece>(vg, MeshPlane::Front, settings);
    front->PopulateKeyVerticies(MeshPlane::Front);
    front->Create(origin, TerrainAngle);
    if (!front->MeshObject) return;

    if (!TerrainObject) TerrainObject = GameObject::Create("TerrainPiece");
    const std::vector<Vector3> keys = front->KeyTopVerticies;
    const Vector3 topStart = front->StartTopMesh();
    Adopt(std::move(front));
    if (settings->DrawDetailMeshRenderer) {
        auto detail = std::make_unique<MeshPiece>(vg, MeshPlane::Detail, settings);
        detail->Create(origin + settings->DetailPlaneOffset, TerrainAngle, keys);
        Adopt(std::move(detail));
    }
    if (settings->DrawTopMeshCollider || settings->DrawTopMeshRenderer) {
        auto top = std::make_unique<MeshPiece>(vg, MeshPlane::Top, settings);
        top->Create(topStart, TerrainAngle, keys);
        Adopt(std::move(top));
    }
}

void TerrainPiece::CreateCorner(VertexGenerator* vg, const TerrainPiece& previous, const TerrainPiece& next) {
    TerrainAngle = 0.0f;
    const MeshPiece* pf = previous.FrontMesh();
    const MeshPiece* nf = next.FrontMesh();
    if (!pf || !nf) return;

    const std::vector<Vector3> upper{pf->TopRightCorner(), nf->TopLeftCorner()};
    auto front = std::make_unique<MeshPiece>(vg, MeshPlane::Front, settings);
    front->CreateCorner(upper, {pf->BottomRightCorner(), nf->BottomLeftCorner()});
    if (!front->MeshObject) return;
    if (!TerrainObject) TerrainObject = GameObject::Create("TerrainPiece");
    Adopt(std::move(front));

    const MeshPiece* pd = previous.DetailMesh();
    const MeshPiece* nd = next.DetailMesh();
    if (pd && nd) {
        auto detail = std::make_unique<MeshPiece>(vg, MeshPlane::Detail, settings);
        detail->CreateCorner({pd->TopRightCorner(), nd->TopLeftCorner()},
                             {pd->BottomRightCorner(), nd->BottomLeftCorner()});
        Adopt(std::move(detail));
    }
    if (settings->DrawTopMeshCollider || settings->DrawTopMeshRenderer) {
        const Vector3 back{0.0f, 0.0f, settings->TopPlaneHeight};
        auto top = std::make_unique<MeshPiece>(vg, MeshPlane::Top, settings);
        top->CreateCorner({upper[0] + back, upper[1] + back}, upper);
        Adopt(std::move(top));
    }
}

}  // namespace rov
