/*
 * Dresses a recycled carrier anew at each placement: OnPrefabSpawn restyles the prop and replaces
 * the event copy, and OnDisable removes that copy. `live` links the two, so at most one copy is
 * held at a time.
 */
#include "track/scenery_carrier.h"

#include "platform/render/sprite_renderer.h"

namespace rov {

void SceneryCarrier::OnPrefabSpawn() {
    if (SpriteRenderer* sr = prop.get()) {
        if (!looks.empty())
            sr->sprite = looks[static_cast<size_t>(Random::Range(0, static_cast<int>(looks.size())))];
        sr->flipX = mirror && Random::Range(0, 2) == 1;
        const float s = minScale == maxScale ? minScale : Random::Range(minScale, maxScale);
        sr->transform()->localScale = {s, s, 1.0f};
    }
    if (const GameObject* t = eventTemplate.get()) {
        // The event that stood here last has fired and gone, or rolled itself hidden for good.
        if (GameObject* old = live.get()) Destroy(old);
        GameObject* copy = Instantiate(t, transform()->position(), 0.0f, transform());
        copy->name = t->name;
        // The template is switched off, so its copy must be switched on here.
        copy->SetActive(true);
        live = copy;
    }
}

void SceneryCarrier::OnDisable() {
    if (GameObject* old = live.get()) Destroy(old);
    live = nullptr;
}

}  // namespace rov
