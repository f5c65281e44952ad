// A steady level frame without drawing against the b2World::Step timed inside that very frame,
// for every level with vehicles 1, 6 and 8, and the heap allocations such a frame makes (a
// counting operator new). Goals: frame <= 1.25x its Step; 0 allocations per steady frame.
// The car is driven by the game's own bot and kept in god mode so it neither stalls nor dies.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench_level.h"
#include "platform/physics/physics.h"

// ---- allocation sites (ROVANTA_ALLOC_SITES=1) ----------------------------------------------------
// Keeps the call stack of every allocation made inside a measured frame and prints each distinct
// stack with its count after the row, innermost frame first (function, file:line where the
// symbol is exported; else module+offset for addr2line -Cfie). Off by default: the recorder
// costs a stack walk per allocation.
namespace allocsites {
constexpr int kDepth = 24;
constexpr int kMaxSites = 20000;
struct Site {
    void* pcs[kDepth];
    int n;
};
Site gSites[kMaxSites];
std::atomic<int> gCount{0};
bool gEnabled = false;  // from the environment, read once
bool gArmed = false;    // inside a measured frame
thread_local bool gInside = false;

void Setup() {
    const char* e = std::getenv("ROVANTA_ALLOC_SITES");
    gEnabled = e && *e && std::strcmp(e, "0") != 0;
    if (gEnabled) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder now, not inside a frame
    }
}
inline void Note() {
    if (!gArmed || gInside) return;
    gInside = true;
    const int i = gCount.fetch_add(1, std::memory_order_relaxed);
    if (i < kMaxSites) gSites[i].n = backtrace(gSites[i].pcs, kDepth);
    gInside = false;
}
void Arm(bool on) {
    gArmed = gEnabled && on;
}
// One line per frame: addr2line's "function at file:line" for this executable's code, else the
// module and offset.
void PrintStack(const std::vector<void*>& pcs) {
    std::string offsets;
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&PrintStack), &self);
    for (void* pc : pcs) {
        Dl_info info{};
        if (!dladdr(pc, &info) || info.dli_fbase != self.dli_fbase) {
            std::fprintf(stderr, "      %s %p\n", info.dli_fname ? info.dli_fname : "?", pc);
            continue;
        }
        // Return addresses point after the call: step back one byte for the call's own line.
        char buf[32];
        std::snprintf(
            buf, sizeof buf, " 0x%zx",
            static_cast<size_t>(static_cast<const char*>(pc) - static_cast<const char*>(info.dli_fbase) - 1));
        offsets += buf;
    }
    if (offsets.empty()) return;
    const std::string cmd = "addr2line -Cfpe /proc/" + std::to_string(getpid()) + "/exe" + offsets;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, p)) std::fprintf(stderr, "      %s", line);
        pclose(p);
    }
}
void Report(const std::string& row, long long frames) {
    if (!gEnabled) return;
    gInside = true;
    const int n = std::min(gCount.load(), kMaxSites);
    // Frame 0 is Note, frame 1 operator new: stacks are compared from the caller on.
    auto key = [](const Site& s) { return std::vector<void*>(s.pcs + std::min(2, s.n), s.pcs + s.n); };
    std::vector<std::pair<std::vector<void*>, int>> groups;
    for (int i = 0; i < n; ++i) {
        auto k = key(gSites[i]);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == k; });
        if (it == groups.end())
            groups.emplace_back(std::move(k), 1);
        else
            ++it->second;
    }
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(stderr, "allocation sites of %s: %d allocations in %lld frames, %zu distinct stacks\n",
                 row.c_str(), gCount.load(), frames, groups.size());
    for (const auto& [pcs, count] : groups) {
        std::fprintf(stderr, "  %d x\n", count);
        PrintStack(pcs);
    }
    gCount = 0;
    gInside = false;
}
}  // namespace allocsites

// ---- counting allocator ------------------------------------------------------------------------
namespace {
std::atomic<long long> gAllocations{0};
}
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    allocsites::Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    allocsites::Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// These replace the global pair, so malloc/free underneath is the matching pair; GCC cannot tell
// a replacement from a mismatch here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace rov;

namespace {

int WarmFrames() {
    const char* v = std::getenv("ROVANTA_WARM_FRAMES");
    return v ? std::atoi(v) : 600;
}

// A level in god mode, driven by the bot until terrain streams, pickups pool and the HUD settles;
// its sounds are made up front (a first play makes its clip).
struct Level : bench::BenchLevel {
    Level(int level, int vehicle)
        : BenchLevel(level, vehicle, "budget-" + std::to_string(level) + "-" + std::to_string(vehicle)) {
        MakeSounds();
        Ticks(60, 0.02);
        God();
        for (int i = 0; i < WarmFrames(); ++i) BotFrame();
    }
};

// The car's x, or NaN once it is gone.
float CarX() {
    CarController* car = CarController::instance.get();
    return car ? car->transform()->position().x : std::nanf("");
}

// With ROVANTA_PERF_CTL_FD set to the control descriptor of `perf record -D -1 --control fd:N`,
// only the timed frames are sampled (the level's set-up is not).
void PerfControl(const char* command) {
    static const int fd = [] {
        const char* v = std::getenv("ROVANTA_PERF_CTL_FD");
        return v ? std::atoi(v) : -1;
    }();
    if (fd < 0) return;
    const std::string line = std::string(command) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) std::perror("perf control");
}

// Args: level, vehicle tile.
void BM_SteadyLevelFrame(benchmark::State& state) {
    Level w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld& physics = PhysicsWorld::Get();
    double frameSeconds = 0;
    const double stepBefore = physics.stepSeconds;
    long long allocations = 0, frames = 0, quietFrames = 0, standingFrames = 0;
    allocsites::Setup();
    const float x0 = CarX();
    float x = x0;
    PerfControl("enable");
    for (auto _ : state) {
        w.Pedals();
        const long long a0 = gAllocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        allocsites::Arm(true);
        w.engine.Tick(0.02);
        allocsites::Arm(false);
        frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long long made = gAllocations.load(std::memory_order_relaxed) - a0;
        allocations += made;
        quietFrames += made == 0;
        ++frames;
        // Slower than 1 unit/s (or gone): the car stands, and its step is not a driving one.
        const float nx = CarX();
        standingFrames += !(std::fabs(nx - x) >= 0.02f);
        x = nx;
    }
    PerfControl("disable");
    const double step = physics.stepSeconds - stepBefore;
    state.counters["frame_us"] = frameSeconds / frames * 1e6;
    state.counters["step_us"] = step / frames * 1e6;
    state.counters["frame_per_step"] = step > 0 ? frameSeconds / step : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    // Terrain and pickups are built every 0.2 s; the frames between are the steady ones.
    state.counters["zero_alloc_frames_%"] = 100.0 * static_cast<double>(quietFrames) / frames;
    allocsites::Report(std::to_string(state.range(0)) + ":" + std::to_string(state.range(1)), frames);
    // How far the car went in the timed frames, and the share of them it stood in: a row whose
    // car stands or has crashed steps almost nothing and says little about the frame.
    state.counters["x"] = x;
    state.counters["travel"] = x - x0;
    state.counters["standing_%"] = 100.0 * static_cast<double>(standingFrames) / frames;
}
BENCHMARK(BM_SteadyLevelFrame)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {1, 6, 8}})
    ->Iterations(1500)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
