/*
 * Wraps an SDL surface, a software renderer drawing into it and a Graphics on top, so tests can
 * draw through Graphics and read the result back from memory. Reads go through At(), which flushes
 * first.
 */
#pragma once
// A software renderer on a memory surface, for pixel checks of UI drawing.
#include <SDL2/SDL.h>

#include <vector>

#include "platform/render/graphics.h"

namespace rov::test {

class Offscreen {
  public:
    Offscreen(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        graphics_ = std::make_unique<Graphics>(renderer_);
        Clear();
    }
    ~Offscreen() {
        // The order matters: Graphics and the textures depend on the renderer, and the renderer
        // draws into the surface, so each goes before what it uses.
        graphics_.reset();
        Texture::ReleaseAllOf(renderer_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    Graphics& g() { return *graphics_; }
    void Clear(Color c = Color::black()) { graphics_->Clear(c); }
    void Present() { SDL_RenderPresent(renderer_); }

    // Pixel at (x, y) as 0xRRGGBB.
    uint32_t At(int x, int y) {
        // SDL may batch draw calls, so without the flush the surface could still lack the latest
        // ones.
        SDL_RenderFlush(renderer_);
        // The pitch is in bytes and may exceed width times 4, so the row is found in bytes before
        // the cast to pixels.
        auto* row = static_cast<uint8_t*>(surface_->pixels) + y * surface_->pitch;
        return reinterpret_cast<uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // Every pixel, row by row (0xRRGGBB).
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < surface_->h; ++y)
            for (int x = 0; x < surface_->w; ++x) out.push_back(At(x, y));
        return out;
    }
    int Red(int x, int y) { return int((At(x, y) >> 16) & 0xFF); }
    int Green(int x, int y) { return int((At(x, y) >> 8) & 0xFF); }
    int Blue(int x, int y) { return int(At(x, y) & 0xFF); }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Graphics> graphics_;
};

}  // namespace rov::test
