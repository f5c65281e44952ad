/*
 * Draws one UI picture and reports the state it depends on. Draw settles the colour, then the
 * source (a ready sprite texture, the shared round texture or a plain fill), then the rectangle.
 * Whole pictures go through drawFull; partly filled ones become a pie, a cropped strip or a
 * clipped rounded bar.
 */
#include "platform/ui/image.h"

#include <algorithm>

namespace rov {
namespace {

// Largest rectangle of the given width/height ratio inside r, centred: 200 x 100 with aspect 1
// gives 100 x 100, moved right by 50. Degenerate input returns r unchanged.
Rect FitAspect(const Rect& r, float aspect) {
    if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) / 2, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) / 2, r.width, h};
}

// Two opposite corners are enough only while the map keeps the axes aligned, which Draw checks
// first. The min and fabs absorb a flipped axis.
Rect ScreenBox(const Affine2& m, const Rect& r) {
    Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.xMax(), r.yMax()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// No overlap gives an empty rectangle, not nullopt, since nullopt stands for no clip at all.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// Has to cover each field that changes what Draw paints; one left out could change without
// changing the key.
bool Image::AppendDrawKey(DrawKey& k) const {
    k.Put(color);
    k.Put(tint);
    k.Put(sprite.get());
    if (sprite) {
        const Texture* t = sprite->texture.get();
        k.Put(t);
        if (t) {
            k.Put(t->handle);  // a lazy picture changes once, when it is painted
            k.Put(t->width);
            k.Put(t->height);
        }
        k.Put(sprite->region);
    }
    k.Put(type);
    k.Put(preserveAspect);
    k.Put(fillMethod);
    k.Put(fillOrigin);
    k.Put(fillAmount);
    k.Put(fillClockwise);
    k.Put(cornerRadius);
    k.Put(sliceBorder);
    k.Put(sliceScale);
    return true;
}

void Image::Draw(UIDrawContext& ctx) {
    Graphics& g = ctx.g;
    Color c = drawColor(ctx.alpha);
    if (c.a <= 0.0f) return;
    Rect r = ctx.localRect;
    const Texture* tex =
        sprite && sprite->texture && sprite->texture->Ready() ? sprite->texture.get() : nullptr;
    ui::UVRect uv = tex ? ui::SpriteUV(*sprite) : ui::UVRect{};
    if (tex && preserveAspect && type != Type::Sliced && sprite->height() > 0)
        r = FitAspect(r, float(sprite->width()) / float(sprite->height()));

    TextureRef round;
    if (!tex && cornerRadius > 0.0f) round = ui::RoundTexture(g);
    const float R = float(ui::kRoundTextureRadius);
    auto drawFull = [&](const Rect& rr) {
        if (round) {
            PixelRect region{0, 0, round->width, round->height};
            ui::DrawSliced(g, *round, region, {R, R, R, R},
                           {cornerRadius, cornerRadius, cornerRadius, cornerRadius}, rr, ctx.toScreen, c);
        } else if (tex && type == Type::Sliced &&
                   (sliceBorder.left > 0 || sliceBorder.right > 0 || sliceBorder.top > 0 ||
                    sliceBorder.bottom > 0)) {
            PixelRect region = sprite->region.w && sprite->region.h
                                   ? sprite->region
                                   : PixelRect{0, 0, tex->width, tex->height};
            // Texture pixels to local units: a border of 12 pixels at sliceScale 0.5 is drawn 6
            // units wide.
            ui::Borders local{sliceBorder.left * sliceScale, sliceBorder.bottom * sliceScale,
                              sliceBorder.right * sliceScale, sliceBorder.top * sliceScale};
            ui::DrawSliced(g, *tex, region, sliceBorder, local, rr, ctx.toScreen, c);
        } else {
            ui::DrawQuad(g, tex, rr, uv, ctx.toScreen, c);
        }
    };

    if (type != Type::Filled) {
        drawFull(r);
        return;
    }
    float f = Mathf::Clamp01(fillAmount);
    if (f <= 0.0f) return;
    if (fillMethod == FillMethod::Radial360) {
        ui::DrawRadial(g, tex ? tex : round.get(), uv, r, ctx.toScreen, c, f, fillOrigin, fillClockwise);
        return;
    }
    // Strip and UVs shrink together, so the picture is uncovered, not squeezed. A 200-unit bar at
    // 0.25 from the right gets a strip 50 wide at x + 150, with u from 0.75 to 1.
    Rect sub = r;
    ui::UVRect su = uv;
    if (fillMethod == FillMethod::Horizontal) {
        sub.width = r.width * f;
        if (fillOrigin == Right) {
            sub.x = r.xMax() - sub.width;
            su.u0 = uv.u1 - (uv.u1 - uv.u0) * f;
        } else {
            su.u1 = uv.u0 + (uv.u1 - uv.u0) * f;
        }
    } else {
        sub.height = r.height * f;
        if (fillOrigin == Top) {
            sub.y = r.yMax() - sub.height;
            su.v1 = uv.v0 + (uv.v1 - uv.v0) * f;
        } else {
            // v runs downwards, so filling from the bottom keeps v1 and moves v0: at 0.25 it goes
            // from 0 to 0.75.
            su.v0 = uv.v1 + (uv.v0 - uv.v1) * f;
        }
    }
    if (f >= 1.0f) {
        drawFull(r);
    } else if (round && ctx.toScreen.axisAligned()) {
        // A rounded bar keeps its rounded ends: draw it whole, cut at the fill edge.
        std::optional<Rect> before = g.clip();
        // Narrowing the existing clip keeps the bar inside a mask already in force; the old clip
        // is restored for whatever is drawn next.
        g.SetClip(Intersect(before, ScreenBox(ctx.toScreen, sub)));
        drawFull(r);
        g.SetClip(before);
    } else {
        ui::DrawQuad(g, tex ? tex : round.get(), sub, su, ctx.toScreen, c);
    }
}

}  // namespace rov
