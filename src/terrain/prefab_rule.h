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

// What a placement row of a level file says about one template (everything but its name).
// Distances in metres along x from the level's start, slopes in degrees of the ground under a
// copy. The file's rows (PlacementEntry in track/placement_data.h) and the rules built from them
// (PrefabRule, filled by PlacementEntry::MakeRule) both carry it, so each default is here once.
struct PlacementTuning {
    Vector3 Offset{};                ///< each copy moved by this in its own axes, m
    float MinRepeatDistance = 0.0f;  ///< coins only: least gap from one group to the next, m
    float MaxRepeatDistance = 0.0f;  ///< coins only: most gap from one group to the next, m
    int MinGroupSize = 1;            ///< fewest copies per group
    int MaxGroupSize = 1;            ///< group sizes are drawn from [min, max) unless equal
    float MinGroupSpacing = 0.0f;    ///< least x between copies of a group, m
    float MaxGroupSpacing = 0.0f;    ///< most x between copies of a group, m
    float MinSlope = 0.0f;           ///< a copy stands only where the ground is at least this steep, degrees
    float MaxSlope = 0.0f;           ///< ... and at most this steep, degrees
    bool MatchGroundAngle = false;   ///< a copy leans with the ground
    bool UseMinDistance = false;     ///< MinDistance applies (the file names it)
    float MinDistance = 0.0f;        ///< no copy before this x, m
    bool UseMaxDistance = false;     ///< MaxDistance applies (the file names it)
    float MaxDistance = 0.0f;        ///< no copy past this x, m
};

class PrefabRule : public PlacementTuning {
  public:
    // Installed by the pickup placement module: makes the location master every new rule gets.
    // Without it, rules for fuel, boost and god-mode carriers place nothing (one error line).
    static inline std::function<std::shared_ptr<PrefabLocationSource>()> locationMasterFactory;

    PrefabRule();

    Ref<GameObject> PrefabToClone;                                     ///< its name selects the distance rule
    Vector3 StartLocation{}, CurrentLocation{}, LastPrefabLocation{};  ///< placement progress, m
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
