// The sound players: the effects and music switches, the pop player, the rotation calls, the
// long-lived music manager and the level's table.
#include <algorithm>

#include "driving/engine_sound_controller.h"
#include "hud_fixture.h"
#include "platform/audio/sound_bank.h"
#include "presentation/audio_manager.h"
#include "presentation/sound_tables.h"

using namespace rov;
using rov::testing::HudTest;

namespace {

// The tests build managers with Manager(), run frames, then compare what is playing with the
// stored switches. The "Volume" and "Music" keys read alike: 1 means off, while 0, 2 and a missing
// key all mean on.
class SoundTest : public HudTest {
  protected:
    // A scene-local manager holding the level's effects plus the theme.
    AudioManager* Manager() {
        // The object stays inactive until its tables are filled, so the manager never becomes
        // active with empty lists.
        GameObject* go = GameObject::Create("AudioManagerLevel");
        go->SetActive(false);
        auto* am = go->AddComponent<AudioManager>();
        am->sounds = sound_tables::LevelSounds();
        // The level's table has no theme entry, so the theme is added here; without it the music
        // checks would have nothing to play.
        am->sounds.push_back(sound_tables::MusicSounds()[0]);
        am->randomEventSounds = sound_tables::CowSounds();
        go->SetActive(true);
        return am;
    }
    static bool Playing(AudioManager* am, const std::string& name) { return am->IsPlaying(name); }
};

TEST_F(SoundTest, EachSwitchSilencesItsOwnKind) {
    struct Case {
        const char* what;
        int volume, music;  // -1: key missing
        bool effect, theme;
    };
    const Case cases[] = {
        {"fresh install", -1, -1, true, true},  {"effects off", 1, 0, false, true},
        {"music off", 0, 1, true, false},       {"both off", 1, 1, false, false},
        {"switched back on", 2, 2, true, true},
    };
    for (const Case& c : cases) {
        // Keys written by the row before would otherwise survive, and a row with -1 needs its key
        // to be really missing.
        Prefs::DeleteAll();
        if (c.volume >= 0) Prefs::SetInt("Volume", c.volume);
        if (c.music >= 0) Prefs::SetInt("Music", c.music);
        AudioManager* am = Manager();
        Frames(1);  // start: the theme unless music is off
        EXPECT_EQ(Playing(am, "Theme"), c.theme) << c.what;
        EXPECT_EQ(am->MusicOnOff, c.theme) << c.what;
        EXPECT_EQ(am->VolumeOnOff, c.effect) << c.what;
        // Play is called even when the switch is off, because Play itself has to refuse. In the
        // "effects off" row (1, 0) the coin stays silent while the theme plays.
        am->Play("CoinCollect");
        EXPECT_EQ(Playing(am, "CoinCollect"), c.effect) << c.what;
        am->Play("Theme");
        EXPECT_EQ(Playing(am, "Theme"), c.theme) << c.what;
        // The manager goes at once, so the next row starts with a single manager that reads its
        // own preferences.
        DestroyImmediate(am->gameObject());
    }
}

// The engine has its own controller and audio source outside the manager's table, yet ToggleVolume
// must reach it in both directions.
TEST_F(SoundTest, SwitchingEffectsOffStopsThemAndTheEngineOnRestartsTheEngine) {
    GameObject* car = GameObject::Create("Car");
    car->SetActive(false);
    auto* esc = car->AddComponent<EngineSoundController>();
    esc->engineSound = sound_tables::EngineSound();
    car->SetActive(true);
    esc->PlayEngine();
    AudioManager* am = Manager();
    Frames(1);
    am->Play("CarSkid");
    // Both sounds must be running before the switch, or the silence checked below would prove
    // nothing.
    ASSERT_TRUE(Playing(am, "CarSkid") && esc->source()->isPlaying());

    am->ToggleVolume();
    // Starting from on, the first toggle stores 1 and the second stores 2, so a full round leaves
    // 2 in the key and does not remove it.
    EXPECT_EQ(Prefs::GetInt("Volume"), 1);
    EXPECT_FALSE(am->VolumeOnOff);
    EXPECT_FALSE(Playing(am, "CarSkid"));
    EXPECT_FALSE(esc->source()->isPlaying());
    EXPECT_TRUE(Playing(am, "Theme")) << "music is not an effect";

    am->ToggleVolume();
    EXPECT_EQ(Prefs::GetInt("Volume"), 2);
    EXPECT_TRUE(am->VolumeOnOff);
    EXPECT_TRUE(esc->source()->isPlaying());
    EXPECT_FALSE(Playing(am, "CarSkid")) << "effects wait for their next play";
}

// No frame runs after either toggle, so ToggleMusic has to stop and start the theme itself and
// cannot leave that to a later update.
TEST_F(SoundTest, MusicSwitchStopsAndRestartsTheTheme) {
    AudioManager* am = Manager();
    Frames(1);
    am->ToggleMusic();
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_FALSE(Playing(am, "Theme"));
    am->ToggleMusic();
    EXPECT_EQ(Prefs::GetInt("Music"), 2);
    EXPECT_TRUE(Playing(am, "Theme"));
}

// Manager b is already running with effects on when a is toggled. It gets no call and no frame
// before Play, so it must pick up the change at that moment.
TEST_F(SoundTest, ASwitchMadeThroughOneManagerAppliesToAnother) {
    AudioManager* a = Manager();
    AudioManager* b = Manager();
    Frames(1);
    a->ToggleVolume();
    b->Play("Boost");
    EXPECT_FALSE(Playing(b, "Boost"));
}

TEST_F(SoundTest, RotationCallsGoRoundInOrder) {
    AudioManager* am = Manager();
    Frames(1);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        // The index is read before the call because the call moves the counter on. Four calls use
        // 0, 1, 2, 0 and leave the counter at 1.
        const int next = am->randomEventCoutner;
        am->PlayRandomCowSound();
        order.push_back(next);
        EXPECT_TRUE(am->randomEventSounds[static_cast<size_t>(next)].source->isPlaying());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    Prefs::SetInt("Volume", 1);
    // Entry 1 was played in the loop above, so it is stopped first; otherwise it could still be
    // sounding and hide whether the silent call started it. That call uses entry 1 and moves the
    // counter to 2.
    for (auto& s : am->randomEventSounds) s.source->Stop();
    am->PlayRandomCowSound();
    EXPECT_FALSE(am->randomEventSounds[1].source->isPlaying()) << "silent with effects off, still rotates";
    EXPECT_EQ(am->randomEventCoutner, 2);
}

TEST_F(SoundTest, PopsNeverOverlapAndEveryTimerEndsWithAStop) {
    AudioManager* am = Manager();
    Frames(1);
    // StartCoroutine runs the routine up to its first wait, which is why the pop is heard and
    // popsReady is false before any tick.
    am->StartCoroutine(am->PlayPopsForSeconds("CarPop", 0.5f));
    EXPECT_TRUE(Playing(am, "CarPop"));
    EXPECT_FALSE(am->popsReady);
    engine->Tick(0.2);
    // The pop is silenced by hand at 0.2 s so that a replay by the second call would show.
    am->Stop("CarPop");
    // A second one while the first runs: no replay, but its own timer still stops the sound.
    am->StartCoroutine(am->PlayPopsForSeconds("CarPop", 0.6f));
    EXPECT_FALSE(Playing(am, "CarPop"));
    // 0.2 s plus four ticks of 0.1 s is past the first timer's end at 0.5 s and before the
    // second's at 0.8 s. The flags are free again although the second timer is still running.
    for (int i = 0; i < 4; ++i) engine->Tick(0.1);  // 0.6 s: the first has ended
    EXPECT_TRUE(am->popsReady);
    EXPECT_FALSE(am->playingPOP);
    // This gives the second timer something to stop: started by hand at 0.6 s, the pop must be
    // silent by 0.9 s.
    am->Play("CarPop");
    for (int i = 0; i < 3; ++i) engine->Tick(0.1);  // the second ends at 0.8 s
    EXPECT_FALSE(Playing(am, "CarPop"));
}

// popsReady is false while a pop runs, so a name that is not in the table must not leave it that
// way.
TEST_F(SoundTest, UnknownNamesAreIgnored) {
    AudioManager* am = Manager();
    am->Play("NoSuchSound");
    am->Stop("NoSuchSound");
    am->StartCoroutine(am->PlayPopsForSeconds("NoSuchSound", 0.1f));
    Frames(10);
    EXPECT_TRUE(am->popsReady);
}

TEST_F(SoundTest, OneLongLivedMusicManagerAndLevelManagersNeverTakeItsPlace) {
    AudioManager* music = sound_tables::CreateMusicManager();
    Frames(1);
    EXPECT_EQ(AudioManager::instance.get(), music);
    EXPECT_TRUE(Playing(music, "Theme"));
    EXPECT_EQ(sound_tables::CreateMusicManager(), music);
    // A second long-lived manager made by hand removes itself and plays nothing.
    GameObject* go = GameObject::Create("AudioManager2");
    go->SetActive(false);
    // A Ref is held because the component removes itself during the frame, and a raw pointer could
    // not be tested after that.
    Ref<AudioManager> second = go->AddComponent<AudioManager>();
    second->destroyable = false;
    second->sounds = sound_tables::MusicSounds();
    go->SetActive(true);
    Frames(1);
    EXPECT_FALSE(second);  // the handle reads as null once the copy has removed itself
    AudioManager* level = sound_tables::CreateLevelAudioManager();
    Frames(1);
    EXPECT_EQ(AudioManager::instance.get(), music);
    EXPECT_EQ(level->gameObject()->name, "AudioManagerLevel");
    EXPECT_FALSE(level->Find("Theme")) << "the music never doubles";
}

TEST(SoundTables, EveryNameTheLevelPlaysHasASynthesisedClip) {
    const std::vector<std::string> want = {"CoinCollect", "FuelCollect", "BoostCollect", "GodModeCollect",
                                           "Slide",       "Dust",        "DriverCrack",  "CarPop",
                                           "CarSkid",     "Boost"};
    std::vector<std::string> names;
    for (const Sound& s : sound_tables::LevelSounds()) {
        names.push_back(s.name);
        // The lookup goes by clipName, which can differ from the name the game plays:
        // "CoinCollect" uses the clip "Coin".
        auto clip = SoundBank::Get(s.clipName);
        ASSERT_TRUE(clip) << s.name;
        EXPECT_GT(clip->length(), 0.05) << s.name;
        EXPECT_FALSE(s.isTheme) << s.name;
    }
    // Both lists are sorted, so the table's order is free, but a missing, extra or repeated name
    // still fails.
    std::sort(names.begin(), names.end());
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    auto music = sound_tables::MusicSounds();
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].isTheme && music[0].loop && SoundBank::Has(music[0].clipName));
    for (const Sound& s : sound_tables::CowSounds()) EXPECT_TRUE(SoundBank::Get(s.clipName)) << s.name;
    EXPECT_TRUE(sound_tables::EngineSound().loop);
    EXPECT_TRUE(sound_tables::EngineSound().clip) << "the engine starts with the car";
}

TEST_F(SoundTest, ASoundIsSynthesisedOnItsFirstPlayNotWhenTheLevelStarts) {
    // The bank is shared by all tests, so clips made earlier have to be dropped before IsMade says
    // anything about this manager.
    SoundBank::Clear();
    AudioManager* am = Manager();
    // No frame has run yet, so the theme has not been started and nothing has asked for a clip.
    for (const std::string& name : SoundBank::Names())
        EXPECT_FALSE(SoundBank::IsMade(name)) << name << " was made before anything played";
    am->Play("CoinCollect");
    EXPECT_TRUE(SoundBank::IsMade("Coin"));
    EXPECT_TRUE(Playing(am, "CoinCollect"));
    EXPECT_FALSE(SoundBank::IsMade("Fuel"));
    const AudioClipPtr coin = am->Find("CoinCollect")->clip;
    am->Play("CoinCollect");
    EXPECT_EQ(am->Find("CoinCollect")->clip, coin) << "made once, then kept";
    // The rotation starts at entry 0, so this makes Moo0 alone; Moo1 waits for its own turn.
    am->PlayRandomCowSound();
    EXPECT_TRUE(SoundBank::IsMade("Moo0"));
    EXPECT_FALSE(SoundBank::IsMade("Moo1"));
}

}  // namespace
