// The game's twelve sound designs, made from code, and their names in the clip registry.
#include "sounds/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sounds {

namespace {

using engine::AudioClip;
using engine::kPi;

// The designs turn a sample index into seconds by dividing by this rate, and make() stamps it on
// the clip, so pitch and duration hold only while both use the same number.
constexpr int kRate = 44100;

// Each design's length in samples, known without making it (a run that plays nothing makes none).
constexpr std::size_t kMusicFrames = 4 * 4 * kRate / 2;  // four bars of four beats at 120 bpm
constexpr std::size_t kAmbienceFrames = 6 * kRate - kRate / 20;  // six seconds, less the seam's fade
// The product comes before the division because these are whole numbers: 44100 * 18 / 100 gives
// 7938 samples, while 18 / 100 on its own would give 0.
constexpr std::size_t kThudFrames = kRate * 18 / 100;
constexpr std::size_t kKnockDownFrames = kRate / 2;
constexpr std::size_t kShatterFrames = kRate * 8 / 10;
constexpr std::size_t kWhooshFrames = kRate * 45 / 100;
constexpr std::size_t kSwishFrames = kRate * 14 / 100;
constexpr std::size_t kGrabFrames = kRate * 12 / 100;
constexpr std::size_t kStepFrames = kRate * 9 / 100;
constexpr std::size_t kLandFrames = kRate * 25 / 100;
constexpr std::size_t kHurtFrames = kRate * 28 / 100;
constexpr std::size_t kFinalBlowFrames = kRate * 12 / 10;

/// Small deterministic noise source.
struct Noise {
    // Each design makes its own Noise from this fixed seed, so its samples depend neither on
    // earlier runs nor on which other designs were made before it.
    std::uint32_t s = 0x1234567u;
    float next() {
        // The unsigned product wraps at 32 bits, which is well defined and serves as the
        // generator's modulus.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 up to just under 2, so
        // the result runs from -1 up to just under 1.
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

/// A clip at our rate, scaled down when it peaks above 0.95.
AudioClip make(std::vector<float> s) {
    AudioClip c;
    c.sampleRate = kRate;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    // Quieter clips keep their level, so the designs' relative loudness survives below the limit.
    // A peak of 1.9 scales every sample by 0.5; silence or an empty list has peak 0 and never
    // reaches the division.
    if (peak > 0.95f)
        for (float& v : s) v *= 0.95f / peak;
    c.samples = std::move(s);
    return c;
}

// Loudness of a note t seconds after its start: a straight rise from 0 to 1 over `attack`, then a
// fall to about 37 % in every further `decay` seconds. With 0.01 and 0.35 it is 0.5 at 5 ms, 1 at
// 10 ms and 0.37 at 0.36 s. Callers pass t from 0 up; before its start a note has to be left out,
// as a negative t would give a negative level.
float env(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

}  // namespace

AudioClip music() {
    // Four bars of a bright loop: bass on the root, a plucked arpeggio over it.
    const float bpm = 120, beat = 60 / bpm;
    const int bars = 4;
    const float chords[bars][3] = {{261.63f, 329.63f, 392.0f}, {220.0f, 261.63f, 329.63f}, {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}};
    std::size_t n = kMusicFrames;
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The min keeps the index inside `chords` even if the division were to round up to 4 at
        // the very end.
        int bar = std::min(bars - 1, static_cast<int>(t / (4 * beat)));
        float inBeat = std::fmod(t, beat / 2);
        // Eighth notes of 0.25 s walk through the three chord tones without restarting at the bar.
        // At t = 2 s the count is 8, and 8 % 3 = 2, so the second bar opens on its third tone,
        // 329.63 Hz, played an octave up.
        int step = static_cast<int>(t / (beat / 2)) % 3;
        // The bass sounds an octave below the chord's first tone and is struck anew on every beat,
        // since fmod takes its envelope back to 0 each 0.5 s.
        float bass = std::sin(2 * kPi * chords[bar][0] / 2 * t) * 0.35f * env(std::fmod(t, beat), 0.01f, 0.35f);
        float f = chords[bar][step] * 2;
        float pluck = (std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t)) * 0.18f * env(inBeat, 0.005f, 0.12f);
        s[i] = bass + pluck;
    }
    return make(std::move(s));
}

AudioClip ambience() {
    // Soft filtered noise that swells like a far crowd, over a low hum; it loops seamlessly
    // because every swell and the hum fit the length a whole number of times.
    Noise nz;
    const float len = 6.0f;
    std::size_t n = 6 * kRate;
    std::vector<float> s(n);
    float lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // Each of these two steps moves only 4 % of the way to its input, which smooths the noise
        // twice and leaves it faint; the factor 6 below brings the level back up.
        lp += (nz.next() - lp) * 0.04f;
        lp2 += (lp - lp2) * 0.04f;
        float swell = 0.6f + 0.4f * std::sin(2 * kPi * t / len) * std::sin(2 * kPi * 2 * t / len);
        float hum = std::sin(2 * kPi * 55 * t) * 0.05f + std::sin(2 * kPi * 82.5f * t) * 0.03f;
        s[i] = lp2 * 6 * swell + hum;
    }
    // Fade the seam of the noise over 50 ms.
    std::size_t fade = kRate / 20;
    // The head fades in while the cut-off tail fades out over it. At i = 0 the first sample
    // becomes the old s[262395], the direct successor of the last one kept, so the wrap from end
    // to start has no jump.
    for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * k + s[n - fade + i] * (1 - k);
    }
    // The tail now lives in the head and must go, or it would be heard twice. What remains is
    // 264600 - 2205 = 262395 samples, equal to kAmbienceFrames.
    s.resize(n - fade);
    return make(std::move(s));
}

AudioClip punchThud() {
    Noise nz;
    std::size_t n = kThudFrames;
    std::vector<float> s(n);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // With a changing pitch the phase has to be summed sample by sample; multiplying the
        // current frequency by t would bend the pitch wrongly. Here it slides from 195 Hz towards
        // 55 Hz.
        phase += 2 * kPi * (140 * std::exp(-t * 25) + 55) / kRate;  // a falling body blow
        s[i] = std::sin(phase) * env(t, 0.002f, 0.05f) + nz.next() * 0.35f * env(t, 0.001f, 0.012f);
    }
    return make(std::move(s));
}

AudioClip knockDown() {
    Noise nz;
    std::size_t n = kKnockDownFrames;
    std::vector<float> s(n);
    float phase = 0, low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (300 * std::exp(-t * 6) + 45) / kRate;
        low += (nz.next() - low) * 0.05f;  // rumble of the fall
        s[i] = std::sin(phase) * 0.7f * env(t, 0.005f, 0.15f) + low * 2.5f * env(t, 0.02f, 0.2f);
    }
    return make(std::move(s));
}

AudioClip glassShatter() {
    Noise nz;
    std::size_t n = kShatterFrames;
    std::vector<float> s(n);
    float prev = 0;
    const float pings[] = {2637, 3520, 4186, 5274, 3136, 6272};
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float w = nz.next();
        float hp = w - prev;  // crude high pass: the hiss of breaking glass
        prev = w;
        float ring = 0;
        for (int k = 0; k < 6; ++k) {
            float start = k * 0.045f;
            // Six pings enter 45 ms apart, the last at 0.225 s, and later ones ring longer.
            // Counting time from each start makes a ping begin at phase 0 and level 0, without a
            // click.
            if (t >= start) ring += std::sin(2 * kPi * pings[k] * (t - start)) * env(t - start, 0.001f, 0.09f + 0.03f * k);
        }
        // The difference of two noise samples can reach almost 2 either way, so the half brings
        // the hiss back within 1.
        s[i] = hp * 0.5f * env(t, 0.001f, 0.18f) + ring * 0.12f;
    }
    return make(std::move(s));
}

AudioClip throwWhoosh() {
    Noise nz;
    std::size_t n = kWhooshFrames;
    std::vector<float> s(n);
    float lp = 0, bp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float sweep = 0.02f + 0.1f * std::sin(kPi * t / 0.45f);  // the pitch of the air rises and falls
        // The larger the step, the more high frequencies pass: it grows from 0.02 to 0.12 at
        // mid-flight and shrinks again.
        lp += (nz.next() - lp) * sweep;
        bp += (lp - bp) * 0.5f;
        // The 0.45 s here and in the sweep is the length set by kWhooshFrames; change them
        // together, or the swell ends early or is cut off.
        float shape = std::sin(kPi * std::min(1.0f, t / 0.45f));
        s[i] = (lp - bp) * 4 * shape * shape;
    }
    return make(std::move(s));
}

AudioClip punchSwish() {
    Noise nz;
    std::size_t n = kSwishFrames;
    std::vector<float> s(n);
    float lp = 0, prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The step grows from 0.25 to 0.6 over the 0.14 s of the clip, a length the shape below
        // also relies on.
        lp += (nz.next() - lp) * (0.25f + 2.5f * t);  // brighter as the fist speeds past
        float hp = lp - prev;
        prev = lp;
        float shape = std::sin(kPi * std::min(1.0f, t / 0.14f));
        s[i] = hp * 3.0f * shape * shape;
    }
    return make(std::move(s));
}

AudioClip grabClutch() {
    Noise nz;
    std::size_t n = kGrabFrames;
    std::vector<float> s(n);
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.3f;
        // Two quick grips: cloth rustle and a knock of knuckles.
        float grip = env(t, 0.002f, 0.02f) + 0.7f * (t > 0.045f ? env(t - 0.045f, 0.002f, 0.025f) : 0.0f);
        // The rustle follows both grips, the second 45 ms later at 0.7 of the strength, while the
        // 210 Hz knock sounds only with the first.
        s[i] = lp * 1.6f * grip + std::sin(2 * kPi * 210 * t) * 0.3f * env(t, 0.001f, 0.03f);
    }
    return make(std::move(s));
}

AudioClip footstep() {
    Noise nz;
    std::size_t n = kStepFrames;
    std::vector<float> s(n);
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.08f;
        s[i] = lp * 2.5f * env(t, 0.003f, 0.025f) + std::sin(2 * kPi * 90 * t) * 0.25f * env(t, 0.002f, 0.02f);
    }
    return make(std::move(s));
}

AudioClip landing() {
    Noise nz;
    std::size_t n = kLandFrames;
    std::vector<float> s(n);
    float lp = 0, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.06f;
        phase += 2 * kPi * (110 * std::exp(-t * 12) + 40) / kRate;
        s[i] = lp * 3.0f * env(t, 0.003f, 0.05f) + std::sin(phase) * 0.6f * env(t, 0.003f, 0.07f);
    }
    return make(std::move(s));
}

AudioClip hurt() {
    Noise nz;
    std::size_t n = kHurtFrames;
    std::vector<float> s(n);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        // The pitch drops in a straight line, from 180 Hz to about 118 Hz at 0.28 s. A much longer
        // clip would take it through zero.
        phase += 2 * kPi * (180 - 220 * t) / kRate;  // a falling grunt
        float tone = std::sin(phase) + 0.45f * std::sin(2 * phase) + 0.25f * std::sin(3 * phase);
        s[i] = tone * 0.45f * env(t, 0.01f, 0.09f) + nz.next() * 0.3f * env(t, 0.001f, 0.015f);
    }
    return make(std::move(s));
}

AudioClip finalBlow() {
    Noise nz;
    std::size_t n = kFinalBlowFrames;
    std::vector<float> s(n);
    float phase = 0, low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (160 * std::exp(-t * 4) + 38) / kRate;
        low += (nz.next() - low) * 0.04f;
        float ring = std::sin(2 * kPi * 660 * t) * 0.5f + std::sin(2 * kPi * 990 * t) * 0.3f;
        s[i] = std::sin(phase) * 0.9f * env(t, 0.004f, 0.35f) + low * 3.0f * env(t, 0.01f, 0.3f) + ring * 0.12f * env(t, 0.02f, 0.5f);
    }
    return make(std::move(s));
}


// Hands over the functions, not finished clips. Each length is stated separately and has to equal
// the number of samples its function returns, so a design and its frame constant change together.
void registerClips() {
    engine::registerClip(kMusic, music, kMusicFrames, kRate);
    engine::registerClip(kAmbience, ambience, kAmbienceFrames, kRate);
    engine::registerClip(kPunch, punchThud, kThudFrames, kRate);
    engine::registerClip(kKnockDown, knockDown, kKnockDownFrames, kRate);
    engine::registerClip(kShatter, glassShatter, kShatterFrames, kRate);
    engine::registerClip(kWhoosh, throwWhoosh, kWhooshFrames, kRate);
    engine::registerClip(kSwish, punchSwish, kSwishFrames, kRate);
    engine::registerClip(kGrab, grabClutch, kGrabFrames, kRate);
    engine::registerClip(kStep, footstep, kStepFrames, kRate);
    engine::registerClip(kLand, landing, kLandFrames, kRate);
    engine::registerClip(kHurt, hurt, kHurtFrames, kRate);
    engine::registerClip(kFinalBlow, finalBlow, kFinalBlowFrames, kRate);
}

}  // namespace sounds
