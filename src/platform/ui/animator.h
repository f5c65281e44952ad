#pragma once
// Named animation states on an object. A state plays a clip: tracks over time of active, scale,
// anchored position, rotation, alpha and colour on the object itself or a child found by path.
// Windows use "Awake" (opens: becomes active, fades and scales in) and "Sleep" (fades out, then
// inactive); other state names are whatever the content defines.
#include <map>
#include <string>
#include <vector>

#include "platform/core/gameobject.h"

namespace rov {

struct AnimationTrack {
    enum class Property { Active, Scale, AnchoredPosition, Rotation, Alpha, Color };
    // Child path from the animator's object ("" = the object itself), as Transform::Find takes.
    std::string path;
    Property property = Property::Alpha;
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0};
    };
    std::vector<Key> keys;  // in time order
    // Ease in and out between keys instead of straight lines.
    bool smooth = false;

    // The value at time t (held before the first and after the last key; Active steps).
    void Evaluate(float t, float out[4]) const;
};

struct AnimationClip {
    float length = 0.0f;
    bool loop = false;
    // When a non-looping clip ends: hide the animator's object, then (if set) play `next`.
    bool deactivateAtEnd = false;
    std::string next;
    std::vector<AnimationTrack> tracks;

    // Builders; each returns *this so a clip reads as one expression. Times in seconds.
    AnimationClip& Active(const std::string& path, const std::vector<std::pair<float, bool>>& keys);
    AnimationClip& Scale(const std::string& path, const std::vector<std::pair<float, Vector2>>& keys,
                         bool smooth = false);
    AnimationClip& Position(const std::string& path, const std::vector<std::pair<float, Vector2>>& keys,
                            bool smooth = false);
    AnimationClip& Rotation(const std::string& path, const std::vector<std::pair<float, float>>& keys,
                            bool smooth = false);
    // On a CanvasGroup when the target has one, else on the alpha of its Image/Text colours.
    AnimationClip& Alpha(const std::string& path, const std::vector<std::pair<float, float>>& keys,
                         bool smooth = false);
    AnimationClip& Colour(const std::string& path, const std::vector<std::pair<float, Color>>& keys,
                          bool smooth = false);
    // Length = the last key of any track, at least the current length.
    AnimationClip& FitLength();

    // The window states: open with a fade and a small pop, close with a fade and a shrink.
    static AnimationClip WindowAwake(float seconds = 0.25f);
    static AnimationClip WindowSleep(float seconds = 0.2f);
};

class Animator : public Component {
    ROV_COMPONENT(Animator)
  public:
    enum class UpdateMode { Normal, UnscaledTime };

    std::map<std::string, AnimationClip> states;
    // Played whenever the object becomes active by other means than Play.
    std::string defaultState;
    // UnscaledTime keeps animating at time scale 0 (pause windows).
    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1.0f;

    void AddState(const std::string& name, AnimationClip clip) { states[name] = std::move(clip); }
    // Adds "Awake" and "Sleep" (and a CanvasGroup for the fades when there is none).
    void AddWindowStates(float openSeconds = 0.25f, float closeSeconds = 0.2f);
    bool HasState(const std::string& name) const { return states.count(name) > 0; }

    // Switches to a state; the same state keeps running unless it has finished, in which case it
    // starts again. An unknown name is ignored with one log line. Returns whether it switched.
    bool Play(const std::string& state);
    // Always starts the state from its beginning.
    bool SetTrigger(const std::string& state);
    void Stop();

    const std::string& currentState() const { return current_; }
    bool isPlaying() const { return playing_; }
    float stateTime() const { return time_; }
    // Applies the current state at the current time (also used after Play).
    void Sample();
    // Advances by dt seconds as a frame would (tests and tools; Update calls it).
    void Step(float dt);

    void OnEnable() override;
    void Update() override;

  private:
    bool Begin(const std::string& state, bool restart);
    void Apply(const AnimationClip& clip, float t);
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
    bool playCausedEnable_ = false;
};

}  // namespace rov
