#include "terrain/terrain_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rov {

namespace {
constexpr int kMaxPiecesPerCall = 10000;

bool Usable(const Ref<GameObject>& go) {
    return go && !go->markedForDestroy();
}
}  // namespace

Transform* TerrainParentTransform(const Settings& settings) {
    // The displayer is only declared here; any component leads to its object.
    if (auto* c = dynamic_cast<Component*>(settings.terrainDisplayer.object()); c && c->alive())
        return c->transform();
    if (!settings.ParentObjectName.empty())
        if (GameObject* go = GameObject::Find(settings.ParentObjectName)) return go->transform();
    return nullptr;
}

TerrainManager::TerrainManager(Settings s) : settings(std::move(s)) {
    VertexGen = std::make_unique<VertexGenerator>(settings);
    InstantiateTerrainObject();
}

TerrainManager::TerrainManager(Settings s, std::unique_ptr<VertexGenerator> vertexGen)
    : VertexGen(std::move(vertexGen)), settings(std::move(s)) {
    if (!VertexGen) VertexGen = std::make_unique<VertexGenerator>(settings);
    InstantiateTerrainObject();
}

void TerrainManager::InstantiateTerrainObject() {
    if (Usable(TerrainObject)) return;
    if (GameObject* found = GameObject::Find(managerName)) {
        TerrainObject = found;
        return;
    }
    GameObject* go = GameObject::Create(managerName);
    // Made at the world origin and kept there: piece vertices are world positions.
    if (Transform* parent = TerrainParentTransform(settings)) go->transform()->SetParent(parent, true);
    TerrainObject = go;
}

void TerrainManager::RemoveTerrainObjectEditor() {
    if (GameObject* found = GameObject::Find(managerName)) Destroy(found);
}

std::shared_ptr<TerrainPiece> TerrainManager::GetLastTerrainPiece() const {
    return Pool.TerrainPieces.empty() ? nullptr : Pool.TerrainPieces.back();
}

float TerrainManager::GetFarthestX() const {
    auto last = GetLastTerrainPiece();
    return last ? last->NextTerrainOrigin().x : 0.0f;
}

void TerrainManager::Generate(float endX) {
    if (!VertexGen->CurrentTerrainRule) return;
    std::shared_ptr<TerrainPiece> piece = GetLastTerrainPiece();
    if (!piece) piece = GenerateTerrainPiece(nullptr, settings.OriginalStartPoint);
    for (int made = 0; piece && piece->NextTerrainOrigin().x < endX; ++made) {
        const float before = piece->NextTerrainOrigin().x;
        piece = GenerateTerrainPiece(piece, piece->NextTerrainOrigin());
        // Rules whose pieces do not move the far end right would never reach endX.
        if (piece && (!(piece->NextTerrainOrigin().x > before) || made >= kMaxPiecesPerCall)) {
            if (!warnedStuck_)
                Log::Error(
                    "Terrain pieces stopped advancing at x = {} (rule {}); extension halted for this pass",
                    before, VertexGen->GetCurrentTerrainRuleIndex());
            warnedStuck_ = true;
            break;
        }
    }
    InstantiateTerrainObject();
    for (const auto& p : Pool.TerrainPieces)
        if (p->TerrainObject && p->TerrainObject->transform()->parent() != TerrainObject->transform())
            p->TerrainObject->transform()->SetParent(TerrainObject->transform());
    UpdateAllFrontTopVerticies();
}

std::shared_ptr<TerrainPiece> TerrainManager::GenerateTerrainPiece(
    const std::shared_ptr<TerrainPiece>& previous, Vector3 origin) {
    if (!VertexGen->CurrentTerrainRule) return nullptr;
    auto piece = std::make_shared<TerrainPiece>(&settings);
    piece->Create(VertexGen.get(), origin);
    // A rule hand-over can end the first attempt before it has two key vertices.
    if (!piece->TerrainObject && VertexGen->CurrentTerrainRule) piece->Create(VertexGen.get(), origin);
    if (!piece->TerrainObject) return nullptr;

    if (previous && previous->TerrainAngle != piece->TerrainAngle) {
        MoveMeshesForCornerPiece(*previous, *piece, origin);
        auto corner = std::make_shared<TerrainPiece>(&settings);
        corner->CreateCorner(VertexGen.get(), *previous, *piece);
        if (corner->TerrainObject) Pool.TerrainPieces.push_back(std::move(corner));
    }
    Pool.TerrainPieces.push_back(piece);
    return piece;
}

void TerrainManager::MoveMeshesForCornerPiece(const TerrainPiece& previous, TerrainPiece& piece,
                                              Vector3 origin) {
    const MeshPiece* pf = previous.FrontMesh();
    const MeshPiece* nf = piece.FrontMesh();
    if (!pf || !nf) return;
    float maxX = -std::numeric_limits<float>::infinity(), minX = std::numeric_limits<float>::infinity();
    for (const Vector3& v : pf->RotatedPlaneVerticies) maxX = std::max(maxX, v.x);
    for (const Vector3& v : nf->RotatedPlaneVerticies) minX = std::min(minX, v.x);
    const float gap = std::fabs(maxX - minX) + settings.CornerMeshWidth;
    const Vector3 start = origin + Vector3{gap, 0.0f, 0.0f};
    for (const auto& m : piece.MeshPieces)
        m->MoveMesh(m->PlaneType == MeshPlane::Detail ? start + settings.DetailPlaneOffset : start,
                    m->PlaneType);
}

void TerrainManager::UpdateAllFrontTopVerticies() {
    AllFrontTopVerticies.clear();
    std::vector<const MeshPiece*> fronts;
    fronts.reserve(Pool.TerrainPieces.size());
    for (const auto& p : Pool.TerrainPieces)
        if (const MeshPiece* f = p->FrontMesh()) fronts.push_back(f);
    std::stable_sort(fronts.begin(), fronts.end(), [](const MeshPiece* a, const MeshPiece* b) {
        return a->BottomLeftCorner().x < b->BottomLeftCorner().x;
    });
    for (const MeshPiece* f : fronts)
        for (size_t i = 1; i < f->RotatedPlaneVerticies.size(); i += 2)
            AllFrontTopVerticies.push_back(f->RotatedPlaneVerticies[i]);
}

void TerrainManager::Cleanup(float x) {
    auto& pieces = Pool.TerrainPieces;
    for (auto it = pieces.begin(); it != pieces.end();) {
        if ((*it)->NextTerrainOrigin().x < x) {
            if ((*it)->TerrainObject) Destroy((*it)->TerrainObject.get());
            it = pieces.erase(it);
        } else {
            ++it;
        }
    }
    if (pieces.empty()) {
        if (GameObject* found = GameObject::Find(managerName)) Destroy(found);
        TerrainObject = nullptr;
    }
}

}  // namespace rov
