#include "track/track_builder.h"

#include "content/pickups.h"
#include "content/terrain_art.h"
#include "terrain/level_terrain.h"
#include "track/placement.h"

namespace rov {

PickupTemplates BuildPickupTemplates(Transform* parent) {
    PickupTemplates t;
    GameObject* holder = GameObject::Create("PickupTemplates", parent);
    t.holder = holder;
    t.coin = content::BuildCoinCarrier(holder->transform());
    t.fuel = content::BuildFuelCarrier(holder->transform());
    t.boost = content::BuildBoostCarrier(holder->transform());
    t.god = content::BuildGodModeCarrier(holder->transform());
    t.gem = content::BuildGemCarrier(holder->transform());
    return t;
}

namespace {

std::shared_ptr<PrefabRule> Rule(const Ref<GameObject>& tmpl, float minRepeat, float maxRepeat,
                                 float maxSlope) {
    auto r = std::make_shared<PrefabRule>();
    r->PrefabToClone = tmpl;
    r->MinRepeatDistance = minRepeat;
    r->MaxRepeatDistance = maxRepeat;
    r->MinSlope = -maxSlope;
    r->MaxSlope = maxSlope;
    return r;
}

}  // namespace

std::vector<std::shared_ptr<PrefabRule>> PickupRules(int levelID, const PickupTemplates& t) {
    InstallPrefabLocationMaster();
    const int level = std::max(1, levelID);
    std::vector<std::shared_ptr<PrefabRule>> rules;
    // Coins: rows of 4 to 7 on gentle ground, a little further apart on later levels.
    auto coins = Rule(t.coin, 30.0f + 5.0f * level, 45.0f + 5.0f * level, 28.0f);
    coins->MinGroupSize = 4;
    coins->MaxGroupSize = 8;
    coins->MinGroupSpacing = coins->MaxGroupSpacing = 1.1f;
    coins->UseMinDistance = true;
    coins->MinDistance = 15.0f;  // not on the starting stretch
    rules.push_back(coins);
    // Fuel, boost and god mode take their distances from the location master; the numbers here
    // only describe them.
    rules.push_back(Rule(t.fuel, 175.0f, 175.0f, 40.0f));
    rules.push_back(Rule(t.boost, 1000.0f, 1000.0f, 35.0f));
    rules.push_back(Rule(t.god, 1500.0f, 1500.0f, 35.0f));
    auto gem = Rule(t.gem, 450.0f, 700.0f, 30.0f);
    gem->UseMinDistance = true;
    gem->MinDistance = 250.0f;
    rules.push_back(gem);
    return rules;
}

void ApplyToDisplayer(const Settings& s, TerrainDisplayer& d) {
    d.Rules = s.Rules;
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

TerrainDisplayer* BuildLevelTrack(int levelID, Transform* parent, Vector3 origin) {
    Settings s;
    LevelTerrain::LoadLevelOrFallback(levelID).ApplyTo(s);
    terrain_art::ApplyLook(s, terrain_art::DefaultLookForLevel(levelID));

    GameObject* go = GameObject::Create("Terrain", parent);
    go->transform()->localPosition = origin;
    auto* d = go->AddComponent<TerrainDisplayer>();
    ApplyToDisplayer(s, *d);
    d->PrefabRules = PickupRules(levelID, BuildPickupTemplates(go->transform()));
    d->Setup();
    return d;
}

}  // namespace rov
