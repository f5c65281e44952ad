/*
 * Turns SDL events into key state and into press, drag and click calls on UI components.
 * HandleEvent and the key queue methods only append to pending_; OnFrameStart applies the queue in
 * arrival order. A pointer going down records the press and drag handlers it finds under its id,
 * and later moves and releases go to those recorded targets. Keys bound to a named control act as
 * pointers with ids of their own. Handlers can change the pointer table while it is in use, so
 * entries are copied or looked up again around calls.
 */
#include "platform/input/input.h"

#include "platform/core/log.h"

namespace rov {
namespace {

template <typename I>
Component* FindUp(GameObject* go, bool (*accept)(I*)) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject()->components()) {
            if (c->markedForDestroy()) continue;
            if (auto* i = dynamic_cast<I*>(c.get()); i && accept(i)) return c.get();
        }
    }
    return nullptr;
}

// Takes the nearest handler even if it refuses pointers, so a disabled button absorbs the press
// instead of passing it to a parent. PointerDown asks AcceptsPointer afterwards.
Component* PressHandlerOf(GameObject* go) {
    return FindUp<IPointerHandler>(go, [](IPointerHandler*) { return true; });
}
// Drags go to the nearest handler that takes them: a disabled slider inside a scroll view lets
// the view scroll.
Component* DragHandlerOf(GameObject* go) {
    return FindUp<IDragHandler>(go, [](IDragHandler* d) { return d->AcceptsDrag(); });
}

// dynamic_cast passes null through, so one null test covers both an empty reference and a
// component without the interface.
IPointerHandler* AsPress(const Ref<Component>& r) {
    return dynamic_cast<IPointerHandler*>(r.get());
}
IDragHandler* AsDrag(const Ref<Component>& r) {
    return dynamic_cast<IDragHandler*>(r.get());
}

int FingerPointerId(SDL_FingerID id) {
    // Keeps the low 30 bits and adds 1, so the id is always positive and fits an int: finger 0
    // becomes 1, finger 5 becomes 6.
    return static_cast<int>(static_cast<uint64_t>(id) & 0x3fffffff) + 1;
}

}  // namespace

KeyCode KeyCodeFromSDL(SDL_Keycode k) {
    // The offset works only while the KeyCode letters, digits and function keys are consecutive:
    // SDLK_c is 2 past SDLK_a and so gives A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::None;
    }
}

// Remembers the engine current at construction, or null, so that the destructor unregisters only
// from that same engine.
Input::Input() : engine_(Engine::TryCurrent()) {}

Input::~Input() {
    // Tests keep an Input on the stack beside their engine; leave no dangling system behind.
    if (engine_ && Engine::TryCurrent() == engine_) engine_->RemoveSystem(this);
}

Input* Input::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<Input>() : nullptr;
}

// These queries answer false when there is no engine or no Input system.
bool Input::GetKey(KeyCode k) {
    Input* in = Current();
    return in && in->IsKeyHeld(k);
}
bool Input::GetKeyDown(KeyCode k) {
    Input* in = Current();
    return in && in->WasKeyPressed(k);
}
bool Input::GetKeyUp(KeyCode k) {
    Input* in = Current();
    return in && in->WasKeyReleased(k);
}

Graphic* Input::Raycast(Vector2 px) {
    for (Canvas* c : Canvas::RootCanvasesTopFirst())
        if (Graphic* g = c->RaycastGraphic(px)) return g;
    return nullptr;
}

// Only the topmost graphic hit counts: if neither it nor a parent handles presses, the result is
// null and nothing behind it is tried.
Component* Input::PressTargetAt(Vector2 px) {
    Graphic* g = Raycast(px);
    return g ? PressHandlerOf(g->gameObject()) : nullptr;
}

// ---- events ------------------------------------------------------------------------------------

void Input::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch screens also send mouse events; the finger events already cover them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            pending_.push_back({e.type == SDL_MOUSEBUTTONDOWN ? Pending::Down : Pending::Up,
                                {e.button.x * windowToPixels.x, e.button.y * windowToPixels.y},
                                kMousePointer});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            pending_.push_back({Pending::Move,
                                {e.motion.x * windowToPixels.x, e.motion.y * windowToPixels.y},
                                kMousePointer});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Pending::Kind kind = e.type == SDL_FINGERDOWN ? Pending::Down
                                 : e.type == SDL_FINGERUP ? Pending::Up
                                                          : Pending::Move;
            // SDL gives finger positions as fractions of the window, so x = 0.5 on a screen 1080
            // wide becomes 540.
            pending_.push_back({kind,
                                {e.tfinger.x * Canvas::screenWidth(), e.tfinger.y * Canvas::screenHeight()},
                                FingerPointerId(e.tfinger.fingerId)});
            break;
        }
        case SDL_KEYDOWN:
            // Auto-repeat is dropped here; ApplyKeyDown also ignores a key that is already held,
            // which covers direct calls to QueueKeyDown.
            if (!e.key.repeat) QueueKeyDown(KeyCodeFromSDL(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            QueueKeyUp(KeyCodeFromSDL(e.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            // A pedal held while the window loses focus would never see its release.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) pending_.push_back({Pending::LoseFocus, {}, 0});
            break;
        default:
            break;
    }
}

void Input::QueueKeyDown(KeyCode k) {
    if (k != KeyCode::None) pending_.push_back({Pending::KeyDown, {}, 0, k});
}
void Input::QueueKeyUp(KeyCode k) {
    if (k != KeyCode::None) pending_.push_back({Pending::KeyUp, {}, 0, k});
}

void Input::OnFrameStart() {
    // Cleared before the queue is applied, so a press or release shows for one frame only. A key
    // pressed and released within one batch ends up in both sets but is not held.
    down_.clear();
    up_.clear();
    // The queue is taken out first, so input queued by a handler waits for the next frame instead
    // of growing the vector being iterated.
    auto work = std::move(pending_);
    pending_.clear();
    for (const Pending& p : work) {
        switch (p.kind) {
            case Pending::Down:
                PointerDown(p.position, p.pointer);
                break;
            case Pending::Move:
                PointerMove(p.position, p.pointer);
                break;
            case Pending::Up:
                PointerUp(p.position, p.pointer);
                break;
            case Pending::KeyDown:
                ApplyKeyDown(p.key);
                break;
            case Pending::KeyUp:
                ApplyKeyUp(p.key);
                break;
            case Pending::LoseFocus:
                ReleaseAll();
                break;
        }
    }
}

// Held keys stay held across the unload; their later release is still recorded but finds no
// pointer to act on.
void Input::OnSceneUnloaded() {
    // The controls went with the scene; forget the presses without calling into them.
    pointers_.clear();
}

// ---- keys --------------------------------------------------------------------------------------

void Input::ApplyKeyDown(KeyCode k) {
    if (held_.count(k)) return;
    held_.insert(k);
    down_.insert(k);
    auto it = keyControls.find(k);
    if (it == keyControls.end()) return;
    GameObject* go = GameObject::Find(it->second);
    Component* target = go ? PressHandlerOf(go) : nullptr;
    // The search can climb to a parent, but a key may press only the object it names.
    if (!target || target->gameObject() != go) return;
    auto* h = dynamic_cast<IPointerHandler*>(target);
    if (!h->AcceptsPointer()) return;
    int id = KeyPointerId(k);
    Pointer p;
    // A key has no position of its own, so handlers are given the centre of the control.
    if (auto* rt = go->GetComponent<RectTransform>()) p.pressPosition = p.position = rt->screenCenter();
    p.press = target;
    p.pressAccepted = true;
    p.inside = true;
    // Stored before the handler runs, so a handler that clears the pointers clears this one too.
    pointers_[id] = p;
    h->OnPointerDown(Data(id, p, {}));
}

void Input::ApplyKeyUp(KeyCode k) {
    // A key that ReleaseAll already let go is no longer held, so its late key-up does nothing.
    if (!held_.erase(k)) return;
    up_.insert(k);
    int id = KeyPointerId(k);
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);
    if (IPointerHandler* h = AsPress(p.press)) {
        h->OnPointerUp(Data(id, p, {}));
        // The reference is read again because OnPointerUp may have destroyed the control. No
        // raycast is made, so a key clicks its control even when something covers it.
        if (IPointerHandler* again = AsPress(p.press)) again->OnPointerClick(Data(id, p, {}));
    }
}

// ---- pointers ----------------------------------------------------------------------------------

PointerEventData Input::Data(int id, const Pointer& p, Vector2 delta) const {
    PointerEventData d;
    d.pointerId = id;
    d.position = p.position;
    d.pressPosition = p.pressPosition;
    d.delta = delta;
    return d;
}

void Input::PointerDown(Vector2 px, int id) {
    // A second down for the same id means the earlier release never arrived; that press is ended
    // at its last position before the new one starts.
    if (pointers_.count(id)) PointerUp(pointers_[id].position, id);
    Pointer p;
    p.pressPosition = p.position = px;
    Graphic* hit = Raycast(px);
    GameObject* go = hit ? hit->gameObject() : nullptr;
    if (Component* press = PressHandlerOf(go)) {
        p.press = press;
        auto* h = dynamic_cast<IPointerHandler*>(press);
        p.pressAccepted = h->AcceptsPointer();
        p.inside = true;
    }
    // Press and drag targets are recorded separately and may differ, as with a button inside a
    // scroll view.
    if (Component* drag = DragHandlerOf(go)) p.drag = drag;
    pointers_[id] = p;
    if (p.pressAccepted)
        if (IPointerHandler* h = AsPress(p.press)) h->OnPointerDown(Data(id, p, {}));
}

void Input::PointerMove(Vector2 px, int id) {
    auto it = pointers_.find(id);
    // Moves of a pointer that is not down, such as a hovering mouse, are ignored.
    if (it == pointers_.end()) return;
    Vector2 delta = px - it->second.position;
    it->second.position = px;
    Pointer& p = it->second;
    // Distance is measured from where the press began, not from the last move. With a threshold of
    // 10, a press at (100, 100) starts dragging at (106, 108), since 6 and 8 give a distance of
    // 10.
    if (!p.dragging && p.drag && (px - p.pressPosition).magnitude() >= dragThreshold) {
        p.dragging = true;
        // The finger is scrolling, not pressing: the button it started on lets go without a click.
        if (p.pressAccepted && p.press.get() != p.drag.get()) {
            Ref<Component> press = p.press;
            p.pressAccepted = false;
            p.press = nullptr;
            if (IPointerHandler* h = AsPress(press)) h->OnPointerUp(Data(id, p, delta));
        }
        // OnPointerUp may have removed this pointer, which would leave p dangling, so it is looked
        // up again by id. The same is done after OnBeginDrag.
        auto again = pointers_.find(id);
        if (again == pointers_.end()) return;
        if (IDragHandler* d = AsDrag(again->second.drag)) d->OnBeginDrag(Data(id, again->second, delta));
    }
    it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& q = it->second;
    if (q.dragging) {
        // The move that crosses the threshold sends OnBeginDrag and then OnDrag with the same
        // delta.
        if (IDragHandler* d = AsDrag(q.drag)) d->OnDrag(Data(id, q, delta));
        return;
    }
    if (q.pressAccepted && q.press) {
        // Inside means this control would take a press at px, so sliding under another graphic
        // counts as leaving. Enter and exit are sent only on a change, and leaving does not cancel
        // the press.
        bool inside = PressTargetAt(px) == q.press.get();
        if (inside != q.inside) {
            q.inside = inside;
            if (IPointerHandler* h = AsPress(q.press)) {
                if (inside)
                    h->OnPointerEnter(Data(id, q, delta));
                else
                    h->OnPointerExit(Data(id, q, delta));
            }
        }
    }
}

void Input::PointerUp(Vector2 px, int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    // Erased before any handler runs, so a handler that leads back here finds the press already
    // over and cannot end it twice.
    pointers_.erase(it);
    Vector2 delta = px - p.position;
    p.position = px;
    // A drag ends with OnEndDrag alone. A control that is both press and drag target gets no
    // OnPointerUp or click after dragging.
    if (p.dragging) {
        if (IDragHandler* d = AsDrag(p.drag)) d->OnEndDrag(Data(id, p, delta));
        return;
    }
    if (!p.pressAccepted) return;
    IPointerHandler* h = AsPress(p.press);
    if (!h) return;
    h->OnPointerUp(Data(id, p, delta));
    // A tap: released over the control that took the press.
    if (AsPress(p.press) && PressTargetAt(px) == p.press.get())
        AsPress(p.press)->OnPointerClick(Data(id, p, delta));
}

void Input::ReleaseAll() {
    // Ids are collected first because handlers may change pointers_ and invalidate an iterator
    // over it; each id is then looked up afresh. Presses, including those made by keys, end
    // without a click.
    std::vector<int> ids;
    for (auto& [id, p] : pointers_) ids.push_back(id);
    for (int id : ids) {
        auto it = pointers_.find(id);
        if (it == pointers_.end()) continue;
        Pointer p = it->second;
        pointers_.erase(it);
        if (p.dragging) {
            if (IDragHandler* d = AsDrag(p.drag)) d->OnEndDrag(Data(id, p, {}));
        } else if (p.pressAccepted) {
            if (IPointerHandler* h = AsPress(p.press)) h->OnPointerUp(Data(id, p, {}));
        }
    }
    // Held keys are reported as released this frame, so code that waits for GetKeyUp still sees
    // the end of the hold.
    for (KeyCode k : held_) up_.insert(k);
    held_.clear();
}

}  // namespace rov
