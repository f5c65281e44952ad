/*
 * Streams terrain along x as a list of pieces, a new one starting from the far end of the last.
 * Generate takes pieces from the spares or makes new ones, puts a corner between two whose angles
 * differ, hangs them under the manager object and rebuilds the sorted top-edge list. Cleanup takes
 * out the pieces behind a given x, and Retire sends them to the spares, by way of a waiting list
 * while a frame is running. The late-frame system empties that list.
 */
#include "terrain/terrain_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rov {

namespace {
// Bounds one Generate call for rules that do advance, but by steps so small that endX is out of
// practical reach; the progress test alone would not stop those.
constexpr int kMaxPiecesPerCall = 10000;

// An object marked for destruction can still be referenced, so a set reference alone does not mean
// it may be built on.
bool Usable(const Ref<GameObject>& go) {
    return go && !go->markedForDestroy();
}
}  // namespace

// A displayer that is gone or is no component falls through to the lookup by name. Null tells the
// caller to leave its object at the scene root.
Transform* TerrainParentTransform(const Settings& settings) {
    // The displayer is only declared here; any component leads to its object.
    if (auto* c = dynamic_cast<Component*>(settings.terrainDisplayer.object()); c && c->alive())
        return c->transform();
    if (!settings.ParentObjectName.empty())
        if (GameObject* go = GameObject::Find(settings.ParentObjectName)) return go->transform();
    return nullptr;
}

// The generator is made in the body because VertexGen is declared before settings: in the
// initialiser list it would be built from a record not yet filled.
TerrainManager::TerrainManager(Settings s) : settings(std::move(s)) {
    VertexGen = std::make_unique<VertexGenerator>(settings);
    InstantiateTerrainObject();
    engine_ = Engine::TryCurrent();
    if (engine_) engine_->AddSystem(&parker_);
}

TerrainManager::TerrainManager(Settings s, std::unique_ptr<VertexGenerator> vertexGen)
    : VertexGen(std::move(vertexGen)), settings(std::move(s)) {
    if (!VertexGen) VertexGen = std::make_unique<VertexGenerator>(settings);
    InstantiateTerrainObject();
    engine_ = Engine::TryCurrent();
    if (engine_) engine_->AddSystem(&parker_);
}

TerrainManager::~TerrainManager() {
    // The engine holds a plain pointer to parker_, so it must be withdrawn before the manager
    // goes. Comparing with the current engine first avoids calling into one that has already gone.
    if (engine_ && Engine::TryCurrent() == engine_) engine_->RemoveSystem(&parker_);
}

// Can be called repeatedly: a usable object is kept, and one found by name is adopted under
// whatever parent it has. Only a newly made object is put under the displayer's transform.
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
        // Remembered to prove progress: the test below is written as !(new > before), so an equal,
        // smaller or NaN far end stops the loop. The piece that failed to advance is already in
        // the pool by then.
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
    // Cleanup drops the manager object together with the last piece, so it has to be found or made
    // again before pieces are hung under it.
    InstantiateTerrainObject();
    for (const auto& p : Pool.TerrainPieces) {
        if (p->TerrainObject && p->TerrainObject->transform()->parent() != TerrainObject->transform())
            p->TerrainObject->transform()->SetParent(TerrainObject->transform());
        else if (p->relist && p->TerrainObject)
            p->TerrainObject->transform()->SetAsLastSibling();
        p->relist = false;
    }
    UpdateAllFrontTopVerticies();
}

std::shared_ptr<TerrainPiece> TerrainManager::TakePiece() {
    while (!spare_.empty()) {
        std::shared_ptr<TerrainPiece> piece = std::move(spare_.back());
        spare_.pop_back();
        // Parked pieces live under the manager object; they go when it goes.
        if (!Usable(piece->TerrainObject)) continue;
        piece->relist = true;
        return piece;
    }
    return std::make_shared<TerrainPiece>(&settings);
}

void TerrainManager::Retire(std::shared_ptr<TerrainPiece> piece) {
    if (!piece->TerrainObject) return;  // nothing was ever built in it
    Engine* e = Engine::TryCurrent();
    if (e && e->inFrame()) {
        // Until ParkRetired runs, the piece keeps its meshes as they are. The frame number lets
        // ParkedObjectCount tell whether that frame is still going on.
        piece->retiredFrame = Time::frameCount;
        retiring_.push_back(std::move(piece));
        return;
    }
    piece->retiredFrame = -1;
    piece->Park();
    spare_.push_back(std::move(piece));
}

void TerrainManager::ParkRetired() {
    for (auto& piece : retiring_) {
        // A piece destroyed meanwhile (the manager object went with the last piece) is not kept.
        if (!Usable(piece->TerrainObject)) continue;
        piece->Park();
        spare_.push_back(std::move(piece));
    }
    retiring_.clear();
    // Also drops the spares that never got an object, which GenerateTerrainPiece puts there after
    // a failed build; TakePiece would skip them anyway.
    std::erase_if(spare_, [](const std::shared_ptr<TerrainPiece>& p) { return !p->TerrainObject; });
}

size_t TerrainManager::ParkedPieceCount() const {
    size_t n = 0;
    for (const auto* list : {&spare_, &retiring_})
        for (const auto& p : *list) n += Usable(p->TerrainObject) ? 1 : 0;
    return n;
}

size_t TerrainManager::ParkedObjectCount() const {
    const Engine* e = Engine::TryCurrent();
    // A piece retired in frame 120 is left out of the count while frame 120 runs and included once
    // it is over. One retired outside a frame has -1 and counts at once.
    const bool frameOver = !e || !e->inFrame();
    size_t n = 0;
    for (const auto* list : {&spare_, &retiring_})
        for (const auto& p : *list) {
            if (!p->TerrainObject) continue;
            // Left behind this very frame: it would still be there, waiting for the frame's end.
            if (p->retiredFrame >= 0 && p->retiredFrame == Time::frameCount && !frameOver) continue;
            n += static_cast<size_t>(p->ObjectCount());
        }
    return n;
}

std::shared_ptr<TerrainPiece> TerrainManager::GenerateTerrainPiece(
    const std::shared_ptr<TerrainPiece>& previous, Vector3 origin) {
    if (!VertexGen->CurrentTerrainRule) return nullptr;
    auto piece = TakePiece();
    piece->Create(VertexGen.get(), origin);
    // A rule hand-over can end the first attempt before it has two key vertices.
    if (!piece->Built() && VertexGen->CurrentTerrainRule) piece->Create(VertexGen.get(), origin);
    if (!piece->Built()) {
        // A reused piece may still hold parked scene objects, so it goes back to the spares
        // instead of being dropped.
        spare_.push_back(std::move(piece));
        return nullptr;
    }

    // The new piece is moved before the corner is made, because CreateCorner reads the final
    // corners of both neighbours. The corner enters the pool first, so the last entry is a regular
    // piece, whose angle and far end the next round needs.
    if (previous && previous->TerrainAngle != piece->TerrainAngle) {
        MoveMeshesForCornerPiece(*previous, *piece, origin);
        auto corner = TakePiece();
        corner->CreateCorner(VertexGen.get(), *previous, *piece);
        if (corner->Built())
            Pool.TerrainPieces.push_back(std::move(corner));
        else
            spare_.push_back(std::move(corner));
    }
    Pool.TerrainPieces.push_back(piece);
    return piece;
}

// Makes room for the corner by pushing the new piece right, past the overlap that tilting can
// cause. With a previous rightmost x of 102, a new leftmost x of 99 and a CornerMeshWidth of 1,
// the gap is 3 + 1 = 4: the start moves 4 right and the leftmost vertex lands at 103, one width
// clear of 102.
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
    std::vector<const MeshPiece*>& fronts = fronts_;
    fronts.clear();
    fronts.reserve(Pool.TerrainPieces.size());
    for (const auto& p : Pool.TerrainPieces)
        if (const MeshPiece* f = p->FrontMesh()) fronts.push_back(f);
    // Stable, by left end; an insertion sort, as the list is short, nearly in order, and a
    // library stable sort takes a temporary buffer from the heap.
    for (size_t i = 1; i < fronts.size(); ++i) {
        const MeshPiece* f = fronts[i];
        const float x = f->BottomLeftCorner().x;
        size_t j = i;
        // The strict comparison leaves pieces with equal left ends in pool order. Left ends 0, 20,
        // 10 become 0, 10, 20 by moving 20 up one place.
        for (; j > 0 && x < fronts[j - 1]->BottomLeftCorner().x; --j) fronts[j] = fronts[j - 1];
        fronts[j] = f;
    }
    // Plane lists alternate lower and upper vertices, so the odd elements are the top edge.
    for (const MeshPiece* f : fronts)
        for (size_t i = 1; i < f->RotatedPlaneVerticies.size(); i += 2)
            AllFrontTopVerticies.push_back(f->RotatedPlaneVerticies[i]);
}

// A piece ending exactly at x stays. AllFrontTopVerticies is not rebuilt here; Generate does that
// on its next pass.
void TerrainManager::Cleanup(float x) {
    auto& pieces = Pool.TerrainPieces;
    for (auto it = pieces.begin(); it != pieces.end();) {
        if ((*it)->NextTerrainOrigin().x < x) {
            Retire(std::move(*it));
            it = pieces.erase(it);
        } else {
            ++it;
        }
    }
    if (pieces.empty()) {
        if (GameObject* found = GameObject::Find(managerName)) Destroy(found);
        // Cleared so that the next InstantiateTerrainObject does not go on with the object just
        // given up.
        TerrainObject = nullptr;
    }
}

}  // namespace rov
