#pragma once
// Pointer and key input. Mouse and touch press, move and release act on the topmost UI element
// under the pointer across all canvases (higher sortingOrder first, later siblings first):
// inactive objects, disabled graphics, graphics with raycastTarget off, CanvasGroups with
// blocksRaycasts off and CanvasGroup alpha 0 let the pointer through; a non-interactable control
// still catches the press but does nothing. Press and release on the same control is a click;
// a control that got the press always gets the release (held pedals). A drag that starts on a
// scroll view scrolls it and cancels the press of the button it started on.
// Keys: per-frame queries (Escape is the back key) and a table that presses on-screen controls
// by object name while a key is held.
#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"

namespace rov {

// clang-format off
enum class KeyCode {
    None,
    Escape, Return, Space, Tab, Backspace,
    Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on
KeyCode KeyCodeFromSDL(SDL_Keycode key);

class Input : public System {
  public:
    static constexpr int kMousePointer = -1;

    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The input system of the running engine, or null.
    static Input* Current();

    // From the app's event loop: mouse, touch, keys, focus. Queued and handled at the start of
    // the next frame, so handlers run inside the frame like everything else.
    void HandleEvent(const SDL_Event& e);
    // Keys, also taking effect at the start of the next frame.
    void QueueKeyDown(KeyCode k);
    void QueueKeyUp(KeyCode k);

    // Pointer actions in screen pixels (top-left origin), acting at once (scripts and tests).
    void PointerDown(Vector2 px, int pointerId = kMousePointer);
    void PointerMove(Vector2 px, int pointerId = kMousePointer);
    void PointerUp(Vector2 px, int pointerId = kMousePointer);
    // Lets go of every pointer and key-held control (focus lost, scene change).
    void ReleaseAll();
    bool isPointerDown(int pointerId) const { return pointers_.count(pointerId) > 0; }
    int pointersDown() const { return static_cast<int>(pointers_.size()); }

    // Key state of the current frame.
    bool IsKeyHeld(KeyCode k) const { return held_.count(k) > 0; }
    bool WasKeyPressed(KeyCode k) const { return down_.count(k) > 0; }
    bool WasKeyReleased(KeyCode k) const { return up_.count(k) > 0; }
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool backKeyPressed() { return GetKeyDown(KeyCode::Escape); }

    // Keys that press on-screen controls by object name: key down = pointer down on the
    // control, key up = pointer up (and a click). The game hands its table in; empty by default.
    std::map<KeyCode, std::string> keyControls;
    // Screen pixels a press must move before it becomes a drag.
    float dragThreshold = 10.0f;
    // Window coordinates -> output pixels (high-density displays); touch uses the canvas size.
    Vector2 windowToPixels{1, 1};

    // The topmost raycast target under a screen point across all canvases, or null.
    static Graphic* Raycast(Vector2 px);
    // The control a press at this point would reach (the nearest pointer handler on the hit
    // object or its parents), whether or not it is interactable; null when none.
    static Component* PressTargetAt(Vector2 px);

    void OnFrameStart() override;
    void OnSceneUnloaded() override;

  private:
    struct Pointer {
        Vector2 pressPosition, position;
        Ref<Component> press;  // an IPointerHandler
        Ref<Component> drag;   // an IDragHandler candidate
        bool pressAccepted = false;
        bool dragging = false;
        bool inside = false;
    };
    struct Pending {
        enum Kind { Down, Move, Up, KeyDown, KeyUp, LoseFocus } kind;
        Vector2 position;
        int pointer = 0;
        KeyCode key = KeyCode::None;
    };
    void ApplyKeyDown(KeyCode k);
    void ApplyKeyUp(KeyCode k);
    PointerEventData Data(int id, const Pointer& p, Vector2 delta) const;
    static int KeyPointerId(KeyCode k) { return -1000 - static_cast<int>(k); }

    std::map<int, Pointer> pointers_;
    std::vector<Pending> pending_;
    std::set<KeyCode> held_, down_, up_;
    Engine* engine_ = nullptr;
};

}  // namespace rov
