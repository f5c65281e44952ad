#pragma once
// Start of a level: the level's scenery, the chosen vehicle at a random x near the start, and
// the chosen driver in its seat.
#include "platform/core/core.h"

namespace rov {

class CatalogueObjects;

class LevelGenerator : public Component {
    ROV_COMPONENT(LevelGenerator)
  public:
    static constexpr float kStartY = -8.6f;
    static constexpr float kStartZ = 0.1f;
    static constexpr const char* kDriverHolder = "DriverHolder";

    Ref<Transform> vehicleTransform;  // kept for scene bindings
    Ref<Transform> driverTransform;   // the spawned vehicle's seat
    float minX = -2.0f;
    float maxX = 8.0f;

    // The copies made by the last Spawn (tests, the scene builder).
    Ref<GameObject> scenery, vehicle, character;

    void Start() override;
    // Spawns from the given templates; ids count from 1. A missing template is skipped with one
    // log line (a level without scenery still drives).
    void Spawn(const CatalogueObjects& catalogue, int levelID, int vehicleID, int characterID);

    // The moon level pulls less.
    static float GravityScaleForLevel(int levelID) { return levelID == 5 ? 0.65f : 1.0f; }
};

}  // namespace rov
