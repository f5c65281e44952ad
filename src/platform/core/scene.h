#pragma once
// Scenes by build index and name. A scene is built by its builder function; loading a scene
// destroys the objects of the active one (except those kept with DontDestroyOnLoad) and builds
// the new one. Inside a frame a load happens at the frame's end; outside, at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rov {

struct Scene {
    int buildIndex = -1;
    std::string name;
    int handle = 0;
    bool IsValid() const { return buildIndex >= 0; }
};

struct AsyncOperation {
    struct State {
        bool isDone = false;
        float progress = 0.0f;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    bool isDone() const { return state->isDone; }
    float progress() const { return state->progress; }
};

class SceneManager {
  public:
    using Builder = std::function<void()>;
    static void Register(int buildIndex, const std::string& name, Builder builder);
    static void ClearRegistry();
    static bool Has(const std::string& name);
    static bool Has(int buildIndex);
    static int sceneCountInBuildSettings();

    // False (with one log line) for an unknown scene.
    static bool LoadScene(int buildIndex);
    static bool LoadScene(const std::string& name);
    static AsyncOperation LoadSceneAsync(int buildIndex);
    static AsyncOperation LoadSceneAsync(const std::string& name);
    static Scene GetActiveScene();

    // Called after each load with the new scene.
    static void AddSceneLoaded(std::function<void(const Scene&)> fn);
    static void ClearSceneLoaded();
};

}  // namespace rov
