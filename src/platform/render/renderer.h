#pragma once
// The renderer system: owns the SDL renderer (on a window, or offscreen on a surface for
// headless runs), the texture cache and the fonts, and draws a frame in OnLateFrame:
// clear to the main camera's background, world pass, screen pass, present.
// Windowed, every frame is drawn; headless, only frames that were asked for (a capture).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/art.h"
#include "platform/render/fonts.h"
#include "platform/render/graphics.h"
#include "platform/render/texture_cache.h"

struct SDL_Window;

namespace rov {

class WorldRenderer;

class Renderer : public System {
  public:
    enum class Mode { Windowed, Offscreen };

    // Null (and the reason in *error and the log) when it cannot be made, e.g. no display.
    static std::unique_ptr<Renderer> CreateWindowed(const std::string& title, int width, int height,
                                                    std::string* error = nullptr);
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string* error = nullptr);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The most recently created renderer that is still alive, or null.
    static Renderer* Current();

    Mode mode() const { return mode_; }
    bool headless() const { return mode_ == Mode::Offscreen; }
    int width() const;
    int height() const;
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdl() const { return sdl_; }
    Graphics& graphics() { return *graphics_; }
    TextureCache& textures() { return *textures_; }
    Fonts& fonts() { return *fonts_; }
    // True for SDL's software rasteriser (always offscreen, and windowed without a GPU).
    bool software() const { return software_; }

    // Headless: the next OnLateFrame draws and saves a PNG at `path`.
    void RequestCapture(const std::string& path);
    bool captureRequested() const { return !capturePath_.empty(); }
    // Draws a frame now and saves it; false (logged) when the file cannot be written.
    bool SaveScreenshot(const std::string& path);
    // Draws every frame even headless (benchmarks).
    void SetAlwaysDraw(bool on) { alwaysDraw_ = on; }
    // Whether world renderers skip what opaque renderers after them cover. By default only on
    // a GPU renderer: SDL's software renderer samples a scaled copy that is cut by a clip a
    // little differently from a whole one, and gains next to nothing (its cost is elsewhere).
    enum class Occlusion { GpuOnly, Always, Off };
    void SetOcclusion(Occlusion mode) { occlusion_ = mode; }

    // Draws one frame into the back buffer without presenting.
    void DrawFrame();
    // The current back buffer, as RGBA pixels.
    Bitmap ReadPixels() const;

    int framesDrawn() const { return framesDrawn_; }
    int lastDrawCalls() const { return lastDrawCalls_; }

    void OnLateFrame() override;

  private:
    Renderer() = default;
    bool Init(std::string* error);
    bool SavePNG(const std::string& path);

    Mode mode_ = Mode::Offscreen;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool videoInit_ = false;
    bool software_ = false;
    bool alwaysDraw_ = false;
    Occlusion occlusion_ = Occlusion::GpuOnly;
    std::vector<WorldRenderer*> drawList_;
    std::vector<Rect> coverBoxes_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<Fonts> fonts_;
    std::string capturePath_;
    int framesDrawn_ = 0;
    int lastDrawCalls_ = 0;
};

}  // namespace rov
