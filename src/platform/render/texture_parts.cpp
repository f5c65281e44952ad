#include "platform/render/texture_parts.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/core/log.h"

namespace rov {

namespace {

enum Coverage : uint8_t { kEmpty = 0, kMixed = 1, kOpaque = 2 };

struct Span {
    int x0, x1;
    Coverage kind;
};

}  // namespace

std::vector<PictureRun> CutByCoverage(const uint32_t* argb, int w, int h, int pitch, int margin, int bandRows,
                                      int minRun) {
    std::vector<PictureRun> out;
    if (!argb || w <= 0 || h <= 0 || pitch < w) return out;
    bandRows = std::max(1, bandRows);
    margin = std::max(0, margin);
    const auto cols = static_cast<size_t>(w);
    std::vector<uint8_t> colMin(cols), colMax(cols);
    std::vector<Coverage> kind(cols);
    std::vector<Span> spans;
    // Runs of the band above, still open for joining with the same columns in this band.
    std::vector<size_t> open, nextOpen;
    for (int y0 = 0; y0 < h; y0 += bandRows) {
        const int y1 = std::min(h, y0 + bandRows);
        const int r0 = std::max(0, y0 - margin), r1 = std::min(h, y1 + margin);
        std::fill(colMin.begin(), colMin.end(), uint8_t(255));
        std::fill(colMax.begin(), colMax.end(), uint8_t(0));
        for (int y = r0; y < r1; ++y) {
            const uint32_t* row = argb + size_t(y) * size_t(pitch);
            for (int x = 0; x < w; ++x) {
                const auto a = static_cast<uint8_t>(row[x] >> 24);
                colMin[size_t(x)] = std::min(colMin[size_t(x)], a);
                colMax[size_t(x)] = std::max(colMax[size_t(x)], a);
            }
        }
        for (int x = 0; x < w; ++x) {
            uint8_t lo = 255, hi = 0;
            for (int k = std::max(0, x - margin); k <= std::min(w - 1, x + margin); ++k) {
                lo = std::min(lo, colMin[size_t(k)]);
                hi = std::max(hi, colMax[size_t(k)]);
            }
            kind[size_t(x)] = hi == 0 ? kEmpty : lo == 255 ? kOpaque : kMixed;
        }
        spans.clear();
        for (int x = 0; x < w;) {
            int e = x + 1;
            while (e < w && kind[size_t(e)] == kind[size_t(x)]) ++e;
            spans.push_back({x, e, kind[size_t(x)]});
            x = e;
        }
        // Short clear or solid stretches are blended with their neighbours; then neighbours of
        // the same kind become one.
        for (Span& s : spans)
            if (s.kind != kMixed && s.x1 - s.x0 < minRun && spans.size() > 1) s.kind = kMixed;
        size_t n = 0;
        for (const Span& s : spans) {
            if (n > 0 && spans[n - 1].kind == s.kind)
                spans[n - 1].x1 = s.x1;
            else
                spans[n++] = s;
        }
        spans.resize(n);

        nextOpen.clear();
        for (const Span& s : spans) {
            if (s.kind == kEmpty) continue;
            const bool opaque = s.kind == kOpaque;
            bool joined = false;
            for (size_t i : open) {
                PictureRun& r = out[i];
                if (r.x == s.x0 && r.w == s.x1 - s.x0 && r.opaque == opaque && r.y + r.h == y0) {
                    r.h = y1 - r.y;
                    nextOpen.push_back(i);
                    joined = true;
                    break;
                }
            }
            if (joined) continue;
            out.push_back({s.x0, y0, s.x1 - s.x0, y1 - y0, opaque});
            nextOpen.push_back(out.size() - 1);
        }
        open.swap(nextOpen);
    }
    return out;
}

TextureParts::~TextureParts() {
    for (Copy& c : copies)
        if (c.scaled) SDL_DestroyTexture(c.scaled);
}

namespace {

// On the software renderer a big picture is cut finely (a call costs little next to blending);
// on a GPU each run is a few triangles of one call per kind, so bands can be tall.
constexpr int kSoftwareBand = 8, kSoftwareMinRun = 24;
constexpr int kGpuBand = 16, kGpuMinRun = 48;
// Sizes kept per picture (a window being resized goes through many).
constexpr size_t kMaxCopies = 2;

// Draws into `target` while it lives, then back into whatever was drawn into before (the output,
// or the frame cache's texture when it is catching up).
class TargetSwitch {
  public:
    TargetSwitch(SDL_Renderer* r, SDL_Texture* target) : r_(r), before_(SDL_GetRenderTarget(r)) {
        ok_ = SDL_SetRenderTarget(r_, target) == 0;
    }
    ~TargetSwitch() { SDL_SetRenderTarget(r_, before_); }
    bool ok() const { return ok_; }

  private:
    SDL_Renderer* r_;
    SDL_Texture* before_;
    bool ok_ = false;
};

}  // namespace

// The pixels of `src` of the texture drawn at w x h the way a copy draws them (its own filter),
// into a target texture; returns it (the caller owns it) and its pixels in `pixels`.
static SDL_Texture* Render(SDL_Renderer* renderer, const Texture& t, const PixelRect& src, int w, int h,
                           bool exactTexels, std::vector<uint32_t>& pixels) {
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return nullptr;
    bool ok = false;
    {
        TargetSwitch to(renderer, target);
        if (to.ok()) {
            SDL_ScaleMode mode = SDL_ScaleModeLinear;
            SDL_GetTextureScaleMode(t.handle, &mode);
            if (exactTexels) SDL_SetTextureScaleMode(t.handle, SDL_ScaleModeNearest);
            SDL_SetTextureBlendMode(t.handle, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(t.handle, 255, 255, 255);
            SDL_SetTextureAlphaMod(t.handle, 255);
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_Rect s{src.x, src.y, src.w, src.h};
            SDL_Rect d{0, 0, w, h};
            ok = SDL_RenderCopy(renderer, t.handle, &s, &d) == 0;
            pixels.assign(size_t(w) * size_t(h), 0);
            ok = ok &&
                 SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
            SDL_SetTextureScaleMode(t.handle, mode);
            t.blendMode = SDL_BLENDMODE_NONE;
        }
    }
    if (!ok) {
        Log::Warning("graphics: '{}' cannot be drawn in parts ({}); drawn whole", t.name, SDL_GetError());
        SDL_DestroyTexture(target);
        return nullptr;
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    return target;
}

bool Graphics::DrawInParts(const Texture& t, const PixelRect* src, const Rect& dst, Color tint) {
    const PixelRect s = src ? *src : PixelRect{0, 0, t.width, t.height};
    if (s.w <= 0 || s.h <= 0 || s.x < 0 || s.y < 0 || s.x + s.w > t.width || s.y + s.h > t.height)
        return false;
    const int outW = width(), outH = height();
    // Nothing of it on the output: nothing to draw (and no copy to make for it).
    if (dst.x >= float(outW) || dst.y >= float(outH) || dst.x + dst.width <= 0 || dst.y + dst.height <= 0)
        return true;
    if (!t.parts) t.parts = std::make_unique<TextureParts>();
    TextureParts& parts = *t.parts;
    if (parts.failed) return false;
    // The software renderer puts a copy on whole pixels, its rectangle's parts each cut to an
    // integer; a scaled copy is stretched to that size and then blended. The copy kept here is
    // that stretch made once.
    const int w = software_ ? static_cast<int>(dst.width) : s.w;
    const int h = software_ ? static_cast<int>(dst.height) : s.h;
    if (w <= 0 || h <= 0) return false;
    const int X = static_cast<int>(dst.x), Y = static_cast<int>(dst.y);
    if (software_ && (w != s.w || h != s.h) && X >= 0 && Y >= 0 && X + w <= outW && Y + h <= outH && clip_) {
        // Inside the output but cut by the clip, SDL stretches only the part inside the clip,
        // sampled differently from the whole: leave that case to it.
        SDL_Rect cr;
        SDL_RenderGetClipRect(renderer_, &cr);
        if (X < cr.x || Y < cr.y || X + w > cr.x + cr.w || Y + h > cr.y + cr.h) return false;
    }
    TextureParts::Copy* copy = nullptr;
    for (auto& c : parts.copies)
        if (c.w == w && c.h == h && c.src.x == s.x && c.src.y == s.y && c.src.w == s.w && c.src.h == s.h)
            copy = &c;
    if (!copy) {
        std::vector<uint32_t> pixels;
        const bool scaled = software_ && (w != s.w || h != s.h);
        SDL_Texture* made = Render(renderer_, t, s, w, h, !scaled, pixels);
        SetClip(clip_);  // the switch back to the output dropped the clip
        if (!made) {
            parts.failed = true;
            return false;
        }
        if (!scaled) {
            SDL_DestroyTexture(made);
            made = nullptr;
        }
        if (parts.copies.size() >= kMaxCopies) {
            auto oldest =
                std::min_element(parts.copies.begin(), parts.copies.end(),
                                 [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
            if (oldest->scaled) SDL_DestroyTexture(oldest->scaled);
            parts.copies.erase(oldest);
        }
        TextureParts::Copy c;
        c.src = s;
        c.w = w;
        c.h = h;
        c.scaled = made;
        c.blendMode = SDL_BLENDMODE_BLEND;
        // A 1:1 blit reads exactly its own pixels; a filtered copy also reads the next texel.
        c.runs = software_ ? CutByCoverage(pixels.data(), w, h, w, 0, kSoftwareBand, kSoftwareMinRun)
                           : CutByCoverage(pixels.data(), w, h, w, 1, kGpuBand, kGpuMinRun);
        parts.copies.push_back(std::move(c));
        copy = &parts.copies.back();
    }
    copy->lastUse = ++parts.uses;

    const Color8 c = ToColor8(tint);
    if (software_) {
        SDL_Texture* handle = copy->scaled ? copy->scaled : t.handle;
        const int ox = copy->scaled ? 0 : s.x, oy = copy->scaled ? 0 : s.y;
        SDL_SetTextureColorMod(handle, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(handle, c.a);
        int& mode = copy->scaled ? copy->blendMode : t.blendMode;
        // Opaque runs first, then the blended ones: they never overlap, so the order is free,
        // and the texture changes its blend mode only twice.
        for (int pass = 0; pass < 2; ++pass) {
            const bool opaquePass = pass == 0;
            const int want = opaquePass && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            bool set = false;
            for (const PictureRun& r : copy->runs) {
                if (r.opaque != opaquePass) continue;
                SDL_Rect d{X + r.x, Y + r.y, r.w, r.h};
                if (d.x >= outW || d.y >= outH || d.x + d.w <= 0 || d.y + d.h <= 0) continue;
                if (!set && mode != want) {
                    SDL_SetTextureBlendMode(handle, static_cast<SDL_BlendMode>(want));
                    mode = want;
                }
                set = true;
                SDL_Rect sr{ox + r.x, oy + r.y, r.w, r.h};
                SDL_RenderCopy(renderer_, handle, &sr, &d);
                ++drawCalls_;
            }
        }
        return true;
    }
    // A GPU: every run a quad, one call per blend mode.
    const float sx = dst.width / float(s.w), sy = dst.height / float(s.h);
    const float tw = float(t.width), th = float(t.height);
    for (int pass = 0; pass < 2; ++pass) {
        const bool opaquePass = pass == 0;
        scratch_.clear();
        scratchIndices_.clear();
        for (const PictureRun& r : copy->runs) {
            if (r.opaque != opaquePass) continue;
            const float x0 = dst.x + float(r.x) * sx, x1 = dst.x + float(r.x + r.w) * sx;
            const float y0 = dst.y + float(r.y) * sy, y1 = dst.y + float(r.y + r.h) * sy;
            if (x0 >= float(outW) || y0 >= float(outH) || x1 <= 0 || y1 <= 0) continue;
            const float u0 = float(s.x + r.x) / tw, u1 = float(s.x + r.x + r.w) / tw;
            const float v0 = float(s.y + r.y) / th, v1 = float(s.y + r.y + r.h) / th;
            const int base = static_cast<int>(scratch_.size());
            scratch_.push_back({{x0, y0}, c, {u0, v0}});
            scratch_.push_back({{x1, y0}, c, {u1, v0}});
            scratch_.push_back({{x1, y1}, c, {u1, v1}});
            scratch_.push_back({{x0, y1}, c, {u0, v1}});
            for (int k : {0, 1, 2, 2, 3, 0}) scratchIndices_.push_back(base + k);
        }
        if (scratchIndices_.empty()) continue;
        const int want = opaquePass && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (t.blendMode != want) {
            SDL_SetTextureBlendMode(t.handle, static_cast<SDL_BlendMode>(want));
            t.blendMode = want;
        }
        SDL_SetTextureColorMod(t.handle, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.handle, 255);
        if (SDL_RenderGeometry(renderer_, t.handle, reinterpret_cast<const SDL_Vertex*>(scratch_.data()),
                               static_cast<int>(scratch_.size()), scratchIndices_.data(),
                               static_cast<int>(scratchIndices_.size())) == 0)
            ++drawCalls_;
    }
    return true;
}

}  // namespace rov
