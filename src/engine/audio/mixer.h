// The sound mix: every playing voice summed in floating point, then through a limiter, into
// 16-bit device samples. The sum of a knock-out (thud, fall, grunt, swish) over the music peaks
// far above full scale; added in 16 bits it would clip. Here it is brought under the ceiling
// instead, and a lone sound passes untouched but for the fixed headroom.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class SoundMix {
public:
    /// Mono samples at the device's rate.
    using Pcm = std::shared_ptr<const std::vector<float>>;

    static constexpr float kHeadroom = 0.7f;  ///< every voice's share of full scale
    static constexpr float kCeiling = 0.94f;  ///< the limiter keeps every output sample under this
    static constexpr float kReleaseSeconds = 0.25f;  ///< the limiter gives the level back over this

    /// `channels` interleaved output channels (each gets the same mono mix).
    SoundMix(int rate, int channels);

    /// Starts a voice; returns its handle.
    int play(Pcm pcm, bool loop, float volume);
    void setVolume(int handle, float volume);
    void pause(int handle);
    void resume(int handle);
    void stop(int handle);
    /// Still playing or paused (not finished, not stopped).
    bool live(int handle) const;

    /// Fills `frames` interleaved frames; finished voices leave the mix. Thread-safe against
    /// the calls above (the device calls this from its own thread).
    void mix(std::int16_t* out, int frames);
    /// The limiter's gain now (1: not limiting).
    float gain() const;

private:
    struct Voice {
        Pcm pcm;
        std::size_t at = 0;
        bool loop = false, paused = false;
        float volume = 1;
    };
    mutable std::mutex m;
    std::map<int, Voice> voices;
    int next = 1;
    int channels;
    float release;  ///< the gain's step back towards 1, per sample, as a share of the gap
    float g = 1;
    std::vector<float> sum;
};

}  // namespace engine
