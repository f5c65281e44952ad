#pragma once
// Dev-run figures about what a level keeps alive: terrain pieces, placed track objects and all
// game objects. The script command "watch-live" starts keeping the largest of each, sampled
// every frame, so a long scripted drive can show that streaming stays bounded.
#include <nlohmann/json_fwd.hpp>

namespace rov {
class ScriptRunner;
}

namespace rov::content {

void RegisterLiveCountCommand(ScriptRunner& runner);
// Adds the current counts (when the scene has a track) and, once watched, their maxima.
void AddLiveCounts(nlohmann::json& summary);

}  // namespace rov::content
