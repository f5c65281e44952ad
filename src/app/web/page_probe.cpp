// A read-only look at the running game for the page's tests: which scene is showing, where a named
// control is on the screen and whether a finger there would reach it, what a text reads, and the
// run's figures. The tests then act through real touch events; nothing here changes the game.
//   Module.ccall('rovanta_probe', 'string', ['string'], ['ButtonPlay'])
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "content/scenes.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace {

std::string gReply;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* rovanta_probe(const char* name) {
    using namespace rov;
    nlohmann::json out;
    out["scene"] = SceneManager::GetActiveScene().buildIndex;
    out["frame"] = Time::frameCount;
    out["time"] = Time::realtimeSinceStartup;
    out["screen"] = {Canvas::screenWidth(), Canvas::screenHeight()};
    if (Engine::TryCurrent()) out["summary"] = content::RunSummary();
    std::string wanted = name ? name : "";
    if (!wanted.empty() && Engine::TryCurrent()) {
        GameObject* go = GameObject::Find(wanted);
        if (!go) {
            out["object"] = nullptr;
        } else {
            nlohmann::json o;
            if (auto* rt = go->GetComponent<RectTransform>()) {
                Rect r = rt->screenRect();
                Vector2 c = rt->screenCenter();
                o["rect"] = {r.x, r.y, r.width, r.height};
                o["x"] = c.x;
                o["y"] = c.y;
                // Reachable: a press at the centre lands on the object or reaches its control.
                Graphic* hit = Input::Raycast(c);
                bool reach = hit && hit->transform()->IsChildOf(go->transform());
                if (!reach && hit) {
                    Component* target = Input::PressTargetAt(c);
                    for (Transform* t = go->transform(); t && !reach; t = t->parent())
                        for (auto& comp : t->gameObject()->components())
                            if (dynamic_cast<IPointerHandler*>(comp.get())) {
                                reach = target == comp.get();
                                break;
                            }
                }
                o["reachable"] = reach;
                if (hit) o["hit"] = hit->gameObject()->name;
            }
            if (auto* t = go->GetComponent<Text>()) o["text"] = t->text;
            if (auto* b = go->GetComponent<Button>()) o["held"] = b->isHeld();
            out["object"] = o;
        }
    }
    gReply = out.dump();
    return gReply.c_str();
}
