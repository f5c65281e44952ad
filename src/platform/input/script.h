#pragma once
// Scripted runs through the game's own UI. One command a line, '#' starts a comment line:
//   wait S               let S seconds of unscaled time pass (whole frames)
//   tap NAME             press and release at the centre of the active object NAME
//   press NAME           press and keep holding it;  release NAME  lets go again
//   hold NAME S          press, hold for S seconds, release
//   key KEY              press and release a key (escape, return, space, tab, backspace, left,
//                        right, up, down, a..z, 0..9, f1..f12; any case); "back" = escape
//   screenshot FILE      save a picture of the last drawn frame
//   expect-scene N       the active scene's build index is N
//   wait-for NAME S      wait until the active object NAME can be tapped (shown, not covered);
//                        fails after S seconds
//   expect-text NAME TEXT the Text on the active object NAME reads TEXT (the rest of the line)
//   expect-absent NAME   no active object is named NAME
//   quit                 end the run (exit code 0)
// The game adds its own commands with RegisterCommand. Taps go through the same pointer path as
// a finger, so a hidden or covered control cannot be tapped. A parse error (exit code 2) names
// the line and the reason; a failed command (exit code 1) says what it found. Running off the
// end of the script finishes the run with exit code 0.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace rov {

class Input;
class ScriptRunner;

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;  // the words after the command
    std::string rest;               // everything after the command word, trimmed
};

// Parse-time helpers for command handlers.
namespace script {
// Seconds: a finite number >= 0; else the reason it is not.
bool ParseSeconds(const std::string& word, float& out, std::string& why);
}  // namespace script

enum class StepResult { Running, Done, Failed };

// What a running command sees each frame it runs.
struct CommandContext {
    ScriptRunner& runner;
    const ScriptCommand& command;
    int frame = 0;         // 0 on the first call, then +1 per frame
    float elapsed = 0.0f;  // unscaled seconds since the first call (0 on the first call)
    int& state;            // scratch for the command, 0 on the first call
    std::string error;     // set together with StepResult::Failed
};

class ScriptRunner : public System {
  public:
    // Returns an empty string when the command's words are fine, else the reason.
    using Validator = std::function<std::string(const ScriptCommand&)>;
    using Executor = std::function<StepResult(CommandContext&)>;
    using ScreenshotFn = std::function<bool(const std::string& path)>;
    using SceneIndexFn = std::function<int()>;

    ScriptRunner();
    ~ScriptRunner() override;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void RegisterCommand(const std::string& name, Validator validate, Executor run);
    void SetScreenshot(ScreenshotFn fn) { screenshot_ = std::move(fn); }
    // Defaults to SceneManager::GetActiveScene().buildIndex.
    void SetSceneIndex(SceneIndexFn fn) { sceneIndex_ = std::move(fn); }

    // Parses the whole script first; on an error the runner is finished with exit code 2
    // (one log line naming the line and the reason) and false is returned.
    bool LoadFile(const std::string& path);
    bool LoadText(const std::string& text, const std::string& sourceName = "script");

    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    // The failure or parse error message (empty while all is well).
    const std::string& error() const { return error_; }
    // Index of the command running now (== commandCount() when done).
    size_t commandIndex() const { return index_; }
    size_t commandCount() const { return commands_.size(); }

    void OnFrameStart() override;

    // Helpers for commands, usable by the game's own ones.
    Input* input() const;
    // Centre of an active UI object in screen pixels, or the reason it cannot be used.
    bool ObjectCenter(const std::string& name, Vector2& out, std::string& why) const;
    // The pointer id a script uses for presses on NAME (one per name, so several can be held).
    int PointerFor(const std::string& name);
    // Whether a press at the centre of the active object NAME would reach it; `at` is that centre.
    bool Reachable(const std::string& name, Vector2& at, std::string& why) const;
    // Presses NAME through the pointer path; fails when it is missing or something else is on top.
    bool PressObject(const std::string& name, std::string& why);
    bool ReleaseObject(const std::string& name, std::string& why);

  private:
    struct Handler {
        Validator validate;
        Executor run;
    };
    void Fail(int line, const std::string& message, int code);
    void RegisterBuiltins();

    std::map<std::string, Handler> handlers_;
    std::vector<ScriptCommand> commands_;
    std::string source_;
    size_t index_ = 0;
    int frame_ = 0;
    float elapsed_ = 0.0f;
    int state_ = 0;
    bool started_ = false;
    bool loaded_ = false;
    bool finished_ = false;
    int exitCode_ = 0;
    std::string error_;
    ScreenshotFn screenshot_;
    SceneIndexFn sceneIndex_;
    std::map<std::string, int> pointerIds_;
    std::map<std::string, Vector2> pressedAt_;
    Engine* engine_ = nullptr;
};

}  // namespace rov
