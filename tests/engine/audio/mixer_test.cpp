// The sound mix: voices summed with headroom and held under full scale by the limiter, which
// leaves a lone sound alone and gives the level back once a loud moment is over.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using engine::SoundMix;

namespace {

constexpr int kRate = 44100;

SoundMix::Pcm constant(float v, std::size_t n) { return std::make_shared<std::vector<float>>(n, v); }

/// `frames` of output, `channels` samples each.
std::vector<std::int16_t> run(SoundMix& m, int frames, int channels = 1) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * channels);
    m.mix(out.data(), frames);
    return out;
}

int peak(const std::vector<std::int16_t>& s) {
    int p = 0;
    for (auto v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

TEST(SoundMix, ALoneSoundPassesWithTheHeadroomOnly) {
    struct Case { float sample, volume; };
    for (Case c : {Case{0.95f, 1}, Case{-0.95f, 1}, Case{0.5f, 0.6f}, Case{0.2f, 0.3f}}) {
        SCOPED_TRACE(c.sample);
        SoundMix m(kRate, 1);
        m.play(constant(c.sample, 1000), false, c.volume);
        auto out = run(m, 1000);
        const int want = static_cast<int>(std::lround(c.sample * c.volume * SoundMix::kHeadroom * 32767));
        EXPECT_EQ(out.front(), want);
        EXPECT_EQ(out.back(), want);
        EXPECT_FLOAT_EQ(m.gain(), 1.0f) << "nothing to limit";
    }
}

TEST(SoundMix, MoreThanFullScaleIsHeldUnderTheCeilingAndTheLevelComesBack) {
    SoundMix m(kRate, 2);
    // Six sounds at their loudest, the same way: six times what a 16-bit sum could hold.
    for (int i = 0; i < 6; ++i) m.play(constant(i % 2 ? 0.95f : 0.9f, kRate / 2), false, 1);
    auto loud = run(m, kRate / 2, 2);
    EXPECT_LE(peak(loud), static_cast<int>(SoundMix::kCeiling * 32767) + 1);
    EXPECT_EQ(std::count_if(loud.begin(), loud.end(), [](std::int16_t v) { return v >= 32767 || v <= -32768; }), 0);
    for (std::size_t i = 0; i < loud.size(); i += 2) ASSERT_EQ(loud[i], loud[i + 1]) << "both channels carry the mix";
    EXPECT_LT(m.gain(), 0.3f);
    // The loud voices are over; a quiet one a second later is heard at its own level again.
    run(m, kRate, 2);
    m.play(constant(0.3f, 100), false, 1);
    auto after = run(m, 100, 2);
    EXPECT_NEAR(after[0], 0.3f * SoundMix::kHeadroom * 32767, 0.01f * 32767);
}

TEST(SoundMix, VoicesLoopPauseResumeStopAndEnd) {
    SoundMix m(kRate, 1);
    auto ramp = std::make_shared<std::vector<float>>(std::vector<float>{0.1f, 0.2f, 0.3f});
    const int loop = m.play(ramp, true, 1);
    const int once = m.play(constant(0.1f, 2), false, 1);
    auto q = [](float v) { return static_cast<std::int16_t>(std::lround(v * SoundMix::kHeadroom * 32767)); };
    auto a = run(m, 4);
    EXPECT_EQ(a, (std::vector<std::int16_t>{q(0.2f), q(0.3f), q(0.3f), q(0.1f)})) << "the loop wraps; the short one ends";
    EXPECT_FALSE(m.live(once));
    m.pause(loop);
    EXPECT_EQ(run(m, 2), (std::vector<std::int16_t>{0, 0}));
    EXPECT_TRUE(m.live(loop)) << "paused is not over";
    m.resume(loop);
    EXPECT_EQ(run(m, 1), (std::vector<std::int16_t>{q(0.2f)})) << "it goes on where it was held";
    m.setVolume(loop, 0.5f);
    EXPECT_EQ(run(m, 1), (std::vector<std::int16_t>{q(0.15f)}));
    m.stop(loop);
    EXPECT_FALSE(m.live(loop));
    EXPECT_EQ(m.play(nullptr, false, 1), -1);
    EXPECT_EQ(m.play(constant(0.5f, 0), false, 1), -1) << "an empty clip plays nothing";
}

}  // namespace
