#pragma once
// Named sounds and music. Every effect except the engine hum goes through an AudioManager; the
// effects switch ("Volume") and the music switch ("Music") live in the preferences and are read
// on every play request, so a switch flipped through one manager applies to all of them at once.
//
// One long-lived manager (destroyable = false) plays the theme for the whole process; each level
// has its own scene-local manager on the object "AudioManagerLevel" for the effects.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/gameobject.h"
#include "platform/core/routine.h"

namespace rov {

// One entry of a sound table.
struct Sound {
    std::string name;
    // The SoundBank name of the clip, made on the first play when `clip` is still empty.
    std::string clipName;
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    // Music obeys the music switch, everything else the effects switch.
    bool isTheme = false;
    // The player made for the entry when its manager is created.
    Ref<AudioSource> source;
};

// The engine hum, which plays outside the sound tables: the effects switch stops it and starts it
// again. The car's engine sound component implements it; the managers find it among the objects.
class EngineHum {
  public:
    virtual ~EngineHum() = default;
    virtual void StopEngine() = 0;
    virtual void RestartEngineSound() = 0;
};

class AudioManager : public Component {
    ROV_COMPONENT(AudioManager)
  public:
    // The preference values: a missing key reads 0 (on); switching back on writes 2.
    static constexpr const char* kVolumeKey = "Volume";
    static constexpr const char* kMusicKey = "Music";
    static constexpr int kOff = 1;
    static constexpr int kOnAgain = 2;

    static inline Ref<AudioManager> instance;

    bool destroyable = true;
    std::vector<Sound> sounds;
    std::vector<Sound> randomEventSounds;
    int randomEventCoutner = 0;
    bool playingPOP = false;
    bool popsReady = true;
    bool VolumeOnOff = true;
    bool MusicOnOff = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Unknown names are ignored.
    void Play(const std::string& name);
    void Stop(const std::string& name);
    // Every effect (not the music) and the engine hum.
    void StopAllSounds();
    // Plays `name` for `seconds`, one at a time; start it on this manager (StartCoroutine).
    Routine PlayPopsForSeconds(std::string name, float seconds);
    void ToggleVolume();
    void ToggleMusic();
    // The rotation sounds in a fixed order, one per call.
    void PlayRandomCowSound();

    static bool EffectsOn();
    static bool MusicOn();
    // The first entry with this name, or null.
    Sound* Find(const std::string& name);
    const Sound* Find(const std::string& name) const;
    bool IsPlaying(const std::string& name) const;

  private:
    void MakeSource(Sound& s);
    // Gives the player its clip from the bank the first time the sound plays.
    static void Ready(Sound& s);
};

}  // namespace rov
