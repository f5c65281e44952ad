/*
 * Counts terrain pieces, placed objects and game objects for a dev run's JSON summary. Sample
 * takes one snapshot of the engine; the watch, once the script command has installed it, merges a
 * snapshot into its maxima at each late frame. AddLiveCounts takes a fresh snapshot for the
 * current figures and reads the maxima from the watch if there is one, with Put naming both sets.
 */
#include "content/live_counts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "platform/core/core.h"
#include "platform/input/script.h"
#include "terrain/prefab_manager.h"
#include "terrain/terrain_manager.h"
#include "track/terrain_displayer.h"

namespace rov::content {
namespace {

// The three track figures mean something only when track is true; without a displayer in the scene
// they stay 0 and Put leaves them out.
struct LiveCounts {
    bool track = false;
    size_t terrainPieces = 0;
    size_t placedObjects = 0;  // copies placed along the ground now
    size_t pooledObjects = 0;  // placed plus parked copies waiting for reuse
    size_t gameObjects = 0;

    // Each field is compared on its own, so the maxima may stem from different frames: 10 pieces
    // with 300 objects, then 12 with 280, gives 12 and 300.
    void KeepLarger(const LiveCounts& o) {
        track = track || o.track;
        terrainPieces = std::max(terrainPieces, o.terrainPieces);
        placedObjects = std::max(placedObjects, o.placedObjects);
        pooledObjects = std::max(pooledObjects, o.pooledObjects);
        gameObjects = std::max(gameObjects, o.gameObjects);
    }
};

// The object total is taken first, so it is reported even without a track. Parked pieces are then
// subtracted, capped at the total because size_t would wrap: 40 objects with 45 parked gives 0,
// not a huge number.
LiveCounts Sample() {
    LiveCounts c;
    c.gameObjects = Engine::Current().AllObjects().size();
    const TerrainDisplayer* td = FindObjectOfType<TerrainDisplayer>();
    if (!td) return c;
    c.track = true;
    if (td->terrainManager) {
        c.terrainPieces = td->terrainManager->Pool.TerrainPieces.size();
        // Pieces parked for reuse are not part of the level: counted as the destroyed pieces
        // they stand in for.
        c.gameObjects -= std::min(c.gameObjects, td->terrainManager->ParkedObjectCount());
    }
    if (td->prefabManager) {
        const auto& prefabs = td->prefabManager->Pool.Prefabs;
        c.pooledObjects = prefabs.size();
        // A pool entry counts as placed only if it is marked spawned and still has its object, so
        // this never exceeds the pool size.
        c.placedObjects = static_cast<size_t>(std::count_if(
            prefabs.begin(), prefabs.end(), [](const auto& q) { return q.IsSpawned && q.Prefab; }));
    }
    return c;
}

class LiveCountWatch : public System {
  public:
    void OnLateFrame() override { largest.KeepLarger(Sample()); }
    LiveCounts largest;
};

// Current figures go under plain names, maxima under "max" + the name.
void Put(nlohmann::json& j, bool maxima, const LiveCounts& c) {
    // Upper-cases the first letter by ASCII offset, so "gameObjects" becomes "maxGameObjects".
    // Names must start with a lower-case letter.
    auto key = [maxima](std::string name) {
        if (!maxima) return name;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        return "max" + name;
    };
    if (c.track) {
        j[key("terrainPieces")] = c.terrainPieces;
        j[key("placedObjects")] = c.placedObjects;
        j[key("pooledObjects")] = c.pooledObjects;
    }
    j[key("gameObjects")] = c.gameObjects;
}

}  // namespace

void RegisterLiveCountCommand(ScriptRunner& runner) {
    runner.RegisterCommand(
        "watch-live",
        [](const ScriptCommand& c) -> std::string {
            return c.args.empty() ? std::string() : "watch-live takes no arguments";
        },
        [](CommandContext&) -> StepResult {
            // A second "watch-live" keeps the existing watch and its maxima instead of starting
            // over.
            if (!Engine::Current().GetSystem<LiveCountWatch>()) {
                auto watch = std::make_unique<LiveCountWatch>();
                // Seeded with the present state, so the maxima are meaningful even before the
                // first late frame.
                watch->largest = Sample();
                Engine::Current().AdoptSystem(std::move(watch));
            }
            return StepResult::Done;
        });
}

void AddLiveCounts(nlohmann::json& summary) {
    Put(summary, false, Sample());
    if (const auto* watch = Engine::Current().GetSystem<LiveCountWatch>()) Put(summary, true, watch->largest);
}

}  // namespace rov::content
