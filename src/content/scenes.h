#pragma once
// The game's scene list and how a run of the executable begins and reports.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace rov {
class ScriptRunner;
}

namespace rov::content {

struct Play {
    int level = 1, vehicle = 1, character = 1;
};

struct LaunchOptions {
    std::string scene;         // a scene by name, or empty for scene 0
    std::optional<Play> play;  // dev: straight into a level
    std::string lang;
    std::string backend;
    std::string link;
};

// Registers every scene by build index and name (0 start-up, 1 garage, 2..6 levels, dev scenes).
void RegisterScenes();
// Game-specific script commands (e.g. `drive`).
void RegisterScriptCommands(ScriptRunner& runner);
// Loads the first scene; false (with a message) when the named scene does not exist.
bool StartFirstScene(const LaunchOptions& options);
// The JSON line a headless run prints at exit.
nlohmann::json RunSummary();

}  // namespace rov::content
