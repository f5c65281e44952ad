/*
 * Turns rectangles in local space, a local-to-screen matrix and a colour into renderer calls for
 * plain, bordered and radially filled images, and builds a cached disc texture. DrawQuad uses the
 * cheap rectangle calls where it can and triangles otherwise; DrawRadial passes a complete fill on
 * to it. Local y runs up while texture rows run down, so v0 belongs to the top edge throughout.
 * The drawing functions return early for a colour with no alpha.
 */
#include "platform/ui/draw.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rov::ui {
namespace {

bool NearInt(float v) {
    // Dividing by the texture size and multiplying back can miss a whole number slightly; the
    // slack absorbs that.
    return std::fabs(v - std::round(v)) < 1e-3f;
}

}  // namespace

UVRect SpriteUV(const Sprite& s) {
    if (!s.texture || s.texture->width <= 0 || s.texture->height <= 0 || !s.region.w || !s.region.h)
        return {};
    // Example: a 64 x 64 region at (64, 0) in a 256 x 128 texture gives u 0.25 to 0.5 and v 0 to
    // 0.5.
    float tw = float(s.texture->width), th = float(s.texture->height);
    return {s.region.x / tw, s.region.y / th, (s.region.x + s.region.w) / tw, (s.region.y + s.region.h) / th};
}

void DrawQuad(Graphics& g, const Texture* tex, const Rect& r, const UVRect& uv, const Affine2& m, Color c) {
    if (c.a <= 0.0f || r.width <= 0 || r.height <= 0) return;
    // Unrotated and not mirrored: the renderer's rectangle calls are cheaper than triangles.
    if (m.axisAligned() && m.a > 0 && m.d < 0) {
        // With m.d negative the upper local edge has the smaller screen y, so yMax() gives the
        // top. Example: d = -2, ty = 1080 and y from 0 to 100 give top 880 and height 200.
        Rect dst{m.tx + m.a * r.x, m.ty + m.d * r.yMax(), m.a * r.width, -m.d * r.height};
        if (!tex) {
            g.FillRect(dst, c);
            return;
        }
        float tw = float(tex->width), th = float(tex->height);
        float sx = uv.u0 * tw, sy = uv.v0 * th, sw = (uv.u1 - uv.u0) * tw, sh = (uv.v1 - uv.v0) * th;
        // The source rectangle holds whole texels only. Fractional or mirrored UVs fail this test
        // and go on to the triangles, which take any UV.
        if (sw > 0 && sh > 0 && NearInt(sx) && NearInt(sy) && NearInt(sw) && NearInt(sh)) {
            PixelRect src{int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)),
                          int(std::lround(sh))};
            g.DrawTexture(*tex, &src, dst, c);
            return;
        }
    }
    // Reused from call to call, so a quad allocates nothing.
    thread_local std::vector<Vertex2D> v(4);
    static const std::vector<int> kQuad{0, 1, 2, 2, 3, 0};
    // Corners run top left, top right, bottom right, bottom left, matching the two triangles in
    // kQuad that share the diagonal from 0 to 2.
    v.assign({
        {m.Apply({r.x, r.yMax()}), c, {uv.u0, uv.v0}},
        {m.Apply({r.xMax(), r.yMax()}), c, {uv.u1, uv.v0}},
        {m.Apply({r.xMax(), r.y}), c, {uv.u1, uv.v1}},
        {m.Apply({r.x, r.y}), c, {uv.u0, uv.v1}},
    });
    g.DrawGeometry(tex, v, kQuad);
}

// bt holds the borders in texels and sets the UV cuts; bl holds them in local units and sets the
// position cuts. Only bl is shrunk, so narrow panels squeeze the border art instead of cropping
// it.
void DrawSliced(Graphics& g, const Texture& tex, const PixelRect& region, const Borders& bt, Borders bl,
                const Rect& r, const Affine2& m, Color c) {
    if (c.a <= 0.0f || r.width <= 0 || r.height <= 0 || tex.width <= 0 || tex.height <= 0) return;
    // Borders wider than the rectangle shrink together so the corners meet.
    if (bl.left + bl.right > r.width && bl.left + bl.right > 0) {
        // Example: borders 30 and 10 in a width of 20 give k = 0.5, hence 15 and 5, and the middle
        // column vanishes.
        float k = r.width / (bl.left + bl.right);
        bl.left *= k;
        bl.right *= k;
    }
    if (bl.bottom + bl.top > r.height && bl.bottom + bl.top > 0) {
        float k = r.height / (bl.bottom + bl.top);
        bl.bottom *= k;
        bl.top *= k;
    }
    float tw = float(tex.width), th = float(tex.height);
    float xs[4] = {r.x, r.x + bl.left, r.xMax() - bl.right, r.xMax()};
    float ys[4] = {r.y, r.y + bl.bottom, r.yMax() - bl.top, r.yMax()};
    float us[4] = {region.x / tw, (region.x + bt.left) / tw, (region.x + region.w - bt.right) / tw,
                   (region.x + region.w) / tw};
    // Local y runs up, texture rows run down.
    float vs[4] = {(region.y + region.h) / th, (region.y + region.h - bt.bottom) / th,
                   (region.y + bt.top) / th, region.y / th};
    // Reused from call to call: a frame of panels allocates nothing here.
    thread_local std::vector<Vertex2D> v;
    thread_local std::vector<int> idx;
    v.clear();
    idx.clear();
    // Sixteen grid points, row by row from the bottom, so point (i, j) has index j * 4 + i.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v.push_back({m.Apply({xs[i], ys[j]}), c, {us[i], vs[j]}});
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips cells without area, such as those of a zero border or a middle that has shrunk
            // away.
            if (xs[i + 1] - xs[i] <= 1e-4f || ys[j + 1] - ys[j] <= 1e-4f) continue;
            // a and b are the lower corners, d and e those above them. The centre cell has a = 5,
            // b = 6, d = 9, e = 10, giving triangles 5-6-10 and 10-9-5.
            int a = j * 4 + i, b = a + 1, d = a + 4, e = d + 1;
            idx.insert(idx.end(), {a, b, e, e, d, a});
        }
    if (!idx.empty()) g.DrawGeometry(&tex, v, idx);
}

void DrawRadial(Graphics& g, const Texture* tex, const UVRect& uv, const Rect& r, const Affine2& m, Color c,
                float amount, int origin, bool clockwise) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0.0f || c.a <= 0.0f) return;
    if (amount >= 1.0f) {
        DrawQuad(g, tex, r, uv, m, c);
        return;
    }
    // Degrees counterclockwise from the right, so origins 0 to 3 start at the bottom, right, top
    // and left. Other values are clamped to this range.
    static const float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};
    float start = kStart[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.0f;
    float dir = clockwise ? -1.0f : 1.0f;
    // Angles (as offsets along the sweep) where the fan must bend round a corner.
    std::vector<float> offsets{0.0f};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Example: origin 0, clockwise, amount 0.25. The corner at 225 lies 45 along the sweep of
        // 90 and is kept; the others lie at 135 or beyond. The offsets become 0, 45, 90, making
        // two triangles.
        float off = Mathf::Repeat(dir * (corner - start), 360.0f);
        if (off > 1e-4f && off < sweep - 1e-4f) offsets.push_back(off);
    }
    // The corners were tested in angle order, not sweep order, and the fan needs them in sequence.
    // The sweep's end exceeds them all, so it can follow unsorted.
    std::sort(offsets.begin(), offsets.end());
    offsets.push_back(sweep);

    auto vertexAt = [&](float s, float t) {
        Vector2 local{r.x + s * r.width, r.y + t * r.height};
        Vector2 tuv{uv.u0 + s * (uv.u1 - uv.u0), uv.v1 + t * (uv.v0 - uv.v1)};
        return Vertex2D{m.Apply(local), c, tuv};
    };
    std::vector<Vertex2D> v{vertexAt(0.5f, 0.5f)};
    for (float off : offsets) {
        float a = (start + dir * off) * Mathf::Deg2Rad;
        float cs = std::cos(a), sn = std::sin(a);
        // Stretches the ray until its larger component is 0.5, which is the edge of the unit
        // square. At 45 degrees k is about 0.707 and the point is (1, 1). Angles are measured in
        // that square, so a corner stays a corner in any rectangle shape.
        float k = 0.5f / std::max(std::fabs(cs), std::fabs(sn));
        v.push_back(vertexAt(0.5f + cs * k, 0.5f + sn * k));
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < int(v.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
    g.DrawGeometry(tex, v, idx);
}

TextureRef RoundTexture(Graphics& g) {
    // One texture per renderer, since a texture can be used only with the renderer that made it.
    // The map is never deleted, so no destructor runs at exit.
    static std::map<SDL_Renderer*, TextureRef>* cache = new std::map<SDL_Renderer*, TextureRef>();
    auto& slot = (*cache)[g.sdl()];
    // An entry that has lost its handle or names another owner is rebuilt in place, as slot refers
    // to the map's own element.
    if (slot && slot->handle && slot->owner == g.sdl()) return slot;
    const int R = kRoundTextureRadius, n = 2 * R + 2;
    std::vector<uint32_t> px(size_t(n) * n);
    // Distance from the nearest point of the flat middle band decides coverage: a disc whose
    // middle row and column are stretched by two pixels.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Zero for the two middle columns, whose centres are R + 0.5 and R + 1.5; outside them
            // it is the distance to that band.
            float dx = std::max(0.0f, std::max(float(R) - fx, fx - float(R + 2)));
            float dy = std::max(0.0f, std::max(float(R) - fy, fy - float(R + 2)));
            float d = std::sqrt(dx * dx + dy * dy);
            // Full cover up to R - 0.5, half at R and none from R + 0.5, which gives an edge one
            // pixel soft.
            float a = Mathf::Clamp01(float(R) - d + 0.5f);
            // White with the cover in the lowest byte, so the colour used when drawing decides the
            // final colour.
            px[size_t(y) * n + x] = 0xFFFFFF00u | uint32_t(std::lround(a * 255.0f));
        }
    slot = g.CreateTexture(n, n, px, "ui-round");
    return slot;
}

}  // namespace rov::ui
