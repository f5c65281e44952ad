#pragma once
// A 1920x1080 screen with an engine and pointer input, a clean main-thread queue and a private
// data folder, for the desktop service stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/services/dispatch.h"
#include "platform/ui/ui.h"

namespace rov::test {

class DesktopScreen {
  public:
    DesktopScreen() {
        MainThreadDispatcher::Clear();
        Canvas::SetScreenSize(1920, 1080);
        auto in = std::make_unique<Input>();
        input = in.get();
        engine.AdoptSystem(std::move(in));
        char tmpl[] = "/tmp/rov-desktop-XXXXXX";
        char* d = mkdtemp(tmpl);
        dir = d ? d : "/tmp";
    }
    ~DesktopScreen() {
        Time::timeScale = 1.0f;
        Application::isFocused = true;
        MainThreadDispatcher::Clear();
        std::error_code ec;
        if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
    }

    // Runs frames of `step` unscaled seconds until `seconds` have passed.
    void Run(double seconds, double step = 0.1) {
        long frames = std::lround(seconds / step);
        for (long i = 0; i < frames; ++i) engine.Tick(step);
    }

    // The active object with this name, or null.
    static GameObject* Find(const std::string& name) { return GameObject::Find(name); }

    // Press and release at a screen point (pixels, top-left origin), as a finger would.
    void TapAt(Vector2 px) {
        input->PointerDown(px);
        input->PointerUp(px);
    }
    // Taps the centre of an active UI object; false when there is none.
    bool Tap(const std::string& name) {
        GameObject* go = Find(name);
        if (!go) return false;
        Canvas::ForceUpdateCanvases();
        TapAt(go->GetComponent<RectTransform>()->screenCenter());
        return true;
    }
    static std::string TextOf(const std::string& name) {
        GameObject* go = Find(name);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        return t ? t->text : std::string("<no text '" + name + "'>");
    }
    std::string Path(const std::string& name) const { return files::Join(dir, name); }

    Engine engine;
    Input* input = nullptr;
    std::string dir;
};

}  // namespace rov::test
