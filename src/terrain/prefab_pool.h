#pragma once
// Copies of template objects placed along the terrain, kept for reuse by template name: a copy
// that falls behind is switched off and waits for the next placement of its type.
#include <string>
#include <vector>

#include "platform/core/core.h"

namespace rov {

// Base of the component on the root (or a child) of a template that refreshes the copy's
// contents each time it is placed. Exactly one OnPrefabSpawn per placement: a new copy gets it
// from its own Start, a recycled copy from the pool (or from Start, if it is reused before it
// ever started). Derived classes that override Start must call PrefabSpawnListener::Start().
class PrefabSpawnListener : public Component {
  public:
    PrefabSpawnListener() = default;
    PrefabSpawnListener(const PrefabSpawnListener& o) : Component(o) {}  // a copy has not started

    virtual void OnPrefabSpawn() = 0;
    void Start() override {
        started_ = true;
        OnPrefabSpawn();
    }
    bool hasStarted() const { return started_; }

  private:
    bool started_ = false;
};

class PrefabPool {
  public:
    struct PrefabQueue {
        Ref<GameObject> Prefab;
        Ref<PrefabSpawnListener> PrefabMaster;  // the copy's listener, found among its children
        std::string PrefabType;                 // the template's name
        bool IsSpawned = false;
    };
    std::vector<PrefabQueue> Prefabs;

    // Places a copy at `position`: the first waiting copy of `type`, refreshed, else a new copy
    // of `prefabToClone`. `angle` is applied only when non-zero and `matchGroundAngle` is set.
    // Null when there is no template.
    GameObject* Add(const GameObject* prefabToClone, Vector3 position, float angle, const std::string& type,
                    bool matchGroundAngle);
    // Switches the copy off and marks it waiting; false when the pool does not hold it.
    bool Remove(GameObject* prefab);
    // Copies of `type` placed now / held in all.
    int SpawnedCount(const std::string& type) const;
    int CountOf(const std::string& type) const;

  private:
    void DropDestroyed();
};

}  // namespace rov
