/*
 * Keeps triangle geometry and draws it through the object's transform. The setters, swaps and
 * Clear end in Touch, whose new version tells renderers that their prepared geometry is stale.
 * DrawWorld asks Prepare for vertices in mesh space with tint and texture coordinates worked in,
 * rebuilt only when the mesh or the material values it read have changed, then maps them to pixels
 * on every call. The two box queries use the same local-to-world map on the mesh's own boxes.
 * SetSolidBox has to come after the geometry is filled in, because Touch drops the box.
 */
#include "platform/render/mesh.h"

#include <cmath>

#include "platform/core/log.h"

namespace rov {

// ---- Mesh ------------------------------------------------------------------------------------

namespace {
// One counter for all meshes: a new mesh that lands at a freed one's address never reuses its
// version, so caches keyed by (address, version) cannot mistake one for the other.
uint64_t NextMeshStamp() {
    static uint64_t stamp = 0;
    // The first stamp is 1, so 0 stays the version of a mesh that was never filled.
    return ++stamp;
}
}  // namespace

// Has to follow any change to the drawn geometry: a cache would otherwise keep matching, and both
// boxes would still describe the old vertices.
void Mesh::Touch() {
    version_ = NextMeshStamp();
    boundsValid_ = false;
    solidBox_.reset();
}
void Mesh::SetSolidBox(Rect box) {
    // An empty or negative box is ignored and leaves an earlier one in place. No Touch here, since
    // what is drawn stays the same.
    if (box.width > 0 && box.height > 0) solidBox_ = box;
}
void Mesh::SetVertices(std::vector<Vector3> v) {
    vertices_ = std::move(v);
    Touch();
}
void Mesh::SetVertices(const std::vector<Vector2>& v) {
    vertices_.assign(v.begin(), v.end());
    Touch();
}
void Mesh::SetTriangles(std::vector<int> t) {
    triangles_ = std::move(t);
    Touch();
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    Touch();
}
void Mesh::SetColors(std::vector<Color> c) {
    colors_ = std::move(c);
    Touch();
}
// The caller receives the previous vertices along with the buffer, so it has to clear them before
// refilling.
void Mesh::SwapVertices(std::vector<Vector3>& v) {
    vertices_.swap(v);
    Touch();
}
void Mesh::SwapTriangles(std::vector<int>& t) {
    triangles_.swap(t);
    Touch();
}
void Mesh::SwapUVs(std::vector<Vector2>& uv) {
    uv_.swap(uv);
    Touch();
}
void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    colors_.clear();
    normals_.clear();
    Touch();
}

// Run it again after changing vertices or triangles, since the setters leave the old normals
// standing. The version is not bumped, because Prepare does not read normals.
void Mesh::RecalculateNormals() {
    // Some room to spare when growing: a mesh refilled with varying sizes soon stops reallocating.
    if (normals_.capacity() < vertices_.size()) normals_.reserve(vertices_.size() + vertices_.size() / 2);
    normals_.assign(vertices_.size(), Vector3{});
    const int n = static_cast<int>(vertices_.size());
    // Leftover indices that make no full triangle are ignored: with 7 indices, t takes 0 and 3 and
    // the last one is never read.
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        int i0 = triangles_[t], i1 = triangles_[t + 1], i2 = triangles_[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        Vector3 a = vertices_[size_t(i1)] - vertices_[size_t(i0)],
                b = vertices_[size_t(i2)] - vertices_[size_t(i0)];
        // The cross product is left unnormalised, so its length is twice the triangle's area and
        // large triangles weigh more in the sum. Corners (0,0), (0,1), (1,0) give a = (0,1,0), b =
        // (1,0,0) and c = (0,0,-1).
        Vector3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        for (int i : {i0, i1, i2}) normals_[size_t(i)] += c;
    }
    for (auto& v : normals_) {
        float m = v.magnitude();
        // A vertex that no valid triangle uses, or whose sums cancel out, has no direction to
        // normalise; it gets -z, which also avoids dividing by zero.
        v = m > 1e-8f ? v / m : Vector3{0, 0, -1};
    }
}

Rect Mesh::bounds() const {
    if (!boundsValid_) {
        bounds_ = {};
        if (!vertices_.empty()) {
            // Starting from the first vertex rather than from zero keeps the origin out of the box
            // of a mesh that lies far from it.
            float x0 = vertices_[0].x, x1 = x0, y0 = vertices_[0].y, y1 = y0;
            for (auto& v : vertices_) {
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
            bounds_ = {x0, y0, x1 - x0, y1 - y0};
        }
        boundsValid_ = true;
    }
    return bounds_;
}

// ---- MeshRenderer ----------------------------------------------------------------------------

namespace {
// The affine map of a transform from its local x/y plane to world, read off three points.
struct Affine {
    Vector2 o, ex, ey;
    Vector2 Apply(float x, float y) const { return {o.x + ex.x * x + ey.x * y, o.y + ex.y * x + ey.y * y}; }
};
// Subtracting the mapped origin leaves pure directions: if (0,0) lands on (5,2) and (1,0) on
// (5,4), ex is (0,2), which holds both turn and scale.
Affine LocalToWorld(const Transform* t) {
    Vector2 o = t->TransformPoint({0, 0, 0});
    Vector2 x = t->TransformPoint({1, 0, 0});
    Vector2 y = t->TransformPoint({0, 1, 0});
    return {o, x - o, y - o};
}
}  // namespace

// A material of its own is cloned, so that editing one renderer's does not recolour its copy; a
// shared one stays shared. The prepared geometry is not copied, and the new renderer builds its
// own on first draw.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : WorldRenderer(o), sharedMaterial(o.sharedMaterial), ownsMaterial_(o.ownsMaterial_) {
    if (ownsMaterial_ && sharedMaterial) sharedMaterial = std::make_shared<Material>(*sharedMaterial);
}

// Replaces sharedMaterial with the private copy, or with a default material if there was none.
// SetMaterial clears the flag, so the next call copies again.
Material* MeshRenderer::material() {
    if (!ownsMaterial_) {
        sharedMaterial =
            sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return sharedMaterial.get();
}

const MeshRenderer::Cache& MeshRenderer::Prepare(const Mesh& mesh, const Material* mat) {
    Vector2 scale = mat ? mat->mainTextureScale : Vector2{1, 1};
    Vector2 offset = mat ? mat->mainTextureOffset : Vector2{0, 0};
    Color tint = mat ? mat->color : Color::white();
    bool textured = mat && mat->mainTexture && mat->mainTexture->Ready();
    bool repeat = mat ? mat->wrapRepeat : false;
    // Materials are edited in place and carry no version, so their values are compared as well as
    // the pointer. The textured flag makes the geometry rebuild once a texture becomes ready, as
    // its coordinates were zeroed until then.
    if (cache_ && cache_->mesh == &mesh && cache_->version == mesh.version() && cache_->material == mat &&
        cache_->scale == scale && cache_->offset == offset && cache_->color == tint &&
        cache_->textured == textured && cache_->repeat == repeat)
        return *cache_;
    if (!cache_) cache_ = std::make_unique<Cache>();
    Cache& c = *cache_;
    c.mesh = &mesh;
    c.version = mesh.version();
    c.material = mat;
    c.scale = scale;
    c.offset = offset;
    c.color = tint;
    c.textured = textured;
    c.repeat = repeat;
    c.vertices.clear();
    c.indices.clear();
    c.skipped = 0;

    const auto& vs = mesh.vertices();
    const auto& uvs = mesh.uv();
    const auto& cols = mesh.colors();
    const int n = static_cast<int>(vs.size());
    std::vector<RawVertex> base(vs.size());
    bool outside = false;
    for (size_t i = 0; i < vs.size(); ++i) {
        Color col = i < cols.size() ? cols[i] : Color::white();
        col = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
        Vector2 uv = i < uvs.size() ? uvs[i] : Vector2{};
        // Mesh UVs have v up from the bottom row; SDL's have v down from the top row.
        float s = uv.x * scale.x + offset.x, t = 1.0f - (uv.y * scale.y + offset.y);
        // Plain colour needs no coordinates, and zeroes keep an untextured mesh from being split
        // below.
        if (!textured) s = t = 0;
        // With a vertical scale of 2 and no offset, v = 1 gives t = -1 and marks the mesh for
        // splitting. The slack of 1e-4 keeps rounding at the texture's edge from doing the same.
        if (s < -1e-4f || s > 1.0001f || t < -1e-4f || t > 1.0001f) outside = true;
        base[i] = RawVertex{{vs[i].x, vs[i].y}, ToColor8(col), {s, t}};
    }
    std::vector<int> valid;
    const auto& tris = mesh.triangles();
    valid.reserve(tris.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        int a = tris[t], b = tris[t + 1], d = tris[t + 2];
        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
            ++c.skipped;
            continue;
        }
        valid.insert(valid.end(), {a, b, d});
    }
    // Reported on a rebuild only, so a faulty mesh that stays unchanged does not log on every
    // frame.
    if (c.skipped)
        Log::Warning("mesh '{}': {} triangles name missing vertices (of {}); they are not drawn", mesh.name,
                     c.skipped, n);
    // One vertex out of range sends the whole mesh through the splitter; otherwise the vertices
    // keep the mesh's own numbering and are moved over as they are.
    if (outside) {
        SplitIntoTextureTiles(base.data(), n, valid.data(), static_cast<int>(valid.size()), c.vertices,
                              c.indices, repeat);
    } else {
        c.vertices = std::move(base);
        c.indices = std::move(valid);
    }
    return c;
}

std::optional<Rect> MeshRenderer::WorldBounds() const {
    auto* f = GetComponent<MeshFilter>();
    if (!f || !f->mesh) return Rect{};
    Rect b = f->mesh->bounds();
    Affine m = LocalToWorld(transform());
    // All four corners are needed, since under a turn any of them may become the outermost.
    Vector2 c[4] = {m.Apply(b.x, b.y), m.Apply(b.xMax(), b.y), m.Apply(b.xMax(), b.yMax()),
                    m.Apply(b.x, b.yMax())};
    return BoundsOf(c, 4);
}

std::optional<Rect> MeshRenderer::OpaqueWorldBox() const {
    auto* f = GetComponent<MeshFilter>();
    if (!f || !f->mesh || !f->mesh->solidBox()) return std::nullopt;
    const Material* mat = sharedMaterial.get();
    if (mat) {
        if (mat->color.a < 1.0f) return std::nullopt;
        // A texture not painted yet is drawn as plain colour; once painted it must be opaque.
        const Texture* t = mat->mainTexture.get();
        if (t && t->handle && !t->opaque) return std::nullopt;
        if (t && !t->handle && t->paintOnFirstUse) return std::nullopt;
    }
    // Colours are multiplied by the tint, so both have to be fully opaque for the product to be.
    for (const Color& c : f->mesh->colors())
        if (c.a < 1.0f) return std::nullopt;
    Affine m = LocalToWorld(transform());
    if (m.ex.y != 0.0f || m.ey.x != 0.0f) return std::nullopt;  // turned: the box is no longer square on
    Rect b = *f->mesh->solidBox();
    // With turns ruled out, two opposite corners fix the box.
    Vector2 c[2] = {m.Apply(b.x, b.y), m.Apply(b.xMax(), b.yMax())};
    return BoundsOf(c, 2);
}

void MeshRenderer::DrawWorld(Graphics& g, const ViewTransform& view) {
    auto* f = GetComponent<MeshFilter>();
    if (!f || !f->mesh || f->mesh->triangles().empty()) return;
    const Material* mat = sharedMaterial.get();
    const Cache& c = Prepare(*f->mesh, mat);
    // Happens when every triangle was skipped for bad indices.
    if (c.indices.empty()) return;
    Affine m = LocalToWorld(transform());
    // Mesh space straight to pixels in one affine map.
    Vector2 o = view.Apply(m.o);
    // Directions take only the linear part of the view; its shift is already in o and must not be
    // added twice.
    Vector2 ex{view.a * m.ex.x + view.b * m.ex.y, view.c * m.ex.x + view.d * m.ex.y};
    Vector2 ey{view.a * m.ey.x + view.b * m.ey.y, view.c * m.ey.x + view.d * m.ey.y};
    screen_.resize(c.vertices.size());
    for (size_t i = 0; i < c.vertices.size(); ++i) {
        const RawVertex& v = c.vertices[i];
        // Colour and texture coordinates come over unchanged and only the position is replaced.
        // The cache stays in mesh space, so moving the object or the camera causes no rebuild.
        screen_[i] = v;
        screen_[i].position = {o.x + ex.x * v.position.x + ey.x * v.position.y,
                               o.y + ex.y * v.position.x + ey.y * v.position.y};
    }
    g.DrawGeometryRaw(c.textured ? mat->mainTexture.get() : nullptr, screen_.data(),
                      static_cast<int>(screen_.size()), c.indices.data(), static_cast<int>(c.indices.size()));
}

}  // namespace rov
