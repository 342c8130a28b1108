#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine {

// ---- synthesis ----

namespace synth {
namespace {

constexpr int kRate = 44100;

/// Small deterministic noise source.
struct Noise {
    std::uint32_t s = 0x1234567u;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

AudioClipPtr make(std::string name, std::vector<float> s) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = kRate;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0.95f)
        for (float& v : s) v *= 0.95f / peak;
    c->samples = std::move(s);
    return c;
}

float env(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

}  // namespace

AudioClipPtr music() {
    // Four bars of a bright loop: bass on the root, a plucked arpeggio over it.
    const float bpm = 120, beat = 60 / bpm;
    const int bars = 4;
    const float chords[bars][3] = {{261.63f, 329.63f, 392.0f}, {220.0f, 261.63f, 329.63f}, {174.61f, 220.0f, 261.63f}, {196.0f, 246.94f, 293.66f}};
    std::size_t n = static_cast<std::size_t>(bars * 4 * beat * kRate);
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        int bar = std::min(bars - 1, static_cast<int>(t / (4 * beat)));
        float inBeat = std::fmod(t, beat / 2);
        int step = static_cast<int>(t / (beat / 2)) % 3;
        float bass = std::sin(2 * kPi * chords[bar][0] / 2 * t) * 0.35f * env(std::fmod(t, beat), 0.01f, 0.35f);
        float f = chords[bar][step] * 2;
        float pluck = (std::sin(2 * kPi * f * t) + 0.3f * std::sin(4 * kPi * f * t)) * 0.18f * env(inBeat, 0.005f, 0.12f);
        s[i] = bass + pluck;
    }
    return make("music", std::move(s));
}

AudioClipPtr ambience() {
    // Soft filtered noise that swells like a far crowd, over a low hum; it loops seamlessly
    // because every swell and the hum fit the length a whole number of times.
    Noise nz;
    const float len = 6.0f;
    std::size_t n = static_cast<std::size_t>(len * kRate);
    std::vector<float> s(n);
    float lp = 0, lp2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.04f;
        lp2 += (lp - lp2) * 0.04f;
        float swell = 0.6f + 0.4f * std::sin(2 * kPi * t / len) * std::sin(2 * kPi * 2 * t / len);
        float hum = std::sin(2 * kPi * 55 * t) * 0.05f + std::sin(2 * kPi * 82.5f * t) * 0.03f;
        s[i] = lp2 * 6 * swell + hum;
    }
    // Fade the seam of the noise over 50 ms.
    std::size_t fade = kRate / 20;
    for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * k + s[n - fade + i] * (1 - k);
    }
    s.resize(n - fade);
    auto c = make("ambience", std::move(s));
    return c;
}

AudioClipPtr punchThud() {
    Noise nz;
    std::size_t n = kRate * 18 / 100;
    std::vector<float> s(n);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (140 * std::exp(-t * 25) + 55) / kRate;  // a falling body blow
        s[i] = std::sin(phase) * env(t, 0.002f, 0.05f) + nz.next() * 0.35f * env(t, 0.001f, 0.012f);
    }
    return make("punch", std::move(s));
}

AudioClipPtr knockDown() {
    Noise nz;
    std::size_t n = kRate / 2;
    std::vector<float> s(n);
    float phase = 0, low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (300 * std::exp(-t * 6) + 45) / kRate;
        low += (nz.next() - low) * 0.05f;  // rumble of the fall
        s[i] = std::sin(phase) * 0.7f * env(t, 0.005f, 0.15f) + low * 2.5f * env(t, 0.02f, 0.2f);
    }
    return make("knockdown", std::move(s));
}

AudioClipPtr glassShatter() {
    Noise nz;
    std::size_t n = kRate * 8 / 10;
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
            if (t >= start) ring += std::sin(2 * kPi * pings[k] * (t - start)) * env(t - start, 0.001f, 0.09f + 0.03f * k);
        }
        s[i] = hp * 0.5f * env(t, 0.001f, 0.18f) + ring * 0.12f;
    }
    return make("shatter", std::move(s));
}

AudioClipPtr throwWhoosh() {
    Noise nz;
    std::size_t n = kRate * 45 / 100;
    std::vector<float> s(n);
    float lp = 0, bp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        float sweep = 0.02f + 0.1f * std::sin(kPi * t / 0.45f);  // the pitch of the air rises and falls
        lp += (nz.next() - lp) * sweep;
        bp += (lp - bp) * 0.5f;
        float shape = std::sin(kPi * std::min(1.0f, t / 0.45f));
        s[i] = (lp - bp) * 4 * shape * shape;
    }
    return make("whoosh", std::move(s));
}

AudioClipPtr punchSwish() {
    Noise nz;
    std::size_t n = kRate * 14 / 100;
    std::vector<float> s(n);
    float lp = 0, prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * (0.25f + 2.5f * t);  // brighter as the fist speeds past
        float hp = lp - prev;
        prev = lp;
        float shape = std::sin(kPi * std::min(1.0f, t / 0.14f));
        s[i] = hp * 3.0f * shape * shape;
    }
    return make("swish", std::move(s));
}

AudioClipPtr grabClutch() {
    Noise nz;
    std::size_t n = kRate * 12 / 100;
    std::vector<float> s(n);
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.3f;
        // Two quick grips: cloth rustle and a knock of knuckles.
        float grip = env(t, 0.002f, 0.02f) + 0.7f * (t > 0.045f ? env(t - 0.045f, 0.002f, 0.025f) : 0.0f);
        s[i] = lp * 1.6f * grip + std::sin(2 * kPi * 210 * t) * 0.3f * env(t, 0.001f, 0.03f);
    }
    return make("grab", std::move(s));
}

AudioClipPtr footstep() {
    Noise nz;
    std::size_t n = kRate * 9 / 100;
    std::vector<float> s(n);
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.08f;
        s[i] = lp * 2.5f * env(t, 0.003f, 0.025f) + std::sin(2 * kPi * 90 * t) * 0.25f * env(t, 0.002f, 0.02f);
    }
    return make("step", std::move(s));
}

AudioClipPtr landing() {
    Noise nz;
    std::size_t n = kRate * 25 / 100;
    std::vector<float> s(n);
    float lp = 0, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        lp += (nz.next() - lp) * 0.06f;
        phase += 2 * kPi * (110 * std::exp(-t * 12) + 40) / kRate;
        s[i] = lp * 3.0f * env(t, 0.003f, 0.05f) + std::sin(phase) * 0.6f * env(t, 0.003f, 0.07f);
    }
    return make("land", std::move(s));
}

AudioClipPtr hurt() {
    Noise nz;
    std::size_t n = kRate * 28 / 100;
    std::vector<float> s(n);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (180 - 220 * t) / kRate;  // a falling grunt
        float tone = std::sin(phase) + 0.45f * std::sin(2 * phase) + 0.25f * std::sin(3 * phase);
        s[i] = tone * 0.45f * env(t, 0.01f, 0.09f) + nz.next() * 0.3f * env(t, 0.001f, 0.015f);
    }
    return make("hurt", std::move(s));
}

AudioClipPtr finalBlow() {
    Noise nz;
    std::size_t n = kRate * 12 / 10;
    std::vector<float> s(n);
    float phase = 0, low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        phase += 2 * kPi * (160 * std::exp(-t * 4) + 38) / kRate;
        low += (nz.next() - low) * 0.04f;
        float ring = std::sin(2 * kPi * 660 * t) * 0.5f + std::sin(2 * kPi * 990 * t) * 0.3f;
        s[i] = std::sin(phase) * 0.9f * env(t, 0.004f, 0.35f) + low * 3.0f * env(t, 0.01f, 0.3f) + ring * 0.12f * env(t, 0.02f, 0.5f);
    }
    return make("finalblow", std::move(s));
}

}  // namespace synth

// ---- SDL2_mixer device ----

namespace {

class MixerBackend final : public AudioBackend {
public:
    explicit MixerBackend(std::string drv) : drv(std::move(drv)) { Mix_AllocateChannels(32); }
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [_, c] : chunks) Mix_FreeChunk(c.chunk);
    }

    int play(const AudioClipPtr& clip, bool loop, float volume) override {
        if (!clip || clip->samples.empty()) return -1;
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return -1;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0) return -1;
        Mix_Volume(ch, static_cast<int>(std::lround(clamp01(volume) * MIX_MAX_VOLUME)));
        int h = nextHandle++;
        live[h] = {ch, chunk};
        return h;
    }
    void setVolume(int h, float v) override {
        if (int ch = channel(h); ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)));
    }
    void pause(int h) override {
        if (int ch = channel(h); ch >= 0) Mix_Pause(ch);
    }
    void resume(int h) override {
        if (int ch = channel(h); ch >= 0) Mix_Resume(ch);
    }
    void stop(int h) override {
        if (int ch = channel(h); ch >= 0) Mix_HaltChannel(ch);
        live.erase(h);
    }
    std::string driver() const override { return drv; }

private:
    struct Chunk { std::weak_ptr<const AudioClip> owner; std::vector<Sint16> pcm; Mix_Chunk* chunk = nullptr; };
    struct Live { int channel; Mix_Chunk* chunk; };

    /// The mixer channel still playing this handle's chunk, or −1 (finished and reused).
    int channel(int h) {
        auto it = live.find(h);
        if (it == live.end()) return -1;
        int ch = it->second.channel;
        if (Mix_GetChunk(ch) != it->second.chunk || (!Mix_Playing(ch) && !Mix_Paused(ch))) {
            live.erase(it);
            return -1;
        }
        return ch;
    }

    Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
        auto it = chunks.find(clip.get());
        if (it != chunks.end() && it->second.owner.lock() == clip) return it->second.chunk;
        if (it != chunks.end()) {
            Mix_FreeChunk(it->second.chunk);
            chunks.erase(it);
        }
        int freq = 44100, channels = 2;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        channels = std::max(1, channels);
        // Resample to the device rate and copy to every channel.
        double ratio = static_cast<double>(clip->sampleRate) / freq;
        std::size_t frames = static_cast<std::size_t>(clip->samples.size() / ratio);
        Chunk c;
        c.owner = clip;
        c.pcm.resize(frames * channels);
        for (std::size_t i = 0; i < frames; ++i) {
            double src = i * ratio;
            std::size_t a = static_cast<std::size_t>(src);
            std::size_t b = std::min(a + 1, clip->samples.size() - 1);
            float f = static_cast<float>(src - a);
            float v = clip->samples[std::min(a, clip->samples.size() - 1)] * (1 - f) + clip->samples[b] * f;
            auto s16 = static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
            for (int k = 0; k < channels; ++k) c.pcm[i * channels + k] = s16;
        }
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), static_cast<Uint32>(c.pcm.size() * sizeof(Sint16)));
        if (!c.chunk) return nullptr;
        Mix_Chunk* out = c.chunk;
        chunks[clip.get()] = std::move(c);
        return out;
    }

    std::string drv;
    std::map<const AudioClip*, Chunk> chunks;
    std::map<int, Live> live;
    int nextHandle = 1;
};

}  // namespace

namespace {

/// A sound card or a sound server might be there. Without either, asking ALSA only fills
/// the terminal with its complaints before failing.
bool soundLikely() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        for (const char* sock : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(r) / sock, ec)) return true;
    return false;
}

}  // namespace

// ---- sources ----

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .property<bool>("isPlaying", &AudioSource::isPlaying, nullptr)
        .op("play", &AudioSource::play)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .op("stop", &AudioSource::stop);
}

std::string FieldCodec<AudioClipPtr>::from(AudioClipPtr& c, const Value& x, Engine& e) {
    if (x.isNull()) {
        c.reset();
        return {};
    }
    if (!x.isString()) return "expected a clip name or null";
    auto found = e.service<Audio>().clip(x.asString());
    if (!found) return "no clip " + x.asString();
    c = found;
    return {};
}

void AudioSource::setVolume(float v) {
    if (!std::isfinite(v)) return;
    vol = clamp01(v);
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0) a->backend()->setVolume(handle, vol);
}

void AudioSource::play() {
    Audio& a = engine().service<Audio>();
    if (a.backend() && handle >= 0) a.backend()->stop(handle);
    handle = -1;
    position = 0;
    heldByListener = false;
    if (!clip || clip->samples.empty()) {
        st = State::Stopped;
        return;
    }
    st = State::Playing;
    if (a.backend()) handle = a.backend()->play(clip, loop, vol);
    syncBackend(a.paused());
}

void AudioSource::pause() {
    if (st != State::Playing) return;
    st = State::Paused;
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0 && !heldByListener) a->backend()->pause(handle);
    heldByListener = false;
}

void AudioSource::unPause() {
    if (st != State::Paused) return;
    st = State::Playing;
    Audio& a = engine().service<Audio>();
    if (a.backend() && handle >= 0) a.backend()->resume(handle);
    syncBackend(a.paused());
}

void AudioSource::stop() {
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0) a->backend()->stop(handle);
    handle = -1;
    st = State::Stopped;
    position = 0;
    heldByListener = false;
}

void AudioSource::syncBackend(bool listenerPaused) {
    bool hold = st == State::Playing && listenerPaused && !ignoreListenerPause;
    if (hold == heldByListener) return;
    heldByListener = hold;
    auto* a = engine().findService<Audio>();
    if (!a || !a->backend() || handle < 0) return;
    if (hold) a->backend()->pause(handle);
    else a->backend()->resume(handle);
}

void AudioSource::advance(double dt, bool listenerPaused) {
    syncBackend(listenerPaused);
    if (st != State::Playing || heldByListener || !clip) return;
    position += dt;
    double len = clip->length();
    if (len <= 0) return;
    if (loop) {
        position = std::fmod(position, len);
    } else if (position >= len) {
        // Finished by itself: the device's channel is free already.
        st = State::Stopped;
        position = 0;
        handle = -1;
    }
}

void AudioSource::onEnable() {
    engine().service<Audio>().add(*this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
    if (auto* a = engine().findService<Audio>()) a->remove(*this);
}

void AudioSource::onDestroy() { stop(); }

// ---- the system ----

Audio::Audio(Engine& e) : eng(e) {
    hook = eng.addHook(Phase::AfterUpdate, [this] { step(); });
}

Audio::~Audio() {
    eng.removeHook(hook);
    device.reset();
    if (sdlAudio) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Audio::openDevice() {
    for (const char* n : {"music", "punch", "knockdown", "shatter", "whoosh"}) clip(n);
    if (sdlAudio) return true;
    auto tryOpen = [&]() -> bool {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    bool ok = soundLikely() && tryOpen();
    if (!ok) {
        std::string why = soundLikely() ? SDL_GetError() : "no sound card or sound server";
        eng.log().warning("audio: no sound device (" + why + "); the game plays on silently");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ok = tryOpen();
        if (!ok) {
            eng.log().warning(std::string("audio: even the dummy driver failed: ") + SDL_GetError());
            return false;
        }
    }
    sdlAudio = true;
    const char* drv = SDL_GetCurrentAudioDriver();
    setBackend(std::make_unique<MixerBackend>(drv ? drv : "unknown"));
    return true;
}

std::string Audio::driver() const { return device ? device->driver() : std::string(); }

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    for (auto& r : sources)
        if (AudioSource* s = r.get()) {
            if (device && s->handle >= 0) device->stop(s->handle);
            s->handle = -1;
        }
    device = std::move(b);
    // Sources already playing carry on from the start on the new device.
    for (auto& r : sources)
        if (AudioSource* s = r.get(); s && s->st != AudioSource::State::Stopped && device) {
            s->handle = device->play(s->clip, s->loop, s->vol);
            s->heldByListener = false;
            if (s->st == AudioSource::State::Paused && s->handle >= 0) device->pause(s->handle);
            s->syncBackend(listenerPaused);
        }
}

void Audio::setPaused(bool p) {
    listenerPaused = p;
    for (auto& r : sources)
        if (AudioSource* s = r.get()) s->syncBackend(p);
}

AudioClipPtr Audio::clip(std::string_view name) {
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    AudioClipPtr c;
    if (name == "music") c = synth::music();
    else if (name == "punch") c = synth::punchThud();
    else if (name == "knockdown") c = synth::knockDown();
    else if (name == "shatter") c = synth::glassShatter();
    else if (name == "whoosh") c = synth::throwWhoosh();
    else return nullptr;
    clips.emplace(std::string(name), c);
    return c;
}

void Audio::add(AudioSource& s) {
    std::erase_if(sources, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
    sources.emplace_back(s);
}

void Audio::remove(AudioSource& s) {
    std::erase_if(sources, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
}

void Audio::step() {
    double dt = eng.time().unscaledDeltaTime;
    auto list = sources;
    for (auto& r : list)
        if (AudioSource* s = r.get()) s->advance(dt, listenerPaused);
}

}  // namespace engine
