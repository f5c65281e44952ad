/*
 * Builds one strip of ground for the front, top or detail plane and keeps its game object, mesh
 * and collider up to date. An outline of key vertices comes from PopulateKeyVerticies or from the
 * caller; SetVerticies makes it a strip with a lower and an upper edge, places and turns it, and
 * CreateMesh draws the result. Corner pieces skip the placing and use their vertices as given. In
 * the strip lists lower vertices have even indices and upper ones odd, which the triangle, texture
 * and move code relies on. Park hides a piece and keeps its object for the next build.
 */
#include "terrain/mesh_piece.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace rov {

namespace {
constexpr int kGroundLayer = 9;

// `out` must not be the same vector as `list`, because it is emptied first; ShiftInPlace serves
// that case.
void ShiftedInto(std::vector<Vector3>& out, const std::vector<Vector3>& list, Vector3 by) {
    out.clear();
    ReserveWithRoom(out, list.size());
    for (const Vector3& v : list) out.push_back(v + by);
}

void ShiftInPlace(std::vector<Vector3>& list, Vector3 by) {
    for (Vector3& v : list) v = v + by;
}

// The box that a strip of quads (even vertices along its lower edge, odd along its upper one,
// left to right) fills without a gap: from its first column to its last, between the highest
// point of the lower edge and the lowest of the upper one. None when the edges double back.
std::optional<Rect> SolidBoxOf(const std::vector<Vector3>& vs) {
    // Four vertices make the smallest strip, a single quad.
    if (vs.size() < 4) return std::nullopt;
    float bottom = vs[0].y, top = vs[1].y;
    for (size_t i = 0; i < vs.size(); ++i) {
        // Index i - 2 is the previous vertex on the same edge, so each edge is checked separately
        // for running backwards.
        if (i >= 2 && vs[i].x < vs[i - 2].x) return std::nullopt;
        if (i % 2 == 0)
            bottom = std::max(bottom, vs[i].y);
        else
            top = std::min(top, vs[i].y);
    }
    // Takes the inner x of each end column, since a turned piece has slanted ends. A tall climb
    // may leave no box: a strip 20 high whose outline rises from 0 to 25 has its lower edge
    // reaching 5 and its upper edge starting at 0.
    const float left = std::max(vs[0].x, vs[1].x);
    const float right = std::min(vs[vs.size() - 2].x, vs.back().x);
    if (right <= left || top <= bottom) return std::nullopt;
    return Rect{left, bottom, right - left, top - bottom};
}

const char* PlaneName(MeshPlane p) {
    switch (p) {
        case MeshPlane::Front:
            return "MeshPiece Front";
        case MeshPlane::Top:
            return "MeshPiece Top";
        case MeshPlane::Detail:
            return "MeshPiece Detail";
    }
    return "MeshPiece";
}
}  // namespace

// Both pointers are borrowed and must outlive the piece. A null `vg` only means that nothing gets
// built, but `settings` is used without a test and has to be valid by then.
MeshPiece::MeshPiece(VertexGenerator* vg_, Plane planeType, const Settings* settings_)
    : settings(settings_), vg(vg_), PlaneType(planeType) {}

// Fills the outline that Create without a vertex list uses, so it has to run before that call.
// With no generator the list stays empty and Create then builds nothing.
void MeshPiece::PopulateKeyVerticies(Plane planeType) {
    KeyTopVerticies.clear();
    if (!vg) return;
    vg->GenerateKeyVerticies(planeType == Plane::Front, KeyTopVerticies);
}

// Keeps the mesh and the component references, so CreateMesh can bring the same object back. The
// vertex lists are emptied so that nothing of the old outline reaches the next build. A second
// call finds no MeshObject and leaves the parked one in place.
void MeshPiece::Park() {
    if (GameObject* go = MeshObject.get()) {
        go->SetActive(false);
        if (EdgeCollider2D* c = polyCollider.get()) c->ReleaseBody();
        parked_ = go;
    }
    MeshObject = nullptr;
    for (auto* list : {&KeyTopVerticies, &AllTopVerticies, &KeyBottomVerticies, &AllBottomVerticies,
                       &PlaneVerticies, &RotatedPlaneVerticies})
        list->clear();
}

void MeshPiece::Create(Vector3 origin, float angle) {
    SetVerticies(origin, angle, nullptr);
    CreateMesh();
}

void MeshPiece::Create(Vector3 origin, float angle, const std::vector<Vector3>& keyVerticies) {
    SetVerticies(origin, angle, &keyVerticies);
    CreateMesh();
}

// The vertices must already be in their final position, since no origin or angle is applied.
// CreateMesh still asks for a generator with a current rule and at least two top vertices.
void MeshPiece::CreateCorner(const std::vector<Vector3>& keyTopVerticies,
                             const std::vector<Vector3>& keyBottomVerticies) {
    SetCornerVerticies(keyTopVerticies, keyBottomVerticies);
    CreateMesh();
}

void MeshPiece::SetVerticies(Vector3 origin, float angle, const std::vector<Vector3>* keyVerticies) {
    if (keyVerticies) {
        ReserveWithRoom(KeyTopVerticies, keyVerticies->size());
        KeyTopVerticies = *keyVerticies;
    }
    // One key vertex spans no ground. CreateMesh repeats these tests, so a piece stopped here is
    // not drawn either.
    if (KeyTopVerticies.size() < 2 || !vg || !vg->CurrentTerrainRule) return;

    vg->GenerateCalculatedVertices(KeyTopVerticies, AllTopVerticies);
    if (AllTopVerticies.size() < 2) return;
    switch (PlaneType) {
        case Plane::Front:
            // The outline is the upper edge and the lower one is a copy further down: with a
            // MainPlaneHeight of 20, a vertex at height 2 gets a partner at -18.
            ShiftedInto(AllBottomVerticies, AllTopVerticies, {0.0f, -settings->MainPlaneHeight, 0.0f});
            ShiftedInto(KeyBottomVerticies, KeyTopVerticies, {0.0f, -settings->MainPlaneHeight, 0.0f});
            break;
        case Plane::Detail:
            ShiftedInto(AllBottomVerticies, AllTopVerticies, {0.0f, -settings->DetailPlaneHeight, 0.0f});
            ShiftedInto(KeyBottomVerticies, KeyTopVerticies, {0.0f, -settings->DetailPlaneHeight, 0.0f});
            break;
        case Plane::Top:
            // The strip lies flat: its lower edge is the outline itself and its upper edge the
            // same outline further back in depth.
            ReserveWithRoom(AllBottomVerticies, AllTopVerticies.size());
            ReserveWithRoom(KeyBottomVerticies, KeyTopVerticies.size());
            // The lower edge must be copied before the upper one is shifted in place, or both
            // would end up at the same depth.
            AllBottomVerticies = AllTopVerticies;
            KeyBottomVerticies = KeyTopVerticies;
            ShiftInPlace(AllTopVerticies, {0.0f, 0.0f, settings->TopPlaneHeight});
            ShiftInPlace(KeyTopVerticies, {0.0f, 0.0f, settings->TopPlaneHeight});
            break;
    }
    VertexGenerator::GetPlaneVerticies(AllBottomVerticies, AllTopVerticies, PlaneVerticies);

    Vector3 target = origin;
    // Vertex 1 is the first one of the upper edge, which for the top strip lies TopPlaneHeight
    // behind the outline. Moving the target back by the same amount puts vertex 0, the front edge,
    // on the origin.
    if (PlaneType == Plane::Top) target.z += settings->TopPlaneHeight;
    TransformHelpers::ShiftVertices(PlaneVerticies, PlaneVerticies[1], target);
    if (angle == 0.0f) {
        ReserveWithRoom(RotatedPlaneVerticies, PlaneVerticies.size());
        RotatedPlaneVerticies = PlaneVerticies;
    } else {
        TransformHelpers::RotateVertices(PlaneVerticies, angle, RotatedPlaneVerticies);
        // Pins the first upper vertex to the target again after the turn, so the piece still
        // starts where the previous one ended. PlaneVerticies keeps the unturned shape.
        TransformHelpers::ShiftVertices(RotatedPlaneVerticies, RotatedPlaneVerticies[1], target);
    }
}

// A corner has no calculated vertices in between, so the key lists and the full lists are the
// same.
void MeshPiece::SetCornerVerticies(const std::vector<Vector3>& top, const std::vector<Vector3>& bottom) {
    for (auto* list : {&KeyTopVerticies, &AllTopVerticies}) ReserveWithRoom(*list, top.size());
    for (auto* list : {&KeyBottomVerticies, &AllBottomVerticies}) ReserveWithRoom(*list, bottom.size());
    KeyTopVerticies = AllTopVerticies = top;
    KeyBottomVerticies = AllBottomVerticies = bottom;
    VertexGenerator::GetPlaneVerticies(AllBottomVerticies, AllTopVerticies, PlaneVerticies);
    ReserveWithRoom(RotatedPlaneVerticies, PlaneVerticies.size());
    RotatedPlaneVerticies = PlaneVerticies;
}

void MeshPiece::MoveMesh(Vector3 move, Plane planeType) {
    if (RotatedPlaneVerticies.size() < 2) return;
    // Picks the first vertex of the driven outline: the lower edge for the top strip, the upper
    // edge for the others. The `planeType` argument decides this, not the piece's own PlaneType.
    const size_t start = planeType == Plane::Top ? 0 : 1;
    // Worked out once before the loops, since the reference vertex itself moves. With that vertex
    // at (10, 2, 0) and a move to (50, 3, 0), every list shifts by (40, 1, 0) and they all stay in
    // step.
    const Vector3 delta = move - RotatedPlaneVerticies[start];
    for (Vector3& v : RotatedPlaneVerticies) v += delta;
    for (Vector3& v : PlaneVerticies) v += delta;
    for (auto* list : {&KeyTopVerticies, &AllTopVerticies, &KeyBottomVerticies, &AllBottomVerticies})
        for (Vector3& v : *list) v += delta;
    CreateMesh();
}

const MaterialRef& MeshPiece::PlaneMaterial() const {
    switch (PlaneType) {
        case Plane::Front:
            return settings->MainMaterial;
        case Plane::Top:
            return settings->TopMaterial;
        case Plane::Detail:
            return settings->DetailMaterial;
    }
    return settings->MainMaterial;
}

std::vector<Vector2> MeshPiece::TextureCoordinates() const {
    std::vector<Vector2> uv;
    TextureCoordinates(uv);
    return uv;
}

// Gives one coordinate per strip vertex in the same order, so the result can go to the mesh beside
// the vertices.
void MeshPiece::TextureCoordinates(std::vector<Vector2>& uv) const {
    const std::vector<Vector3>& vs = RotatedPlaneVerticies;
    ReserveWithRoom(uv, vs.size());
    uv.assign(vs.size(), Vector2{});
    const MaterialRef& mat = PlaneMaterial();
    // A size of 1 by 1 stands in when there is no material or texture or when a side is 0, which
    // keeps the divisions below valid.
    float w = 1.0f, h = 1.0f;
    if (mat && mat->mainTexture && mat->mainTexture->width > 0 && mat->mainTexture->height > 0) {
        w = static_cast<float>(mat->mainTexture->width);
        h = static_cast<float>(mat->mainTexture->height);
    }
    float tx = 1.0f, ty = 1.0f, rotation = 0.0f, planeHeight = 0.0f;
    bool follow = false;
    switch (PlaneType) {
        case Plane::Front:
            tx = settings->MainMaterialXTiling, ty = settings->MainMaterialYTiling;
            rotation = settings->MainMaterialRotation;
            follow = settings->MainPlaneFollowTerrainCurve;
            planeHeight = settings->MainPlaneHeight;
            break;
        case Plane::Detail:
            tx = settings->DetailMaterialXTiling, ty = settings->DetailMaterialYTiling;
            rotation = settings->DetailMaterialRotation;
            follow = settings->DetailPlaneFollowTerrainCurve;
            planeHeight = settings->DetailPlaneHeight;
            break;
        case Plane::Top:
            tx = settings->TopMaterialXTiling, ty = settings->TopMaterialYTiling;
            rotation = settings->TopMaterialRotation;
            break;
    }

    if (PlaneType == Plane::Top) {
        // Along the strip the texture runs with the outline's length, so it does not stretch on
        // slopes; across it, with depth.
        float length = vs.empty() ? 0.0f : vs[0].x;
        for (size_t i = 0; i < vs.size(); ++i) {
            // Neighbours in the list alternate between the front and back edge. The distance
            // ignores depth, so a pair at the same x and y adds 0 and shares its position along
            // the texture. From (0, 0) to (3, 4) the length grows by 5, not 3.
            if (i > 0) length += Vector2::Distance(Vector2(vs[i]), Vector2(vs[i - 1]));
            uv[i] = {length * tx / w, vs[i].z * ty / h};
        }
    } else {
        for (size_t i = 0; i < vs.size(); ++i) {
            float v = vs[i].y * ty / h;
            // Following the curve gives each edge a fixed value, so the texture bends with the
            // ground. With a plane height of 20, a tiling of 2 and a texture 40 high, the lower
            // edge gets -1 and the upper one 1.
            if (follow) v = (i % 2 == 1) ? 1.0f : -planeHeight * ty / h;
            // Uses the x position itself rather than the distance from the piece's start, so the
            // pattern runs on unbroken into the next piece.
            uv[i] = {vs[i].x * tx / w, v};
        }
    }
    if (rotation != 0.0f)
        for (Vector2& p : uv) p = p.Rotated(rotation);
}

// Finds or makes the object, fills the mesh, then sets the material and the collider line.
// MoveMesh comes through here too and finds its object in place, so only the contents are renewed.
void MeshPiece::CreateMesh() {
    if (KeyTopVerticies.size() < 2 || !vg || !vg->CurrentTerrainRule) return;
    // Less than one quad draws nothing. Both early returns come before parked_ is touched, so a
    // parked object stays available for a later build.
    if (RotatedPlaneVerticies.size() < 4) return;

    // An object that was marked for destruction while parked is not revived; a new one is made
    // further down.
    if (!MeshObject && parked_ && !parked_->markedForDestroy()) {
        // A parked piece comes back with its object, components, mesh and line.
        MeshObject = std::move(parked_);
        MeshObject->SetActive(true);
        if (meshRenderer) meshRenderer->RenewCreationSerial();
    }
    parked_ = nullptr;
    if (!MeshObject) {
        GameObject* go = GameObject::Create("MeshPiece");
        go->tag = "Ground";
        go->layer = kGroundLayer;
        MeshObject = go;
        // The old references belong to an earlier object, so all of them are replaced or cleared,
        // and the new object gets a mesh of its own.
        meshFilter = go->AddComponent<MeshFilter>();
        meshRenderer = nullptr;
        polyCollider = nullptr;
        mesh = nullptr;
        const bool top = PlaneType == Plane::Top;
        // The draw flags are read only when the object is made, so changing them later has no
        // effect on a piece that already exists or is parked.
        if (!top || settings->DrawTopMeshRenderer) {
            auto* r = go->AddComponent<MeshRenderer>();
            r->sortingOrder = SortingOrder;
            meshRenderer = r;
        }
        // Does not depend on the renderer, so a top strip that is not drawn can still be driven
        // on.
        if (top && settings->DrawTopMeshCollider) {
            auto* c = go->AddComponent<EdgeCollider2D>();
            if (groundMaterialForLevel)
                if (auto m = groundMaterialForLevel(vg->LevelID)) c->SetSharedMaterial(std::move(m));
            polyCollider = c;
        }
    }
    if (!mesh) {
        mesh = std::make_shared<Mesh>();
        mesh->name = PlaneName(PlaneType);
    }
    if (meshFilter) meshFilter->mesh = mesh;

    const std::vector<Vector3>& vs = RotatedPlaneVerticies;
    const float z0 = settings->OriginalStartPoint.z;
    drawn_.clear();
    ReserveWithRoom(drawn_, vs.size());
    // Raises a vertex on screen by its depth behind the start point times DepthLift. Only the
    // drawn copy is changed; the collider and the texture coordinates use the unlifted positions.
    for (const Vector3& v : vs) drawn_.emplace_back(v.x, v.y + (v.z - z0) * DepthLift, v.z);
    triangles_.clear();
    ReserveWithRoom(triangles_, vs.size() * 3);
    // Each step of two covers one quad with the triangles 0, 1, 3 and 3, 2, 0, which turn the same
    // way. Six vertices give two quads and 12 indices, within the 18 reserved above.
    for (int i = 0; i + 3 < static_cast<int>(vs.size()); i += 2) {
        triangles_.insert(triangles_.end(), {i, i + 1, i + 3});
        triangles_.insert(triangles_.end(), {i + 3, i + 2, i});
    }
    // Must be taken before the vertices are swapped into the mesh, because `drawn_` no longer
    // holds this strip after that.
    const std::optional<Rect> solid = PlaneType == Plane::Front ? SolidBoxOf(drawn_) : std::nullopt;
    TextureCoordinates(uv_);
    mesh->SwapVertices(drawn_);
    mesh->SwapTriangles(triangles_);
    mesh->SwapUVs(uv_);
    if (solid) mesh->SetSolidBox(*solid);

    if (meshRenderer) {
        // -1 means that the plane asks for no special order, so the top strip uses the shared
        // material as it is.
        int queue = -1;
        if (PlaneType == Plane::Front) queue = RenderQueue::FrontPlane;
        if (PlaneType == Plane::Detail) queue = RenderQueue::DetailPlane;
        const MaterialRef& shared = PlaneMaterial();
        if (queue >= 0 && (!shared || shared->renderQueue != queue)) {
            // A material that does not carry the plane's order gets a copy of its own that does,
            // refreshed from the shared one on every build.
            if (!ownMaterial_) ownMaterial_ = std::make_shared<Material>();
            *ownMaterial_ = shared ? *shared : Material{};
            // Set after the copy, which overwrites every field including this one. The shared
            // material keeps its own order for whoever else uses it.
            ownMaterial_->renderQueue = queue;
            meshRenderer->SetMaterial(ownMaterial_);
        } else {
            meshRenderer->SetMaterial(shared);
        }
    }

    if (PlaneType == Plane::Top && polyCollider) {
        // The car drives on the strip's front edge: the vertices at the depth of the first one.
        linePoints_.clear();
        ReserveWithRoom(linePoints_, vs.size() / 2 + 1);
        // Vertex 0 is on the front edge, and the tolerance absorbs rounding in the depth. With a
        // strip 5 deep the back vertices differ by 5 and are left out, so the line runs once from
        // left to right.
        for (const Vector3& v : vs)
            if (std::fabs(v.z - vs[0].z) < 0.1f) linePoints_.emplace_back(v.x, v.y);
        polyCollider->SetPoints(linePoints_.data(), linePoints_.size());
    }
    // Comes last because the normals depend on both the vertices and the triangles now in the
    // mesh.
    mesh->RecalculateNormals();
}

}  // namespace rov
