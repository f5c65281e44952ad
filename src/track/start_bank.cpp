#include "track/start_bank.h"

#include <cmath>
#include <memory>

#include "terrain/mesh_piece.h"
#include "track/terrain_displayer.h"

namespace rov {

std::vector<Vector2> start_bank::Outline() {
    std::vector<Vector2> p;
    p.push_back({-(6.0f + kDepth), kFaceHeight});
    p.push_back({-6.3f, kFaceHeight});
    p.push_back({-6.0f, kFaceHeight - 0.3f});
    // The face leans back a little so nothing hangs over the car.
    constexpr float kRampLength = 5.5f, kRampHeight = 1.6f;
    p.push_back({-kRampLength - 0.3f, kRampHeight + 1.0f});
    // Concave ramp: gentle where it meets the ground, about 30 degrees at its foot of the face.
    constexpr int kSteps = 11;
    for (int i = kSteps; i >= 0; --i) {
        const float u = kRampLength * static_cast<float>(i) / kSteps;
        const float s = u / kRampLength;
        p.push_back({-u, kRampHeight * s * s});
    }
    return p;
}

GameObject* BuildStartBank(TerrainDisplayer& displayer) {
    TerrainManager* tm = displayer.terrainManager.get();
    if (!tm || !tm->VertexGen) return nullptr;
    const Settings* s = &tm->settings;
    VertexGenerator* vg = tm->VertexGen.get();
    const Vector3 origin = s->OriginalStartPoint;

    std::vector<Vector3> edge;
    for (Vector2 v : start_bank::Outline()) edge.emplace_back(origin.x + v.x, origin.y + v.y, origin.z);

    // At the scene root like the terrain pieces, so the vertices are world positions.
    GameObject* holder = GameObject::Create("StartBank");
    auto adopt = [&](std::unique_ptr<MeshPiece> m) {
        if (m->MeshObject) m->MeshObject->transform()->SetParent(holder->transform());
    };

    // Front face: straight down from the outline to one floor, so the tall bank has no hole below.
    const float floor = origin.y - s->MainPlaneHeight;
    std::vector<Vector3> below;
    below.reserve(edge.size());
    for (const Vector3& v : edge) below.emplace_back(v.x, floor, v.z);
    auto front = std::make_unique<MeshPiece>(vg, MeshPlane::Front, s);
    front->CreateCorner(edge, below);
    adopt(std::move(front));

    if (s->DrawDetailMeshRenderer) {
        std::vector<Vector3> upper, lower;
        for (const Vector3& v : edge) {
            upper.push_back(v + s->DetailPlaneOffset);
            lower.push_back(v + s->DetailPlaneOffset + Vector3{0.0f, -s->DetailPlaneHeight, 0.0f});
        }
        auto detail = std::make_unique<MeshPiece>(vg, MeshPlane::Detail, s);
        detail->CreateCorner(upper, lower);
        adopt(std::move(detail));
    }
    if (s->DrawTopMeshCollider || s->DrawTopMeshRenderer) {
        std::vector<Vector3> back;
        back.reserve(edge.size());
        for (const Vector3& v : edge) back.push_back(v + Vector3{0.0f, 0.0f, s->TopPlaneHeight});
        auto top = std::make_unique<MeshPiece>(vg, MeshPlane::Top, s);
        top->CreateCorner(back, edge);
        adopt(std::move(top));
    }
    return holder;
}

}  // namespace rov
