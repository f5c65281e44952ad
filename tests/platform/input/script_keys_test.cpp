// The script commands for keys and for waiting on the screen: `key`, `wait-for`, `expect-absent`.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// Notes every frame in which the back key went down or up.
class KeyWatcher : public Component {
    ROV_COMPONENT(KeyWatcher)
  public:
    // Borrowed from Screen and set right after the component is added; Update uses it without a
    // check.
    std::vector<std::string>* seen = nullptr;
    void Update() override {
        // Each entry is "<frame> <event>". Within a frame down is noted before up, and up before
        // held, and the tests rely on that order.
        if (Input::GetKeyDown(KeyCode::Escape)) seen->push_back(std::to_string(Time::frameCount) + " down");
        if (Input::GetKeyUp(KeyCode::Escape)) seen->push_back(std::to_string(Time::frameCount) + " up");
        if (Input::GetKey(KeyCode::Escape)) seen->push_back(std::to_string(Time::frameCount) + " held");
    }
};

struct Screen {
    Engine engine;
    Input* input;
    ScriptRunner* runner;
    Canvas* canvas;
    Button* button;
    int clicks = 0;
    std::vector<std::string> seen;

    Screen() {
        Canvas::SetScreenSize(1280, 720);
        auto in = std::make_unique<Input>();
        // The only key bound to a control here, so Escape reaches the watcher without pressing the
        // button.
        in->keyControls = {{KeyCode::B, "ButtonBoost"}};
        input = in.get();
        engine.AdoptSystem(std::move(in));
        auto sr = std::make_unique<ScriptRunner>();
        runner = sr.get();
        engine.AdoptSystem(std::move(sr));
        canvas = ui::CreateCanvas("Canvas");
        button = ui::MakeButton(canvas->transform(), "ButtonBoost", "Boost", Color::white(), ui::kCenter, {},
                                {300, 120});
        button->onClick.AddListener([this] { ++clicks; });
        canvas->gameObject()->AddComponent<KeyWatcher>()->seen = &seen;
    }
    // The size is static and outlives this object; putting it back keeps later tests in the same
    // program from running on a 1280x720 screen.
    ~Screen() { Canvas::SetScreenSize(1920, 1080); }
    // Runs 0.1 s frames until the script ends, and returns how many it took. The cap keeps a
    // script that never finishes from hanging the test. A script that fails to parse is finished
    // at once, so no frame is run.
    int Go(const std::string& script, int maxFrames = 500) {
        EXPECT_TRUE(runner->LoadText(script)) << runner->error();
        int frames = 0;
        while (!runner->finished() && frames < maxFrames) {
            engine.Tick(0.1);
            ++frames;
        }
        return frames;
    }
};

// Names ignore case. Single letters and digits, f1 to f12 and certain words are accepted, so
// "back" passes while "esc" does not. The check happens on loading, with no frame run.
TEST(ScriptKeys, KeyNamesAreCheckedWhenTheScriptIsRead) {
    struct Case {
        const char* line;
        bool ok;
    };
    const Case cases[] = {{"key escape", true}, {"key Escape", true}, {"key BACK", true},
                          {"key a", true},      {"key Z", true},      {"key 0", true},
                          {"key f12", true},    {"key return", true}, {"key f13", false},
                          {"key f0", false},    {"key esc", false},   {"key ab", false},
                          {"key", false},       {"key a b", false},   {"key f1x", false}};
    for (const Case& c : cases) {
        Screen s;
        EXPECT_EQ(s.runner->LoadText(c.line, "keys.txt"), c.ok) << c.line << ": " << s.runner->error();
        if (!c.ok) {
            // The second argument of LoadText names the source in messages, followed by the line
            // number.
            EXPECT_NE(s.runner->error().find("keys.txt:1"), std::string::npos) << s.runner->error();
        }
    }
}

TEST(ScriptKeys, KeyGoesDownAndUpInOneFrameWithoutStayingHeld) {
    Screen s;
    // The wait adds frames after the key, in which a key left down would show up as "held"
    // entries.
    s.Go("key escape\nwait 0.3\n");
    // Exactly two entries also rules out any "held" one. ASSERT is needed because the lines below
    // index into the list.
    ASSERT_EQ(s.seen.size(), 2u);
    // Both edges in the same frame, never held across frames.
    EXPECT_EQ(s.seen[0].substr(s.seen[0].find(' ')), " down");
    EXPECT_EQ(s.seen[1].substr(s.seen[1].find(' ')), " up");
    // The text before the space is the frame number: "1 down" and "1 up" both give "1".
    EXPECT_EQ(s.seen[0].substr(0, s.seen[0].find(' ')), s.seen[1].substr(0, s.seen[1].find(' ')));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST(ScriptKeys, KeyOfAControlKeyClicksItsControlOnce) {
    Screen s;
    s.Go("key b\n");  // B presses "ButtonBoost"
    // One command has to produce a full press and release on the button, and no second click.
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(s.runner->exitCode(), 0);
}

// The wait ends as soon as the button can be tapped, not when its time limit is up. If the limit
// comes first the run fails and names the object in the way.
TEST(ScriptWaitFor, WaitsUntilTheCoverGoesOrFailsNamingIt) {
    struct Case {
        const char* script;
        int exitCode;
    };
    // The cover over the button goes after 1 s.
    const Case cases[] = {{"wait-for ButtonBoost 3\ntap ButtonBoost\n", 0},
                          {"wait-for ButtonBoost 0.5\n", 1}};
    for (const Case& c : cases) {
        Screen s;
        // Made after the button on the same canvas, so it lies on top, and at 500x500 it hides the
        // 300x120 button entirely.
        Image* cover =
            ui::MakeImage(s.canvas->transform(), "Cover", Color::black(), ui::kCenter, {}, {500, 500});
        cover->raycastTarget = true;
        // Held as a Ref so that the delayed call can test whether the object still exists.
        Ref<GameObject> coverObject = cover->gameObject();
        // One second is ten frames. That is within the 3 s limit of the first script but after the
        // 0.5 s limit of the second.
        s.button->Invoke(
            [coverObject] {
                if (coverObject) coverObject->SetActive(false);
            },
            1.0f);
        s.Go(c.script);
        EXPECT_EQ(s.runner->exitCode(), c.exitCode) << c.script;
        if (c.exitCode == 0) {
            EXPECT_EQ(s.clicks, 1);
        } else {
            EXPECT_NE(s.runner->error().find("covered by 'Cover'"), std::string::npos) << s.runner->error();
        }
    }
}

TEST(ScriptExpectAbsent, PassesForMissingOrHiddenObjectsOnly) {
    struct Case {
        const char* name;
        bool hide;
        int exitCode;
    };
    // The last two cases use the same name and differ only in visibility, so it is the active
    // state that decides, not whether the object exists.
    const Case cases[] = {{"Nothing", false, 0}, {"ButtonBoost", true, 0}, {"ButtonBoost", false, 1}};
    for (const Case& c : cases) {
        Screen s;
        if (c.hide) s.button->gameObject()->SetActive(false);
        s.Go(std::string("expect-absent ") + c.name + "\n");
        EXPECT_EQ(s.runner->exitCode(), c.exitCode) << c.name << " hidden " << c.hide;
    }
}

}  // namespace
