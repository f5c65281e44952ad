#pragma once
// The drawing surface of one frame: a thin layer over an SDL renderer, in screen pixels with the
// origin at the top left. World renderers and UI canvases draw through it; nothing else talks to
// SDL's renderer directly.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

// SDL stays out of this header (it is included nearly everywhere); only pointers cross it.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace rov {

struct TextureParts;  // texture_parts.h

// A pixel rectangle, a colour of 8-bit channels and a vertex, laid out as SDL's renderer takes
// them (graphics.cpp checks that).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct PixelPoint {
    int x = 0, y = 0;
};
struct Color8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
struct FloatPoint {
    float x = 0, y = 0;
};
struct RawVertex {
    FloatPoint position;
    Color8 color;
    FloatPoint tex_coord;
};

// A GPU (or software) texture. Owned through shared pointers; freed with its renderer: when the
// renderer goes first, `handle` turns null and drawing the texture does nothing.
struct Texture {
    SDL_Texture* handle = nullptr;
    int width = 0, height = 0;
    std::string name;
    SDL_Renderer* owner = nullptr;
    Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
    // A texture made with Graphics::CreateLazyTexture has its size but no pixels until something
    // first draws it; Ready paints it then (once) and says whether there is anything to draw.
    bool Ready() const {
        if (handle) return true;
        return paintOnFirstUse && Realise();
    }
    std::function<void(Texture&)> paintOnFirstUse;
    // Every pixel fully opaque: drawn untinted and unrotated it is a plain copy, no blending.
    bool opaque = false;
    // The blend mode last set on the SDL texture (so it is only changed when it must be).
    mutable int blendMode = -1;
    // For big pictures with wide clear or solid areas (scenery): an unrotated, unmirrored
    // DrawTexture skips the fully transparent parts and copies the fully opaque ones without
    // blending; on the software renderer the picture is also kept stretched to the size it is
    // drawn at, so a copy is a blit instead of a stretch into a scratch surface every time. The
    // pixels are the same as drawing it whole.
    bool drawInParts = false;
    mutable std::unique_ptr<TextureParts> parts;  // made on the first draw in parts
    // Scaled copies kept for drawing in parts (tests).
    size_t scaledCopies() const;
    // Frees every texture made on `renderer` (before the renderer itself is destroyed).
    static void ReleaseAllOf(SDL_Renderer* renderer);

  private:
    bool Realise() const;
};
using TextureRef = std::shared_ptr<Texture>;

// A region of a texture with a pivot, as sprite renderers and UI images use it.
struct Sprite {
    TextureRef texture;
    PixelRect region{0, 0, 0, 0};  // pixels inside the texture; empty = whole texture
    Vector2 pivot{0.5f, 0.5f};     // 0..1 within the region, (0,0) bottom left
    float pixelsPerUnit = 100.0f;  // world size = region / pixelsPerUnit
    std::string name;
    int width() const { return region.w ? region.w : (texture ? texture->width : 0); }
    int height() const { return region.h ? region.h : (texture ? texture->height : 0); }
    // The region as a source rectangle for Graphics::DrawTexture (null = whole texture).
    const PixelRect* source() const { return region.w && region.h ? &region : nullptr; }
};
using SpriteRef = std::shared_ptr<Sprite>;

// A running 64-bit hash of everything that decides how one drawn item looks (FNV-1a).
struct DrawKey {
    uint64_t value = 1469598103934665603ull;
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Put(const T& v) {
        Add(&v, sizeof v);
    }
    void Put(const std::string& s) {
        Put(s.size());
        Add(s.data(), s.size());
    }
};

class Graphics;
// Something whose tracked items the frame cache may hold back and draw later in the same frame
// (see Graphics::TrackDraw). `item` is the drawer's own index, valid until its next draw.
class DeferredDrawer {
  public:
    virtual void DrawDeferred(Graphics& g, int item) = 0;

  protected:
    ~DeferredDrawer() = default;
};

struct Vertex2D {
    Vector2 position;  // screen pixels
    Color color;
    Vector2 uv;  // 0..1 with v = 0 at the texture's top row; beyond 0..1 the texture repeats
};

class Graphics {
  public:
    explicit Graphics(SDL_Renderer* renderer);
    SDL_Renderer* sdl() const { return renderer_; }
    // SDL's software rasteriser (offscreen, or a window without a GPU).
    bool software() const { return software_; }
    int width() const;
    int height() const;

    void Clear(Color c);

    // The frame cache. A frame is the clear followed by a chain of tracked items (UI graphics,
    // each with a key that changes whenever its pixels would). The frame as it stood after the
    // longest leading run of items that did not change since the last frame is kept in a target
    // texture of the output's size; a later frame whose chain starts with the same keys copies
    // that texture instead of drawing those items again, and draws only the rest. Everything
    // else (the world, layers that draw without tracking) interrupts it: from the first
    // untracked draw on, the frame is drawn live. The copy is opaque (it starts from the clear),
    // so a cached frame has the same pixels as a drawn one. A held-back item is drawn later from
    // its drawer's state at that time: nothing may change what is drawn between BeginFrame and
    // EndFrame (the renderer runs no game code in between).
    void BeginFrame(Color clear);
    // Before drawing one tracked item: true = draw it now; false = the cache holds it back (it
    // may be drawn later in this frame through drawer->DrawDeferred, or come from the copy).
    bool TrackDraw(uint64_t key, DeferredDrawer* drawer, int item);
    void EndFrame();
    // A drawer about to reuse its item numbers (it draws a second time in one frame) first has
    // what the cache holds back of it drawn, so no held-back number points at a new item.
    void FlushDeferredOf(const DeferredDrawer* drawer);
    void SetFrameCacheEnabled(bool on);
    // Frees the cache's texture and the blending scratch (before the SDL renderer goes).
    void DropFrameCache();
    // Tracked items that came from the cached copy in the last frame (benchmarks, tests).
    int cachedItems() const { return lastCachedItems_; }
    void FillRect(const Rect& r, Color c);
    void DrawRectOutline(const Rect& r, Color c, float thickness);
    // A line of the given thickness in pixels (a quad, so it can be thick and slanted).
    void DrawLine(Vector2 a, Vector2 b, Color c, float thickness = 1.0f);
    // src in texture pixels (empty = whole texture), dst in screen pixels; rotation in degrees
    // clockwise on screen about `pivot` (pixels from dst's top left).
    void DrawTexture(const Texture& t, const PixelRect* src, const Rect& dst, Color tint = Color::white(),
                     float rotationDeg = 0.0f, std::optional<Vector2> pivot = std::nullopt,
                     bool flipX = false, bool flipY = false);
    // Triangles; `texture` may be null for plain colour. UVs outside 0..1 repeat the texture
    // (the triangles are cut along the tile edges, since SDL cannot wrap by itself).
    void DrawGeometry(const Texture* texture, const std::vector<Vertex2D>& vertices,
                      const std::vector<int>& indices);
    // The same with SDL's own vertex type and no wrapping: every UV must already be in 0..1.
    void DrawGeometryRaw(const Texture* texture, const RawVertex* vertices, int vertexCount,
                         const int* indices, int indexCount);
    // Clipping in screen pixels; an empty rectangle hides everything until the clip is reset.
    void SetClip(std::optional<Rect> clip);
    std::optional<Rect> clip() const { return clip_; }
    // Pixels outside `visible` will be painted over, opaque, later in the frame: nothing drawn
    // until this is reset reaches them (every clip is cut to it; clip() still says what was
    // asked for). The frame cache keeps whole frames and puts only this part of them on screen.
    void SetOcclusion(std::optional<PixelRect> visible);

    // Textures made from pixels, one uint32 per pixel as 0xRRGGBBAA (straight alpha), row-major,
    // top row first. Null (with one log line) when the size is bad or SDL refuses.
    TextureRef CreateTexture(int w, int h, const std::vector<uint32_t>& rgba, const std::string& name,
                             bool linearFilter = true);
    TextureRef CreateTexture(SDL_Surface* surface, const std::string& name, bool linearFilter = true);
    // A texture of the given size whose pixels `paint` makes when it is first drawn (art that
    // may never be shown costs nothing). `paint` returns 0xRRGGBBAA pixels of w x h.
    TextureRef CreateLazyTexture(int w, int h, const std::string& name, bool linearFilter,
                                 std::function<std::vector<uint32_t>()> paint);

    // Number of draw calls issued since the counter was last reset (for benchmarks and tests).
    int drawCalls() const { return drawCalls_; }
    void ResetDrawCalls() { drawCalls_ = 0; }

  private:
    SDL_Renderer* renderer_;
    bool software_ = false;
    std::optional<Rect> clip_;
    std::optional<PixelRect> visible_;
    bool clipEmpty_ = false;
    int drawCalls_ = 0;
    std::vector<RawVertex> scratch_;
    std::vector<int> scratchIndices_;
    std::vector<RawVertex> cutScratch_;

    // Frame cache state (see BeginFrame).
    struct Pending {
        DeferredDrawer* drawer;
        int item;
    };
    void RawClear(Color c);
    bool BlendThroughScratch(const Texture& texture, const RawVertex* vertices, int vertexCount,
                             const int* indices, int indexCount);
    SDL_Texture* scratchTexture_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    void Interrupt() {
        if (deferring_) ResolveDeferred(true);
    }
    void ResolveDeferred(bool stopTracking);
    bool EnsureCacheTexture(int w, int h);
    bool DrawInParts(const Texture& t, const PixelRect* src, const Rect& dst, Color tint);
    bool drawInPartsOn_ = true;
    void CopyCache();
    bool cacheEnabled_ = true;
    bool tracking_ = false;
    bool deferring_ = false;
    Color clearColor_;
    uint64_t chain_ = 0, prevStart_ = 0, cacheKey_ = 0;
    int cacheIndex_ = -1, hit_ = -1, cacheW_ = 0, cacheH_ = 0;
    int cachedItems_ = 0, lastCachedItems_ = 0;
    std::vector<uint64_t> keys_, prevKeys_;
    std::vector<Pending> pending_;
    SDL_Texture* cacheTexture_ = nullptr;
};

// Cuts textured triangles along integer UV lines so each piece lies inside one tile, with its
// UVs moved into 0..1 (repeat) or pinned to the nearest texture edge outside the first tile
// (clamp). Appends to `outVertices`/`outIndices`; triangles naming missing vertices are dropped.
void SplitIntoTextureTiles(const RawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                           std::vector<RawVertex>& outVertices, std::vector<int>& outIndices,
                           bool repeat = true);

inline Color8 ToColor8(Color c) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the clamped value is never negative
    auto b = [](float v) { return static_cast<uint8_t>(Mathf::Clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Color8{b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace rov
