/*
 * Keeps one registry of scene builders, the active scene and the loaded callbacks, and turns load
 * calls into work run through the engine's frame-end request. A load call finds the entry, copies
 * it and hands over a closure. When the closure runs, it clears out the old scene, makes the new
 * one active, runs the builder and then tells the callbacks. The registry has no lock.
 */
#include "platform/core/scene.h"

#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace rov {
namespace {
struct Entry {
    int buildIndex;
    std::string name;
    SceneManager::Builder builder;
};
struct Registry {
    std::map<int, Entry> scenes;
    Scene active;
    std::vector<std::function<void(const Scene&)>> loaded;
};
Registry& R() {
    static Registry r;
    return r;
}

const Entry* ByName(const std::string& name) {
    // The map is ordered by build index, so when two scenes share a name the lowest index wins.
    for (auto& [i, e] : R().scenes)
        if (e.name == name) return &e;
    return nullptr;
}

void DoLoad(const Entry& e, const std::shared_ptr<AsyncOperation::State>& op) {
    Engine& engine = Engine::Current();
    int old = engine.activeSceneHandle();
    if (old != 0) engine.DestroySceneObjects(old);
    int handle = engine.NewSceneHandle();
    // The handle and active scene change before the builder runs, so a builder that asks for the
    // active scene gets the new one.
    engine.SetActiveSceneHandle(handle);
    R().active = Scene{e.buildIndex, e.name, handle};
    Log::Info("scene {} '{}' loading", e.buildIndex, e.name);
    e.builder();
    if (op) {
        op->progress = 1.0f;
        op->isDone = true;
    }
    // Iterates over a copy because a callback may add or clear callbacks; one added here is first
    // called on the next load.
    auto callbacks = R().loaded;
    for (auto& cb : callbacks) cb(R().active);
}

bool Request(const Entry* e, const std::string& what, const std::shared_ptr<AsyncOperation::State>& op) {
    if (!e) {
        Log::Error("cannot load scene {}: it is not registered", what);
        return false;
    }
    // Copied because the registry entry may be replaced or cleared before the closure runs.
    Entry copy = *e;
    Engine::Current().RequestAtFrameEnd([copy, op] { DoLoad(copy, op); });
    return true;
}
}  // namespace

void SceneManager::Register(int buildIndex, const std::string& name, Builder builder) {
    R().scenes[buildIndex] = Entry{buildIndex, name, std::move(builder)};
}
void SceneManager::ClearRegistry() {
    R().scenes.clear();
    R().active = Scene{};
}
bool SceneManager::Has(const std::string& name) {
    return ByName(name) != nullptr;
}
bool SceneManager::Has(int buildIndex) {
    return R().scenes.count(buildIndex) != 0;
}
int SceneManager::sceneCountInBuildSettings() {
    int n = 0;
    // Negative indices can be loaded but are not counted: -1, 0 and 1 give 2.
    for (auto& [i, e] : R().scenes) n += i >= 0;
    return n;
}

bool SceneManager::LoadScene(int buildIndex) {
    auto it = R().scenes.find(buildIndex);
    return Request(it == R().scenes.end() ? nullptr : &it->second, std::to_string(buildIndex), nullptr);
}
bool SceneManager::LoadScene(const std::string& name) {
    return Request(ByName(name), "'" + name + "'", nullptr);
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex) {
    AsyncOperation op;
    auto it = R().scenes.find(buildIndex);
    // The closure shares op.state, so the returned operation sees progress jump from 0 to 1 once
    // the builder returns.
    Request(it == R().scenes.end() ? nullptr : &it->second, std::to_string(buildIndex), op.state);
    return op;
}
AsyncOperation SceneManager::LoadSceneAsync(const std::string& name) {
    AsyncOperation op;
    Request(ByName(name), "'" + name + "'", op.state);
    return op;
}

Scene SceneManager::GetActiveScene() {
    return R().active;
}
void SceneManager::AddSceneLoaded(std::function<void(const Scene&)> fn) {
    R().loaded.push_back(std::move(fn));
}
void SceneManager::ClearSceneLoaded() {
    R().loaded.clear();
}

}  // namespace rov
