#pragma once
// Triangle meshes in the world: Mesh (geometry), Material (texture, tint, tiling), MeshFilter
// (which mesh an object shows) and MeshRenderer (draws it). Only x and y of the vertices are
// drawn; z is kept for the game's own use. UV (0,0) is the texture's bottom left, and with
// `wrapRepeat` UVs beyond 0..1 repeat the texture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/world_renderer.h"

namespace rov {

class Mesh {
  public:
    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vector3>& normals() const { return normals_; }

    void SetVertices(std::vector<Vector3> v);
    void SetVertices(const std::vector<Vector2>& v);
    // Indices three at a time. Triangles naming a missing vertex are skipped when drawn.
    void SetTriangles(std::vector<int> t);
    void SetUVs(std::vector<Vector2> uv);
    // Optional per-vertex colours (multiplied with the material's colour).
    void SetColors(std::vector<Color> c);
    // Exchange storage with the caller: the mesh takes the new contents and hands its old buffer
    // back, so a mesh refilled over and over reuses two buffers instead of allocating.
    void SwapVertices(std::vector<Vector3>& v);
    void SwapTriangles(std::vector<int>& t);
    void SwapUVs(std::vector<Vector2>& uv);
    void Clear();
    // Per-vertex normals averaged from the triangles around each vertex.
    void RecalculateNormals();
    // The x/y box around all vertices.
    Rect bounds() const;
    // A box (mesh space) that the triangles cover without a gap, as the mesh's maker knows it;
    // lets an opaque mesh hide what is drawn before it. Any later change to the mesh drops it.
    void SetSolidBox(Rect box);
    std::optional<Rect> solidBox() const { return solidBox_; }
    // Bumped by every change; renderers rebuild their cached geometry when it moves.
    uint64_t version() const { return version_; }

  private:
    void Touch();
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<Vector3> normals_;
    mutable Rect bounds_{};
    mutable bool boundsValid_ = false;
    std::optional<Rect> solidBox_;
    uint64_t version_ = 0;
};
using MeshRef = std::shared_ptr<Mesh>;

struct Material {
    std::string name;
    TextureRef mainTexture;
    Color color = Color::white();
    Vector2 mainTextureScale{1, 1};  // tiling
    Vector2 mainTextureOffset{0, 0};
    bool wrapRepeat = true;  // false: UVs are clamped to the texture's edge
    int renderQueue = 0;     // order among renderers of equal sortingOrder
};
using MaterialRef = std::shared_ptr<Material>;

class MeshFilter : public Component {
    ROV_COMPONENT(MeshFilter)
  public:
    // Copies of a filter share the mesh, as copies of a template do.
    MeshRef mesh;
};

class MeshRenderer : public WorldRenderer {
    ROV_COMPONENT(MeshRenderer)
  public:
    MaterialRef sharedMaterial;

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& o);

    // This renderer's own material: made as a copy of the shared one on first use, so changes
    // here leave other renderers alone.
    Material* material();
    void SetMaterial(MaterialRef m) {
        sharedMaterial = std::move(m);
        ownsMaterial_ = false;
    }

    int renderQueue() const override { return sharedMaterial ? sharedMaterial->renderQueue : 0; }
    void DrawWorld(Graphics& g, const ViewTransform& view) override;
    std::optional<Rect> WorldBounds() const override;
    // The mesh's solid box in world space, when every pixel drawn there is opaque (an opaque
    // texture, or none, under opaque colours) and the object is not turned.
    std::optional<Rect> OpaqueWorldBox() const override;

    // Number of triangles last sent to the GPU (after cutting along texture tiles).
    size_t drawnTriangleCount() const { return cache_ ? cache_->indices.size() / 3 : 0; }

  private:
    // Geometry cut into texture tiles, in mesh space, rebuilt only when its inputs change.
    struct Cache {
        const Mesh* mesh = nullptr;
        uint64_t version = 0;
        const Material* material = nullptr;
        Vector2 scale, offset;
        Color color;
        bool textured = false, repeat = false;
        size_t skipped = 0;               // triangles with bad indices
        std::vector<RawVertex> vertices;  // positions in mesh space
        std::vector<int> indices;
    };
    const Cache& Prepare(const Mesh& mesh, const Material* mat);
    bool ownsMaterial_ = false;
    std::unique_ptr<Cache> cache_;
    std::vector<RawVertex> screen_;
};

}  // namespace rov
