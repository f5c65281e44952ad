/*
 * Checks that a sound's play state follows a clock advanced by engine frames, and that the OpenAL
 * source, called a voice here, only mirrors that state. The parameterised tests run the same steps
 * with a null output, a silent device and no device at all, and expect the same isPlaying, time
 * and one-shot counts from each. AL queries are made only where a voice exists, since the other
 * modes report voice 0. Further tests cover opening the device, the master volume, the limited
 * voice pool, and closing or replacing the device while sounds or clips live on.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace rov;

namespace {

// Tests count in frames of this length. A 0.5 s clip is exactly 30 frames, so checks sit at 29 and
// 31 to stay clear of rounding at the boundary.
constexpr double kFrame = 1.0 / 60.0;

// A clip of the given length of a quiet 440 Hz tone.
AudioClipPtr MakeClip(double seconds, const std::string& name = "tone") {
    return synth::ToClip(synth::Tone(synth::Wave::Sine, 440.0f, static_cast<float>(seconds)), name);
}

// Only NullDriver yields real voices. The other two differ in whether a device object exists at
// all, which exercises both ways a source can find itself without output.
enum class Mode { NullDriver, SilentFlag, NoDevice };

// The result becomes the suffix of each generated test name, so it has to be unique per mode and
// made of characters googletest accepts there.
std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    switch (info.param) {
        case Mode::NullDriver:
            return "NullDriver";
        case Mode::SilentFlag:
            return "SilentFlag";
        case Mode::NoDevice:
            return "NoDevice";
    }
    return "?";
}

// An engine and, depending on the mode, an output device: the null driver (sources really play,
// nothing is heard), a device told not to open (headless), or none at all.
class AudioFixture {
  public:
    // With NoDevice the optional stays empty and nothing is registered. Otherwise the engine is
    // handed a pointer into the optional, so the device must not be emplaced again afterwards.
    // maxSources limits the voices, which the pool test sets to 3.
    explicit AudioFixture(Mode mode, int maxSources = 64) : mode_(mode) {
        if (mode != Mode::NoDevice) {
            AudioDevice::Options o;
            o.open = mode == Mode::NullDriver;
            o.nullDriver = true;
            o.maxSources = maxSources;
            device_.emplace(o);
            engine_.AddSystem(&*device_);
        }
    }
    // The master volume is static and would carry over into the next test, so it is put back to
    // full.
    ~AudioFixture() { AudioDevice::SetMasterVolume(1.0f); }

    // Guards the AL checks: false both without a device and with one that did not open.
    bool audible() const { return device_ && !device_->silent(); }
    // Reads 0 without a device, so one expectation can serve all three modes.
    int inUse() const { return device_ ? device_->sourcesInUse() : 0; }
    AudioDevice* device() { return device_ ? &*device_ : nullptr; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
    }
    // The object is already active when the component is added, so the clip arrives after the
    // source woke up. Nothing plays until a test calls Play.
    AudioSource* NewSource(AudioClipPtr clip, bool loop = false, const std::string& name = "speaker") {
        auto* go = GameObject::Create(name);
        auto* s = go->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }

  private:
    Mode mode_;
    // The device outlives the engine so objects torn down with the engine can still give back voices.
    std::optional<AudioDevice> device_;
    Engine engine_;
};

// The value starts at 0 because a failed query leaves it untouched; otherwise the check would read
// an uninitialised number.
ALint AlInt(unsigned id, ALenum what) {
    ALint v = 0;
    alGetSourcei(id, what, &v);
    return v;
}
float AlFloat(unsigned id, ALenum what) {
    ALfloat v = 0;
    alGetSourcef(id, what, &v);
    return v;
}

class SourceState : public testing::TestWithParam<Mode> {};

TEST(AudioDeviceTest, NullDriverOpens) {
    AudioFixture f(Mode::NullDriver);
    ASSERT_TRUE(f.audible()) << "the null output should open with ALSOFT_DRIVERS=null";
    EXPECT_EQ(AudioDevice::Current(), f.device());
}

TEST(AudioDeviceTest, SilentFlagLogsNothingAndOpensNothing) {
    // Captures before the fixture is built, so anything logged while the device is constructed
    // would be counted.
    LogCapture logs;
    AudioFixture f(Mode::SilentFlag);
    EXPECT_TRUE(f.device()->silent());
    EXPECT_EQ(logs.lines().size(), 0u);
}

TEST(AudioDeviceTest, MissingOutputDeviceLogsOnceAndRunsSilent) {
    LogCapture logs;
    Engine engine;
    AudioDevice::Options o;
    o.deviceName = "no such output device";
    AudioDevice device(o);
    EXPECT_TRUE(device.silent());
    EXPECT_EQ(logs.Count("no output device"), 1);
    auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
    s->SetClip(MakeClip(0.5));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 0 stands for having no voice: the source counts as playing although no output backs it.
    EXPECT_EQ(s->nativeSource(), 0u);
}

TEST(AudioDeviceTest, SecondDeviceStaysSilentAndLeavesTheFirstAlone) {
    AudioFixture f(Mode::NullDriver);
    // Starts after the first device is up, so the count covers the second one alone.
    LogCapture logs;
    {
        // The inner scope destroys the second device early. The checks after it show that its
        // destructor neither clears Current() nor closes the first device.
        AudioDevice second;
        EXPECT_TRUE(second.silent());
        EXPECT_EQ(AudioDevice::Current(), f.device());
    }
    EXPECT_EQ(logs.Count("second audio device"), 1);
    EXPECT_EQ(AudioDevice::Current(), f.device());
    EXPECT_FALSE(f.device()->silent());
}

TEST(AudioDeviceTest, MasterVolumeIsTheListenerGain) {
    AudioFixture f(Mode::NullDriver);
    ASSERT_TRUE(f.audible());
    // Volumes are clamped to 0..1, so 2.0 becomes 1.0 and -1.0 becomes 0.0. The last case leaves
    // 0.75 in place, which the NaN check below expects to find unchanged.
    struct Case {
        float set, expect;
    } cases[] = {{0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.75f, 0.75f}};
    for (auto c : cases) {
        AudioDevice::SetMasterVolume(c.set);
        // Starts at -1, which no case expects, so a query that wrote nothing would fail the
        // comparison.
        ALfloat g = -1;
        alGetListenerf(AL_GAIN, &g);
        EXPECT_FLOAT_EQ(AudioDevice::masterVolume(), c.expect) << c.set;
        EXPECT_FLOAT_EQ(g, c.expect) << c.set;
    }
    LogCapture logs;
    AudioDevice::SetMasterVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(AudioDevice::masterVolume(), 0.75f);
    EXPECT_EQ(logs.Count("master volume"), 1);
}

// The end is found by the clock, since two of the modes have no mixer to report it. Once it is
// reached, the time returns to 0 and the voice goes back to the pool.
TEST_P(SourceState, NonLoopingClipEndsAfterItsLength) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    if (f.audible()) {
        ASSERT_NE(s->nativeSource(), 0u);
        EXPECT_EQ(AlInt(s->nativeSource(), AL_SOURCE_STATE), AL_PLAYING);
        EXPECT_EQ(AlInt(s->nativeSource(), AL_LOOPING), AL_FALSE);
        EXPECT_NE(AlInt(s->nativeSource(), AL_BUFFER), 0);
    }
    f.Frames(29);  // 0.483 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29 * kFrame, 1e-4);
    f.Frames(2);  // 0.517 s
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(s->nativeSource(), 0u);
    EXPECT_EQ(f.inUse(), 0);
}

TEST_P(SourceState, PitchChangesApplyFromThatMomentOn) {
    // Each frame advances the clip by pitch frames, and the clip ends at 30. At double speed 14
    // frames give 28, still playing, while 16 give 32, ended. The glide gives 12 + 5 * 3 = 27,
    // then with two more frames 12 + 7 * 3 = 33. Pitch 0 adds nothing, so the time stays at 6
    // frames.
    struct Case {
        const char* what;
        std::vector<std::pair<float, int>> steps;  // pitch, frames at it
        bool playing;
        double time;
    } cases[] = {
        {"double speed halves the length", {{2.0f, 14}}, true, 28 * kFrame},
        {"double speed ends by 0.27 s", {{2.0f, 16}}, false, 0},
        {"half speed is still going at 0.9 s", {{0.5f, 54}}, true, 27 * kFrame},
        {"glide: 0.2 s at 1 then 3x", {{1.0f, 12}, {3.0f, 5}}, true, 12 * kFrame + 15 * kFrame},
        {"glide runs out after the rest at 3x", {{1.0f, 12}, {3.0f, 7}}, false, 0},
        {"pitch 0 holds the sound", {{1.0f, 6}, {0.0f, 120}}, true, 6 * kFrame},
    };
    for (const auto& c : cases) {
        AudioFixture f(GetParam());
        auto* s = f.NewSource(MakeClip(0.5));
        s->SetPitch(c.steps.front().first);
        s->Play();
        for (auto [pitch, frames] : c.steps) {
            s->SetPitch(pitch);
            EXPECT_FLOAT_EQ(s->pitch(), pitch) << c.what;
            if (f.audible() && s->nativeSource()) {
                // The mixer gets at least 0.001, so a held sound keeps a small positive pitch
                // there while pitch() still reads 0.
                EXPECT_NEAR(AlFloat(s->nativeSource(), AL_PITCH), std::max(pitch, 1e-3f), 1e-6) << c.what;
            }
            f.Frames(frames);
        }
        EXPECT_EQ(s->isPlaying(), c.playing) << c.what;
        EXPECT_NEAR(s->time(), c.time, 1e-4) << c.what;
    }
}

TEST_P(SourceState, PitchIsReadBackAsSetEvenBeyondWhatIsHeard) {
    // A pitch glide compares the read-back pitch with its target; clamping it would never arrive.
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5), true);
    s->Play();
    s->SetPitch(12.0f);
    EXPECT_FLOAT_EQ(s->pitch(), 12.0f);
    LogCapture logs;
    // NaN is refused with one log line and the earlier 12 stays.
    s->SetPitch(std::nanf(""));
    EXPECT_FLOAT_EQ(s->pitch(), 12.0f);
    EXPECT_EQ(logs.Count("pitch"), 1);
    if (f.audible()) {
        // Only the mixer's copy is capped, at 8.
        EXPECT_FLOAT_EQ(AlFloat(s->nativeSource(), AL_PITCH), 8.0f);
    }
}

TEST_P(SourceState, LoopKeepsPlayingAndWraps) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5), true);
    s->Play();
    if (f.audible()) {
        EXPECT_EQ(AlInt(s->nativeSource(), AL_LOOPING), AL_TRUE);
    }
    f.Frames(100);  // 1.667 s: three and a third times round
    EXPECT_TRUE(s->isPlaying());
    // Three full passes of 0.5 s are taken off, leaving about 0.167 s into the fourth.
    EXPECT_NEAR(s->time(), 100 * kFrame - 1.5, 1e-3);
    // Turning the loop off lets it run out at the end of the current pass.
    s->SetLoop(false);
    f.Frames(19);  // 1.983 s
    EXPECT_TRUE(s->isPlaying());
    // 121 frames in all make 2.017 s, just past the end of the fourth pass at 2.0 s.
    f.Frames(2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(SourceState, StopPauseAndUnPause) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5));
    s->Play();
    f.Frames(6);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    if (f.audible()) {
        EXPECT_EQ(AlInt(s->nativeSource(), AL_SOURCE_STATE), AL_PAUSED);
    }
    f.Frames(120);  // paused time does not count
    EXPECT_NEAR(s->time(), 6 * kFrame, 1e-4);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    if (f.audible()) {
        EXPECT_EQ(AlInt(s->nativeSource(), AL_SOURCE_STATE), AL_PLAYING);
    }
    // 6 frames before the pause and 20 after make 26; the 120 paused frames are left out.
    f.Frames(20);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 26 * kFrame, 1e-4);
    f.Frames(5);  // 31 frames of play in all
    EXPECT_FALSE(s->isPlaying());

    s->Play();
    f.Frames(3);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_EQ(f.inUse(), 0);
    // Play restarts from the beginning.
    s->Play();
    f.Frames(3);
    s->Play();
    EXPECT_NEAR(s->time(), 0.0, 1e-6);
    // Playing again while already playing must not take a second voice.
    EXPECT_EQ(f.inUse(), f.audible() ? 1 : 0);
}

TEST_P(SourceState, SetTimeSeeksWithinTheClip) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5));
    s->Play();
    s->SetTime(0.4f);
    EXPECT_NEAR(s->time(), 0.4, 1e-6);
    // 0.4 s plus 5 frames is 0.483 s; two more reach 0.517 s, past the end.
    f.Frames(5);  // 0.483
    EXPECT_TRUE(s->isPlaying());
    f.Frames(2);  // past the end
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    // A seek beyond the clip stays inside it, so the position remains valid.
    s->SetTime(7.0f);  // clamped just short of the end
    EXPECT_LT(s->time(), 0.5f);
    EXPECT_GT(s->time(), 0.499f);
}

TEST_P(SourceState, OneShotsOverlapWithoutStoppingTheClip) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(1.0), true);
    // 0.09 s is 5.4 frames, so a blip is still running after 5 frames and over after 6.
    auto blip = MakeClip(0.09, "blip");
    s->Play();
    f.Frames(3);
    s->PlayOneShot(blip);
    s->PlayOneShot(blip, 0.5f);
    f.Frames(1);
    s->PlayOneShot(blip);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 4 * kFrame, 1e-4);
    EXPECT_EQ(s->oneShotsPlaying(), 3);
    // One voice for the looping clip and one for each of the three blips.
    EXPECT_EQ(f.inUse(), f.audible() ? 4 : 0);
    f.Frames(5);  // the first two (0.09 s) are over, the third is not
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    f.Frames(1);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(f.inUse(), f.audible() ? 1 : 0);
}

TEST_P(SourceState, OneShotsAreBoundedPerSource) {
    AudioFixture f(GetParam());
    // One-shots bring their own clip, so the source needs none.
    auto* s = f.NewSource(nullptr);
    auto blip = MakeClip(1.0, "blip");
    // Asks for five more than the limit; neither the count nor the voices in use may go beyond it.
    for (int i = 0; i < AudioSource::kMaxOneShots + 5; ++i) s->PlayOneShot(blip);
    EXPECT_EQ(s->oneShotsPlaying(), AudioSource::kMaxOneShots);
    EXPECT_EQ(f.inUse(), f.audible() ? AudioSource::kMaxOneShots : 0);
    // Stop ends the one-shots as well as the clip.
    s->Stop();
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(f.inUse(), 0);
}

TEST_P(SourceState, DestroyingTheObjectFreesItsVoices) {
    AudioFixture f(GetParam());
    auto* a = f.NewSource(MakeClip(1.0), true, "a");
    auto* b = f.NewSource(MakeClip(1.0), true, "b");
    a->Play();
    a->PlayOneShot(MakeClip(1.0));
    b->Play();
    // Two looping clips and one one-shot.
    EXPECT_EQ(f.inUse(), f.audible() ? 3 : 0);
    Destroy(a->gameObject());
    // The count is taken after a frame has run, giving the destruction time to take effect. The
    // pointer a is not used again from here on.
    f.Frames(1);
    EXPECT_EQ(f.inUse(), f.audible() ? 1 : 0);
    EXPECT_TRUE(b->isPlaying());
    Destroy(b);  // the component alone
    f.Frames(1);
    EXPECT_EQ(f.inUse(), 0);
}

TEST_P(SourceState, EnableStartsPlayOnAwakeAndDisableStops) {
    AudioFixture f(GetParam());
    auto* go = GameObject::Create("speaker");
    // Inactive first, so the clip is in place before the source wakes. playOnAwake is not set
    // here, so the test relies on it being on by default.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(MakeClip(0.5));
    EXPECT_FALSE(s->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(f.inUse(), 0);
    {
        LogCapture logs;
        s->Play();  // refused on an inactive object
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(logs.Count("cannot play"), 1);
    }
    go->SetActive(true);
    // Cleared only after activation has started the sound. Disabling then stops it, and enabling
    // it again must not restart it.
    s->playOnAwake = false;
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(SourceState, ClipChangesAndEmptyClips) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(1.0), true);
    s->Play();
    s->SetClip(MakeClip(0.3));  // another clip stops the old one
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->SetClip(s->clip());  // the same clip keeps playing
    EXPECT_TRUE(s->isPlaying());
    // A clip without samples is treated like no clip: Play leaves the source stopped and takes no
    // voice.
    s->SetClip(synth::ToClip(synth::Signal{}, "empty"));
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetClip(nullptr);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(f.inUse(), 0);
}

TEST_P(SourceState, ClockIsUnscaled) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5));
    s->Play();
    Time::timeScale = 0.0f;  // a paused game still finishes its sounds
    f.Frames(31);
    // Time scale is static, so it is restored before later tests run.
    Time::timeScale = 1.0f;
    EXPECT_FALSE(s->isPlaying());
}

TEST_P(SourceState, InstantiateCopiesSettingsNotPlayback) {
    AudioFixture f(GetParam());
    auto* s = f.NewSource(MakeClip(0.5), true);
    // The flag is copied too, which keeps the first copy quiet when it wakes. Setting it on that
    // copy makes the next one start by itself.
    s->playOnAwake = false;
    s->SetVolume(0.4f);
    s->SetPitch(1.5f);
    s->SetMute(true);
    s->Play();
    f.Frames(6);
    auto* copy = Instantiate(s->gameObject())->GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip(), s->clip());
    EXPECT_FLOAT_EQ(copy->volume(), 0.4f);
    EXPECT_FLOAT_EQ(copy->pitch(), 1.5f);
    EXPECT_TRUE(copy->loop());
    EXPECT_TRUE(copy->mute());
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->nativeSource(), 0u);
    copy->playOnAwake = true;
    auto* second = Instantiate(copy->gameObject())->GetComponent<AudioSource>();
    EXPECT_TRUE(second->isPlaying());  // wakes up enabled and plays from the start
    EXPECT_NEAR(second->time(), 0.0, 1e-6);
    EXPECT_TRUE(s->isPlaying());
}

// Runs every SourceState test once per mode.
INSTANTIATE_TEST_SUITE_P(Modes, SourceState,
                         testing::Values(Mode::NullDriver, Mode::SilentFlag, Mode::NoDevice), ModeName);

// What only a real mixer shows.
TEST(AudioSourceOutput, VolumeMuteAndOneShotScaleReachTheMixer) {
    AudioFixture f(Mode::NullDriver);
    ASSERT_TRUE(f.audible());
    auto* s = f.NewSource(MakeClip(1.0), true);
    s->SetVolume(0.5f);
    s->Play();
    unsigned id = s->nativeSource();
    EXPECT_FLOAT_EQ(AlFloat(id, AL_GAIN), 0.5f);
    s->SetMute(true);
    // Muting only sets the gain to 0; the voice and the clock carry on.
    EXPECT_FLOAT_EQ(AlFloat(id, AL_GAIN), 0.0f);
    EXPECT_TRUE(s->isPlaying());  // muted sounds keep running
    s->SetMute(false);
    s->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(s->volume(), 1.0f);
    EXPECT_FLOAT_EQ(AlFloat(id, AL_GAIN), 1.0f);
    s->SetVolume(0.8f);
    s->PlayOneShot(MakeClip(1.0), 0.5f);
    auto shots = s->oneShotNativeSources();
    ASSERT_EQ(shots.size(), 1u);
    unsigned other = shots[0];
    ASSERT_NE(other, id);
    EXPECT_EQ(AlInt(other, AL_SOURCE_STATE), AL_PLAYING);
    // A one-shot's gain is the source volume times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(AlFloat(other, AL_GAIN), 0.4f);
    s->SetVolume(0.2f);
    // The product follows later volume changes, here 0.2 * 0.5 = 0.1, so the scale has to be kept
    // for as long as the one-shot plays.
    EXPECT_FLOAT_EQ(AlFloat(other, AL_GAIN), 0.1f);
}

TEST(AudioSourceOutput, VoicePoolIsBoundedAndWaitingSoundsGetAVoiceLater) {
    LogCapture logs;
    // Three voices for five sources, so two have to wait.
    AudioFixture f(Mode::NullDriver, 3);
    ASSERT_TRUE(f.audible());
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 5; ++i) {
        sources.push_back(f.NewSource(MakeClip(i == 0 ? 0.1 : 2.0), true));
        // Replaces the loop setting from NewSource: only the first source, 0.1 s long, may run
        // out.
        sources.back()->SetLoop(i != 0);
        sources.back()->Play();
    }
    EXPECT_EQ(f.inUse(), 3);
    for (auto* s : sources) EXPECT_TRUE(s->isPlaying());  // silent ones still run
    // Two sources go without a voice, yet the message appears once.
    EXPECT_EQ(logs.Count("voices are busy"), 1);
    EXPECT_EQ(sources[3]->nativeSource(), 0u);
    // 8 frames are 0.133 s, past the first clip's 0.1 s.
    f.Frames(8);  // the short first one ends; a waiting one takes its voice
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_EQ(f.inUse(), 3);
    int voiced = 0;
    for (int i = 1; i < 5; ++i) voiced += sources[static_cast<size_t>(i)]->nativeSource() != 0;
    // Of the four remaining sources three have voices and one still waits; which one is left open.
    EXPECT_EQ(voiced, 3);
}

TEST(AudioSourceOutput, ClosingTheDeviceReleasesVoicesButKeepsState) {
    AudioFixture f(Mode::NullDriver);
    ASSERT_TRUE(f.audible());
    auto clip = MakeClip(0.5);
    auto* s = f.NewSource(clip);
    s->Play();
    s->PlayOneShot(clip);
    f.Frames(3);
    // Closing in mid-play takes the voices away, but the clock goes on: 3 frames before and 28
    // after make 31, enough to end both sounds.
    f.device()->Close();
    EXPECT_TRUE(f.device()->silent());
    EXPECT_EQ(f.inUse(), 0);
    EXPECT_EQ(s->nativeSource(), 0u);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    f.Frames(28);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
}

TEST(AudioSourceOutput, ClipsOutliveTheDeviceAndUploadToTheNextOne) {
    auto clip = MakeClip(0.5);
    // Each round builds and tears down its own device while the clip is shared. AL buffers belong
    // to their device, so the second round needs a fresh upload.
    for (int round = 0; round < 2; ++round) {
        AudioFixture f(Mode::NullDriver);
        ASSERT_TRUE(f.audible());
        auto* s = f.NewSource(clip);
        s->Play();
        ASSERT_NE(s->nativeSource(), 0u);
        ALint buffer = AlInt(s->nativeSource(), AL_BUFFER);
        ASSERT_NE(buffer, 0) << "round " << round;
        ALint size = 0;
        alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        // The buffer size is in bytes, two for each sample, so this shows the whole clip was
        // uploaded.
        EXPECT_EQ(size, static_cast<ALint>(clip->data().size() * 2)) << "round " << round;
    }
}

}  // namespace
