/*
 * Builds UI objects by layering small steps. MakeRect and MakeStretched create the object and set
 * its rectangle, and the other child builders start from one of them and add graphics and
 * behaviour. Buttons, sliders, toggles and scroll views become small hierarchies, and their parts
 * are wired up through pointers such as targetGraphic, fillRect and content before the component
 * is returned.
 */
#include "platform/ui/factory.h"

namespace rov::ui {

Canvas* CreateCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    Canvas* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

RectTransform* MakeRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 pos,
                        Vector2 size) {
    GameObject* go = CreateUIObject(name, parent);
    // CreateUIObject has to supply the RectTransform: the result is used without a null check,
    // here and in MakeStretched.
    RectTransform* rt = go->GetComponent<RectTransform>();
    rt->Place(anchor, pos, size);
    return rt;
}

RectTransform* MakeStretched(Transform* parent, const std::string& name, float left, float bottom,
                             float right, float top) {
    GameObject* go = CreateUIObject(name, parent);
    RectTransform* rt = go->GetComponent<RectTransform>();
    rt->Stretch(left, bottom, right, top);
    return rt;
}

Image* MakeImage(Transform* parent, const std::string& name, Color color, Vector2 anchor, Vector2 pos,
                 Vector2 size, float cornerRadius) {
    RectTransform* rt = MakeRect(parent, name, anchor, pos, size);
    Image* img = rt->gameObject()->AddComponent<Image>(color);
    img->cornerRadius = cornerRadius;
    return img;
}

Text* MakeText(Transform* parent, const std::string& name, const std::string& text, int fontSize, Color color,
               TextAnchor alignment, Vector2 anchor, Vector2 pos, Vector2 size, bool bold) {
    RectTransform* rt = MakeRect(parent, name, anchor, pos, size);
    Text* t = rt->gameObject()->AddComponent<Text>(text, fontSize, color, alignment);
    t->bold = bold;
    return t;
}

Button* MakeButton(Transform* parent, const std::string& name, const std::string& label, Color color,
                   Vector2 anchor, Vector2 pos, Vector2 size, Color labelColor, int fontSize) {
    // The corner radius is a quarter of the shorter side: a 200 x 80 button gets corners of 20
    // units.
    Image* img = MakeImage(parent, name, color, anchor, pos, size, std::min(size.x, size.y) * 0.25f);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    RectTransform* lr = MakeStretched(img->transform(), name + "Label", 12, 8, 12, 8);
    Text* t = lr->gameObject()->AddComponent<Text>(label, fontSize, labelColor, TextAnchor::MiddleCenter);
    t->bold = true;
    t->resizeTextForBestFit = true;
    // A long label may shrink to half its size, but not below 10: a fontSize of 40 allows 20 to
    // 40, a fontSize of 16 allows 10 to 16.
    t->resizeTextMinSize = std::max(10, fontSize / 2);
    t->resizeTextMaxSize = fontSize;
    return b;
}

Slider* MakeSlider(Transform* parent, const std::string& name, Color track, Color fill, Vector2 anchor,
                   Vector2 pos, Vector2 size) {
    RectTransform* rt = MakeRect(parent, name, anchor, pos, size);
    Slider* s = rt->gameObject()->AddComponent<Slider>();
    // Half the height turns both ends into semicircles: 30 units high gives a radius of 15.
    float radius = size.y / 2;
    Image* bg = MakeStretched(rt->transform(), "Background")->gameObject()->AddComponent<Image>(track);
    bg->cornerRadius = radius;
    RectTransform* area = MakeStretched(rt->transform(), "Fill Area");
    RectTransform* fr = MakeStretched(area->transform(), "Fill");
    Image* fi = fr->gameObject()->AddComponent<Image>(fill);
    fi->cornerRadius = radius;
    // The topmost raycast target takes the pointer. With the fill left out, a press over it lands
    // on Background and climbs to the Slider on the parent.
    fi->raycastTarget = false;
    s->fillRect = fr;
    s->targetGraphic = fi;
    s->transition = Selectable::Transition::None;
    return s;
}

Toggle* MakeToggle(Transform* parent, const std::string& name, Color box, Color check, Vector2 anchor,
                   Vector2 pos, float side) {
    RectTransform* rt = MakeRect(parent, name, anchor, pos, {side, side});
    Toggle* t = rt->gameObject()->AddComponent<Toggle>();
    Image* bg = MakeStretched(rt->transform(), "Background")->gameObject()->AddComponent<Image>(box);
    bg->cornerRadius = side * 0.22f;
    // An inset of 0.22 on each edge leaves the mark 0.56 of the side: for a side of 100, a 56-unit
    // mark with corners of 14.
    Image* mark =
        MakeStretched(bg->transform(), "Checkmark", side * 0.22f, side * 0.22f, side * 0.22f, side * 0.22f)
            ->gameObject()
            ->AddComponent<Image>(check);
    mark->cornerRadius = side * 0.14f;
    mark->raycastTarget = false;
    t->targetGraphic = bg;
    t->graphic = mark;
    return t;
}

ScrollRect* MakeScrollView(Transform* parent, const std::string& name, Color background, Vector2 anchor,
                           Vector2 pos, Vector2 size, RectTransform** contentOut) {
    Image* view = MakeImage(parent, name, background, anchor, pos, size);
    view->gameObject()->AddComponent<RectMask>();
    ScrollRect* s = view->gameObject()->AddComponent<ScrollRect>();
    // Content starts as large as the view. Its pivot is at the top-left anchor, so when it grows
    // later it extends right and down while that corner stays put.
    RectTransform* content = MakeRect(view->transform(), "Content", kTopLeft, {0, 0}, size);
    s->content = content;
    if (contentOut) *contentOut = content;
    return s;
}

}  // namespace rov::ui
