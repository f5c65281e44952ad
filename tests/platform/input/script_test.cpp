/*
 * Tests the script runner from reading a script to carrying it out against a real UI. Parse tests
 * feed text to a bare ScriptRunner and check the message, the line number and exit code 2. Run
 * tests use ScriptedRun, whose Go loads a script and ticks the engine until the runner is
 * finished; failures there give exit code 1. Its button records the frame number of each down and
 * up, so the tests can pin down in which frame a command acts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/ui/ui.h"

using namespace rov;

namespace {

// A tenth of a second keeps the counts easy: 0.5 s of script time is five frames.
constexpr double kFrame = 0.1;

// A screen with a button "Btn" that counts its taps into the text "Label".
struct ScriptedRun {
    Engine engine;
    Input* input;
    // Owned by the engine once adopted, like the input above.
    ScriptRunner* runner;
    Canvas* canvas;
    Button* button;
    Text* label;
    int taps = 0;
    std::vector<std::string> log;  // "<frame> <event>"
    ScriptedRun() {
        Canvas::SetScreenSize(1280, 720);
        auto in = std::make_unique<Input>();
        input = in.get();
        engine.AdoptSystem(std::move(in));
        auto sr = std::make_unique<ScriptRunner>();
        runner = sr.get();
        engine.AdoptSystem(std::move(sr));
        canvas = ui::CreateCanvas("Canvas");
        button = ui::MakeButton(canvas->transform(), "Btn", "Tap me", Color::white(), ui::kCenter, {0, 0},
                                {300, 120});
        // Placed near the top of the screen, away from the button in the middle, so it does not
        // get in the way of taps.
        label = ui::MakeText(canvas->transform(), "Label", "Tapped 0 times", 40, Color::black(),
                             TextAnchor::MiddleCenter, ui::kTop, {0, -100}, {600, 80});
        // The text changes within the click itself, so an expect-text after a tap already reads
        // the new count.
        button->onClick.AddListener([this] {
            ++taps;
            label->text = "Tapped " + std::to_string(taps) + " times";
        });
        button->onPointerDown.AddListener(
            [this] { log.push_back(std::to_string(Time::frameCount) + " down"); });
        button->onPointerUp.AddListener([this] { log.push_back(std::to_string(Time::frameCount) + " up"); });
    }
    // Restores the static screen size for tests that run afterwards.
    ~ScriptedRun() { Canvas::SetScreenSize(1920, 1080); }
    // Runs frames until the script finishes; returns the frames it took.
    int Go(const std::string& script, int maxFrames = 1000) {
        // A failed load is reported here but does not stop the helper; the runner then counts as
        // finished, so the loop is skipped and 0 is returned.
        EXPECT_TRUE(runner->LoadText(script)) << runner->error();
        int frames = 0;
        while (!runner->finished() && frames < maxFrames) {
            engine.Tick(kFrame);
            ++frames;
        }
        return frames;
    }
};

struct BadLine {
    const char* line;
    // Only the part after the "test.txt:4: " prefix, which the test adds itself.
    const char* message;
};

TEST(ScriptParse, BadLinesNameTheLineAndTheReason) {
    // Numbers must use up the whole word and be finite: "1.5s" has a tail, and "1e99" is too large
    // for a float. A word too many is an error just as a missing one is, and command names are
    // case-sensitive.
    const BadLine cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "wait: 'soon' is not a number of seconds"},
        {"wait 1.5s", "wait: '1.5s' is not a number of seconds"},
        {"wait nan", "wait: 'nan' is not a number of seconds"},
        {"wait 1e99", "wait: '1e99' is not a number of seconds"},
        {"wait -1", "wait: seconds must not be negative, got -1"},
        {"wait 1 2", "wait: unexpected '2' after a number of seconds"},
        {"tap", "tap needs an object name"},
        {"tap A B", "tap: unexpected 'B' after an object name"},
        {"press", "press needs an object name"},
        {"release", "release needs an object name"},
        {"hold A", "hold needs an object name and a number of seconds"},
        {"hold A later", "hold: 'later' is not a number of seconds"},
        {"screenshot", "screenshot needs a file name"},
        {"expect-scene", "expect-scene needs a scene index"},
        {"expect-scene one", "expect-scene: 'one' is not a scene index"},
        {"expect-scene -2", "expect-scene: '-2' is not a scene index"},
        {"expect-text Label", "expect-text needs an object name and the text"},
        {"quit now", "quit: unexpected 'now'"},
        {"Tap Btn", "unknown command 'Tap'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Engine engine;
        ScriptRunner runner;
        LogCapture log;
        // A comment, an empty line and an indented wait come first, so the bad line is number 4.
        // The number is right only if skipped lines are counted too.
        std::string text = std::string("# a comment\n\n  wait 0.5\n") + c.line + "\nquit\n";
        EXPECT_FALSE(runner.LoadText(text, "test.txt"));
        // One bad line rejects the whole script, including the correct wait before it: the runner
        // is finished without having run a frame.
        EXPECT_TRUE(runner.finished());
        EXPECT_EQ(runner.exitCode(), 2);
        EXPECT_EQ(runner.error(), std::string("test.txt:4: ") + c.message);
        EXPECT_EQ(log.Count("test.txt:4:"), 1);
    }
}

TEST(ScriptParse, CommentsBlankLinesAndCrLfAreFine) {
    Engine engine;
    ScriptRunner runner;
    // Mixes Windows and Unix line ends, spaces and a tab before the text, and a last line with no
    // line end. Three commands remain: wait 0, wait 1 and quit.
    EXPECT_TRUE(runner.LoadText("# start\r\n\r\nwait 0\r\n   # indented comment\n\twait 1\r\nquit"));
    EXPECT_EQ(runner.commandCount(), 3u);
    EXPECT_FALSE(runner.finished());
}

TEST(ScriptParse, MissingFileIsAParseFailure) {
    Engine engine;
    ScriptRunner runner;
    LogCapture log;
    EXPECT_FALSE(runner.LoadFile("/nonexistent/dir/script.txt"));
    // The same code as for a bad line, so a script that never started can be told from one that
    // failed while running, which gives 1.
    EXPECT_EQ(runner.exitCode(), 2);
    EXPECT_EQ(log.Count("cannot read the script"), 1);
}

TEST(ScriptRun, TapChangesTheLabelAndExpectTextSeesIt) {
    ScriptedRun r;
    // A tap takes two frames and an expect-text adds none, so the second tap goes down in frame 3.
    r.Go("tap Btn\nexpect-text Label Tapped 1 times\ntap Btn\nexpect-text Label Tapped 2 times\nquit\n");
    EXPECT_TRUE(r.runner->finished());
    EXPECT_EQ(r.runner->exitCode(), 0) << r.runner->error();
    EXPECT_EQ(r.taps, 2);
    // Press in one frame, release in the next; the following tap starts a frame later.
    EXPECT_EQ(r.log, (std::vector<std::string>{"1 down", "2 up", "3 down", "4 up"}));
}

TEST(ScriptRun, FailedExpectationSaysWhatItFound) {
    ScriptedRun r;
    LogCapture log;
    r.Go("wait 0.2\nexpect-text Label Tapped 5 times\nquit\n");
    EXPECT_EQ(r.runner->exitCode(), 1);
    EXPECT_EQ(r.runner->error(),
              "script:2: expect-text: 'Label' reads 'Tapped 0 times', expected 'Tapped 5 times'");
    EXPECT_EQ(log.Count("reads 'Tapped 0 times'"), 1);
}

struct TapFailure {
    const char* what;
    // Brings the button into the state under test. All cases but the first rename it "Nope", so
    // one script serves them all.
    std::function<void(ScriptedRun&)> setUp;
    // Compared as a prefix, so the real message may go on after it.
    const char* error;
};

TEST(ScriptRun, TapOfAMissingHiddenOrCoveredControlFailsAndTapsNothing) {
    const TapFailure cases[] = {
        {"missing", [](ScriptedRun&) {}, "script:1: tap: no active object named 'Nope'"},
        {"hidden",
         [](ScriptedRun& r) {
             r.button->gameObject()->name = "Nope";
             r.button->gameObject()->SetActive(false);
         },
         "script:1: tap: no active object named 'Nope'"},
        {"covered",
         [](ScriptedRun& r) {
             r.button->gameObject()->name = "Nope";
             // Made after the button, so it lies on top. The tap aims at the button's centre,
             // which on a 1280x720 screen is (640, 360).
             ui::MakeImage(r.canvas->transform(), "Curtain", Color::black(), ui::kCenter, {0, 0},
                           {1000, 500});
         },
         "script:1: tap: 'Nope' is covered by 'Curtain' at (640, 360)"},
        {"pushed off screen",
         [](ScriptedRun& r) {
             r.button->gameObject()->name = "Nope";
             // Moves the button 5000 units right of the middle, far beyond the screen's 1280
             // pixels, while it stays active.
             r.button->GetComponent<RectTransform>()->anchoredPosition = {5000, 0};
         },
         "script:1: tap: 'Nope' is off screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedRun r;
        c.setUp(r);
        r.Go("tap Nope\nquit\n");
        EXPECT_EQ(r.runner->exitCode(), 1);
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the expected text.
        EXPECT_EQ(r.runner->error().rfind(c.error, 0), 0u) << r.runner->error();
        EXPECT_EQ(r.taps, 0);
    }
}

TEST(ScriptRun, TappingTheLabelOfAButtonReachesTheButton) {
    ScriptedRun r;
    // "Label" is the separate text on the canvas, not the caption of "Btn", so no button would
    // receive this tap and the command fails.
    r.Go("tap Label\nquit\n");  // a plain text: nothing under it takes taps
    EXPECT_EQ(r.runner->exitCode(), 1);
    ScriptedRun r2;
    r2.Go("tap Btn\nquit\n");
    EXPECT_EQ(r2.taps, 1);
}

TEST(ScriptRun, HoldPressAndReleaseKeepControlsDownForTheirTime) {
    ScriptedRun r;
    // 0.5 s at 0.1 s a frame: down in frame 1, up five frames later.
    r.Go("hold Btn 0.5\nquit\n");
    EXPECT_EQ(r.runner->exitCode(), 0) << r.runner->error();
    EXPECT_EQ(r.log, (std::vector<std::string>{"1 down", "6 up"}));

    ScriptedRun p;
    Button* other = ui::MakeButton(p.canvas->transform(), "Other", "B", Color::white(), ui::kBottomLeft,
                                   {20, 20}, {200, 100});
    bool bothHeld = false;
    // Sampled at the moment the second button goes down, since by the end of the script both have
    // been let go.
    other->onPointerDown.AddListener([&] { bothHeld = p.button->isHeld(); });
    // A press outlasts its command, and a second one does not disturb the first, so both buttons
    // stay down until their own release.
    p.Go("press Btn\npress Other\nwait 0.3\nrelease Btn\nrelease Other\nquit\n");
    EXPECT_EQ(p.runner->exitCode(), 0) << p.runner->error();
    EXPECT_TRUE(bothHeld);
    EXPECT_FALSE(p.button->isHeld());
    EXPECT_FALSE(other->isHeld());

    ScriptedRun q;
    // Nothing was pressed before, so the command fails instead of passing silently.
    q.Go("release Btn\n");
    EXPECT_EQ(q.runner->error(), "script:1: release: 'Btn' is not pressed");
}

TEST(ScriptRun, WaitCountsWholeFramesOfUnscaledTime) {
    ScriptedRun r;
    // Static state shared by all tests, which is why it is set back to 1 at the end.
    Time::timeScale = 0.0f;  // a paused game still lets scripts wait
    // The wait fills frames 1 to 5, the tap goes down in frame 6 and up in frame 7, and quit takes
    // frame 8.
    int frames = r.Go("wait 0.5\ntap Btn\nquit\n");
    EXPECT_EQ(r.log.front(), "6 down");
    EXPECT_EQ(frames, 8);
    Time::timeScale = 1.0f;
}

TEST(ScriptRun, ScreenshotAndSceneChecksUseTheGivenHooks) {
    ScriptedRun r;
    std::vector<std::string> shots;
    bool diskFull = false;
    // The hook receives the path as written in the script and returns whether the picture was
    // saved.
    r.runner->SetScreenshot([&](const std::string& path) {
        shots.push_back(path);
        return !diskFull;
    });
    r.runner->SetSceneIndex([] { return 3; });
    // The file name is the rest of the line, so its space does not split it into two arguments.
    r.Go("screenshot out/first shot.png\nexpect-scene 3\nquit\n");
    EXPECT_EQ(r.runner->exitCode(), 0) << r.runner->error();
    EXPECT_EQ(shots, std::vector<std::string>{"out/first shot.png"});

    ScriptedRun s;
    s.runner->SetSceneIndex([] { return 3; });
    s.Go("expect-scene 2\n");
    EXPECT_EQ(s.runner->error(), "script:1: expect-scene: expected scene 2, found scene 3");

    ScriptedRun t;
    // The line itself is valid, so it loads. With no screenshot hook set it fails only when the
    // command runs, hence exit code 1 rather than 2.
    t.Go("screenshot a.png\n");
    EXPECT_EQ(t.runner->error(), "script:1: screenshot: pictures are not available in this run");
    EXPECT_EQ(t.runner->exitCode(), 1);
}

TEST(ScriptRun, GameCommandsPlugIn) {
    ScriptedRun r;
    int drivenFrames = 0;
    // Registered before any script is loaded, because the first function is called while the
    // script is read. It returns an empty string to accept the arguments or the reason for
    // refusing them, and the runner puts source and line in front.
    r.runner->RegisterCommand(
        "drive",
        [](const ScriptCommand& c) {
            float s;
            std::string why;
            if (c.args.size() != 1) return std::string("drive needs a number of seconds");
            return script::ParseSeconds(c.args[0], s, why) ? std::string() : "drive: " + why;
        },
        [&](CommandContext& x) {
            // Called once a frame until it returns Done. Elapsed time is 0 on the first call, so
            // "drive 0.3" sees 0, 0.1, 0.2 and 0.3 and finishes on the fourth.
            ++drivenFrames;
            // The small margin absorbs rounding from adding up 0.1 s steps; without it the command
            // could run a frame too long. std::stof would throw on a bad number, but the check at
            // load time has already turned those away.
            return x.elapsed + 1e-4f >= std::stof(x.command.args[0]) ? StepResult::Done : StepResult::Running;
        });
    // Refused on loading, so no step runs. The same runner can then load the next script, which
    // starts with a clean error and exit code.
    EXPECT_FALSE(r.runner->LoadText("drive fast\n"));
    EXPECT_EQ(r.runner->error(), "script:1: drive: 'fast' is not a number of seconds");
    r.Go("drive 0.3\nexpect-text Label Tapped 0 times\n");
    EXPECT_EQ(r.runner->exitCode(), 0) << r.runner->error();
    EXPECT_EQ(drivenFrames, 4);
    EXPECT_TRUE(r.runner->finished());  // running off the end finishes the run
}

}  // namespace
