#pragma once
// Places copies of template objects (coin rows, fuel cans, boosts, god-mode pickups, scenery)
// along the generated terrain at each rule's distances, and returns those that fall behind to
// the pool for reuse.
#include <string>
#include <vector>

#include "terrain/prefab_pool.h"
#include "terrain/prefab_rule.h"
#include "terrain/settings.h"
#include "terrain/terrain_manager.h"
#include "terrain/transform_helpers.h"

namespace rov {

class PrefabManager {
  public:
    static constexpr const char* ManagerName = "Prefab Manager";

    // One member of a group being placed.
    struct PrefabQueue {
        Vector3 location;
        float angle = 0.0f;
    };

    explicit PrefabManager(Settings settings);
    PrefabManager(const PrefabManager&) = delete;
    PrefabManager& operator=(const PrefabManager&) = delete;

    TerrainManager* terrainManager = nullptr;
    PrefabPool Pool;
    TransformHelpers th;
    Settings settings;  // PrefabRules are shared with the displayer, progress included
    Ref<GameObject> PrefabManagerObject;

    // Walks every top-edge vertex of `tm` and every rule, placing the groups that are due.
    void PlacePrefabs(TerrainManager& tm);
    // Switches off every placed copy left of beginX; copies wait in the pool, never destroyed.
    void Cleanup(float beginX);
    // Destroys the "Prefab Manager" object when there is one (the displayer rebuilding).
    void RemovePrefabObjectEditor();

    // The point of the terrain's top edge at `location`: a vertex at exactly that x, else the
    // point `location - previous.x` along the segment that spans it (short of x on a slope);
    // (0,0,0) when the terrain does not reach both sides of it.
    Vector3 FindLocationAlongTerrain(float location) const;
    float FindSlopeAngle() const { return 0.0f; }

  private:
    // Which distance rule a template's name selects; looked up once per pass, not per vertex.
    enum class DistanceKind { Coins, Fuel, Boost, GodMode, Other };
    static DistanceKind KindOf(const std::string& templateName);
    void InstantiatePrefabObject();
    // The rule's next repeat distance for its kind; none when the rule cannot say.
    bool RepeatDistance(PrefabRule& rule, DistanceKind kind, float& d);
    bool warnedNoSource_ = false;
    bool warnedBadDistance_ = false;
    // PlacePrefabs' lists, kept from pass to pass.
    std::vector<Vector3> vertices_;
    std::vector<PrefabQueue> group_;
    std::vector<DistanceKind> kinds_;
};

}  // namespace rov
