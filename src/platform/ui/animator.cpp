/*
 * Plays keyframed clips on a game object and its children. The builders turn typed keys into
 * tracks of up to four floats, Begin selects a state and poses it at time zero, and Update feeds
 * frame time to Step. Step moves the clock and handles the end of a clip, while Apply evaluates
 * the tracks and writes the values to the targets. The current state is held by name and looked up
 * in the state map on each use.
 */
#include "platform/ui/animator.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/ui/canvas.h"

namespace rov {
namespace {

// Converts typed keys into the common four-float form. `fill` writes just the channels its type
// needs and the rest stay zero. Keys keep the order given, and they must be in time order because
// Evaluate searches neighbouring pairs.
template <typename T, typename Fill>
AnimationTrack MakeTrack(const std::string& path, AnimationTrack::Property p,
                         const std::vector<std::pair<float, T>>& keys, bool smooth, Fill fill) {
    AnimationTrack t;
    t.path = path;
    t.property = p;
    t.smooth = smooth;
    for (auto& [time, value] : keys) {
        AnimationTrack::Key k;
        k.time = time;
        fill(value, k.v);
        t.keys.push_back(k);
    }
    return t;
}

}  // namespace

// Finds the two keys around `t` and blends them. With no keys `out` is left untouched, so the
// caller has to initialise it.
void AnimationTrack::Evaluate(float t, float out[4]) const {
    if (keys.empty()) return;
    const Key* a = &keys.front();
    const Key* b = a;
    if (t <= keys.front().time) {
        b = a;
    } else if (t >= keys.back().time) {
        a = b = &keys.back();
    } else {
        // Each interval includes its start and excludes its end, so at a key's exact time the
        // segment starting there is used. Two keys at the same time therefore make an instant
        // jump.
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            if (t >= keys[i].time && t < keys[i + 1].time) {
                a = &keys[i];
                b = &keys[i + 1];
                break;
            }
    }
    // Active takes the earlier key's value until the next key is reached, so an on/off flag is
    // never blended into a fraction.
    if (a == b || property == Property::Active) {
        for (int i = 0; i < 4; ++i) out[i] = a->v[i];
        return;
    }
    float span = b->time - a->time;
    // For example, alpha going from 1 at 0 s to 0 at 0.2 s gives u = 0.25 at 0.05 s, and so 0.75
    // without smoothing.
    float u = span > 0 ? (t - a->time) / span : 1.0f;
    if (smooth) u = Mathf::SmoothStep(0.0f, 1.0f, u);
    for (int i = 0; i < 4; ++i) out[i] = a->v[i] + (b->v[i] - a->v[i]) * u;
}

AnimationClip& AnimationClip::Active(const std::string& path,
                                     const std::vector<std::pair<float, bool>>& keys) {
    tracks.push_back(MakeTrack<bool>(path, AnimationTrack::Property::Active, keys, false,
                                     [](bool v, float* o) { o[0] = v ? 1.0f : 0.0f; }));
    return FitLength();
}
AnimationClip& AnimationClip::Scale(const std::string& path,
                                    const std::vector<std::pair<float, Vector2>>& keys, bool smooth) {
    tracks.push_back(
        MakeTrack<Vector2>(path, AnimationTrack::Property::Scale, keys, smooth, [](Vector2 v, float* o) {
            o[0] = v.x;
            o[1] = v.y;
        }));
    return FitLength();
}
AnimationClip& AnimationClip::Position(const std::string& path,
                                       const std::vector<std::pair<float, Vector2>>& keys, bool smooth) {
    tracks.push_back(MakeTrack<Vector2>(path, AnimationTrack::Property::AnchoredPosition, keys, smooth,
                                        [](Vector2 v, float* o) {
                                            o[0] = v.x;
                                            o[1] = v.y;
                                        }));
    return FitLength();
}
AnimationClip& AnimationClip::Rotation(const std::string& path,
                                       const std::vector<std::pair<float, float>>& keys, bool smooth) {
    tracks.push_back(MakeTrack<float>(path, AnimationTrack::Property::Rotation, keys, smooth,
                                      [](float v, float* o) { o[0] = v; }));
    return FitLength();
}
AnimationClip& AnimationClip::Alpha(const std::string& path, const std::vector<std::pair<float, float>>& keys,
                                    bool smooth) {
    tracks.push_back(MakeTrack<float>(path, AnimationTrack::Property::Alpha, keys, smooth,
                                      [](float v, float* o) { o[0] = v; }));
    return FitLength();
}
AnimationClip& AnimationClip::Colour(const std::string& path,
                                     const std::vector<std::pair<float, Color>>& keys, bool smooth) {
    tracks.push_back(
        MakeTrack<Color>(path, AnimationTrack::Property::Color, keys, smooth, [](Color c, float* o) {
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
            o[3] = c.a;
        }));
    return FitLength();
}
// Only ever lengthens the clip, so a longer length set by hand beforehand survives adding more
// tracks.
AnimationClip& AnimationClip::FitLength() {
    for (auto& t : tracks)
        if (!t.keys.empty()) length = std::max(length, t.keys.back().time);
    return *this;
}

// With d = 0.25 the alpha reaches 1 at 0.2 s, while the scale overshoots to 1.04 at 0.175 s and
// settles at 1 at 0.25 s. The Active key at time zero switches a hidden object on as soon as the
// state begins.
AnimationClip AnimationClip::WindowAwake(float d) {
    AnimationClip c;
    c.Active("", {{0.0f, true}})
        .Alpha("", {{0.0f, 0.0f}, {d * 0.8f, 1.0f}})
        .Scale("", {{0.0f, {0.85f, 0.85f}}, {d * 0.7f, {1.04f, 1.04f}}, {d, {1, 1}}}, true);
    c.length = d;
    return c;
}

// Has no Active track: the object has to stay visible during the fade, and Step hides it once the
// clip has ended.
AnimationClip AnimationClip::WindowSleep(float d) {
    AnimationClip c;
    c.Alpha("", {{0.0f, 1.0f}, {d, 0.0f}}).Scale("", {{0.0f, {1, 1}}, {d, {0.9f, 0.9f}}}, true);
    c.length = d;
    c.deactivateAtEnd = true;
    return c;
}

// Replaces existing states of the same names but keeps a default state already chosen. The
// CanvasGroup matters because without one Apply fades only the graphics on the object itself, not
// those on its children.
void Animator::AddWindowStates(float openSeconds, float closeSeconds) {
    AddState("Awake", AnimationClip::WindowAwake(openSeconds));
    AddState("Sleep", AnimationClip::WindowSleep(closeSeconds));
    if (defaultState.empty()) defaultState = "Awake";
    if (!GetComponent<CanvasGroup>()) gameObject()->AddComponent<CanvasGroup>();
}

bool Animator::Play(const std::string& state) {
    return Begin(state, false);
}
bool Animator::SetTrigger(const std::string& state) {
    return Begin(state, true);
}

// Leaves the pose, state name and time as they are; a later Play of the same state starts from the
// beginning.
void Animator::Stop() {
    playing_ = false;
}

bool Animator::Begin(const std::string& state, bool restart) {
    if (!states.count(state)) {
        Log::Warning("animator on '{}': no state '{}', ignored", gameObject()->name, state);
        return false;
    }
    // A running state is left alone only while its object is active. If the object was hidden
    // midway, Play starts the state afresh, so an Active track can show it again.
    if (!restart && state == current_ && playing_ && gameObject()->activeInHierarchy()) return true;
    current_ = state;
    time_ = 0.0f;
    playing_ = true;
    // The first pose may switch the object on; that must not restart the default state.
    playCausedEnable_ = true;
    // Poses the object at time zero now instead of at the next Update, so the old pose isn't left
    // showing.
    Sample();
    playCausedEnable_ = false;
    return true;
}

// Activation from outside restarts the default state, for instance when a window hidden by "Sleep"
// is switched on again. Activation caused by Begin's own first pose is skipped, or it would
// replace the state just requested.
void Animator::OnEnable() {
    if (playCausedEnable_) return;
    if (!defaultState.empty() && states.count(defaultState)) Begin(defaultState, true);
}

void Animator::Update() {
    if (!playing_) return;
    Step((updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * speed);
}

void Animator::Sample() {
    auto it = states.find(current_);
    if (it == states.end()) return;
    const AnimationClip& clip = it->second;
    float t = time_;
    // Wraps looping time without changing time_: length 0.5 and time 1.2 give 0.2. A zero length
    // skips the division and is held at 0 by the min below.
    if (clip.loop && clip.length > 0) t = std::fmod(time_, clip.length);
    Apply(clip, std::min(t, clip.length));
}

void Animator::Step(float dt) {
    if (!playing_) return;
    auto it = states.find(current_);
    // `states` is public, so the current entry may have been removed since the state began.
    if (it == states.end()) {
        playing_ = false;
        return;
    }
    // Negative steps count as zero, so a negative speed holds the animation still instead of
    // running it backwards.
    time_ += std::max(0.0f, dt);
    const AnimationClip& clip = it->second;
    if (clip.loop || time_ < clip.length) {
        Sample();
        return;
    }
    // The last frame usually overshoots, so the pose is set at exactly the clip's length: 0.24 s
    // plus a 0.02 s step still ends on the 0.25 s pose. The excess is dropped, as Begin starts the
    // next state at zero.
    Apply(clip, clip.length);
    playing_ = false;
    // Copied because `clip` refers into `states`, which code run by SetActive could change.
    std::string next = clip.next;
    // Hiding comes before the next state begins, so a follow-up clip with an Active key at time
    // zero can show the object again.
    if (clip.deactivateAtEnd) gameObject()->SetActive(false);
    if (!next.empty()) Begin(next, true);
}

// Tracks are written in list order, so when two set the same property of one target the later one
// wins. Child paths are looked up on every call and a missing child just skips its track, so
// children may come and go while a clip plays.
void Animator::Apply(const AnimationClip& clip, float t) {
    for (const AnimationTrack& track : clip.tracks) {
        if (track.keys.empty()) continue;
        GameObject* target = gameObject();
        if (!track.path.empty()) {
            Transform* found = transform()->Find(track.path);
            if (!found) continue;
            target = found->gameObject();
        }
        float v[4] = {0, 0, 0, 0};
        track.Evaluate(t, v);
        Transform* tr = target->transform();
        switch (track.property) {
            case AnimationTrack::Property::Active:
                // Calls SetActive only when the flag really changes, not on every frame.
                if (target->activeSelf() != (v[0] > 0.5f)) target->SetActive(v[0] > 0.5f);
                break;
            case AnimationTrack::Property::Scale:
                tr->localScale = {v[0], v[1], tr->localScale.z};
                break;
            case AnimationTrack::Property::AnchoredPosition:
                // UI objects move by their anchored position, others by local position with z
                // kept.
                if (auto* rt = target->GetComponent<RectTransform>())
                    rt->anchoredPosition = {v[0], v[1]};
                else
                    tr->localPosition = {v[0], v[1], tr->localPosition.z};
                break;
            case AnimationTrack::Property::Rotation:
                tr->localRotation = v[0];
                break;
            case AnimationTrack::Property::Alpha:
                // A CanvasGroup takes precedence and leaves the graphics' own colours alone;
                // otherwise only their alpha changes.
                if (auto* group = target->GetComponent<CanvasGroup>()) {
                    group->alpha = v[0];
                } else {
                    for (Graphic* g : target->GetComponents<Graphic>()) g->color.a = v[0];
                }
                break;
            case AnimationTrack::Property::Color:
                // Overwrites alpha too, so on a target without a CanvasGroup this competes with an
                // Alpha track.
                for (Graphic* g : target->GetComponents<Graphic>()) g->color = {v[0], v[1], v[2], v[3]};
                break;
        }
    }
}

}  // namespace rov
