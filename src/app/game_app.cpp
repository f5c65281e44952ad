#include "app/game_app.h"

#include "app/identity.h"
#include "app/launch_links.h"
#include "app/wait_commands.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "platform/audio/audio_device.h"
#include "platform/core/core.h"
#include "platform/core/frame_loop.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/physics/physics_world.h"
#include "platform/render/renderer.h"
#include "platform/services/desktop_services.h"
#include "platform/services/dispatch.h"
#include "platform/services/host_services.h"
#include "platform/services/http_services.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "presentation/sound_recipes.h"
#include "profile/save_system.h"

namespace rov::app {
namespace {

// Runs work that service completions handed to the main thread, once per frame.
class DispatchSystem : public System {
  public:
    void OnFrameStart() override { MainThreadDispatcher::Drain(); }
};

void PrepareEnvironment(const Options& o) {
    if (o.headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // SDL warns without one; a private temporary folder is enough.
        char tmpl[] = "/tmp/rovanta-runtime-XXXXXX";
        if (char* d = mkdtemp(tmpl)) setenv("XDG_RUNTIME_DIR", d, 0);
    }
}

constexpr double kFrame = 1.0 / 60.0;
constexpr double kDefaultHeadlessSeconds = 10.0;

}  // namespace

// Everything one run owns, on the heap: in a browser the frames keep coming after Run returned.
struct GameApp::Session {
    Options o;
    std::string dataDir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<Input> input;
    std::unique_ptr<ScriptRunner> script;
    double limit = 0;
    long long frames = 0;
    double elapsed = 0;
    int exitCode = 0;
    std::chrono::steady_clock::time_point last;

    // Set-up; returns an exit code when the run cannot start, -1 when it can.
    int Begin();
    // A resized window (a turned phone, a dragged edge, a high-density screen): layout, taps and
    // mouse coordinates follow the new output size.
    void FitToWindow(Uint32 windowId);
    // One frame: events, the engine's tick, the end checks. False when the run is over.
    bool Frame();
    // Screenshot, quit callbacks, prefs, the headless summary. Returns the exit code.
    int Finish();
};

int GameApp::Run(const Options& o) {
    // The engine knows no game: the game's identity and sound recipes are handed in first.
    HandIdentityToEngine();
    sound_recipes::Install();
    auto session = std::make_shared<Session>();
    session->o = o;
    if (int early = session->Begin(); early >= 0) return early;
    auto code = std::make_shared<int>(0);
    RunFrameLoop([session] { return session->Frame(); }, [session, code] { *code = session->Finish(); });
    return *code;
}

int GameApp::Session::Begin() {
    PrepareEnvironment(o);

    dataDir = o.dataDir.empty() ? Application::DefaultDataPath() : o.dataDir;
    std::string err;
    if (!files::EnsureWritableDirectory(dataDir, &err)) {
        std::fprintf(stderr, "rovanta: %s\n", err.c_str());
        return 1;
    }
    Application::persistentDataPath = dataDir;
    // A save change cut short by a crash is finished (or was never begun) before anything loads.
    SaveSystem::RecoverAtStart();
    Application::isEditor = o.dev;
    Application::ResetQuit();
    Prefs::Open(files::Join(dataDir, "prefs.json"));
    Random::InitState(o.seed.value_or(
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())));

    engine = std::make_unique<Engine>();
    engine->AdoptSystem(std::make_unique<DispatchSystem>());
    if (o.originShift) PhysicsWorld::defaultOriginShiftDistance = *o.originShift;

    renderer = o.headless ? Renderer::CreateOffscreen(o.width, o.height, &err)
                          : Renderer::CreateWindowed(Application::productName, o.width, o.height, &err);
    if (!renderer) {
        std::fprintf(stderr, "rovanta: %s\n", err.c_str());
        return 1;
    }
    engine->AddSystem(renderer.get());
    // Layout and taps use the output size from the first frame on, drawn or not.
    Canvas::SetScreenSize(renderer->width(), renderer->height());

    AudioDevice::Options audioOptions;
    audioOptions.open = !o.headless;
    audioOptions.nullDriver = o.headless;
    audio = std::make_unique<AudioDevice>(audioOptions);
    engine->AddSystem(audio.get());

    input = std::make_unique<Input>();
    input->keyControls = KeyControls();
    engine->AddSystem(input.get());
    if (renderer->window()) FitToWindow(0);

    if (!o.script.empty()) {
        script = std::make_unique<ScriptRunner>();
        content::RegisterScriptCommands(*script);
        RegisterWallClockCommands(*script);
        if (!script->LoadFile(o.script)) {
            std::fprintf(stderr, "rovanta: %s\n", script->error().c_str());
            return 2;
        }
        Renderer* r = renderer.get();
        script->SetScreenshot([r](const std::string& path) { return r->SaveScreenshot(path); });
        engine->AddSystem(script.get());
    }

    // Phone services: the desktop stand-ins for ads, store, reminders and share on top of the
    // cloud set (offline unless a backend is given).
    Services services = Services::Offline();
    if (!o.backend.empty() && o.backend != "offline") {
        HttpServicesOptions http;
        // --account picks one of several device accounts kept side by side (tests, shared PCs).
        if (!o.account.empty())
            http.accountFile = files::Join(dataDir, "device-account-" + o.account + ".json");
        http.transport.caFile = o.backendCa;
        services = MakeHttpServices(o.backend, dataDir, http);
    }
    DesktopServiceSettings desktop;
    desktop.dataDirectory = dataDir;
    desktop.launchBrowser = !o.headless;
    desktop.store.catalogPath = Application::AssetPath("store_catalog.json");
    AdaptServicesToHost(desktop);
    InstallDesktopServices(services, desktop);
    // Invitation links are composed here; the one given with --link waits for the connection
    // state to subscribe once the cloud turns out available.
    auto links = std::make_shared<LaunchInvitationLinks>();
    if (!o.link.empty()) links->Receive(o.link);
    services.links = links;
    Services::Set(services);

    content::RegisterScenes();
    content::LaunchOptions launch{o.scene,
                                  o.play ? std::optional<content::Play>(content::Play{
                                               o.play->level, o.play->vehicle, o.play->character})
                                         : std::nullopt,
                                  o.lang, o.backend, o.link};
    if (!content::StartFirstScene(launch)) return 2;

    // Headless: fixed 1/60 s frames as fast as possible; a script or --seconds decides the end.
    limit = o.seconds.value_or(script ? 1e9 : kDefaultHeadlessSeconds);
    last = std::chrono::steady_clock::now();
    return -1;
}

void GameApp::Session::FitToWindow(Uint32 windowId) {
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : renderer->window();
    Canvas::SetScreenSize(renderer->width(), renderer->height());
    int ww = 0, wh = 0;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    if (ww > 0 && wh > 0)
        input->windowToPixels = {static_cast<float>(renderer->width()) / static_cast<float>(ww),
                                 static_cast<float>(renderer->height()) / static_cast<float>(wh)};
}

bool GameApp::Session::Frame() {
    double dt = kFrame;
    if (!o.headless) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) Application::Quit();
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                Application::SetFocus(false);
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                Application::SetFocus(true);
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                FitToWindow(ev.window.windowID);
            input->HandleEvent(ev);
        }
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<double>(now - last).count();
        last = now;
    }
    engine->Tick(dt);
    ++frames;
    elapsed += dt;
    bool running = true;
    if (script && script->finished()) {
        exitCode = script->exitCode();
        running = false;
    }
    if (Application::quitRequested()) running = false;
    if ((o.headless || o.seconds) && elapsed >= limit - 1e-9) running = false;
    return running;
}

int GameApp::Session::Finish() {
    if (!o.screenshot.empty() && !renderer->SaveScreenshot(o.screenshot) && exitCode == 0) exitCode = 1;
    engine->BroadcastQuit();
    Prefs::Save();
    if (o.headless) {
        nlohmann::json line = content::RunSummary();
        line["frames"] = frames;
        std::printf("%s\n", line.dump().c_str());
        std::fflush(stdout);
    }
    return exitCode;
}

}  // namespace rov::app
