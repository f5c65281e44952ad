#include "platform/render/graphics.h"

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/render/texture_parts.h"

namespace rov {
namespace {

std::unordered_set<Texture*>& LiveTextures() {
    static std::unordered_set<Texture*> live;
    return live;
}

// 0xRRGGBBAA -> 0xAARRGGBB, the layout every SDL backend takes without conversion.
inline uint32_t ToARGB(uint32_t rgba) {
    return (rgba >> 8) | (rgba << 24);
}

// The engine's pixel types are laid out as SDL's, so they pass to SDL as they are.
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) && offsetof(PixelRect, w) == offsetof(SDL_Rect, w));
static_assert(sizeof(Color8) == sizeof(SDL_Color) && offsetof(Color8, a) == offsetof(SDL_Color, a));
static_assert(sizeof(RawVertex) == sizeof(SDL_Vertex) &&
              offsetof(RawVertex, color) == offsetof(SDL_Vertex, color) &&
              offsetof(RawVertex, tex_coord) == offsetof(SDL_Vertex, tex_coord));

const SDL_Rect* AsSDL(const PixelRect* r) {
    return reinterpret_cast<const SDL_Rect*>(r);
}

SDL_FRect ToFRect(const Rect& r) {
    return SDL_FRect{r.x, r.y, r.width, r.height};
}

// A vertex with float attributes while cutting, so colours interpolate without rounding drift.
struct CutVertex {
    float x, y, u, v, r, g, b, a;
    float axis(int i) const { return i == 0 ? u : v; }
};

CutVertex FromSDL(const RawVertex& s) {
    return {s.position.x,     s.position.y,     s.tex_coord.x,    s.tex_coord.y,
            float(s.color.r), float(s.color.g), float(s.color.b), float(s.color.a)};
}

bool LessCanonical(const CutVertex& p, const CutVertex& q) {
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    if (p.u != q.u) return p.u < q.u;
    return p.v < q.v;
}

// The point where edge p-q crosses axis = k. The endpoints are ordered first, so the two
// triangles sharing an edge compute bit-identical points and no crack opens between them.
CutVertex Cross(CutVertex p, CutVertex q, int axis, float k) {
    if (LessCanonical(q, p)) std::swap(p, q);
    float pa = p.axis(axis), qa = q.axis(axis);
    float t = (qa == pa) ? 0.0f : (k - pa) / (qa - pa);
    auto l = [t](float a, float b) { return a + (b - a) * t; };
    CutVertex c{l(p.x, q.x), l(p.y, q.y), l(p.u, q.u), l(p.v, q.v),
                l(p.r, q.r), l(p.g, q.g), l(p.b, q.b), l(p.a, q.a)};
    if (axis == 0)
        c.u = k;
    else
        c.v = k;
    return c;
}

using Poly = std::vector<CutVertex>;

// Splits `in` along axis = k into the part below (<= k) and the part above (>= k).
void SplitPoly(const Poly& in, int axis, float k, Poly& below, Poly& above) {
    below.clear();
    above.clear();
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const CutVertex& a = in[i];
        const CutVertex& b = in[(i + 1) % n];
        float da = a.axis(axis) - k, db = b.axis(axis) - k;
        if (da <= 0) below.push_back(a);
        if (da >= 0) above.push_back(a);
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
            CutVertex c = Cross(a, b, axis, k);
            below.push_back(c);
            above.push_back(c);
        }
    }
}

constexpr int kMaxTilesPerAxis = 1024;

void EmitCell(const Poly& poly, int iu, int iv, bool repeat, std::vector<RawVertex>& outV,
              std::vector<int>& outI) {
    if (poly.size() < 3) return;
    float area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-7f) return;
    // Clamped cells outside the first tile have a constant UV along an axis. The software
    // backend turns rectangle-shaped triangle pairs into blits and gets such zero-width sources
    // wrong, so those cells are fanned around their centre, which never forms a rectangle pair.
    bool fan = !repeat && (iu != 0 || iv != 0);
    Poly withCentre;
    const Poly* src = &poly;
    if (fan) {
        CutVertex c{};
        for (const auto& p : poly) {
            c.x += p.x;
            c.y += p.y;
            c.u += p.u;
            c.v += p.v;
            c.r += p.r;
            c.g += p.g;
            c.b += p.b;
            c.a += p.a;
        }
        float k = 1.0f / float(poly.size());
        c = {c.x * k, c.y * k, c.u * k, c.v * k, c.r * k, c.g * k, c.b * k, c.a * k};
        withCentre.push_back(c);
        withCentre.insert(withCentre.end(), poly.begin(), poly.end());
        withCentre.push_back(poly.front());
        src = &withCentre;
    }
    int base = static_cast<int>(outV.size());
    for (const auto& p : *src) {
        auto c8 = [](float v) { return static_cast<Uint8>(Mathf::Clamp(v + 0.5f, 0.0f, 255.0f)); };
        RawVertex s;
        s.position = {p.x, p.y};
        s.color = {c8(p.r), c8(p.g), c8(p.b), c8(p.a)};
        auto map = [repeat](float t, int cell) {
            if (repeat || cell == 0) return Mathf::Clamp01(t - float(cell));
            // Clamp: outside the first tile shows the edge texel. 0.9999 rather than 1 keeps the
            // software rasteriser, which reads texel u * width, inside the last column.
            return cell < 0 ? 0.0f : 0.9999f;
        };
        s.tex_coord = {map(p.u, iu), map(p.v, iv)};
        outV.push_back(s);
    }
    for (size_t i = 1; i + 1 < src->size(); ++i) {
        outI.push_back(base);
        outI.push_back(base + static_cast<int>(i));
        outI.push_back(base + static_cast<int>(i) + 1);
    }
}

// Cuts `poly` into strips along one axis; calls `next(piece, cellIndex)` for each strip.
template <typename Fn>
void Strips(const Poly& poly, int axis, Poly& scratchA, Poly& scratchB, Fn&& next) {
    float lo = poly[0].axis(axis), hi = lo;
    for (const auto& p : poly) {
        lo = std::min(lo, p.axis(axis));
        hi = std::max(hi, p.axis(axis));
    }
    int k0 = static_cast<int>(std::floor(lo));
    int k1 = static_cast<int>(std::ceil(hi));
    if (k1 <= k0) k1 = k0 + 1;
    if (k1 - k0 > kMaxTilesPerAxis) {
        // Absurd tiling: draw it stretched over one tile rather than stall the frame.
        Poly squashed = poly;
        for (auto& p : squashed)
            (axis == 0 ? p.u : p.v) = k0 + (p.axis(axis) - lo) / std::max(hi - lo, 1e-6f);
        next(squashed, k0);
        return;
    }
    Poly rest = poly;
    for (int k = k0 + 1; k < k1; ++k) {
        SplitPoly(rest, axis, float(k), scratchA, scratchB);
        if (scratchA.size() >= 3) next(scratchA, k - 1);
        rest.swap(scratchB);
        if (rest.size() < 3) return;
    }
    next(rest, k1 - 1);
}

}  // namespace

Texture::Texture() = default;

Texture::~Texture() {
    LiveTextures().erase(this);
    parts.reset();
    if (handle) SDL_DestroyTexture(handle);
}

size_t Texture::scaledCopies() const {
    if (!parts) return 0;
    return static_cast<size_t>(
        std::count_if(parts->copies.begin(), parts->copies.end(), [](const auto& c) { return c.scaled; }));
}

bool Texture::Realise() const {
    // Logically const: the pixels were always this texture's, they are only made late.
    Texture& self = const_cast<Texture&>(*this);
    auto paint = std::move(self.paintOnFirstUse);
    self.paintOnFirstUse = nullptr;
    if (!owner) return false;  // the renderer has gone
    paint(self);
    return handle != nullptr;
}

TextureRef Graphics::CreateLazyTexture(int w, int h, const std::string& name, bool linearFilter,
                                       std::function<std::vector<uint32_t>()> paint) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || !paint) {
        Log::Warning("graphics: texture '{}' refused: {}x{}", name, w, h);
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->name = name;
    t->owner = renderer_;
    LiveTextures().insert(t.get());
    t->paintOnFirstUse = [this, linearFilter, paint = std::move(paint)](Texture& self) {
        std::vector<uint32_t> rgba = paint();
        TextureRef made = CreateTexture(self.width, self.height, rgba, self.name, linearFilter);
        if (!made) return;
        self.handle = made->handle;  // the fresh texture hands its SDL texture over
        self.opaque = made->opaque;
        self.blendMode = made->blendMode;
        made->handle = nullptr;
    };
    return t;
}

void Texture::ReleaseAllOf(SDL_Renderer* renderer) {
    for (Texture* t : LiveTextures()) {
        if (t->owner != renderer) continue;
        t->parts.reset();
        if (t->handle) SDL_DestroyTexture(t->handle);
        t->handle = nullptr;
        t->owner = nullptr;
        t->paintOnFirstUse = nullptr;
    }
}

void SplitIntoTextureTiles(const RawVertex* vertices, int vertexCount, const int* indices, int indexCount,
                           std::vector<RawVertex>& outVertices, std::vector<int>& outIndices, bool repeat) {
    Poly tri(3), a, b, c, d;
    for (int t = 0; t + 2 < indexCount; t += 3) {
        bool ok = true;
        for (int j = 0; j < 3; ++j) {
            int idx = indices[t + j];
            if (idx < 0 || idx >= vertexCount) {
                ok = false;
                break;
            }
            tri[j] = FromSDL(vertices[idx]);
        }
        if (!ok) continue;
        Strips(tri, 0, a, b, [&](const Poly& strip, int iu) {
            Strips(strip, 1, c, d, [&](const Poly& cell, int iv) {
                EmitCell(cell, iu, iv, repeat, outVertices, outIndices);
            });
        });
    }
}

Graphics::Graphics(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // ROVANTA_DRAW_PARTS=0 draws every picture whole (to compare pixels or costs).
    if (const char* v = std::getenv("ROVANTA_DRAW_PARTS"); v && std::string(v) == "0") drawInPartsOn_ = false;
}

int Graphics::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}
int Graphics::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Graphics::Clear(Color c) {
    Interrupt();
    RawClear(c);
}

void Graphics::RawClear(Color c) {
    Color8 s = ToColor8(c);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    // A clear ignores the clip on some backends and not on others: always clear everything.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    SetClip(clip_);
    ++drawCalls_;
}

void Graphics::FillRect(const Rect& r, Color c) {
    if (clipEmpty_ || r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    Interrupt();
    Color8 s = ToColor8(c);
    SDL_SetRenderDrawBlendMode(renderer_, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
    SDL_FRect f = ToFRect(r);
    SDL_RenderFillRectF(renderer_, &f);
    ++drawCalls_;
}

void Graphics::DrawRectOutline(const Rect& r, Color c, float t) {
    if (t <= 0) return;
    t = std::min({t, r.width / 2, r.height / 2});
    FillRect({r.x, r.y, r.width, t}, c);
    FillRect({r.x, r.yMax() - t, r.width, t}, c);
    FillRect({r.x, r.y + t, t, r.height - 2 * t}, c);
    FillRect({r.xMax() - t, r.y + t, t, r.height - 2 * t}, c);
}

void Graphics::DrawLine(Vector2 a, Vector2 b, Color c, float thickness) {
    Vector2 d = b - a;
    float len = d.magnitude();
    if (len < 1e-4f || thickness <= 0) return;
    Vector2 n = Vector2{-d.y, d.x} * (thickness * 0.5f / len);
    Color8 s = ToColor8(c);
    RawVertex v[4] = {{{a.x + n.x, a.y + n.y}, s, {0, 0}},
                      {{b.x + n.x, b.y + n.y}, s, {0, 0}},
                      {{b.x - n.x, b.y - n.y}, s, {0, 0}},
                      {{a.x - n.x, a.y - n.y}, s, {0, 0}}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    DrawGeometryRaw(nullptr, v, 4, idx, 6);
}

void Graphics::DrawTexture(const Texture& t, const PixelRect* src, const Rect& dst, Color tint,
                           float rotationDeg, std::optional<Vector2> pivot, bool flipX, bool flipY) {
    if (clipEmpty_ || dst.width == 0 || dst.height == 0 || tint.a <= 0 || !t.Ready()) return;
    Interrupt();
    if (rotationDeg == 0.0f && t.drawInParts && drawInPartsOn_ && !flipX && !flipY &&
        DrawInParts(t, src, dst, tint))
        return;
    Color8 c = ToColor8(tint);
    if (rotationDeg == 0.0f) {
        SDL_SetTextureColorMod(t.handle, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t.handle, c.a);
        // An opaque picture drawn at full alpha covers what is under it: copy, do not blend.
        int mode = t.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (mode != t.blendMode) {
            SDL_SetTextureBlendMode(t.handle, static_cast<SDL_BlendMode>(mode));
            t.blendMode = mode;
        }
        SDL_FRect f = ToFRect(dst);
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        if (flip)
            SDL_RenderCopyExF(renderer_, t.handle, AsSDL(src), &f, 0.0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        else
            SDL_RenderCopyF(renderer_, t.handle, AsSDL(src), &f);
        ++drawCalls_;
        return;
    }
    // Rotated: a textured quad. The software backend would otherwise build a rotated copy of
    // the texture on every call.
    PixelRect s = src ? *src : PixelRect{0, 0, t.width, t.height};
    float tw = float(std::max(t.width, 1)), th = float(std::max(t.height, 1));
    float u0 = s.x / tw, u1 = (s.x + s.w) / tw, v0 = s.y / th, v1 = (s.y + s.h) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Vector2 p = pivot ? *pivot : Vector2{dst.width / 2, dst.height / 2};
    Vector2 origin{dst.x + p.x, dst.y + p.y};
    float rad = rotationDeg * Mathf::Deg2Rad, cs = std::cos(rad), sn = std::sin(rad);
    auto place = [&](float lx, float ly) {  // clockwise on screen (y down)
        float x = lx - p.x, y = ly - p.y;
        return FloatPoint{origin.x + x * cs - y * sn, origin.y + x * sn + y * cs};
    };
    RawVertex v[4] = {{place(0, 0), c, {u0, v0}},
                      {place(dst.width, 0), c, {u1, v0}},
                      {place(dst.width, dst.height), c, {u1, v1}},
                      {place(0, dst.height), c, {u0, v1}}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    DrawGeometryRaw(&t, v, 4, idx, 6);
}

void Graphics::DrawGeometry(const Texture* texture, const std::vector<Vertex2D>& vertices,
                            const std::vector<int>& indices) {
    if (clipEmpty_ || vertices.empty() || indices.size() < 3) return;
    if (texture && !texture->Ready()) return;
    Interrupt();
    const int n = static_cast<int>(vertices.size());
    for (int i : indices)
        if (i < 0 || i >= n) {
            Log::Warning("graphics: triangle index {} outside {} vertices; geometry skipped", i, n);
            return;
        }
    scratch_.resize(vertices.size());
    bool wraps = false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const auto& v = vertices[i];
        scratch_[i] = RawVertex{{v.position.x, v.position.y}, ToColor8(v.color), {v.uv.x, v.uv.y}};
        if (texture && (v.uv.x < -1e-4f || v.uv.x > 1.0001f || v.uv.y < -1e-4f || v.uv.y > 1.0001f))
            wraps = true;
    }
    if (!wraps) {
        DrawGeometryRaw(texture, scratch_.data(), n, indices.data(), static_cast<int>(indices.size()));
        return;
    }
    cutScratch_.clear();
    scratchIndices_.clear();
    SplitIntoTextureTiles(scratch_.data(), n, indices.data(), static_cast<int>(indices.size()), cutScratch_,
                          scratchIndices_);
    DrawGeometryRaw(texture, cutScratch_.data(), static_cast<int>(cutScratch_.size()), scratchIndices_.data(),
                    static_cast<int>(scratchIndices_.size()));
}

void Graphics::DrawGeometryRaw(const Texture* texture, const RawVertex* vertices, int vertexCount,
                               const int* indices, int indexCount) {
    if (clipEmpty_ || vertexCount <= 0 || indexCount < 3) return;
    Interrupt();
    SDL_Texture* h = nullptr;
    if (texture) {
        if (!texture->Ready()) return;
        h = texture->handle;
        // Opaque texels under opaque vertex colours: a copy (ground, sky), no blending.
        bool opaque = texture->opaque;
        for (int i = 0; opaque && i < vertexCount; ++i) opaque = vertices[i].color.a == 255;
        int mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (texture->blendMode != mode) {
            SDL_SetTextureBlendMode(h, static_cast<SDL_BlendMode>(mode));
            texture->blendMode = mode;
        }
        // Vertex colours carry the tint; the texture itself must not add its own.
        SDL_SetTextureColorMod(h, 255, 255, 255);
        SDL_SetTextureAlphaMod(h, 255);
        if (!opaque && software_ && BlendThroughScratch(*texture, vertices, vertexCount, indices, indexCount))
            return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (SDL_RenderGeometry(renderer_, h, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices,
                           indexCount) == 0)
        ++drawCalls_;
}

// SDL's software rasteriser blends a textured triangle one pixel at a time through its generic
// blitter, about three times slower than copying the triangle's texels into a clear scratch
// target (the same coordinates, so the same pixels are covered) and blending that onto the
// frame with its ordinary alpha blit. The result differs only by the blitters' rounding of
// partly transparent texels (a few steps in a channel at most). Only for untinted triangles: a
// tint takes the slow path either way.
bool Graphics::BlendThroughScratch(const Texture& texture, const RawVertex* vertices, int vertexCount,
                                   const int* indices, int indexCount) {
    Uint32 format = 0;
    if (SDL_QueryTexture(texture.handle, &format, nullptr, nullptr, nullptr) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;  // the fast copy needs the scratch's own format
    float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
    for (int i = 0; i < vertexCount; ++i) {
        const RawVertex& v = vertices[i];
        if (v.color.r != 255 || v.color.g != 255 || v.color.b != 255 || v.color.a != 255) return false;
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    const int w = width(), h = height();
    // The pixels the triangles can touch, on the output and inside the clip.
    SDL_Rect area{std::max(0, static_cast<int>(std::floor(x0)) - 1),
                  std::max(0, static_cast<int>(std::floor(y0)) - 1), 0, 0};
    area.w = std::min(w, static_cast<int>(std::ceil(x1)) + 2) - area.x;
    area.h = std::min(h, static_cast<int>(std::ceil(y1)) + 2) - area.y;
    SDL_Rect clip{0, 0, w, h};
    if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
    if (!SDL_IntersectRect(&area, &clip, &area)) return true;  // nothing of it shows
    if (!scratchTexture_ || scratchW_ != w || scratchH_ != h) {
        if (scratchTexture_) SDL_DestroyTexture(scratchTexture_);
        scratchTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        scratchW_ = w, scratchH_ = h;
        if (!scratchTexture_) return false;
        SDL_SetTextureBlendMode(scratchTexture_, SDL_BLENDMODE_BLEND);
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, scratchTexture_) != 0) return false;
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &area);
    SDL_SetTextureBlendMode(texture.handle, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, texture.handle, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                       indices, indexCount);
    SDL_SetTextureBlendMode(texture.handle, SDL_BLENDMODE_BLEND);
    texture.blendMode = SDL_BLENDMODE_BLEND;
    SDL_SetRenderTarget(renderer_, target);
    SetClip(clip_);
    SDL_RenderCopy(renderer_, scratchTexture_, &area, &area);
    ++drawCalls_;
    return true;
}

void Graphics::SetClip(std::optional<Rect> clip) {
    clip_ = clip;
    clipEmpty_ = false;
    if (!clip && !visible_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    int x0 = INT_MIN, y0 = INT_MIN, x1 = INT_MAX, y1 = INT_MAX;
    if (clip) {
        x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
        x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    }
    if (visible_) {
        x0 = std::max(x0, visible_->x), y0 = std::max(y0, visible_->y);
        x1 = std::min(x1, visible_->x + visible_->w), y1 = std::min(y1, visible_->y + visible_->h);
    }
    if (x1 <= x0 || y1 <= y0) {
        // SDL reads an empty clip rectangle as "no clipping"; we skip drawing instead.
        clipEmpty_ = true;
        return;
    }
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Graphics::SetOcclusion(std::optional<PixelRect> visible) {
    if (!visible && !visible_) return;
    visible_ = visible;
    SetClip(clip_);
}

TextureRef Graphics::CreateTexture(int w, int h, const std::vector<uint32_t>& rgba, const std::string& name,
                                   bool linearFilter) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || rgba.size() < size_t(w) * size_t(h)) {
        Log::Warning("graphics: texture '{}' refused: {}x{} with {} pixels", name, w, h, rgba.size());
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        Log::Warning("graphics: texture '{}' ({}x{}) not created: {}", name, w, h, SDL_GetError());
        return nullptr;
    }
    std::vector<uint32_t> argb(size_t(w) * size_t(h));
    bool opaque = true;
    for (size_t i = 0; i < argb.size(); ++i) {
        argb[i] = ToARGB(rgba[i]);
        opaque = opaque && (rgba[i] & 0xFFu) == 0xFFu;
    }
    SDL_UpdateTexture(tex, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto t = std::make_shared<Texture>();
    t->handle = tex;
    t->width = w;
    t->height = h;
    t->name = name;
    t->owner = renderer_;
    t->opaque = opaque;
    t->blendMode = SDL_BLENDMODE_BLEND;
    LiveTextures().insert(t.get());
    return t;
}

TextureRef Graphics::CreateTexture(SDL_Surface* surface, const std::string& name, bool linearFilter) {
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        Log::Warning("graphics: texture '{}' refused: no surface", name);
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!tex) {
        Log::Warning("graphics: texture '{}' not created: {}", name, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    auto t = std::make_shared<Texture>();
    t->handle = tex;
    t->width = surface->w;
    t->height = surface->h;
    t->name = name;
    t->owner = renderer_;
    LiveTextures().insert(t.get());
    return t;
}

}  // namespace rov

namespace rov {

// ---- frame cache -----------------------------------------------------------------------------

void Graphics::SetFrameCacheEnabled(bool on) {
    cacheEnabled_ = on;
    if (!on) DropFrameCache();
}

void Graphics::DropFrameCache() {
    if (scratchTexture_) SDL_DestroyTexture(scratchTexture_);
    scratchTexture_ = nullptr;
    scratchW_ = scratchH_ = 0;
    if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
    cacheTexture_ = nullptr;
    cacheW_ = cacheH_ = 0;
    cacheIndex_ = -1;
    prevKeys_.clear();
    prevStart_ = 0;
}

void Graphics::BeginFrame(Color clear) {
    keys_.clear();
    pending_.clear();
    hit_ = -1;
    cachedItems_ = 0;
    clearColor_ = clear;
    deferring_ = false;
    tracking_ = cacheEnabled_;
    if (!tracking_) {
        RawClear(clear);
        return;
    }
    DrawKey k;
    k.Put(width());
    k.Put(height());
    k.Put(ToColor8(clear));
    chain_ = k.value;
    if (chain_ == prevStart_) {
        deferring_ = true;  // the clear waits with the items that follow it
    } else {
        cacheIndex_ = -1;
        prevKeys_.clear();
        RawClear(clear);
    }
    prevStart_ = chain_;
}

bool Graphics::TrackDraw(uint64_t key, DeferredDrawer* drawer, int item) {
    if (!tracking_) return true;
    DrawKey k;
    k.Put(chain_);
    k.Put(key);
    chain_ = k.value;
    const int i = static_cast<int>(keys_.size());
    keys_.push_back(chain_);
    if (!deferring_) return true;
    if (i < static_cast<int>(prevKeys_.size()) && prevKeys_[i] == chain_) {
        pending_.push_back({drawer, item});
        if (i == cacheIndex_ && chain_ == cacheKey_) hit_ = i;
        return false;
    }
    ResolveDeferred(false);
    return true;
}

void Graphics::FlushDeferredOf(const DeferredDrawer* drawer) {
    if (!deferring_) return;
    for (const Pending& p : pending_)
        if (p.drawer == drawer) {
            ResolveDeferred(false);
            return;
        }
}

void Graphics::EndFrame() {
    if (deferring_) ResolveDeferred(false);
    tracking_ = false;
    prevKeys_.swap(keys_);
    lastCachedItems_ = cachedItems_;
}

bool Graphics::EnsureCacheTexture(int w, int h) {
    if (cacheTexture_ && cacheW_ == w && cacheH_ == h) return true;
    if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
    cacheTexture_ = nullptr;
    cacheIndex_ = -1;
    if (w <= 0 || h <= 0 || !renderer_) return false;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (!software_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0)
        format = info.texture_formats[0];
    cacheTexture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!cacheTexture_) {
        // No target textures here: draw every frame, as without the cache.
        Log::Warning("graphics: no frame cache ({}); every frame is drawn", SDL_GetError());
        cacheEnabled_ = false;
        return false;
    }
    SDL_SetTextureBlendMode(cacheTexture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(cacheTexture_, SDL_ScaleModeNearest);
    cacheW_ = w;
    cacheH_ = h;
    return true;
}

void Graphics::CopyCache() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (visible_) {
        // Only what stays in sight; the rest of the copy would be painted over.
        SDL_Rect r{std::max(visible_->x, 0), std::max(visible_->y, 0), 0, 0};
        r.w = std::min(visible_->x + visible_->w, cacheW_) - r.x;
        r.h = std::min(visible_->y + visible_->h, cacheH_) - r.y;
        if (r.w > 0 && r.h > 0) SDL_RenderCopy(renderer_, cacheTexture_, &r, &r);
    } else {
        SDL_RenderCopy(renderer_, cacheTexture_, nullptr, nullptr);
    }
    ++drawCalls_;
}

// The pending items all match the last frame. Puts the frame as it stands after them on the
// output: from the cache when it holds exactly them; else the cache is brought up to them (from
// what it holds, or from the clear) and copied. Then the frame goes on live.
void Graphics::ResolveDeferred(bool stopTracking) {
    deferring_ = false;
    if (stopTracking) tracking_ = false;
    const int n = static_cast<int>(pending_.size());
    const std::optional<Rect> clip = clip_;
    const int w = width(), h = height();
    auto replay = [&](int from) {
        for (int i = from; i < n; ++i) pending_[i].drawer->DrawDeferred(*this, pending_[i].item);
    };
    if (hit_ >= 0 && hit_ == n - 1) {
        CopyCache();
        cachedItems_ = n;
    } else if (n > 0 && EnsureCacheTexture(w, h) && SDL_SetRenderTarget(renderer_, cacheTexture_) == 0) {
        // The cache holds whole frames: what is hidden now may show in the next one.
        const std::optional<PixelRect> visible = visible_;
        visible_.reset();
        SetClip(clip_);  // a new target starts unclipped in SDL
        int from = 0;
        if (hit_ >= 0 && hit_ == cacheIndex_) {
            from = hit_ + 1;
            cachedItems_ = from;
        } else {
            RawClear(clearColor_);
        }
        replay(from);
        SDL_SetRenderTarget(renderer_, nullptr);
        visible_ = visible;
        SetClip(clip_);
        CopyCache();
        cacheIndex_ = n - 1;
        cacheKey_ = keys_[static_cast<size_t>(n - 1)];
    } else {
        RawClear(clearColor_);
        replay(0);
    }
    pending_.clear();
    SetClip(clip);
}

}  // namespace rov
