#pragma once
// The root component of a scenery carrier: each placement picks one of the carrier's looks for
// its prop (mirrored and sized a little at random, so a row of trees is not a row of clones) and
// sets down a fresh copy of its roadside event, if it brings one. A fresh copy per placement
// means every event rolls, fires and removes itself once per object, as events do, while the
// carrier itself is recycled like every placed object.
#include <vector>

#include "platform/core/core.h"
#include "platform/render/graphics.h"
#include "terrain/prefab_pool.h"

namespace rov {

class SpriteRenderer;

class SceneryCarrier : public PrefabSpawnListener {
    ROV_COMPONENT(SceneryCarrier)
  public:
    // The prop and the looks it may take; an empty list keeps the prop as it is.
    Ref<SpriteRenderer> prop;
    std::vector<SpriteRef> looks;
    bool mirror = true;  // mirrored on half the placements
    float minScale = 1.0f, maxScale = 1.0f;
    // A switched-off event template kept outside the carrier, and the copy set down last.
    Ref<GameObject> eventTemplate;
    Ref<GameObject> live;

    void OnPrefabSpawn() override;
    // Taken back behind the car: its event is over, whatever it was still doing.
    void OnDisable() override;
};

}  // namespace rov
