/*
 * Builds an SDL renderer on a window or an in-memory surface, draws frames through it and saves
 * them as PNG files. Both factories fill an object step by step and finish with Init, which needs
 * sdl_ set; when a step fails they return null and the destructor frees what was made so far. On
 * each late frame DrawFrame runs the world pass and then the screen layers, a requested capture is
 * saved, and presenting comes last. SavePNG reads whatever was drawn last, so its callers draw
 * first.
 */
#include "platform/render/renderer.h"

#include <cstdlib>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/screen_layer.h"
#include "platform/render/world_renderer.h"

namespace rov {
namespace {

// Init appends and the destructor erases, so the list stays in creation order and its back is the
// newest. The pointers do not own anything.
std::vector<Renderer*>& LiveRenderers() {
    static std::vector<Renderer*> live;
    return live;
}

// An SDL stream that collects written bytes, so the PNG can go through the atomic file writer.
struct MemorySink {
    std::vector<uint8_t> bytes;
    // May lie beyond the end of bytes after a seek; the next write then fills the gap with zeros.
    size_t pos = 0;
};
// The pointer is to a local of SavePNG, so the stream is usable only during that call.
MemorySink* SinkOf(SDL_RWops* ctx) {
    return static_cast<MemorySink*>(ctx->hidden.unknown.data1);
}
Sint64 SDLCALL SinkSize(SDL_RWops* ctx) {
    return Sint64(SinkOf(ctx)->bytes.size());
}
// With 100 bytes held, offset -10 from the end gives position 90. A negative result is refused and
// leaves pos where it was.
Sint64 SDLCALL SinkSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    MemorySink* s = SinkOf(ctx);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? Sint64(s->pos)
                                          : Sint64(s->bytes.size());
    Sint64 p = base + offset;
    if (p < 0) return -1;
    s->pos = size_t(p);
    return p;
}
// The stream is write-only; 0 tells SDL that nothing was read.
size_t SDLCALL SinkRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
// Overwrites in place and grows only past the end: 8 bytes written at position 4 of a 10-byte sink
// make it 12 bytes long. The result counts objects, not bytes, as SDL's write callback requires.
size_t SDLCALL SinkWrite(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    MemorySink* s = SinkOf(ctx);
    size_t n = size * num;
    if (s->pos + n > s->bytes.size()) s->bytes.resize(s->pos + n);
    std::memcpy(s->bytes.data() + s->pos, ptr, n);
    s->pos += n;
    return num;
}
// Nothing to release: the sink belongs to SavePNG, which also frees the SDL_RWops itself.
int SDLCALL SinkClose(SDL_RWops*) {
    return 0;
}

bool Fail(std::string* error, const std::string& message) {
    Log::Error("{}", message);
    if (error) *error = message;
    return false;
}

}  // namespace

Renderer* Renderer::Current() {
    return LiveRenderers().empty() ? nullptr : LiveRenderers().back();
}

std::unique_ptr<Renderer> Renderer::CreateWindowed(const std::string& title, int width, int height,
                                                   std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->mode_ = Mode::Windowed;
    // Checked before SDL is started, so a refused size leaves no video subsystem to shut down.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Fail(error, fmt::format("cannot open a window of {}x{}", width, height));
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail(error, fmt::format("cannot open a window (no display?): try --headless ({})", SDL_GetError()));
        return nullptr;
    }
    // Set as soon as the subsystem is up, so that every later early return shuts it down through
    // the destructor.
    r->videoInit_ = true;
    {
        // Without a display SDL quietly falls back to its invisible drivers; a window nobody can
        // see is a failure unless someone asked for that driver on purpose.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            Fail(error, "cannot open a window (no display?): try --headless");
            return nullptr;
        }
    }
    // With high DPI allowed the drawable can have more pixels than the size asked for here, which
    // is why width() and height() ask the renderer rather than the window.
    r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!r->window_) {
        Fail(error, fmt::format("cannot open a window (no display?): try --headless ({})", SDL_GetError()));
        return nullptr;
    }
    r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->sdl_) {
        Log::Info("renderer: no accelerated renderer ({}); using the software one", SDL_GetError());
        r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->sdl_) {
        Fail(error, fmt::format("cannot create a renderer for the window: {}", SDL_GetError()));
        return nullptr;
    }
    if (!r->Init(error)) return nullptr;
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->mode_ = Mode::Offscreen;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Fail(error, fmt::format("cannot draw offscreen at {}x{}", width, height));
        return nullptr;
    }
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        Fail(error, fmt::format("cannot make a {}x{} offscreen surface: {}", width, height, SDL_GetError()));
        return nullptr;
    }
    r->sdl_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->sdl_) {
        Fail(error, fmt::format("cannot make the offscreen renderer: {}", SDL_GetError()));
        return nullptr;
    }
    if (!r->Init(error)) return nullptr;
    return r;
}

// Graphics comes before the texture cache and the fonts because both are built on it. Registration
// comes last, so Current() cannot return a renderer that still lacks any of the three.
bool Renderer::Init(std::string* /*error*/) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(sdl_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || !window_;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    graphics_ = std::make_unique<Graphics>(sdl_);
    // ROVANTA_FRAME_CACHE=0 draws every frame in full (to compare pixels or costs with the cache).
    if (const char* v = std::getenv("ROVANTA_FRAME_CACHE"); v && std::string(v) == "0")
        graphics_->SetFrameCacheEnabled(false);
    // ROVANTA_OCCLUSION=0 draws what the ground hides too (to compare pixels or costs).
    if (const char* v = std::getenv("ROVANTA_OCCLUSION"); v && std::string(v) == "0")
        occlusion_ = Occlusion::Off;
    textures_ = std::make_unique<TextureCache>(*graphics_);
    fonts_ = std::make_unique<Fonts>(*graphics_);
    LiveRenderers().push_back(this);
    Log::Info("renderer: {} {}x{} ({})", window_ ? "window" : "offscreen", width(), height(),
              info.name ? info.name : "?");
    return true;
}

// The order matters: SDL textures belong to sdl_ and go before it, while the surface and the
// window are what sdl_ draws into and go after it. The pointers are tested because a failed
// factory can leave them null.
Renderer::~Renderer() {
    auto& live = LiveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (Engine* e = Engine::TryCurrent()) e->RemoveSystem(this);
    fonts_.reset();
    textures_.reset();
    if (sdl_) {
        // Textures still held elsewhere (sprites in components) must not outlive their renderer.
        Texture::ReleaseAllOf(sdl_);
        if (graphics_) graphics_->DropFrameCache();
        SDL_DestroyRenderer(sdl_);
    }
    graphics_.reset();
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asked anew on each call, so a resized window counts from the next frame on. Without a surface or
// an SDL renderer the result is 0.
int Renderer::width() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
    return w;
}
int Renderer::height() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    if (sdl_) SDL_GetRendererOutputSize(sdl_, &w, &h);
    return h;
}

// Only remembers the path; a second request before the next late frame replaces the first.
void Renderer::RequestCapture(const std::string& path) {
    if (path.empty()) {
        Log::Warning("renderer: capture without a file name ignored");
        return;
    }
    capturePath_ = path;
}

void Renderer::DrawFrame() {
    Graphics& g = *graphics_;
    g.ResetDrawCalls();
    g.SetClip(std::nullopt);
    Camera* cam = Camera::main();
    // Alpha is forced to 1 so the frame starts opaque. Without a main camera it starts black and
    // the world pass is skipped, but screen layers still draw.
    g.BeginFrame(cam ? cam->backgroundColor.WithAlpha(1) : Color::black());
    if (cam) {
        ViewTransform view = ViewTransform::Of(*cam, width(), height());
        drawList_.clear();
        for (WorldRenderer* r : WorldRenderer::ActiveInDrawOrder()) {
            // A renderer that reports no bounds is not culled, only one whose bounds miss the
            // view.
            if (auto b = r->WorldBounds(); b && !view.Overlaps(*b)) continue;
            drawList_.push_back(r);
        }
        // Opaque renderers that together cover a band along the bottom of the screen (the
        // ground) hide it from everything drawn before them: those draw above the band only.
        size_t firstCover = drawList_.size();
        // Stays empty unless a covered band is found, and then no renderer is limited.
        std::optional<PixelRect> visible;
        const bool occlude =
            occlusion_ == Occlusion::Always || (occlusion_ == Occlusion::GpuOnly && !software_);
        // Without rotation or shear a world box stays an upright rectangle on screen, so two
        // opposite corners describe it. In a turned view their bounds could claim pixels the box
        // does not cover.
        if (occlude && view.b == 0 && view.c == 0) {
            coverBoxes_.clear();
            for (size_t i = 0; i < drawList_.size(); ++i) {
                auto box = drawList_[i]->OpaqueWorldBox();
                if (!box) continue;
                Vector2 p[2] = {view.Apply({box->x, box->y}), view.Apply({box->xMax(), box->yMax()})};
                coverBoxes_.push_back(BoundsOf(p, 2));
                // With opaque boxes at indices 2 and 4, only 0 and 1 are cut. Everything from the
                // first cover on is drawn whole, since those renderers supply the cover.
                firstCover = std::min(firstCover, i);
            }
            const float w = static_cast<float>(width()), h = static_cast<float>(height());
            if (auto row = CoveredFromRow(coverBoxes_, w, h)) {
                // Two rows of slack for how rasterisers round triangle edges.
                const int keep = static_cast<int>(std::ceil(*row)) + 2;
                // A band starting at row 500.3 gives keep = 503, so rows 0 to 502 are still drawn.
                // If the slack reaches the bottom edge there is nothing to gain and no limit is
                // set.
                if (keep < height()) visible = PixelRect{0, 0, width(), keep};
            }
        }
        for (size_t i = 0; i < drawList_.size(); ++i) {
            g.SetOcclusion(i < firstCover ? visible : std::nullopt);
            drawList_[i]->DrawWorld(g, view);
        }
        // Lifted before the screen pass, or layers would be cut at the ground band too.
        g.SetOcclusion(std::nullopt);
    }
    for (ScreenLayer* layer : ScreenLayer::ActiveInDrawOrder()) {
        // Drops any clip the previous layer left set.
        g.SetClip(std::nullopt);
        layer->DrawScreen(g);
    }
    g.SetClip(std::nullopt);
    g.EndFrame();
    // Read after EndFrame so that draw calls made there are counted as well.
    lastDrawCalls_ = g.drawCalls();
    ++framesDrawn_;
}

void Renderer::OnLateFrame() {
    bool capture = !capturePath_.empty();
    if (!window_ && !capture && !alwaysDraw_) return;
    DrawFrame();
    if (capture) {
        std::string path = capturePath_;
        // Cleared before saving, so a failed save is logged once and not tried again every frame.
        capturePath_.clear();
        SavePNG(path);
    }
    // Must follow the capture: SDL does not keep the back buffer's contents once it has been
    // presented.
    if (window_) SDL_RenderPresent(sdl_);
}

// Draws an extra frame that is not presented but does count in framesDrawn_. A pending capture
// request stays pending.
bool Renderer::SaveScreenshot(const std::string& path) {
    DrawFrame();
    return SavePNG(path);
}

Bitmap Renderer::ReadPixels() const {
    int w = width(), h = height();
    Bitmap img(w, h);
    if (img.empty()) return img;
    // Rows are packed without padding, hence a pitch of w * 4.
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA8888, img.pixels().data(), w * 4) != 0)
        Log::Warning("renderer: reading pixels failed: {}", SDL_GetError());
    return img;
}

bool Renderer::SavePNG(const std::string& path) {
    if (path.empty()) return false;
    int w = width(), h = height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!shot) {
        Log::Error("screenshot {}: no memory for {}x{}: {}", path, w, h, SDL_GetError());
        return false;
    }
    // The format must match the surface's, and the pitch is the surface's own because SDL may pad
    // its rows.
    bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) == 0;
    MemorySink sink;
    if (ok) {
        SDL_RWops* rw = SDL_AllocRW();
        if (rw) {
            rw->type = SDL_RWOPS_UNKNOWN;
            rw->size = SinkSize;
            rw->seek = SinkSeek;
            rw->read = SinkRead;
            rw->write = SinkWrite;
            rw->close = SinkClose;
            rw->hidden.unknown.data1 = &sink;
            // The 0 keeps SDL_image from closing the stream, so it is freed here exactly once.
            ok = IMG_SavePNG_RW(shot, rw, 0) == 0;
            SDL_FreeRW(rw);
        } else {
            ok = false;
        }
    }
    // Copied before the surface is freed, since later SDL calls may change the error text.
    std::string reason = ok ? "" : SDL_GetError();
    SDL_FreeSurface(shot);
    // A failed or empty encoding returns before the write, so a file already at the path is left
    // alone.
    if (!ok || sink.bytes.empty()) {
        Log::Error("screenshot {} not saved: {}", path, reason.empty() ? "encoding failed" : reason);
        return false;
    }
    std::string err;
    if (!files::WriteAtomic(path, sink.bytes, &err)) {
        Log::Error("screenshot {} not saved: {}", path, err);
        return false;
    }
    Log::Info("screenshot saved: {} ({}x{})", path, w, h);
    return true;
}

}  // namespace rov
