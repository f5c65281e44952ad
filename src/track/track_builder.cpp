/*
 * Assembles a level's track from its definition: a Settings record is filled and copied into a new
 * displayer, the carriers named by the placement rules become templates, and each rule is tied to
 * its template. Only then is Setup run and the start bank added. Ground materials are kept apart
 * from this, in a process-wide map by level number that is guarded by one mutex and read through a
 * hook on MeshPiece.
 */
#include "track/track_builder.h"

#include <mutex>
#include <set>

#include "terrain/level_terrain.h"
#include "terrain/mesh_piece.h"
#include "terrain/terrain_art.h"
#include "track/placement.h"
#include "track/start_bank.h"

namespace rov {

namespace {

std::mutex& GroundMutex() {
    static std::mutex m;
    return m;
}
std::map<int, PhysicsMaterial2DPtr>& GroundMaterials() {
    static std::map<int, PhysicsMaterial2DPtr> materials;
    return materials;
}

}  // namespace

CarrierTemplates BuildCarrierTemplates(Transform* parent, const std::vector<std::string>& names,
                                       const CarrierCatalog& carriers) {
    CarrierTemplates t;
    GameObject* holder = GameObject::Create("CarrierTemplates", parent);
    t.holder = holder;
    for (const std::string& name : names) {
        if (t.byName.count(name)) continue;
        if (GameObject* go = carriers.build ? carriers.build(name, holder->transform()) : nullptr)
            t.byName[name] = go;
        else
            Log::Error("No carrier is called '{}'; its placement rule places nothing", name);
    }
    return t;
}

std::vector<std::shared_ptr<PrefabRule>> PlacementRules(const LevelPlacement& placement,
                                                        const CarrierTemplates& templates) {
    InstallPrefabLocationMaster();
    std::vector<std::shared_ptr<PrefabRule>> rules;
    for (const PlacementEntry& e : placement.rules) {
        auto it = templates.byName.find(e.Template);
        // A rule without a template is kept with an empty reference, so the result has one rule
        // per entry, in the same order.
        rules.push_back(e.MakeRule(it == templates.byName.end() ? Ref<GameObject>() : it->second));
    }
    return rules;
}

void SetGroundMaterial(int levelID, PhysicsMaterial2DPtr material) {
    std::lock_guard<std::mutex> lock(GroundMutex());
    GroundMaterials()[levelID] = std::move(material);
    // The hook captures nothing and locks for itself on each call, since this function's lock ends
    // when it returns. A level with no entry and one stored with a null material both give null.
    MeshPiece::groundMaterialForLevel = [](int level) -> PhysicsMaterial2DPtr {
        std::lock_guard<std::mutex> l(GroundMutex());
        auto it = GroundMaterials().find(level);
        return it == GroundMaterials().end() ? nullptr : it->second;
    };
}

void ApplyToDisplayer(const Settings& s, TerrainDisplayer& d) {
    // The list is copied, but its rule objects are shared with the record. PrefabRules and the
    // start point are left out: BuildLevelTrack sets the first, and MakeSettings reads the second
    // from the transform.
    d.Rules = s.Rules;
    d.LoopFromRule = s.LoopFromRule;
    d.MainMaterial = s.MainMaterial;
    d.MainMaterialXTiling = s.MainMaterialXTiling;
    d.MainMaterialYTiling = s.MainMaterialYTiling;
    d.MainMaterialRotation = s.MainMaterialRotation;
    d.MainPlaneHeight = s.MainPlaneHeight;
    d.MainPlaneFollowTerrainCurve = s.MainPlaneFollowTerrainCurve;
    d.TopMaterial = s.TopMaterial;
    d.TopMaterialXTiling = s.TopMaterialXTiling;
    d.TopMaterialYTiling = s.TopMaterialYTiling;
    d.TopMaterialRotation = s.TopMaterialRotation;
    d.DrawTopMeshCollider = s.DrawTopMeshCollider;
    d.DrawTopMeshRenderer = s.DrawTopMeshRenderer;
    d.TopPlaneHeight = s.TopPlaneHeight;
    d.DetailMaterial = s.DetailMaterial;
    d.DetailMaterialXTiling = s.DetailMaterialXTiling;
    d.DetailMaterialYTiling = s.DetailMaterialYTiling;
    d.DetailMaterialRotation = s.DetailMaterialRotation;
    d.DrawDetailMeshRenderer = s.DrawDetailMeshRenderer;
    d.DetailPlaneHeight = s.DetailPlaneHeight;
    d.DetailPlaneFollowTerrainCurve = s.DetailPlaneFollowTerrainCurve;
    d.CornerMeshWidth = s.CornerMeshWidth;
}

TerrainDisplayer* BuildLevelTrack(int levelID, const CarrierCatalog& carriers, Transform* parent,
                                  Vector3 origin) {
    return BuildLevelTrack(LevelDefinition::Load(levelID, carriers.isScenery), carriers, parent, origin);
}

TerrainDisplayer* BuildLevelTrack(const LevelDefinition& level, const CarrierCatalog& carriers,
                                  Transform* parent, Vector3 origin) {
    Settings s;
    level.terrain.ApplyTo(s);
    // The displayer gets rules of its own, so one definition can build the track again.
    for (auto& rule : s.Rules) rule = std::make_shared<TerrainRule>(*rule);
    terrain_art::ApplyLook(s, terrain_art::DefaultLookForLevel(level.level));
    const LevelPlacement& placement = level.placement;
    SetGroundMaterial(level.level, level.ground ? level.ground->Material() : nullptr);

    GameObject* go = GameObject::Create("Terrain", parent);
    go->transform()->localPosition = origin;
    // The new component has no rules yet, so the Setup its Awake calls returns without building.
    auto* d = go->AddComponent<TerrainDisplayer>();
    ApplyToDisplayer(s, *d);
    std::vector<std::string> names;
    for (const PlacementEntry& e : placement.rules) names.push_back(e.Template);
    // Has to come before Setup, because the prefab manager is built from a record that holds this
    // list.
    d->PrefabRules = PlacementRules(placement, BuildCarrierTemplates(go->transform(), names, carriers));
    d->Setup();
    // Needs the terrain manager Setup has just made; if that failed, no bank is built, yet the
    // displayer is still returned.
    BuildStartBank(*d);
    return d;
}

}  // namespace rov
