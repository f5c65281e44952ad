/*
 * Walks the terrain's top edge and sets out groups of template copies at each rule's distance.
 * PlacePrefabs stores the terrain manager first, because FindLocationAlongTerrain reads its
 * vertices and answers (0,0,0) without it. For each vertex and rule it asks RepeatDistance for a
 * gap, and once the vertex lies that far past the rule's last location it collects the points of a
 * group and passes those that meet the limits to the rule, which draws copies from Pool. Progress
 * lives in the rules, so a later pass goes on where the last one stopped. Cleanup hands copies
 * that fall behind back to the same Pool.
 */
#include "terrain/prefab_manager.h"

#include <cmath>
#include <utility>

namespace rov {

PrefabManager::PrefabManager(Settings s) : settings(std::move(s)) {}

// An object already in the scene under ManagerName is adopted before a new one is made, so copies
// keep gathering under one parent.
void PrefabManager::InstantiatePrefabObject() {
    if (PrefabManagerObject && !PrefabManagerObject->markedForDestroy()) return;
    if (GameObject* found = GameObject::Find(ManagerName)) {
        PrefabManagerObject = found;
        return;
    }
    GameObject* go = GameObject::Create(ManagerName);
    if (Transform* parent = TerrainParentTransform(settings)) go->transform()->SetParent(parent, true);
    PrefabManagerObject = go;
}

void PrefabManager::RemovePrefabObjectEditor() {
    if (GameObject* found = GameObject::Find(ManagerName)) Destroy(found);
}

// Relies on the vertices running in ascending x, since the search stops at the first one beyond
// `location`. With neighbours at x 10 and 14, a location of 13 passes 13 - 10 = 3 as the distance
// along the segment.
Vector3 PrefabManager::FindLocationAlongTerrain(float location) const {
    if (!terrainManager) return {};
    const Vector3* previous = nullptr;
    const Vector3* next = nullptr;
    for (const Vector3& v : terrainManager->AllFrontTopVerticies) {
        if (v.x < location) {
            previous = &v;
        } else if (v.x == location) {
            return v;
        } else {
            next = &v;
            break;
        }
    }
    if (!previous || !next) return {};
    return TransformHelpers::GetPointAlongLine(*previous, *next, location - previous->x);
}

PrefabManager::DistanceKind PrefabManager::KindOf(const std::string& name) {
    if (name == "CoinParent") return DistanceKind::Coins;
    if (name == "FuelParent") return DistanceKind::Fuel;
    if (name == "BoostParent") return DistanceKind::Boost;
    if (name == "GodModeParent") return DistanceKind::GodMode;
    return DistanceKind::Other;
}

// Leaves `d` to be used only on true. Each warning flag belongs to the manager, not the rule, so
// one error line of each sort is logged however many rules fail.
bool PrefabManager::RepeatDistance(PrefabRule& rule, DistanceKind kind, float& d) {
    switch (kind) {
        case DistanceKind::Coins:
            d = rule.MinRepeatDistance == rule.MaxRepeatDistance
                    ? rule.MaxRepeatDistance
                    : Random::Range(rule.MinRepeatDistance, rule.MaxRepeatDistance);
            break;
        case DistanceKind::Fuel:
        case DistanceKind::Boost:
        case DistanceKind::GodMode:
            if (!rule.locationMaster) {
                if (!warnedNoSource_)
                    Log::Error("Placement rule for '{}' has no location master; it places nothing",
                               rule.PrefabToClone->name);
                warnedNoSource_ = true;
                return false;
            }
            d = kind == DistanceKind::Fuel    ? rule.locationMaster->NextFuelDistance()
                : kind == DistanceKind::Boost ? rule.locationMaster->NextBoostDistance()
                                              : rule.locationMaster->NextGodModeDistance();
            break;
        case DistanceKind::Other:
            d = Random::Range(350.0f, 500.0f);
            break;
    }
    // Written as a negated comparison so that NaN is refused too; the second test catches
    // infinity. A coin rule left at its default distances of 0 ends here.
    if (!(d > 0.0f) || !std::isfinite(d)) {
        // A zero distance would put a copy on every vertex.
        if (!warnedBadDistance_)
            Log::Error("Placement rule for '{}' has repeat distance {}; it places nothing",
                       rule.PrefabToClone->name, d);
        warnedBadDistance_ = true;
        return false;
    }
    return true;
}

void PrefabManager::PlacePrefabs(TerrainManager& tm) {
    terrainManager = &tm;
    InstantiatePrefabObject();
    const std::shared_ptr<TerrainRule> terrainRule =
        tm.VertexGen ? tm.VertexGen->CurrentTerrainRule : nullptr;
    std::vector<Vector3>& vertices = vertices_;
    // The loop walks this copy, so a change to the terrain's own list while copies are being
    // placed cannot invalidate the iteration.
    vertices.assign(tm.AllFrontTopVerticies.begin(), tm.AllFrontTopVerticies.end());
    std::vector<PrefabQueue>& group = group_;
    std::vector<DistanceKind>& kinds = kinds_;
    kinds.clear();
    kinds.reserve(settings.PrefabRules.size());
    // An empty rule gets an entry as well, which keeps kinds[j] in step with PrefabRules[j].
    for (const auto& r : settings.PrefabRules)
        kinds.push_back(r && r->PrefabToClone ? KindOf(r->PrefabToClone->name) : DistanceKind::Other);

    for (const Vector3& v : vertices) {
        for (size_t j = 0; j < settings.PrefabRules.size(); ++j) {
            PrefabRule* rule = settings.PrefabRules[j].get();
            if (!rule || !rule->PrefabToClone) break;
            // (0,0,0) stands for a rule that has not started: its first gap is measured from the
            // vertex met here.
            if (rule->LastPrefabLocation == Vector3{}) rule->LastPrefabLocation = v;
            rule->CurrentLocation = v;

            float d = 0.0f;
            // The distance is fetched anew at every vertex, so a random or sequenced gap can
            // differ between two tests of the same stretch.
            if (!RepeatDistance(*rule, kinds[j], d)) continue;
            const float cur = rule->CurrentLocation.x, last = rule->LastPrefabLocation.x;
            if (!(cur > last && std::fabs(cur - last) >= d)) continue;

            // The group starts at the exact distance, not at the vertex that triggered it. With
            // last = 100 and d = 40, a vertex at 138 is too early, and one at 145 starts the group
            // at 140.
            const float x0 = last + d;
            group.clear();
            const Vector3 first = FindLocationAlongTerrain(x0);
            if (first == Vector3{}) {
                // The rule fell behind the terrain's left end (pieces were removed first):
                // catch up from here rather than place a copy at the world origin.
                rule->LastPrefabLocation = v;
                continue;
            }
            group.push_back({first, FindSlopeAngle()});
            bool beyond = false;
            float s = 0.0f;
            // GroupSize is read at each turn, so with a range of [2, 4) the second copy is certain
            // and a third needs a draw of 3 when k is 2.
            for (int k = 1; k < rule->GroupSize(); ++k) {
                s += rule->GroupSpacing();
                const Vector3 p = FindLocationAlongTerrain(x0 + s);
                if (p == Vector3{}) {
                    beyond = true;  // the terrain does not reach the whole group yet
                    break;
                }
                group.push_back({p, FindSlopeAngle()});
            }
            // Leaves LastPrefabLocation alone, so the group is tried again from a later vertex or
            // pass instead of being placed in part.
            if (beyond) continue;

            const bool allowed = terrainRule && terrainRule->Allows(static_cast<int>(j));
            for (const PrefabQueue& member : group) {
                const Vector3 p = member.location;
                const bool place = allowed && !(rule->UseMinDistance && p.x < rule->MinDistance) &&
                                   !(rule->UseMaxDistance && p.x > rule->MaxDistance) &&
                                   rule->MinSlope <= member.angle && member.angle <= rule->MaxSlope;
                if (place) rule->InstantiatePrefab(p, PrefabManagerObject.get(), Pool, member.angle);
                // Progress moves on for refused members too. A stretch ruled out by slope, limits
                // or the terrain rule therefore stays empty, and the next gap counts from the last
                // member's point.
                rule->LastPrefabLocation = p;
            }
        }
    }
}

void PrefabManager::Cleanup(float beginX) {
    // Remove only switches the object and its flag and never resizes the list, so calling it
    // inside this loop is sound. A copy exactly at beginX stays.
    for (PrefabPool::PrefabQueue& e : Pool.Prefabs) {
        if (!e.IsSpawned || !e.Prefab) continue;
        if (e.Prefab->transform()->position().x < beginX) Pool.Remove(e.Prefab.get());
    }
}

}  // namespace rov
