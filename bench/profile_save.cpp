// Save and load of the profile record and of a vehicle record: encoding alone, and the whole path
// through the data folder (atomic write with fsync and rename; read and strict decode).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/core/core.h"
#include "platform/serial/record_codec.h"
#include "profile/new_player.h"
#include "profile/save_system.h"
#include "profile/vehicle.h"

using namespace rov;

namespace {
// Shared set-up for the benchmarks below: a scratch data folder, an engine, and one player and one
// vehicle with some values set by hand. The folder has a fixed name, so it is emptied first and
// records left by an earlier run can't be read back.
struct World {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "rovanta-bench-profile";
    std::unique_ptr<Engine> engine;
    NewPlayer* player = nullptr;
    Vehicle* vehicle = nullptr;
    World() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::persistentDataPath = dir.string();
        Log::SetLevel(LogLevel::Warning);
        // Comes after the data path is set and before the first GameObject is created.
        engine = std::make_unique<Engine>();
        player = GameObject::Create("NewPlayer")->AddComponent<NewPlayer>();
        player->SetValuesDefault();
        player->CreditCoins(123456);
        player->id = "bench-account-0123456789";
        player->versionNumber = "0.1.0";
        vehicle = GameObject::Create("Vehicle")->AddComponent<Vehicle>();
        vehicle->rankEngine = 3;
        vehicle->levelGrip = 5;
    }
    ~World() {
        // The engine goes first, while the folder still exists. Left to the member's own
        // destructor, it would be torn down after the folder was removed.
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};
World& TheWorld() {
    // Built on the first call and then kept, so set-up runs once, before a timed loop starts. Its
    // destructor removes the folder at normal exit.
    static World w;
    return w;
}
}  // namespace

static void BM_EncodeProfile(benchmark::State& state) {
    World& w = TheWorld();
    // The record is built from the live player inside the loop, so that copy is timed along with
    // the encoding.
    for (auto _ : state) benchmark::DoNotOptimize(serial::EncodeRecord(NewPlayerData(*w.player)));
}
BENCHMARK(BM_EncodeProfile);

static void BM_DecodeProfile(benchmark::State& state) {
    World& w = TheWorld();
    // Encoded once outside the loop, so only decoding is timed.
    auto bytes = serial::EncodeRecord(NewPlayerData(*w.player));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) benchmark::DoNotOptimize(serial::DecodeRecord<NewPlayerData>(bytes));
}
BENCHMARK(BM_DecodeProfile);

static void BM_SaveProfile(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(SaveSystem::Save(*w.player));
}
BENCHMARK(BM_SaveProfile)->Unit(benchmark::kMicrosecond);

static void BM_LoadProfile(benchmark::State& state) {
    World& w = TheWorld();
    // Writes the file first, so the load has a record to read even when a filter runs this
    // benchmark alone.
    SaveSystem::Save(*w.player);
    for (auto _ : state) benchmark::DoNotOptimize(SaveSystem::LoadNewPlayer());
}
BENCHMARK(BM_LoadProfile)->Unit(benchmark::kMicrosecond);

static void BM_EncodeVehicle(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(serial::EncodeRecord(VehicleData(*w.vehicle)));
}
BENCHMARK(BM_EncodeVehicle);

static void BM_SaveVehicle(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(SaveSystem::Save(*w.vehicle, 2));
}
BENCHMARK(BM_SaveVehicle)->Unit(benchmark::kMicrosecond);

static void BM_LoadVehicle(benchmark::State& state) {
    World& w = TheWorld();
    // The load must pass the same number, 2, to get back the record written here.
    SaveSystem::Save(*w.vehicle, 2);
    for (auto _ : state) benchmark::DoNotOptimize(SaveSystem::LoadVehicle(2));
}
BENCHMARK(BM_LoadVehicle)->Unit(benchmark::kMicrosecond);
