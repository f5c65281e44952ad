/*
 * Draws a rule's group sizes and spacings and places single copies through the pool, which sets
 * position and angle before the offset is added.
 */
#include "terrain/prefab_rule.h"

namespace rov {

PrefabRule::PrefabRule() {
    // The factory is read once, at construction, so rules made before it is installed keep a null
    // location master.
    if (locationMasterFactory) locationMaster = locationMasterFactory();
}

int PrefabRule::GroupSize() const {
    if (MinGroupSize == MaxGroupSize) return MinGroupSize;
    return Random::Range(MinGroupSize, MaxGroupSize);
}

float PrefabRule::GroupSpacing() const {
    if (MinGroupSpacing == MaxGroupSpacing) return MaxGroupSpacing;
    return Random::Range(MinGroupSpacing, MaxGroupSpacing);
}

GameObject* PrefabRule::InstantiatePrefab(Vector3 position, GameObject* prefabManager, PrefabPool& pool,
                                          float angle) {
    const GameObject* original = PrefabToClone.get();
    if (!original) return nullptr;
    GameObject* copy = pool.Add(original, position, angle, original->name, MatchGroundAngle);
    if (!copy) return nullptr;
    Transform* t = copy->transform();
    if (prefabManager && t->parent() != prefabManager->transform()) t->SetParent(prefabManager->transform());
    // Turning Offset by the copy's rotation keeps it relative to the leaning copy; z is added
    // unturned.
    const Vector2 along = Vector2(Offset).Rotated(t->rotation());
    t->SetPosition(t->position() + Vector3{along.x, along.y, Offset.z});
    return copy;
}

}  // namespace rov
