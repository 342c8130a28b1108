// Audio: the audio source's state machine on the null device and on a recording device,
// the audio pause, and clips by name.
#include "engine/audio/audio.h"

#include <atomic>
#include <optional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

/// A test's own clip design: a second of a quiet tone.
AudioClip tone() {
    AudioClip c;
    c.sampleRate = 1000;
    c.samples.assign(1000, 0.25f);
    return c;
}
// Gives the same samples as tone() from a different function: the registry must tell designs apart
// by their builder, not by their sound.
AudioClip otherTone() { return tone(); }
/// A tenth of a second: over before half a second has passed.
AudioClip blip() {
    AudioClip c;
    c.sampleRate = 1000;
    c.samples.assign(100, 0.5f);
    return c;
}

/// Registers the test clip under `name` (tests share the run's registry).
std::string testClip(const char* name) {
    // Registering the same name with the same builder again changes nothing, so tests may repeat a
    // name.
    registerClip(name, tone);
    return name;
}

/// Records what the device is asked to do.
class RecordingBackend : public AudioBackend {
public:
    // Keeps a reference to the test's own list, so the calls can still be read there after the
    // backend has been handed to Audio.
    explicit RecordingBackend(std::vector<std::string>& log) : calls(log) {}
    int play(const AudioClipPtr& c, bool loop, float v) override {
        // Volume is logged as a rounded percentage, so 0.6f reads as 60 and the expected text is
        // free of float noise.
        calls.push_back("play " + c->name + (loop ? " loop" : "") + " " + std::to_string(std::lround(v * 100)));
        // Handles count up from 1, which is why the first sound shows as "pause 1" or "stop 1" in
        // the log.
        return next++;
    }
    void setVolume(int h, float v) override { calls.push_back("volume " + std::to_string(h) + " " + std::to_string(std::lround(v * 100))); }
    void pause(int h) override { calls.push_back("pause " + std::to_string(h)); }
    void resume(int h) override { calls.push_back("resume " + std::to_string(h)); }
    void stop(int h) override { calls.push_back("stop " + std::to_string(h)); }
    std::string driver() const override { return "recording"; }
    std::vector<std::string>& calls;
    int next = 1;
};

// One action and what must hold right after it. The seconds matter only to "wait"; other actions
// ignore them.
struct Step {
    const char* action;  // play, pause, unPause, stop, wait (seconds of real time), listenerPause, listenerResume
    double seconds;
    AudioSource::State state;
    double position;  // seconds into the clip afterwards
};

struct MachineCase {
    const char* what;
    bool loop;
    bool ignorePause;
    std::vector<Step> steps;
};

// Each case runs on a fresh engine with one source, so no state carries over from one case to the
// next.
class StateMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(StateMachine, FollowsPlayPauseResumeStop) {
    using S = AudioSource::State;
    const MachineCase& c = GetParam();
    testing_support::SceneFixture f;
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    // 200 samples at 100 a second make the two seconds that the positions in the table rely on:
    // looping for 2.5 s ends at 0.5.
    clip->sampleRate = 100;
    clip->samples.assign(200, 0.5f);  // two seconds
    std::optional<engine::BuildScope> build(std::in_place, f.e);
    auto& go = f.spawn("Speaker");
    auto& src = go.addComponent<AudioSource>();
    src.clip = clip;
    src.loop = c.loop;
    // Off, so that the first sound comes from the table's own "play" step.
    src.playOnAwake = false;
    src.ignoreListenerPause = c.ignorePause;
    build.reset();
    f.e.setTimeScale(0);  // the game's pause does not hold sound
    Audio& audio = f.e.service<Audio>();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        // Made a std::string so that == compares the text and not the pointers.
        std::string a = s.action;
        if (a == "play") src.play();
        else if (a == "pause") src.pause();
        else if (a == "unPause") src.unPause();
        else if (a == "stop") src.stop();
        else if (a == "listenerPause") audio.setPaused(true);
        else if (a == "listenerResume") audio.setPaused(false);
        else if (a == "wait") f.e.advance(s.seconds, 0.05);
        EXPECT_EQ(src.state(), s.state) << c.what << ", step " << i << " " << a;
        EXPECT_NEAR(src.time(), s.position, 1e-6) << c.what << ", step " << i << " " << a;
        // While the audio pause holds a source its position stands still, yet it still reports
        // Playing.
        EXPECT_EQ(src.isPlaying(), s.state == S::Playing);
    }
}

using S = AudioSource::State;
// Without a loop, 1.5 s and 1 s of waiting pass the clip's two seconds, so it ends Stopped and
// back at 0. A stopped source ignores unPause; only play starts it again. Tests are named by index
// because the descriptions contain spaces, which a test name may not.
INSTANTIATE_TEST_SUITE_P(
    Sources, StateMachine,
    ::testing::Values(
        MachineCase{"a clip ends by itself", false, false,
                    {{"play", 0, S::Playing, 0}, {"wait", 1.5, S::Playing, 1.5}, {"wait", 1, S::Stopped, 0}}},
        MachineCase{"a looping clip goes round", true, false,
                    {{"play", 0, S::Playing, 0}, {"wait", 2.5, S::Playing, 0.5}}},
        MachineCase{"resume goes on where it paused", true, false,
                    {{"play", 0, S::Playing, 0}, {"wait", 0.5, S::Playing, 0.5}, {"pause", 0, S::Paused, 0.5},
                     {"wait", 1, S::Paused, 0.5}, {"unPause", 0, S::Playing, 0.5}, {"wait", 0.25, S::Playing, 0.75}}},
        MachineCase{"stop rewinds; play starts over", true, false,
                    {{"play", 0, S::Playing, 0}, {"wait", 1, S::Playing, 1}, {"stop", 0, S::Stopped, 0},
                     {"unPause", 0, S::Stopped, 0}, {"play", 0, S::Playing, 0}, {"pause", 0, S::Paused, 0},
                     {"play", 0, S::Playing, 0}}},
        MachineCase{"the audio pause holds it", true, false,
                    {{"play", 0, S::Playing, 0}, {"listenerPause", 0, S::Playing, 0}, {"wait", 1, S::Playing, 0},
                     {"listenerResume", 0, S::Playing, 0}, {"wait", 0.5, S::Playing, 0.5}}},
        MachineCase{"music that ignores the audio pause plays on", true, true,
                    {{"play", 0, S::Playing, 0}, {"listenerPause", 0, S::Playing, 0}, {"wait", 1, S::Playing, 1}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(AudioSourceDevice, CallsFollowTheStateMachine) {
    testing_support::SceneFixture f;
    std::vector<std::string> calls;
    Audio& audio = f.e.service<Audio>();
    // Installed before the build scope closes, since the source starts playing then and the log
    // has to catch that call.
    audio.setBackend(std::make_unique<RecordingBackend>(calls));
    std::optional<engine::BuildScope> build2(std::in_place, f.e);
    auto& go = f.spawn("Music");
    auto& src = go.addComponent<AudioSource>();
    src.clip = audio.clip(testClip("test.music"));
    src.loop = true;
    // Set before anything plays, so it makes no "volume" call of its own and shows up as the 60 in
    // the "play" entry.
    src.setVolume(0.6f);
    build2.reset();  // plays on awake
    src.setVolume(1.5f);  // clamped
    src.pause();
    src.unPause();
    // The audio pause reaches the device as the same pause and resume calls as the source's own,
    // hence each appears twice in the log.
    audio.setPaused(true);
    audio.setPaused(false);
    go.setActive(false);  // a disabled source stops
    // The whole list is compared, so an extra, lost or reordered device call fails the test.
    EXPECT_EQ(calls, (std::vector<std::string>{"play test.music loop 60", "volume 1 100", "pause 1", "resume 1", "pause 1", "resume 1",
                                               "stop 1"}));
    EXPECT_EQ(src.state(), AudioSource::State::Stopped);
}

TEST(AudioSourceDevice, ReflectedFieldsAndOperations) {
    testing_support::SceneFixture f;
    auto& go = f.spawn("S");
    auto& src = go.addComponent<AudioSource>();
    const TypeInfo& t = src.type();
    // Setting a field returns an empty string on success and the reason on failure. The clip field
    // takes a name and looks the clip up.
    EXPECT_EQ(t.field("clip")->set(&src, Value(testClip("test.field")), f.e), "");
    EXPECT_EQ(src.clip->name, "test.field");
    // The refused name leaves the earlier clip in place; the play operation further down depends
    // on it.
    EXPECT_NE(t.field("clip")->set(&src, Value("nope"), f.e).find("no clip"), std::string::npos);
    EXPECT_EQ(t.field("volume")->set(&src, Value(0.25), f.e), "");
    EXPECT_DOUBLE_EQ(t.field("volume")->get(&src).asNumber(), 0.25);
    EXPECT_EQ(t.field("isPlaying")->get(&src).asBool(), false);
    EXPECT_EQ(t.field("isPlaying")->set(&src, Value(true), f.e), "read-only field");
    t.op("play")->call(src);
    EXPECT_EQ(t.field("isPlaying")->get(&src).asBool(), true);
    // The source is still playing here; calling play() without a clip must leave it not playing.
    src.clip = nullptr;
    src.play();  // nothing to play
    EXPECT_FALSE(src.isPlaying());
}

namespace {
/// The tone, counting how often it is built (on the registry's worker or on the asking thread).
std::atomic<int> countedBuilds = 0;
AudioClip countedTone() {
    ++countedBuilds;
    return tone();
}
}  // namespace

// Equal pointers show that the engines share one clip object, not merely equal samples.
TEST(ClipRegistry, BuildsEachNamedClipOnceForTheRun) {
    registerClip("test.once", countedTone);
    registerClip("test.once", countedTone);  // the same design again: nothing changes
    AudioClipPtr first;
    for (int engines = 0; engines < 2; ++engines) {  // a level load, a restart, a second engine: one build
        testing_support::SceneFixture f;
        AudioClipPtr c = f.e.service<Audio>().clip("test.once");
        ASSERT_NE(c, nullptr);
        // The first pass stores the clip, and the second compares a new engine's answer with it.
        if (!first) first = c;
        EXPECT_EQ(c, first);
        EXPECT_EQ(Audio::clip("test.once"), first);
    }
    // Two registrations and four lookups, two per engine, still add up to one build.
    EXPECT_EQ(countedBuilds, 1);
    EXPECT_EQ(first->name, "test.once");
    EXPECT_EQ(first->samples.size(), 1000u);
    EXPECT_FLOAT_EQ(first->length(), 1.0f);
}

std::atomic<int> unheardBuilds{0};
AudioClip unheardBlip() {
    // The counter exists to prove that this builder does not run.
    ++unheardBuilds;
    return blip();
}

TEST(ClipRegistry, WhereNothingIsHeardAClipOfKnownLengthIsNeverMadeYetPlaysItsLength) {
    // The switch takes no engine and so outlives this test's fixture. It is turned back on before
    // the first ASSERT, which could leave the test early and keep synthesis off for later ones.
    setClipSynthesis(false);
    // The length is given up front as 100 samples at 1000 a second, the same 0.1 s that blip()
    // would produce.
    registerClip("test.unheard", unheardBlip, 100, 1000);
    AudioClipPtr c = Audio::clip("test.unheard");
    setClipSynthesis(true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "test.unheard");
    EXPECT_TRUE(c->samples.empty());
    // The length comes from the registered numbers, as there are no samples to count.
    EXPECT_FLOAT_EQ(c->length(), 0.1f);

    testing_support::SceneFixture f;
    std::optional<engine::BuildScope> build(std::in_place, f.e);
    auto& src = f.spawn("Speaker").addComponent<AudioSource>();
    src.clip = c;
    src.playOnAwake = false;
    build.reset();
    src.play();
    EXPECT_EQ(src.state(), AudioSource::State::Playing);
    f.e.advance(0.05, 0.05);
    EXPECT_EQ(src.state(), AudioSource::State::Playing);
    // 0.05 s was inside the 0.1 s clip; this brings the total to 0.15 s, past its end.
    f.e.advance(0.1, 0.05);
    EXPECT_EQ(src.state(), AudioSource::State::Stopped) << "over when the real clip would be";
    EXPECT_EQ(unheardBuilds, 0);
}

TEST(ClipRegistry, UnknownNamesAndClashingDesigns) {
    // An unknown name gives null and does not throw; only a bad registration throws.
    EXPECT_EQ(Audio::clip("test.never-registered"), nullptr);
    registerClip("test.taken", tone);
    EXPECT_THROW(registerClip("test.taken", otherTone), std::logic_error);
    EXPECT_THROW(registerClip("test.empty", nullptr), std::logic_error);
    // The refused registration left nothing behind under its name.
    EXPECT_EQ(Audio::clip("test.empty"), nullptr);
}

TEST(AudioDevice, FallsBackToTheDummyDriver) {
    // No sound card here: opening must end on a driver that works, and the game go on.
    testing_support::SceneFixture f;
    Audio& audio = f.e.service<Audio>();
    ASSERT_TRUE(audio.openDevice());
    // Only checked for being non-empty, because which driver opens depends on the machine.
    EXPECT_FALSE(audio.driver().empty());
    std::optional<engine::BuildScope> build3(std::in_place, f.e);
    auto& go = f.spawn("Shot");
    auto& src = go.addComponent<AudioSource>();
    registerClip("test.blip", blip);
    src.clip = audio.clip("test.blip");
    build3.reset();
    // playOnAwake was left alone, so closing the build scope already started the sound.
    EXPECT_TRUE(src.isPlaying());
    // Half a second is well past the 0.1 s clip, so it must have ended on the opened device too.
    f.e.advance(0.5, 0.05);
    EXPECT_FALSE(src.isPlaying());
}

TEST(AudioDevice, ADriverNamedThatWillNotOpenFallsBackToTheDummyOne) {
    // SDL_AUDIODRIVER is tried (the disk driver records the mix that way); a name that opens
    // nothing leaves the game on the dummy driver, not without a device.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing_support::SceneFixture f;
    Audio& audio = f.e.service<Audio>();
    // Kept in a variable so that the environment is restored before the ASSERT can leave the test.
    bool opened = audio.openDevice();
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(opened);
    EXPECT_EQ(audio.driver(), "dummy");
}

}  // namespace
