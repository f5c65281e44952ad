/*
 * Keeps every copy it makes in one list and recycles by type name. Add first drops entries whose
 * object is destroyed, then reuses the first waiting copy of the type, and clones the template
 * only when none waits. Remove makes a copy available again by clearing IsSpawned, the flag that
 * Add checks.
 */
#include "terrain/prefab_pool.h"

#include <algorithm>

namespace rov {

void PrefabPool::DropDestroyed() {
    // A copy destroyed by someone else (a scene switch, an event) can no longer be reused.
    Prefabs.erase(
        std::remove_if(Prefabs.begin(), Prefabs.end(),
                       [](const PrefabQueue& e) { return !e.Prefab || e.Prefab->markedForDestroy(); }),
        Prefabs.end());
}

GameObject* PrefabPool::Add(const GameObject* prefabToClone, Vector3 position, float angle,
                            const std::string& type, bool matchGroundAngle) {
    DropDestroyed();
    const bool rotate = angle != 0.0f && matchGroundAngle;
    for (PrefabQueue& e : Prefabs) {
        if (e.PrefabType != type || e.IsSpawned) continue;
        GameObject* copy = e.Prefab.get();
        // The copy is moved before it is switched on and refreshed, so its listener already sees
        // the new place.
        copy->transform()->SetPosition(position);
        if (rotate) copy->transform()->localRotation = angle;
        e.IsSpawned = true;
        copy->SetActive(true);
        // A copy that never started gets its refresh from its own Start.
        if (e.PrefabMaster && e.PrefabMaster->hasStarted()) e.PrefabMaster->OnPrefabSpawn();
        return copy;
    }
    // Checked only after the search, so a waiting copy can be reused even without a template.
    if (!prefabToClone) return nullptr;
    GameObject* copy = Instantiate(prefabToClone, position, 0.0f);
    copy->name = prefabToClone->name;
    if (rotate) copy->transform()->localRotation = angle;
    PrefabQueue e;
    e.Prefab = copy;
    e.PrefabMaster = copy->GetComponentInChildren<PrefabSpawnListener>(true);
    e.PrefabType = type;
    e.IsSpawned = true;
    copy->SetActive(true);
    Prefabs.push_back(std::move(e));
    return copy;
}

bool PrefabPool::Remove(GameObject* prefab) {
    for (PrefabQueue& e : Prefabs) {
        if (e.Prefab.get() != prefab) continue;
        prefab->SetActive(false);
        e.IsSpawned = false;
        return true;
    }
    return false;
}

int PrefabPool::SpawnedCount(const std::string& type) const {
    return static_cast<int>(std::count_if(Prefabs.begin(), Prefabs.end(), [&](const PrefabQueue& e) {
        // Entries whose object is gone stay listed until the next Add, hence the test on e.Prefab.
        return e.PrefabType == type && e.IsSpawned && e.Prefab;
    }));
}

int PrefabPool::CountOf(const std::string& type) const {
    return static_cast<int>(std::count_if(Prefabs.begin(), Prefabs.end(), [&](const PrefabQueue& e) {
        return e.PrefabType == type && e.Prefab;
    }));
}

}  // namespace rov
