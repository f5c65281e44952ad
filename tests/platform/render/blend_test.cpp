// Turned, partly see-through pictures in the software renderer: untinted ones are blended
// through a scratch target (a fast copy, then one alpha blit), tinted ones pixel by pixel. Both
// must land on the same pixels with the same colours, to a step of rounding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render_fixture.h"

using namespace rov;
using rov::testing_render::RenderTest;

namespace {

int MaxChannelStep(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu)));
    return worst;
}

}  // namespace

TEST_F(RenderTest, TurnedSeeThroughSpritesBlendLikeTintedOnesToARoundingStep) {
    // A striped backdrop, so a picture landing a pixel off shows.
    std::vector<uint32_t> stripes(size_t(W * H));
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = ((i % W) / 3 + (i / W) / 2) % 2 ? 0x3070c0ffu : 0xe0a040ffu;
    auto backdrop = std::make_shared<Sprite>();
    backdrop->texture = renderer->graphics().CreateTexture(W, H, stripes, "stripes", false);
    backdrop->pixelsPerUnit = 10;
    AddSprite({0, 0}, backdrop, -1);

    // Every texel a different colour; alpha runs from clear to opaque across the picture.
    const int tw = 40, th = 20;
    std::vector<uint32_t> texels(size_t(tw * th));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
            texels[size_t(y * tw + x)] =
                uint32_t(x * 6) << 24 | uint32_t(y * 12) << 16 | 0x80u << 8 | uint32_t(x * 255 / (tw - 1));
    auto picture = std::make_shared<Sprite>();
    picture->texture = renderer->graphics().CreateTexture(tw, th, texels, "picture", false);
    picture->pixelsPerUnit = 10;

    struct Placed {
        Vector2 at;
        float turn, scale;
    };
    // The last one hangs over the screen's corner.
    const Placed placed[] = {
        {{-5, 1}, 25, 1}, {{3, -1}, -40, 1.5f}, {{6, 2}, 170, 0.7f}, {{-9.5f, 4.5f}, 60, 1}};
    std::vector<SpriteRenderer*> sprites;
    for (const Placed& p : placed) {
        SpriteRenderer* r = AddSprite(p.at, picture, 1);
        r->transform()->localRotation = p.turn;
        r->transform()->localScale = {p.scale, p.scale, 1};
        sprites.push_back(r);
    }
    // Something drawn after them still lands on the frame.
    AddSprite({0, -3}, SolidSprite(10, 10, Color(0, 1, 0, 1)), 2);

    for (SpriteRenderer* r : sprites) r->gameObject()->SetActive(false);
    Draw();
    const Bitmap bare = frame;
    // A frame with the pictures turned a little less first: the scratch holds their texels
    // then, and must not show them in the next frame.
    for (size_t i = 0; i < sprites.size(); ++i) {
        sprites[i]->gameObject()->SetActive(true);
        sprites[i]->transform()->localRotation = placed[i].turn - 7;
    }
    Draw();
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->transform()->localRotation = placed[i].turn;
    Draw();
    const Bitmap untinted = frame;
    // A tint one step short of white takes the pixel-by-pixel blend.
    for (SpriteRenderer* r : sprites) r->color = Color(1, 1, 1, 254.0f / 255.0f);
    Draw();
    const Bitmap tinted = frame;

    int changed = 0, worst = 0;
    for (size_t i = 0; i < bare.pixels().size(); ++i) {
        changed += untinted.pixels()[i] != bare.pixels()[i];
        worst = std::max(worst, MaxChannelStep(untinted.pixels()[i], tinted.pixels()[i]));
    }
    EXPECT_GT(changed, 1000) << "the pictures were drawn";
    EXPECT_LE(worst, 2);
    EXPECT_COLOR(Pixel(100, 80), Color(0, 1, 0, 1));
}
