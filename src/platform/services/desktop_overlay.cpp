#include "platform/services/desktop_overlay.h"

namespace rov::desktop {

void FrameHook::Update() {
    // Copied first: the callback may destroy this component's object.
    auto fn = onFrame;
    if (fn) fn(Time::unscaledDeltaTime);
}

Canvas* EnsureCanvas(Ref<Canvas>& slot, const std::string& name, int sortingOrder) {
    if (slot) return slot.get();
    if (!Engine::TryCurrent()) return nullptr;
    Canvas* canvas = ui::CreateCanvas(name, sortingOrder);
    canvas->gameObject()->AddComponent<FrameHook>();
    DontDestroyOnLoad(canvas->gameObject());
    slot = canvas;
    return canvas;
}

FrameHook* HookOf(Canvas* canvas) {
    return canvas ? canvas->gameObject()->GetComponent<FrameHook>() : nullptr;
}

void Remove(GameObject* go) {
    if (!go) return;
    // Hidden at once so no later raycast or lookup finds it; freed at the end of a frame, never
    // under the click handler that asked for it.
    go->SetActive(false);
    Destroy(go);
}

Image* Card(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size,
            float radius, Color fill) {
    // Two soft layers read as a shadow without a blurred texture.
    auto* outer = ui::MakeImage(parent, name + "Shadow", Color(0, 0, 0, 0.06f), anchor, pos + Vector2{0, -10},
                                size + Vector2{8, 8}, radius + 4);
    outer->raycastTarget = false;
    auto* inner = ui::MakeImage(parent, name + "Shadow2", Color(0, 0, 0, 0.12f), anchor, pos + Vector2{0, -4},
                                size, radius);
    inner->raycastTarget = false;
    return ui::MakeImage(parent, name, fill, anchor, pos, size, radius);
}

Button* CloseButton(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos, float side,
                    Color disc, Color cross) {
    Image* img = ui::MakeImage(parent, name, disc, anchor, pos, {side, side}, side / 2);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    float len = side * 0.46f, thick = std::max(3.0f, side * 0.085f);
    for (float angle : {45.0f, -45.0f}) {
        Image* bar = ui::MakeImage(img->transform(), name + "Cross", cross, ui::kCenter, {0, 0}, {len, thick},
                                   thick / 2);
        bar->raycastTarget = false;
        bar->transform()->localRotation = angle;
    }
    return b;
}

}  // namespace rov::desktop
