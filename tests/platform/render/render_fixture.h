/*
 * Gives a test a live scene that draws into memory, so that it can assert on colours at pixel
 * positions. SetUp builds the renderer and camera; the test then adds sprites, calls Draw and
 * compares Pixel results through EXPECT_COLOR. Draw refreshes the stored frame that Pixel reads,
 * so a later scene change stays unseen until the next Draw.
 */
#pragma once
// Shared set-up for drawing tests: an engine, an offscreen renderer and a main camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/render/render.h"

namespace rov::testing_render {

inline bool Near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol &&
           std::fabs(a.a - b.a) <= tol;
}

inline std::string Str(Color c) {
    return fmt::format("({:.2f},{:.2f},{:.2f},{:.2f})", c.r, c.g, c.b, c.a);
}

// The streamed text is evaluated on failure, so a failing check evaluates both arguments a second
// time.
#define EXPECT_COLOR(actual, expected)                             \
    EXPECT_TRUE(::rov::testing_render::Near((actual), (expected))) \
        << "got " << ::rov::testing_render::Str(actual) << " want " << ::rov::testing_render::Str(expected)

// 200x100 pixels, camera at the origin with size 5: 10 pixels per unit, world (0,0) at pixel
// (100,50), x right and y up.
class RenderTest : public ::testing::Test {
  protected:
    static constexpr int W = 200, H = 100;
    static constexpr Color kBackground = Color(0, 0, 0, 1);

    void SetUp() override {
        renderer = Renderer::CreateOffscreen(W, H);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use renderer
        // without a null check.
        ASSERT_NE(renderer, nullptr);
        engine.AddSystem(renderer.get());
        auto* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        go->transform()->localPosition = {0, 0, -10};
        camera = go->AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = kBackground;
    }

    // A solid texture, nearest-filtered so edges stay exact.
    TextureRef Solid(int w, int h, Color c) {
        return renderer->graphics().CreateTexture(w, h, std::vector<uint32_t>(size_t(w * h), PackRGBA(c)),
                                                  "solid", false);
    }
    SpriteRef SolidSprite(int w, int h, Color c, float ppu = 10) {
        // With the default ppu one texel covers one screen pixel: a 20x10 sprite spans 2x1 units,
        // which the camera shows as 20x10 pixels.
        auto s = std::make_shared<Sprite>();
        s->texture = Solid(w, h, c);
        s->pixelsPerUnit = ppu;
        return s;
    }
    SpriteRenderer* AddSprite(Vector2 at, SpriteRef s, int order = 0) {
        auto* go = GameObject::Create("sprite");
        go->transform()->localPosition = at;
        auto* r = go->AddComponent<SpriteRenderer>(std::move(s));
        r->sortingOrder = order;
        return r;
    }
    Color Pixel(int x, int y) {
        if (frame.empty()) frame = renderer->ReadPixels();
        return frame.GetPixel(x, y);
    }
    void Draw() {
        renderer->DrawFrame();
        frame = renderer->ReadPixels();
    }

    Engine engine;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    Bitmap frame;
};

}  // namespace rov::testing_render
