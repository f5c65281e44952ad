#pragma once
// The drawing surface of one frame: a thin layer over an SDL renderer, in screen pixels with the
// origin at the top left. World renderers and UI canvases draw through it; nothing else talks to
// SDL's renderer directly.
#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace rov {

// A GPU (or software) texture. Owned through shared pointers; freed with its renderer.
struct Texture {
    SDL_Texture* handle = nullptr;
    int width = 0, height = 0;
    std::string name;
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
};
using TextureRef = std::shared_ptr<Texture>;

// A region of a texture with a pivot, as sprite renderers and UI images use it.
struct Sprite {
    TextureRef texture;
    SDL_Rect region{0, 0, 0, 0};     // pixels inside the texture; empty = whole texture
    Vector2 pivot{0.5f, 0.5f};       // 0..1 within the region, (0,0) bottom left
    float pixelsPerUnit = 100.0f;    // world size = region / pixelsPerUnit
    std::string name;
    int width() const { return region.w ? region.w : (texture ? texture->width : 0); }
    int height() const { return region.h ? region.h : (texture ? texture->height : 0); }
};
using SpriteRef = std::shared_ptr<Sprite>;

struct Vertex2D {
    Vector2 position;  // screen pixels
    Color color;
    Vector2 uv;        // 0..1, may exceed 1 for tiling when the texture repeats
};

class Graphics {
public:
    explicit Graphics(SDL_Renderer* renderer);
    SDL_Renderer* sdl() const { return renderer_; }
    int width() const;
    int height() const;

    void Clear(Color c);
    void FillRect(const Rect& r, Color c);
    void DrawRectOutline(const Rect& r, Color c, float thickness);
    // src in texture pixels (empty = whole texture), dst in screen pixels; rotation in degrees
    // clockwise on screen about `pivot` (pixels from dst's top left).
    void DrawTexture(const Texture& t, const SDL_Rect* src, const Rect& dst, Color tint = Color::white(),
                     float rotationDeg = 0.0f, std::optional<Vector2> pivot = std::nullopt, bool flipX = false,
                     bool flipY = false);
    // Triangles; `texture` may be null for plain colour.
    void DrawGeometry(const Texture* texture, const std::vector<Vertex2D>& vertices, const std::vector<int>& indices);
    void SetClip(std::optional<Rect> clip);

    // Textures made from pixels (RGBA8, row-major, top row first).
    TextureRef CreateTexture(int w, int h, const std::vector<uint32_t>& rgba, const std::string& name,
                             bool linearFilter = true);
    TextureRef CreateTexture(SDL_Surface* surface, const std::string& name, bool linearFilter = true);

private:
    SDL_Renderer* renderer_;
};

}  // namespace rov
