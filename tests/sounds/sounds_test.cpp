// The game's sound designs: each registered name gives an audible, unclipped clip of its length,
// the same samples every time it is made; all of them at once over the music do not clip the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"
#include "sounds/sounds.h"

using namespace engine;

namespace {

// One row of the table below: the name a clip is registered under, the function that makes its
// samples anew, and the inclusive limits in seconds for its length.
struct ClipCase {
    std::string_view name;
    ClipDesign design;
    float minSeconds, maxSeconds;
};

class Designs : public ::testing::TestWithParam<ClipCase> {
protected:
    // Runs once before the first case of this suite. The mix test below does not use this fixture
    // and registers for itself, so a full run in one process calls registerClips() twice.
    static void SetUpTestSuite() { sounds::registerClips(); }
};

TEST_P(Designs, AreRegisteredAudibleUnclippedAndRepeatable) {
    const ClipCase& c = GetParam();
    AudioClipPtr clip = Audio::clip(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    double energy = 0;
    float peak = 0;
    for (float s : clip->samples) {
        // The peak check alone would let a NaN through: std::max keeps the old peak when compared
        // with one.
        ASSERT_TRUE(std::isfinite(s));
        energy += s * s;
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_LE(peak, 0.95f + 1e-6f);
    // Root mean square over the whole clip: a steady sine needs a peak above about 0.028 to pass.
    // An empty clip gives 0/0, a NaN, and fails too.
    EXPECT_GT(std::sqrt(energy / clip->samples.size()), 0.02);
    // Compared exactly, without a tolerance, so a design may not depend on state that an earlier
    // call has moved on.
    EXPECT_EQ(c.design().samples, clip->samples) << "made again, the same samples";
    EXPECT_EQ(registeredClipFrames(c.name), clip->samples.size()) << "the length it is registered with";
}

// The last argument names each case after its clip. GoogleTest takes only letters, digits and
// underscores there, and each name once.
INSTANTIATE_TEST_SUITE_P(Sounds, Designs,
                         ::testing::Values(ClipCase{sounds::kMusic, sounds::music, 7.9f, 8.1f},
                                           ClipCase{sounds::kAmbience, sounds::ambience, 5.9f, 6.0f},
                                           ClipCase{sounds::kPunch, sounds::punchThud, 0.1f, 0.3f},
                                           ClipCase{sounds::kKnockDown, sounds::knockDown, 0.3f, 0.7f},
                                           ClipCase{sounds::kShatter, sounds::glassShatter, 0.5f, 1.0f},
                                           ClipCase{sounds::kWhoosh, sounds::throwWhoosh, 0.3f, 0.6f},
                                           ClipCase{sounds::kSwish, sounds::punchSwish, 0.1f, 0.2f},
                                           ClipCase{sounds::kGrab, sounds::grabClutch, 0.1f, 0.2f},
                                           ClipCase{sounds::kStep, sounds::footstep, 0.05f, 0.15f},
                                           ClipCase{sounds::kLand, sounds::landing, 0.2f, 0.3f},
                                           ClipCase{sounds::kHurt, sounds::hurt, 0.2f, 0.35f},
                                           ClipCase{sounds::kFinalBlow, sounds::finalBlow, 1.0f, 1.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundsMixed, EverySoundOfAKnockOutAtOnceOverTheMusicNeverClips) {
    sounds::registerClips();
    // Everything a blow can set off, at the loudest the game plays it, started on the same
    // sample, at many points of the music's bar: the worst a knock-out can sound.
    const std::string_view all[] = {sounds::kPunch, sounds::kKnockDown, sounds::kShatter, sounds::kWhoosh,
                                    sounds::kSwish, sounds::kGrab,      sounds::kStep,    sounds::kLand,
                                    sounds::kHurt,  sounds::kFinalBlow};
    auto pcm = [](std::string_view name) {
        return std::make_shared<const std::vector<float>>(Audio::clip(name)->samples);
    };
    const int rate = Audio::clip(sounds::kMusic)->sampleRate;
    for (float at = 0; at < 8; at += 0.25f) {
        SCOPED_TRACE(at);
        SoundMix m(rate, 2);
        const int music = m.play(pcm(sounds::kMusic), true, 1);
        m.play(pcm(sounds::kAmbience), true, 1);
        // Two values a frame, plus one frame so that the buffer is not empty when `at` is 0. This
        // mix only brings the loops to `at`; its output is not checked.
        std::vector<std::int16_t> out(static_cast<std::size_t>(rate * at) * 2 + 2);
        m.mix(out.data(), static_cast<int>(out.size() / 2));
        for (auto name : all) m.play(pcm(name), false, 1);
        // Longer than the final blow, at most 1.4 s by the table, so the one-shots end inside the
        // checked window.
        out.assign(static_cast<std::size_t>(rate) * 3, 0);  // a second and a half
        m.mix(out.data(), static_cast<int>(out.size() / 2));
        // A sample exactly at a limit counts as clipped, since a value cut off there looks the
        // same.
        long clipped = std::count_if(out.begin(), out.end(), [](std::int16_t v) { return v >= 32767 || v <= -32768; });
        EXPECT_EQ(clipped, 0);
        // The mix must not pass because the music dropped out. From 7.75 s the window ends near
        // 9.25 s, past the music's end at about 8 s, so this also needs the loop.
        EXPECT_TRUE(m.live(music));
    }
}

}  // namespace
