/*
 * Adds the running voices up as floats and turns the sum into 16-bit samples through headroom and
 * a limiter, whose gain carries over from one buffer to the next. Voices are started, changed and
 * ended by handle from one thread while mix may run on another, so access to them goes through one
 * mutex. A handle whose voice has ended is simply ignored.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// release is the share of the missing gain won back per sample; after kReleaseSeconds about 63% of
// the gap is closed.
SoundMix::SoundMix(int rate, int channels)
    : channels(std::max(1, channels)), release(1.0f - std::exp(-1.0f / (std::max(1, rate) * kReleaseSeconds))) {}

int SoundMix::play(Pcm pcm, bool loop, float volume) {
    if (!pcm || pcm->empty()) return -1;
    std::lock_guard lock(m);
    int h = next++;
    voices[h] = Voice{std::move(pcm), 0, loop, false, std::clamp(volume, 0.0f, 1.0f)};
    return h;
}

void SoundMix::setVolume(int h, float v) {
    std::lock_guard lock(m);
    if (auto it = voices.find(h); it != voices.end()) it->second.volume = std::clamp(v, 0.0f, 1.0f);
}

void SoundMix::pause(int h) {
    std::lock_guard lock(m);
    if (auto it = voices.find(h); it != voices.end()) it->second.paused = true;
}

void SoundMix::resume(int h) {
    std::lock_guard lock(m);
    if (auto it = voices.find(h); it != voices.end()) it->second.paused = false;
}

void SoundMix::stop(int h) {
    std::lock_guard lock(m);
    voices.erase(h);
}

bool SoundMix::live(int h) const {
    std::lock_guard lock(m);
    return voices.count(h) != 0;
}

float SoundMix::gain() const {
    std::lock_guard lock(m);
    return g;
}

void SoundMix::mix(std::int16_t* out, int frames) {
    std::lock_guard lock(m);
    sum.assign(static_cast<std::size_t>(std::max(0, frames)), 0.0f);
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& v = it->second;
        const std::vector<float>& s = *v.pcm;
        if (!v.paused)
            for (float& x : sum) {
                // Checked before the read, since a looping voice may have ended the last buffer
                // exactly at its end. Reading index 0 relies on play having refused empty clips.
                if (v.at >= s.size()) {
                    if (!v.loop) break;
                    v.at = 0;
                }
                x += s[v.at++] * v.volume;
            }
        it = !v.loop && v.at >= s.size() ? voices.erase(it) : std::next(it);
    }
    for (std::size_t i = 0; i < sum.size(); ++i) {
        float x = std::isfinite(sum[i]) ? sum[i] * kHeadroom : 0.0f;
        // At once down to what keeps this sample under the ceiling; slowly back up.
        g += (1.0f - g) * release;
        // If |x| is twice kCeiling, g drops to 0.5 and the sample lands on the ceiling.
        if (float a = std::abs(x) * g; a > kCeiling) g = kCeiling / std::abs(x);
        auto s16 = static_cast<std::int16_t>(std::lround(std::clamp(x * g, -1.0f, 1.0f) * 32767.0f));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = s16;
    }
}

}  // namespace engine
