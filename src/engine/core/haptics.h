// Haptics: a rumble in the player's hands, a gamepad's motors or a phone's vibrator. The game
// asks; the device is the platform's (SDL's rumble, or the vibrator on a phone), automation's
// (each request an event) or a test's double. Without one a request is only counted.
#pragma once
#include <functional>
#include <utility>

#include "engine/core/engine.h"

namespace engine {

/// One rumble: the two motors' strengths (0 to 1; a phone's vibrator takes the stronger) and
/// how long, in milliseconds of real time.
struct Rumble {
    float low = 0, high = 0;
    int milliseconds = 0;
};

class Haptics : public Service {
public:
    explicit Haptics(Engine&) {}
    using Device = std::function<void(const Rumble&)>;
    /// The platform (or a test) says what does the rumbling; empty: nothing does.
    void setDevice(Device d) { device = std::move(d); }
    void rumble(const Rumble& r) {
        ++asked;
        if (device) device(r);
    }
    /// Requests since the engine started.
    long long requests() const { return asked; }

private:
    Device device;
    long long asked = 0;
};

}  // namespace engine
