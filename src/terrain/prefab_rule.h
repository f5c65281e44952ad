#pragma once
// One placement rule: which template to copy along the terrain, how far apart, in what groups,
// on which slopes and between which x limits. Rules keep their progress for the whole level.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "terrain/prefab_pool.h"

namespace rov {

// The repeat distances of fuel, boost and god-mode carriers, supplied by the pickup placement
// module (its location master implements this). Each call advances its own sequence.
class PrefabLocationSource {
  public:
    virtual ~PrefabLocationSource() = default;
    virtual float NextFuelDistance() = 0;
    virtual float NextBoostDistance() = 0;
    virtual float NextGodModeDistance() = 0;
};

class PrefabRule {
  public:
    // Installed by the pickup placement module: makes the location master every new rule gets.
    // Without it, rules for fuel, boost and god-mode carriers place nothing (one error line).
    static inline std::function<std::shared_ptr<PrefabLocationSource>()> locationMasterFactory;

    PrefabRule();

    // The tuning fields mean what the level file's placement row says (PlacementEntry in
    // track/placement_data.h, which copies them in with PlacementEntry::MakeRule).
    Vector3 Offset{};               ///< applied to each copy in the copy's own axes, m
    Ref<GameObject> PrefabToClone;  ///< its name selects the distance rule
    float MinRepeatDistance = 0.0f, MaxRepeatDistance = 0.0f;  ///< gap between groups (coins), m
    int MinGroupSize = 1, MaxGroupSize = 1;                    ///< copies per group, see GroupSize
    float MinGroupSpacing = 0.0f, MaxGroupSpacing = 0.0f;      ///< x between copies of a group, m
    float MinSlope = 0.0f, MaxSlope = 0.0f;  ///< ground angle band a copy may stand on, degrees
    bool MatchGroundAngle = false;           ///< a copy leans with the ground
    Vector3 StartLocation{}, CurrentLocation{}, LastPrefabLocation{};  ///< placement progress, m
    bool UseMinDistance = false;
    float MinDistance = 0.0f;  ///< no copy before this x when UseMinDistance, m
    bool UseMaxDistance = false;
    float MaxDistance = 0.0f;  ///< no copy past this x when UseMaxDistance, m
    std::shared_ptr<PrefabLocationSource> locationMaster;

    // Copies per group: MinGroupSize when equal to the maximum, else a fresh uniform draw in
    // [MinGroupSize, MaxGroupSize) at every read.
    int GroupSize() const;
    // Distance between copies of a group: MaxGroupSpacing when equal to the minimum, else a fresh
    // uniform draw in [min, max] at every read.
    float GroupSpacing() const;

    // Places one copy through the pool, under `prefabManager`, moved by Offset.
    GameObject* InstantiatePrefab(Vector3 position, GameObject* prefabManager, PrefabPool& pool, float angle);
};

}  // namespace rov
