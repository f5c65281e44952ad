/*
 * Gives each sound table entry its own AudioSource in Awake, then plays, stops and toggles the
 * entries by name. A play request finds the entry, reads the matching switch from the preferences
 * and only then fetches a missing clip from the bank. VolumeOnOff and MusicOnOff are this
 * manager's own copies of the switches: Start fills them and they decide which way a toggle goes,
 * while the preferences decide whether a sound plays. Awake has to run first, because entries
 * without a source are skipped.
 */
#include "presentation/audio_manager.h"

#include "platform/audio/sound_bank.h"
#include "platform/core/core.h"
#include "platform/core/singleton.h"

namespace rov {

bool AudioManager::EffectsOn() {
    return Prefs::GetInt(kVolumeKey, 0) != kOff;
}
bool AudioManager::MusicOn() {
    return Prefs::GetInt(kMusicKey, 0) != kOff;
}

void AudioManager::Awake() {
    if (!destroyable) {
        // A manager turned away here makes no sources, so later play requests on it find nothing
        // to start.
        if (!KeepSingleInstance(this)) return;
    }
    for (Sound& s : sounds) MakeSource(s);
    for (Sound& s : randomEventSounds) MakeSource(s);
}

void AudioManager::OnDestroy() {
    // Only the registered manager clears the pointer; a duplicate being destroyed must leave the
    // surviving one in place.
    if (instance.get() == this) instance = nullptr;
}

void AudioManager::MakeSource(Sound& s) {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->SetClip(s.clip);
    src->SetVolume(s.volume);
    src->SetPitch(s.pitch);
    src->SetLoop(s.loop);
    s.source = src;
}

void AudioManager::Ready(Sound& s) {
    if (s.clip || s.clipName.empty() || !s.source) return;
    s.clip = SoundBank::Get(s.clipName);
    s.source->SetClip(s.clip);
}

void AudioManager::Start() {
    // A second long-lived manager is on its way out; it must not start a second theme.
    if (!destroyable && instance.get() != this) return;
    if (!MusicOn()) {
        MusicOnOff = false;
    } else {
        MusicOnOff = true;
        Play("Theme");
    }
    VolumeOnOff = EffectsOn();
}

Sound* AudioManager::Find(const std::string& name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

const Sound* AudioManager::Find(const std::string& name) const {
    for (const Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

bool AudioManager::IsPlaying(const std::string& name) const {
    const Sound* s = Find(name);
    return s && s->source && s->source->isPlaying();
}

void AudioManager::Play(const std::string& name) {
    Sound* s = Find(name);
    if (!s || !s->source) return;
    // Set before the switch is checked, so a changed table volume reaches a source that is already
    // playing even when this request is refused.
    s->source->SetVolume(s->volume);
    if (!(s->isTheme ? MusicOn() : EffectsOn())) return;
    Ready(*s);
    s->source->Play();
}

void AudioManager::Stop(const std::string& name) {
    Sound* s = Find(name);
    if (s && s->source) s->source->Stop();
}

void AudioManager::StopAllSounds() {
    for (Sound& s : sounds)
        if (!s.isTheme && s.source) s.source->Stop();
    if (auto* engine = FindObjectOfType<EngineHum>()) engine->StopEngine();
}

// The name is taken by value because the coroutine reads it again after the wait, when a caller's
// string may be gone.
Routine AudioManager::PlayPopsForSeconds(std::string name, float seconds) {
    if (!playingPOP) {
        popsReady = false;
        Play(name);
        playingPOP = true;
    }
    co_await Seconds{seconds};
    playingPOP = false;
    popsReady = true;
    Stop(name);
}

void AudioManager::ToggleVolume() {
    if (VolumeOnOff) {
        VolumeOnOff = false;
        Prefs::SetInt(kVolumeKey, kOff);
        StopAllSounds();
    } else {
        VolumeOnOff = true;
        Prefs::SetInt(kVolumeKey, kOnAgain);
        if (auto* engine = FindObjectOfType<EngineHum>()) engine->RestartEngineSound();
    }
}

void AudioManager::ToggleMusic() {
    if (MusicOnOff) {
        MusicOnOff = false;
        Prefs::SetInt(kMusicKey, kOff);
        Stop("Theme");
    } else {
        MusicOnOff = true;
        Prefs::SetInt(kMusicKey, kOnAgain);
        Play("Theme");
    }
}

void AudioManager::PlayRandomCowSound() {
    if (randomEventSounds.empty()) return;
    // The counter is a public field and the table can change size, so it is checked before it is
    // used as an index. With three entries the calls go 0, 1, 2, 0, and the turn passes on even
    // while effects are off.
    if (randomEventCoutner < 0 || randomEventCoutner >= static_cast<int>(randomEventSounds.size()))
        randomEventCoutner = 0;
    Sound& s = randomEventSounds[static_cast<size_t>(randomEventCoutner)];
    if (s.source) {
        s.source->SetVolume(s.volume);
        if (EffectsOn()) {
            Ready(s);
            s.source->Play();
        }
    }
    if (++randomEventCoutner >= static_cast<int>(randomEventSounds.size())) randomEventCoutner = 0;
}

}  // namespace rov
