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
        rules.push_back(e.MakeRule(it == templates.byName.end() ? Ref<GameObject>() : it->second));
    }
    return rules;
}

LevelPlacement FallbackPlacement(int levelID) {
    const float level = static_cast<float>(std::max(1, levelID));
    LevelPlacement p;
    PlacementEntry coins;
    coins.Template = placement::kCoinCarrier;
    coins.MinRepeatDistance = 30.0f + 5.0f * level;
    coins.MaxRepeatDistance = 45.0f + 5.0f * level;
    coins.MinGroupSize = 4;
    coins.MaxGroupSize = 8;
    coins.MinGroupSpacing = coins.MaxGroupSpacing = 1.1f;
    coins.MinSlope = -28.0f;
    coins.MaxSlope = 28.0f;
    coins.UseMinDistance = true;
    coins.MinDistance = 15.0f;  // not on the starting stretch
    p.rules.push_back(coins);
    for (const char* name : {placement::kFuelCarrier, placement::kBoostCarrier, placement::kGodModeCarrier,
                             placement::kGemCarrier}) {
        PlacementEntry e;
        e.Template = name;
        e.MinSlope = -40.0f;
        e.MaxSlope = 40.0f;
        p.rules.push_back(e);
    }
    return p;
}

void AllowFallbackPlacement(Settings& s) {
    static const char* const kNames[] = {"Coins", "Fuel", "Boost", "GodMode", "Gem"};
    for (auto& rule : s.Rules) {
        if (!rule) continue;
        rule->AllowedPrefabs.clear();
        for (int i = 0; i < 5; ++i) rule->AllowedPrefabs.push_back({kNames[i], i, true});
    }
}

LevelPlacement LoadPlacementOrFallback(int levelID, Settings& s, const CarrierCatalog& carriers) {
    std::string error;
    if (levelID >= 1 && levelID <= 5) {
        if (auto p = LevelPlacement::Load(LevelTerrain::LevelPath(levelID), carriers.isScenery, &error))
            return std::move(*p);
    } else {
        error = fmt::format("level {} has no level file (levels are 1 to 5)", levelID);
    }
    Log::Error("Level placement refused ({}); placing the pickups only", error);
    AllowFallbackPlacement(s);
    return FallbackPlacement(levelID);
}

PhysicsMaterial2DPtr LoadGroundMaterial(int levelID) {
    std::string error;
    if (levelID >= 1 && levelID <= 5) {
        if (auto g = LevelGround::Load(LevelTerrain::LevelPath(levelID), &error)) return g->Material();
    } else {
        error = fmt::format("level {} has no level file (levels are 1 to 5)", levelID);
    }
    Log::Error("Level ground material refused ({}); the ground uses the default material", error);
    return nullptr;
}

void SetGroundMaterial(int levelID, PhysicsMaterial2DPtr material) {
    std::lock_guard<std::mutex> lock(GroundMutex());
    GroundMaterials()[levelID] = std::move(material);
    MeshPiece::groundMaterialForLevel = [](int level) -> PhysicsMaterial2DPtr {
        std::lock_guard<std::mutex> l(GroundMutex());
        auto it = GroundMaterials().find(level);
        return it == GroundMaterials().end() ? nullptr : it->second;
    };
}

void ApplyToDisplayer(const Settings& s, TerrainDisplayer& d) {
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
    Settings s;
    std::string error;
    auto terrain = LevelTerrain::LoadLevel(levelID, &error);
    const bool fromFile = terrain.has_value();
    if (!fromFile) {
        Log::Error("Level terrain refused ({}); using plain gentle ground", error);
        terrain = LevelTerrain::Fallback(levelID);
    }
    terrain->ApplyTo(s);
    terrain_art::ApplyLook(s, terrain_art::DefaultLookForLevel(levelID));
    LevelPlacement placement;
    if (fromFile) {
        placement = LoadPlacementOrFallback(levelID, s, carriers);
    } else {
        // The plain ground knows nothing of the file's placement indices.
        AllowFallbackPlacement(s);
        placement = FallbackPlacement(levelID);
    }
    SetGroundMaterial(levelID, LoadGroundMaterial(levelID));

    GameObject* go = GameObject::Create("Terrain", parent);
    go->transform()->localPosition = origin;
    auto* d = go->AddComponent<TerrainDisplayer>();
    ApplyToDisplayer(s, *d);
    std::vector<std::string> names;
    for (const PlacementEntry& e : placement.rules) names.push_back(e.Template);
    d->PrefabRules = PlacementRules(placement, BuildCarrierTemplates(go->transform(), names, carriers));
    d->Setup();
    BuildStartBank(*d);
    return d;
}

}  // namespace rov
