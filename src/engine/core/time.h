// Game and real clocks: scaled time stops at time scale 0, real time never does.
#pragma once
#include <cstdint>

namespace engine {

/// The clocks of one engine. Read by components, advanced only by the engine's frame.
struct Time {
    static constexpr float fixedDeltaTime = 0.02f;     ///< one physics step of game time
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;  ///< longest frame the game sees

    float timeScale = 1.0f;          ///< 0 pauses game time and physics
    /// A screen holds the game (a panel over a running level): game time and physics stand
    /// still as at time scale 0, while the time scale itself stays as it was.
    bool held = false;
    float deltaTime = 0;             ///< scaled seconds of this frame (fixedDeltaTime inside fixed steps)
    /// Scaled seconds of this frame as the screens themselves count them: game time that runs on
    /// while a screen holds the game (a tip's countdown, a card sliding), and stops at time scale 0.
    float uiDeltaTime = 0;
    double uiTime = 0;               ///< uiDeltaTime summed since start
    float unscaledDeltaTime = 0;     ///< real seconds of this frame, capped
    double time = 0;                 ///< scaled seconds since start
    double unscaledTime = 0;         ///< real seconds since start, capped per frame
    double realtimeSinceStartup = 0; ///< real seconds since start, uncapped, not counting time away
    double wallTime = 0;             ///< real seconds since start, also while the game was away
    /// The real seconds this frame was given, as given (uncapped): a replay feeds the same ones,
    /// since differences of the summed wall times round otherwise.
    double realDeltaTime = 0;
    double fixedTime = 0;            ///< game time of the last fixed step
    std::int64_t frameCount = 0;     ///< frames begun
    bool inFixedTimeStep = false;
};

}  // namespace engine
