// Sound: audio sources (looping clip, play, pause, resume where paused, stop, volume), clips
// by name, each built once from the design the game registered for it, and the device behind
// them: SDL2_mixer when a window runs, its `dummy` driver when no device opens, nothing at all
// headless.
//
// Playback runs on the real clock: the game's time scale does not stop it. The audio pause
// holds every source except those told to ignore it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

/// Mono PCM samples, −1…1.
struct AudioClip {
    std::string name;            ///< as `Audio::clip` knows it
    int sampleRate = 44100;      ///< samples per second
    std::vector<float> samples;  ///< mono; none in a clip that is never heard (see setClipSynthesis)
    std::size_t unheardFrames = 0;  ///< a clip without samples: how long it would be
    /// Samples it has, or would have.
    std::size_t frames() const { return samples.empty() ? unheardFrames : samples.size(); }
    /// Seconds.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate); }
};
/// Shared, immutable clip.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// How a named clip is made: its samples and rate (the name is the registry's). Deterministic:
/// the same samples on every call.
using ClipDesign = AudioClip (*)();

/// Names a clip's design, for `Audio::clip` and the clip fields of components. The clip is built
/// once, on a worker from now on (or by the first to ask for it, if that comes sooner), and kept
/// for the rest of the run. Registering the same design again changes nothing; another design
/// under a name already taken throws std::logic_error.
void registerClip(std::string_view name, ClipDesign design);
/// The same for a design whose clip is always `frames` samples at `sampleRate`: where nothing
/// is heard it is never built (see setClipSynthesis).
void registerClip(std::string_view name, ClipDesign design, std::size_t frames, int sampleRate = 44100);
/// Off: designs of a known length are not built, neither on the worker nor when asked for;
/// `Audio::clip` gives a clip of their length with no samples, which plays (and ends) as the
/// real one would, in silence. For a process that opens no sound device (headless), before the
/// designs are registered. On by default.
void setClipSynthesis(bool on);
/// The length a registered design was given (0: none given, or no such name).
std::size_t registeredClipFrames(std::string_view name);

/// What actually makes sound; handles are the backend's own.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts `clip`; returns a handle (negative when it could not play).
    virtual int play(const AudioClipPtr& clip, bool loop, float volume) = 0;
    virtual void setVolume(int handle, float volume) = 0;  ///< 0…1
    virtual void pause(int handle) = 0;                    ///< holds the position
    virtual void resume(int handle) = 0;                   ///< from the held position
    virtual void stop(int handle) = 0;                     ///< ends it; the handle is dead
    /// Device driver name ("alsa", "pulseaudio", "dummy"…).
    virtual std::string driver() const = 0;
};

/// Plays a clip on the object. States: stopped → playing ⇄ paused → stopped.
class AudioSource : public Component {
public:
    static constexpr std::string_view typeName = "AudioSource";
    static void reflect(TypeBuilder<AudioSource>& t);
    /// Where the source is in its life.
    enum class State { Stopped, Playing, Paused };

    AudioClipPtr clip;        ///< what it plays
    bool loop = false;        ///< starts over at the end
    bool playOnAwake = true;  ///< plays whenever it is enabled
    /// Keeps playing while the audio pause is on (menu music over a paused game).
    bool ignoreListenerPause = false;

    /// 0…1.
    float volume() const { return vol; }
    void setVolume(float v);
    /// Playing (not paused, not finished).
    bool isPlaying() const { return st == State::Playing; }
    /// Playing but held silent: by the audio pause, or while the game is in the background.
    bool held() const { return heldByListener; }
    State state() const { return st; }  ///< stopped, playing or paused
    /// Seconds into the clip.
    float time() const { return static_cast<float>(position); }

    /// From the start.
    void play();
    /// Holds the position; unPause goes on from it.
    void pause();
    void unPause();
    /// Ends playback and rewinds.
    void stop();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class Audio;
    void advance(double dt, bool listenerPaused);
    void syncBackend(bool listenerPaused);
    float vol = 1;
    State st = State::Stopped;
    double position = 0;
    int handle = -1;
    bool heldByListener = false;
};

/// The audio system: clips by name, the device and the audio pause.
class Audio : public Service {
public:
    /// Silent until openDevice or setBackend.
    explicit Audio(Engine& e);
    ~Audio() override;

    /// Opens the sound device through SDL2_mixer, falling back to its `dummy` driver. Returns
    /// false only when not even the dummy driver starts.
    bool openDevice();
    /// The device's driver, "" when there is none (headless).
    std::string driver() const;
    /// Installs a backend directly (tests); nullptr: silent.
    void setBackend(std::unique_ptr<AudioBackend> b);
    AudioBackend* backend() const { return device.get(); }  ///< nullptr: silent

    /// The audio pause: holds every source except those that ignore it.
    void setPaused(bool p);
    bool paused() const { return listenerPaused; }  ///< the audio pause is on
    /// Every sound, also those that ignore the audio pause, holds while the game is away.
    void setAway(bool away);
    bool isAway() const { return away; }

    /// The clip registered under `name`, built on first use and shared from then on; nullptr
    /// for a name no design has.
    static AudioClipPtr clip(std::string_view name);

    // Internal: sources register while enabled.
    void add(AudioSource& s);
    void remove(AudioSource& s);

private:
    void step();
    Engine& eng;
    std::unique_ptr<AudioBackend> device;
    std::vector<Ref<AudioSource>> sources;
    std::vector<Ref<AudioSource>> stepping;  // this frame's copy of `sources`
    bool listenerPaused = false;
    bool away = false;
    bool sdlAudio = false;
    int hook = 0;
    int backgroundSub = 0, foregroundSub = 0;
};

template <>
struct FieldCodec<AudioClipPtr> {
    static constexpr const char* kind = "clip";
    static Value to(const AudioClipPtr& c) { return c ? Value(c->name) : Value(nullptr); }
    static std::string from(AudioClipPtr& c, const Value& x, Engine& e);
};

/// Registers this folder's component types by name (see registerType).
void registerAudioTypes();

}  // namespace engine
