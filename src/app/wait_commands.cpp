/*
 * Adds three script commands to a runner: one that taps an object only if it can be pressed, and
 * two that wait by the steady clock instead of game time. Each is registered as a check of its
 * arguments and a step that returns Running until it is finished. The two waits share a table of
 * start times and sleep briefly on each unfinished step.
 */
#include "app/wait_commands.h"

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "platform/core/core.h"
#include "platform/input/script.h"

namespace rov::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDefaultSceneWait = 30.0f;
constexpr float kMaxWait = 600.0f;

// While waiting on the network, frames pause briefly so game time does not race far ahead of
// the answers being waited for.
void Breathe() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Returns an empty string when the word is a usable time, else the reason it is not; callers put
// the command's name in front. Exactly 600 seconds is still allowed.
std::string SecondsWord(const std::string& word, float& out) {
    std::string why;
    if (!script::ParseSeconds(word, out, why)) return why;
    if (out > kMaxWait) return fmt::format("at most {} seconds", kMaxWait);
    return {};
}

}  // namespace

void RegisterWallClockCommands(ScriptRunner& runner) {
    // Windows that open on their own (a daily reward, a message) depend on the day and the
    // backend's answers; a script closes one when it is there and goes on when it is not.
    runner.RegisterCommand(
        "tap-if-shown",
        [](const ScriptCommand& c) -> std::string {
            return c.args.size() == 1 ? std::string() : "tap-if-shown takes one object name";
        },
        [](CommandContext& x) -> StepResult {
            const std::string& name = x.command.args[0];
            Vector2 at;
            std::string why;
            if (x.state == 0) {
                // An object that cannot be found or pressed ends the command as a success, and the
                // reason in why is dropped on purpose.
                if (!x.runner.ObjectCenter(name, at, why) || !x.runner.PressObject(name, why))
                    return StepResult::Done;
                // The release waits for the next step, so the object stays pressed in between as
                // in a real tap.
                x.state = 1;
                return StepResult::Running;
            }
            x.runner.ReleaseObject(name, why);
            return StepResult::Done;
        });

    // Start times by command, as a command object lives for the whole run.
    auto started = std::make_shared<std::map<const ScriptCommand*, Clock::time_point>>();
    auto since = [started](CommandContext& x) {
        // The first frame of a command records its start, overwriting an older entry, so a command
        // that runs again is timed afresh. The lambda must therefore be called on frame 0.
        if (x.frame == 0) (*started)[&x.command] = Clock::now();
        return std::chrono::duration<float>(Clock::now() - (*started)[&x.command]).count();
    };

    runner.RegisterCommand(
        "wait-real",
        [](const ScriptCommand& c) -> std::string {
            float s;
            if (c.args.size() != 1) return "wait-real takes a number of seconds";
            std::string why = SecondsWord(c.args[0], s);
            return why.empty() ? why : "wait-real: " + why;
        },
        [since](CommandContext& x) -> StepResult {
            float s = 0;
            script::ParseSeconds(x.command.args[0], s, x.error);
            if (since(x) >= s) return StepResult::Done;
            Breathe();
            return StepResult::Running;
        });

    runner.RegisterCommand(
        "wait-scene",
        [](const ScriptCommand& c) -> std::string {
            if (c.args.empty() || c.args.size() > 2)
                return "wait-scene takes a scene index and optional seconds";
            // At most three digits are let through, so the stoi in the step below cannot overflow.
            for (char ch : c.args[0])
                if (ch < '0' || ch > '9' || c.args[0].size() > 3)
                    return "wait-scene: '" + c.args[0] + "' is not a scene index";
            float s;
            if (c.args.size() == 2) {
                std::string why = SecondsWord(c.args[1], s);
                if (!why.empty()) return "wait-scene: " + why;
            }
            return {};
        },
        [since](CommandContext& x) -> StepResult {
            const int want = std::stoi(x.command.args[0]);
            float limit = kDefaultSceneWait;
            if (x.command.args.size() == 2) script::ParseSeconds(x.command.args[1], limit, x.error);
            // Taken before the scene is compared, so the start time is recorded on the first step.
            const float waited = since(x);
            const int found = SceneManager::GetActiveScene().buildIndex;
            // Tested ahead of the limit: a scene that is active when the time runs out still
            // counts as reached.
            if (found == want) return StepResult::Done;
            if (waited >= limit) {
                x.error = fmt::format("wait-scene: scene {} not reached in {} s (scene {} is active)", want,
                                      limit, found);
                return StepResult::Failed;
            }
            Breathe();
            return StepResult::Running;
        });
}

}  // namespace rov::app
