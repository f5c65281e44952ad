/*
 * Turns a text script, one command per line, into a list of checked commands and plays them
 * against the running UI. LoadText looks up and validates each line before anything runs;
 * OnFrameStart then calls the current command's executor once a frame until it reports Done or
 * Failed. Executors act through the runner: PressObject and ReleaseObject find a named object,
 * check that a press would land on it and drive Input's pointers, sharing pressedAt_ and
 * pointerIds_. Fail ends the script, with exit code 2 for a script that does not load and 1 for a
 * command that fails while running.
 */
#include "platform/input/script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/files.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/layout_check.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace rov {
namespace {

// 1,048,576 bytes. LoadFile's error message states this limit as 1 MB, so change the two together.
constexpr size_t kMaxScriptBytes = 1 << 20;
// Waits count whole frames; a frame that lands a hair short of the time still counts.
constexpr float kTimeSlack = 1e-4f;

// A string of nothing but blanks gives an empty one, which LoadText relies on to skip such lines.
// Stripping '\r' lets scripts with Windows line endings parse the same way.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Runs of blanks count as one separator, so no empty words come out. There is no quoting: an
// object name with a space in it cannot be passed as one argument.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Wants exactly n arguments and returns the error text, with an empty string meaning the command
// is fine; validators share this convention. "tap A B" gives "tap: unexpected 'B' after an object
// name".
std::string NeedWords(const ScriptCommand& c, size_t n, const char* usage) {
    if (c.args.size() < n) return fmt::format("{} needs {}", c.name, usage);
    if (c.args.size() > n) return fmt::format("{}: unexpected '{}' after {}", c.name, c.args[n], usage);
    return {};
}

// Reads args[i] without a bounds check, so callers run NeedWords first and come here when it
// returned no error. The parsed value is dropped; the executor parses the word again.
std::string SecondsArg(const ScriptCommand& c, size_t i) {
    float v;
    std::string why;
    if (!script::ParseSeconds(c.args[i], v, why)) return fmt::format("{}: {}", c.name, why);
    return {};
}

// Key names a script may use, lower case: the named keys, letters, digits and F1..F12.
KeyCode KeyFromName(std::string name) {
    // The cast to unsigned char matters: tolower on a negative char value is undefined behaviour.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    static const std::map<std::string, KeyCode> named = {{"escape", KeyCode::Escape},
                                                         {"back", KeyCode::Escape},
                                                         {"return", KeyCode::Return},
                                                         {"enter", KeyCode::Return},
                                                         {"space", KeyCode::Space},
                                                         {"tab", KeyCode::Tab},
                                                         {"backspace", KeyCode::Backspace},
                                                         {"left", KeyCode::Left},
                                                         {"right", KeyCode::Right},
                                                         {"up", KeyCode::Up},
                                                         {"down", KeyCode::Down}};
    if (auto it = named.find(name); it != named.end()) return it->second;
    // Letters, digits and function keys are found by offset, so A..Z, Alpha0..Alpha9 and F1..F12
    // must stay consecutive in KeyCode. "c" is A + 2, which is C.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    // A lone "f" was already taken as a letter above. At most two digits get through, so atoi
    // cannot overflow: "f12" gives 12 and F1 + 11, while "f0" and "f13" fall through to None.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (n - 1));
    }
    // None doubles as the "not a key name" answer that the key command's validator tests for.
    return KeyCode::None;
}

// The whole word must be consumed, so "3x" is refused. An empty word needs its own test because
// strtol stops at its start, which is also its end. The upper bound keeps the value within int for
// the later atoi in expect-scene.
bool SceneIndexWord(const std::string& w) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(w.c_str(), &end, 10);
    return !w.empty() && end == w.c_str() + w.size() && errno != ERANGE && v >= 0 && v <= 100000;
}

// Does no checking of its own; it relies on the command's validator having passed the same word
// through ParseSeconds at load time.
float SecondsOf(const std::string& w) {
    return std::strtof(w.c_str(), nullptr);
}

std::string Where(Vector2 p) {
    return fmt::format("({:.0f}, {:.0f})", p.x, p.y);
}

}  // namespace

// Writes out on success and why on failure, leaving the other untouched. errno is cleared first
// because strtof sets it on a range error but does not reset it on success. The isfinite test is
// needed since strtof accepts "inf" and "nan" as numbers.
bool script::ParseSeconds(const std::string& word, float& out, std::string& why) {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size() || errno == ERANGE || !std::isfinite(v)) {
        why = fmt::format("'{}' is not a number of seconds", word);
        return false;
    }
    if (v < 0) {
        why = fmt::format("seconds must not be negative, got {}", word);
        return false;
    }
    out = v;
    return true;
}

// The engine may be null here, which the destructor allows for. Built-ins are registered first, so
// a later RegisterCommand with the same name replaces one.
ScriptRunner::ScriptRunner() : engine_(Engine::TryCurrent()) {
    RegisterBuiltins();
}

ScriptRunner::~ScriptRunner() {
    // The stored pointer is used only while that engine is still the current one; if it has gone
    // or been replaced, it is compared but not dereferenced.
    if (engine_ && Engine::TryCurrent() == engine_) engine_->RemoveSystem(this);
}

// Register commands before loading a script, since LoadText refuses names it does not find.
// validate may be empty, in which case the arguments go unchecked; run is called without a test
// and must be set.
void ScriptRunner::RegisterCommand(const std::string& name, Validator validate, Executor run) {
    handlers_[name] = Handler{std::move(validate), std::move(run)};
}

Input* ScriptRunner::input() const {
    return Input::Current();
}

void ScriptRunner::Fail(int line, const std::string& message, int code) {
    error_ =
        line > 0 ? fmt::format("{}:{}: {}", source_, line, message) : fmt::format("{}: {}", source_, message);
    Log::Error("script {}", error_);
    finished_ = true;
    exitCode_ = code;
}

bool ScriptRunner::LoadFile(const std::string& path) {
    // Set before reading so that Fail can name the file when it cannot be read.
    source_ = path;
    auto text = files::ReadText(path, kMaxScriptBytes);
    if (!text) {
        Fail(0, "cannot read the script (missing, unreadable or over 1 MB)", 2);
        return false;
    }
    return LoadText(*text, path);
}

// Loading is all or nothing: the first bad line records its error, empties the command list and
// returns false, so a typo on the last line shows up before the first command has pressed
// anything. The run state is reset first, so one runner can load again after finishing.
bool ScriptRunner::LoadText(const std::string& text, const std::string& sourceName) {
    source_ = sourceName;
    commands_.clear();
    index_ = 0;
    started_ = false;
    finished_ = false;
    exitCode_ = 0;
    error_.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        // Skipped lines have already been counted, so error messages match the line numbers in an
        // editor. '#' starts a comment only as the first non-blank character; later in a line it
        // is part of the arguments.
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand c;
        c.line = lineNo;
        size_t sp = line.find_first_of(" \t");
        c.name = line.substr(0, sp);
        // rest keeps the spacing between words, which screenshot and expect-text need; args is the
        // same text split into words.
        c.rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp));
        c.args = Words(c.rest);
        auto h = handlers_.find(c.name);
        if (h == handlers_.end()) {
            Fail(lineNo, fmt::format("unknown command '{}'", c.name), 2);
            commands_.clear();
            return false;
        }
        if (h->second.validate) {
            std::string why = h->second.validate(c);
            if (!why.empty()) {
                Fail(lineNo, why, 2);
                commands_.clear();
                return false;
            }
        }
        commands_.push_back(std::move(c));
    }
    loaded_ = true;
    Log::Info("script {}: {} commands", source_, commands_.size());
    return true;
}

void ScriptRunner::OnFrameStart() {
    if (!loaded_ || finished_) return;
    // Time is added only to a command begun in an earlier frame, so its first call sees frame 0
    // and elapsed 0. With steady 0.1 s frames, "wait 0.5" ends on the fifth frame after the one it
    // began in.
    if (started_) {
        ++frame_;
        elapsed_ += Time::unscaledDeltaTime;
    }
    // Commands that finish at once (expectations, screenshots) let the next one run in the same
    // frame; the guard only stops a script of nothing but those from looping forever.
    for (int guard = 0; guard < 100000; ++guard) {
        // Reached after the last command, and at once for a script with no commands, which
        // therefore ends with exit code 0.
        if (index_ >= commands_.size()) {
            finished_ = true;
            Log::Info("script {}: done", source_);
            return;
        }
        // A reference into commands_, which LoadText clears, so an executor must not load another
        // script into this runner.
        const ScriptCommand& cmd = commands_[index_];
        if (!started_) {
            started_ = true;
            frame_ = 0;
            elapsed_ = 0.0f;
            state_ = 0;
        }
        CommandContext ctx{*this, cmd, frame_, elapsed_, state_, {}};
        StepResult r = handlers_[cmd.name].run(ctx);
        // Running ends this frame's work; the same command is called again next frame with a
        // higher frame number.
        if (r == StepResult::Running) return;
        if (r == StepResult::Failed) {
            Fail(cmd.line, fmt::format("{}: {}", cmd.name, ctx.error), 1);
            return;
        }
        // Clearing started_ makes the next pass begin the following command at frame 0 within this
        // same frame. A tap followed by expect-text thus presses, releases, and on the third frame
        // finishes and checks the text.
        started_ = false;
        ++index_;
        // quit sets finished_ from inside its executor and returns Done; without this test the
        // commands after it would still run.
        if (finished_) return;
    }
}

// ---- helpers -----------------------------------------------------------------------------------

bool ScriptRunner::ObjectCenter(const std::string& name, Vector2& out, std::string& why) const {
    GameObject* go = GameObject::Find(name);
    if (!go) {
        why = fmt::format("no active object named '{}'", name);
        return false;
    }
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) {
        why = fmt::format("'{}' is not a UI object", name);
        return false;
    }
    // Brings the canvases up to date before the position is read, so the centre reflects changes
    // made since the last update.
    Canvas::ForceUpdateCanvases();
    out = rt->screenCenter();
    // The right and bottom edges are exclusive: on a 1280 pixel wide screen x = 1279 passes and x
    // = 1280 is off screen.
    if (out.x < 0 || out.y < 0 || out.x >= Canvas::screenWidth() || out.y >= Canvas::screenHeight()) {
        why = fmt::format("'{}' is off screen at {}", name, Where(out));
        return false;
    }
    return true;
}

// Each name keeps its own pointer, the first 100, the next 101, so several objects can be held
// down at once. Entries are not removed on release, because the next id comes from the map's size
// and would otherwise repeat. These ids stay clear of the mouse pointer (-1) and of Input's key
// pointers (-1000 and below).
int ScriptRunner::PointerFor(const std::string& name) {
    auto it = pointerIds_.find(name);
    if (it != pointerIds_.end()) return it->second;
    int id = 100 + static_cast<int>(pointerIds_.size());
    pointerIds_[name] = id;
    return id;
}

// Tests one point, the centre of the object, and hands it back in at for the press. Whether the
// control is interactable is not checked here.
bool ScriptRunner::Reachable(const std::string& name, Vector2& at, std::string& why) const {
    if (!ObjectCenter(name, at, why)) return false;
    GameObject* go = GameObject::Find(name);
    Graphic* hit = Input::Raycast(at);
    if (!hit) {
        why = fmt::format("nothing to press at the centre of '{}' {}", name, Where(at));
        return false;
    }
    // The press must land on the object itself (or inside it), or reach the same control.
    bool onIt = hit->transform()->IsChildOf(go->transform());
    if (!onIt) {
        // Covers a name that is part of a control without being what the ray hits, such as a label
        // whose button's background takes the press. Walking up from the object finds its nearest
        // pointer handler, which must be the one a press here would reach.
        Component* target = Input::PressTargetAt(at);
        Component* own = nullptr;
        for (Transform* t = go->transform(); t && !own; t = t->parent())
            for (auto& comp : t->gameObject()->components())
                if (dynamic_cast<IPointerHandler*>(comp.get())) {
                    own = comp.get();
                    break;
                }
        // The null test keeps two missing handlers from counting as the same control.
        onIt = target && target == own;
    }
    if (!onIt) {
        why = fmt::format("'{}' is covered by '{}' at {}", name, hit->gameObject()->name, Where(at));
        return false;
    }
    return true;
}

bool ScriptRunner::PressObject(const std::string& name, std::string& why) {
    Input* in = input();
    if (!in) {
        why = "no input system in this run";
        return false;
    }
    Vector2 c;
    if (!Reachable(name, c, why)) return false;
    // A name still held from an earlier press is let go first, at its old point, so its pointer
    // does not go down twice without an up between.
    if (pressedAt_.count(name)) in->PointerUp(pressedAt_[name], PointerFor(name));
    in->PointerDown(c, PointerFor(name));
    // Remembered so that the release happens where the press did, even if the object has since
    // moved, been hidden or been destroyed; ReleaseObject does not look the object up again.
    pressedAt_[name] = c;
    return true;
}

bool ScriptRunner::ReleaseObject(const std::string& name, std::string& why) {
    Input* in = input();
    auto it = pressedAt_.find(name);
    if (it == pressedAt_.end()) {
        why = fmt::format("'{}' is not pressed", name);
        return false;
    }
    // Copied before the erase, which invalidates the iterator.
    Vector2 at = it->second;
    pressedAt_.erase(it);
    if (!in) {
        why = "no input system in this run";
        return false;
    }
    in->PointerUp(at, PointerFor(name));
    return true;
}

// ---- built-in commands -------------------------------------------------------------------------

void ScriptRunner::RegisterBuiltins() {
    // "wait 0" is done on its first call, so the next command runs in the same frame.
    RegisterCommand(
        "wait",
        [](const ScriptCommand& c) {
            std::string e = NeedWords(c, 1, "a number of seconds");
            return e.empty() ? SecondsArg(c, 0) : e;
        },
        [](CommandContext& x) {
            return x.elapsed + kTimeSlack >= SecondsOf(x.command.args[0]) ? StepResult::Done
                                                                          : StepResult::Running;
        });

    auto oneName = [](const ScriptCommand& c) { return NeedWords(c, 1, "an object name"); };

    // Press and release fall on separate frames, so the UI gets to run with the control held down
    // in between.
    RegisterCommand("tap", oneName, [](CommandContext& x) {
        const std::string& name = x.command.args[0];
        if (x.frame == 0) {
            if (!x.runner.PressObject(name, x.error)) return StepResult::Failed;
            return StepResult::Running;
        }
        if (x.frame == 1) {
            if (!x.runner.ReleaseObject(name, x.error)) return StepResult::Failed;
            return StepResult::Running;
        }
        // One more frame so what the tap started (updates, scene loads) has happened.
        return StepResult::Done;
    });

    // The pointer stays down after this command ends, so later commands run while the object is
    // held. That is how to overlap presses; hold blocks the script until it has let go.
    RegisterCommand("press", oneName, [](CommandContext& x) {
        if (x.frame == 0)
            return x.runner.PressObject(x.command.args[0], x.error) ? StepResult::Running
                                                                    : StepResult::Failed;
        return StepResult::Done;
    });

    // Must use the same name as the press, since pressedAt_ is keyed by name; another name for the
    // same control fails as not pressed.
    RegisterCommand("release", oneName, [](CommandContext& x) {
        if (x.frame == 0)
            return x.runner.ReleaseObject(x.command.args[0], x.error) ? StepResult::Running
                                                                      : StepResult::Failed;
        return StepResult::Done;
    });

    RegisterCommand(
        "hold",
        [](const ScriptCommand& c) {
            std::string e = NeedWords(c, 2, "an object name and a number of seconds");
            return e.empty() ? SecondsArg(c, 1) : e;
        },
        [](CommandContext& x) {
            const std::string& name = x.command.args[0];
            if (x.frame == 0)
                return x.runner.PressObject(name, x.error) ? StepResult::Running : StepResult::Failed;
            if (x.state == 1) return StepResult::Done;
            // Not reached on the pressing frame, so even "hold X 0" keeps the control down for a
            // frame: press on frame 0, release on frame 1, done on frame 2. State 1 marks the
            // release as made and gives its effects that extra frame.
            if (x.elapsed + kTimeSlack >= SecondsOf(x.command.args[1])) {
                if (!x.runner.ReleaseObject(name, x.error)) return StepResult::Failed;
                x.state = 1;
            }
            return StepResult::Running;
        });

    // The key goes down and up again in the same frame: the frame after the command both reads
    // as pressed and released (a back key press, a key that presses a control).
    RegisterCommand(
        "key",
        [](const ScriptCommand& c) {
            std::string e = NeedWords(c, 1, "a key name");
            if (!e.empty()) return e;
            // Names are settled at load time, so the executor can convert again without handling
            // None.
            return KeyFromName(c.args[0]) == KeyCode::None
                       ? fmt::format(
                             "key: '{}' is not a key name (escape, return, space, tab, backspace, "
                             "left, right, up, down, a..z, 0..9, f1..f12)",
                             c.args[0])
                       : std::string();
        },
        [](CommandContext& x) {
            if (x.frame == 0) {
                Input* in = x.runner.input();
                if (!in) {
                    x.error = "no input system in this run";
                    return StepResult::Failed;
                }
                const KeyCode k = KeyFromName(x.command.args[0]);
                in->QueueKeyDown(k);
                in->QueueKeyUp(k);
                return StepResult::Running;
            }
            // One more frame so what the key started has happened.
            return x.frame >= 2 ? StepResult::Done : StepResult::Running;
        });

    // The file name is the whole rest of the line, so it may contain spaces. Whether pictures can
    // be taken is tested when the command runs, so a script with screenshots still loads without a
    // screenshot_ callback.
    RegisterCommand(
        "screenshot",
        [](const ScriptCommand& c) {
            return c.rest.empty() ? std::string("screenshot needs a file name") : std::string();
        },
        [this](CommandContext& x) {
            if (!screenshot_) {
                x.error = "pictures are not available in this run";
                return StepResult::Failed;
            }
            if (!screenshot_(x.command.rest)) {
                x.error = fmt::format("could not save '{}'", x.command.rest);
                return StepResult::Failed;
            }
            return StepResult::Done;
        });

    RegisterCommand(
        "expect-scene",
        [](const ScriptCommand& c) {
            std::string e = NeedWords(c, 1, "a scene index");
            if (!e.empty()) return e;
            if (!SceneIndexWord(c.args[0]))
                return fmt::format("expect-scene: '{}' is not a scene index", c.args[0]);
            return std::string();
        },
        [this](CommandContext& x) {
            int want = std::atoi(x.command.args[0].c_str());
            // A sceneIndex_ callback, when set, takes the place of SceneManager. The check is made
            // once and does not wait for a scene change to finish.
            int found = sceneIndex_ ? sceneIndex_() : SceneManager::GetActiveScene().buildIndex;
            if (found == want) return StepResult::Done;
            x.error = fmt::format("expected scene {}, found scene {}", want, found);
            return StepResult::Failed;
        });

    // Waits until the active object NAME could be tapped (shown and not covered); fails after S
    // seconds with what covers it.
    RegisterCommand(
        "wait-for",
        [](const ScriptCommand& c) {
            std::string e = NeedWords(c, 2, "an object name and a number of seconds");
            return e.empty() ? SecondsArg(c, 1) : e;
        },
        [this](CommandContext& x) {
            Vector2 at;
            std::string why;
            // Tested before the deadline, so an object that becomes reachable on the last frame
            // still passes, and "wait-for X 0" makes exactly one check.
            if (Reachable(x.command.args[0], at, why)) return StepResult::Done;
            if (x.elapsed + kTimeSlack >= SecondsOf(x.command.args[1])) {
                x.error = fmt::format("not reachable within {} s: {}", x.command.args[1], why);
                return StepResult::Failed;
            }
            return StepResult::Running;
        });

    // Goes by GameObject::Find alone: an object it finds fails the check even when covered or off
    // screen.
    RegisterCommand("expect-absent", oneName, [](CommandContext& x) {
        if (!GameObject::Find(x.command.args[0])) return StepResult::Done;
        x.error = fmt::format("'{}' is shown", x.command.args[0]);
        return StepResult::Failed;
    });

    RegisterCommand(
        "expect-text",
        [](const ScriptCommand& c) {
            return c.args.size() < 2 ? std::string("expect-text needs an object name and the text")
                                     : std::string();
        },
        [](CommandContext& x) {
            const std::string& name = x.command.args[0];
            // Taken from rest so that spacing inside the text survives: "expect-text Title Level
            // 2" looks for "Level  2" with both spaces. The first match of name is at position 0,
            // because rest begins with it. The ends are trimmed, so a text that starts or ends
            // with a blank cannot match.
            std::string want = Trim(x.command.rest.substr(x.command.rest.find(name) + name.size()));
            GameObject* go = GameObject::Find(name);
            if (!go) {
                x.error = fmt::format("no active object named '{}'", name);
                return StepResult::Failed;
            }
            Text* t = go->GetComponent<Text>();
            if (!t) {
                x.error = fmt::format("'{}' has no Text", name);
                return StepResult::Failed;
            }
            if (t->text == want) return StepResult::Done;
            x.error = fmt::format("'{}' reads '{}', expected '{}'", name, t->text, want);
            return StepResult::Failed;
        });

    // The screen as it is now: reachable controls on screen and apart, texts fitting their boxes.
    RegisterCommand(
        "expect-layout",
        [](const ScriptCommand& c) {
            return c.args.empty() ? std::string() : fmt::format("expect-layout: unexpected '{}'", c.args[0]);
        },
        [](CommandContext& x) {
            layout_check::Report r = layout_check::CheckScreen();
            Log::Info("layout at {}x{}: {} controls, {} problems", Canvas::screenWidth(),
                      Canvas::screenHeight(), r.controls.size(), r.problems.size());
            if (r.problems.empty()) return StepResult::Done;
            // The log gets each problem on its own line, while the script's error carries the
            // count and the first one.
            for (const std::string& p : r.problems) Log::Error("layout: {}", p);
            x.error = fmt::format("{} layout problems, first: {}", r.problems.size(), r.problems.front());
            return StepResult::Failed;
        });

    RegisterCommand(
        "quit",
        [](const ScriptCommand& c) {
            return c.args.empty() ? std::string() : fmt::format("quit: unexpected '{}'", c.args[0]);
        },
        [this](CommandContext& x) {
            Log::Info("script {}: quit at line {}", source_, x.command.line);
            // Returning Done is not enough to stop; OnFrameStart sees finished_ after the call and
            // returns. Lines after quit are not run but were still validated at load.
            finished_ = true;
            exitCode_ = 0;
            return StepResult::Done;
        });
}

}  // namespace rov
