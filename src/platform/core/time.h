#pragma once
// Frame and physics time. Written by the engine once per frame (and per fixed step); read anywhere.
namespace rov {

struct Time {
    static inline float timeScale = 1.0f;
    // Scaled seconds since the last frame; inside FixedUpdate it is fixedDeltaTime. 0 at time scale 0.
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    // Scaled seconds since start-up.
    static inline float time = 0.0f;
    static inline float fixedTime = 0.0f;
    static inline float unscaledTime = 0.0f;
    // Seconds of the injected clock since start-up; never scaled.
    static inline float realtimeSinceStartup = 0.0f;
    // A long hitch is clamped to this many seconds so physics never has to catch up for long.
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset() {
        timeScale = 1.0f;
        deltaTime = unscaledDeltaTime = time = fixedTime = unscaledTime = realtimeSinceStartup = 0.0f;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        frameCount = 0;
        inFixedTimeStep = false;
    }
};

}  // namespace rov
