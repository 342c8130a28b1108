/*
 * Builds named clips, plays them through sources and feeds the mixed sound to SDL_mixer's music
 * hook. Clips come from a registry shared by a worker thread and the callers, guarded by one
 * mutex. A source keeps the handle the backend gave it, but runs its own clock, advanced from a
 * hook after the update, so it loops and ends the same way with no backend at all. The audio pause
 * and the background state both reach a source through syncBackend, which pauses or resumes its
 * voice.
 */
#include "audio.h"
#include "engine/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace engine {

// ---- clips by name ----

namespace {

// One registered name. While building is true some thread is running the design with the mutex
// released, so anyone else who wants the clip has to wait for it and not start a second build.
struct ClipEntry {
    ClipDesign design;
    AudioClipPtr built;     // then shared for the run
    bool building = false;  // by the worker or by whoever asked first
    std::size_t frames = 0;  // its known length (0: known once built)
    int sampleRate = 44100;
    AudioClipPtr silent;     // its length without samples, where nothing is heard
};

/// Designs are built on one worker from the moment they are registered, so a start-up that
/// asks for the music finds it made while the window opened; asking first builds it in place.
struct ClipRegistry {
    std::mutex mutex;
    std::condition_variable built;
    std::map<std::string, ClipEntry, std::less<>> entries;
    std::deque<std::string> queue;
    std::thread worker;
    bool working = false;
    bool synthesise = true;

    // Emptying the queue lets the worker finish after the clip it is on. The lock must be given up
    // before the join, because the worker needs it to store that clip and to find the queue empty.
    ~ClipRegistry() {
        std::unique_lock lock(mutex);
        queue.clear();
        lock.unlock();
        if (worker.joinable()) worker.join();
    }

    /// Builds the entry under `lock` (held again on return), or waits for whoever is building it.
    AudioClipPtr make(std::unique_lock<std::mutex>& lock, std::map<std::string, ClipEntry, std::less<>>::iterator it) {
        ClipEntry& e = it->second;
        // Waiting releases the mutex, so the builder can take it again to store its result; the
        // check that follows then returns that clip.
        if (e.building) built.wait(lock, [&] { return !e.building; });
        if (e.built) return e.built;
        e.building = true;
        // The design runs unlocked, so other names can be registered or fetched during a long
        // build. The references into the map stay valid: std::map does not move its nodes, and
        // entries are not erased.
        lock.unlock();
        auto c = std::make_shared<AudioClip>(e.design());
        c->name = it->first;
        lock.lock();
        e.built = std::move(c);
        e.building = false;
        built.notify_all();
        return e.built;
    }

    void work() {
        std::unique_lock lock(mutex);
        while (!queue.empty()) {
            auto it = entries.find(queue.front());
            queue.pop_front();
            // A clip that a caller asked for first is built or under way already; skipping it
            // spares the worker a wait.
            if (it != entries.end() && !it->second.built && !it->second.building) make(lock, it);
        }
        // Cleared under the same lock that saw the queue empty. A registration therefore either
        // queues its name while this loop still runs or finds working false and starts a new
        // worker, and no name is left lying in between.
        working = false;
    }
};

// Made on first use, so a registration during static initialisation finds it ready; its destructor
// joins the worker at exit.
ClipRegistry& clipRegistry() {
    static ClipRegistry r;
    return r;
}

}  // namespace

// Names already queued are still built, as the worker does not look at this flag. It takes effect
// on later registrations and on clips not yet built when they are asked for.
void setClipSynthesis(bool on) {
    ClipRegistry& r = clipRegistry();
    std::lock_guard lock(r.mutex);
    r.synthesise = on;
}

std::size_t registeredClipFrames(std::string_view name) {
    ClipRegistry& r = clipRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(name);
    return it == r.entries.end() ? 0 : it->second.frames;
}

void registerClip(std::string_view name, ClipDesign design) { registerClip(name, design, 0); }

void registerClip(std::string_view name, ClipDesign design, std::size_t frames, int sampleRate) {
    if (!design) throw std::logic_error("no design given for the clip \"" + std::string(name) + "\"");
    ClipRegistry& r = clipRegistry();
    std::unique_lock lock(r.mutex);
    ClipEntry entry;
    entry.design = design;
    entry.frames = frames;
    entry.sampleRate = sampleRate;
    // try_emplace leaves an existing entry alone, so when the same design is registered again the
    // first length and rate stand.
    auto [it, fresh] = r.entries.try_emplace(std::string(name), std::move(entry));
    if (!fresh && it->second.design != design)
        throw std::logic_error("two designs for the clip \"" + std::string(name) + "\"");
    if (!fresh) return;
    if (!r.synthesise && frames) return;  // never heard: never built
    r.queue.push_back(it->first);
    if (r.working) return;
    // Set before the lock is dropped, so a registration arriving in the gap just queues its name
    // and does not start a second worker.
    r.working = true;
    // The previous worker has left its loop, but its thread still has to be joined: assigning over
    // a joinable std::thread terminates the program. The join is done unlocked, as that thread may
    // still be on its way out of the mutex.
    std::thread old = std::move(r.worker);  // done with its queue
    lock.unlock();
    if (old.joinable()) old.join();
    lock.lock();
    r.worker = std::thread([&r] { r.work(); });
}

// May block: a clip not yet built is made on the calling thread, or waited for if the worker has
// started it.
AudioClipPtr Audio::clip(std::string_view name) {
    ClipRegistry& r = clipRegistry();
    std::unique_lock lock(r.mutex);
    auto it = r.entries.find(name);
    if (it == r.entries.end()) return nullptr;
    ClipEntry& e = it->second;
    if (e.built) return e.built;
    if (!r.synthesise && e.frames) {
        if (!e.silent) {
            auto c = std::make_shared<AudioClip>();
            c->name = it->first;
            c->sampleRate = e.sampleRate;
            c->unheardFrames = e.frames;
            e.silent = std::move(c);
        }
        return e.silent;
    }
    return r.make(lock, it);
}

// ---- SDL2_mixer device ----

namespace {

// Passes the handles of SoundMix straight through. fill runs on SDL's audio thread while the other
// calls come from the game; the mutex inside SoundMix keeps them apart, and fill does not touch
// the converted cache.
class MixerBackend final : public AudioBackend {
public:
    // SDL_mixer opens the device; the sounds are mixed here, with headroom and a limiter, and
    // reach it through its music hook (its own channels would add them up in 16 bits and clip).
    // The device was opened as signed 16-bit (SDL_mixer converts for it if need be).
    MixerBackend(std::string drv, int rate, int channels)
        : drv(std::move(drv)), rate(rate), chans(std::max(1, channels)), mix(rate, chans) {
        Mix_HookMusic(&MixerBackend::fill, this);
    }
    // The hook goes before the members do, or the audio thread could call fill on a destroyed mix.
    ~MixerBackend() override { Mix_HookMusic(nullptr, nullptr); }

    int play(const AudioClipPtr& clip, bool loop, float volume) override {
        // An unheard clip has a length but no samples. The -1 leaves its source without a voice,
        // and the source's own clock still ends it on time.
        if (!clip || clip->samples.empty()) return -1;
        return mix.play(pcmFor(clip), loop, volume);
    }
    void setVolume(int h, float v) override { mix.setVolume(h, v); }
    void pause(int h) override { mix.pause(h); }
    void resume(int h) override { mix.resume(h); }
    void stop(int h) override { mix.stop(h); }
    std::string driver() const override { return drv; }

private:
    // The cache is keyed by address, and a freed clip's address can be used again for another one.
    // The weak owner shows whether the entry still belongs to the clip being asked for, without
    // keeping that clip alive.
    struct Converted { std::weak_ptr<const AudioClip> owner; SoundMix::Pcm pcm; };

    static void fill(void* self, Uint8* stream, int len) {
        auto* b = static_cast<MixerBackend*>(self);
        // len counts bytes: 4096 bytes of 16-bit stereo are 2048 samples, or 1024 frames.
        b->mix.mix(reinterpret_cast<std::int16_t*>(stream), len / static_cast<int>(sizeof(std::int16_t)) / b->chans);
    }

    /// The clip at the device's rate, made once per clip.
    SoundMix::Pcm pcmFor(const AudioClipPtr& clip) {
        // At the device's rate already: the clip's own samples, not a second copy of them (the
        // music alone is 1.4 MB).
        if (clip->sampleRate == rate && !clip->samples.empty()) return SoundMix::Pcm(clip, &clip->samples);
        auto it = converted.find(clip.get());
        if (it != converted.end() && it->second.owner.lock() == clip) return it->second.pcm;
        // Clip samples per device sample. A 22050 Hz clip on a 44100 Hz device gives 0.5: 1000
        // samples become 2000, and output 3 reads position 1.5, half of sample 1 and half of
        // sample 2.
        double ratio = static_cast<double>(clip->sampleRate) / rate;
        std::size_t frames = static_cast<std::size_t>(clip->samples.size() / ratio);
        auto pcm = std::make_shared<std::vector<float>>(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            double src = i * ratio;
            std::size_t a = std::min(static_cast<std::size_t>(src), clip->samples.size() - 1);
            // The last sample has no right-hand neighbour and is blended with itself.
            std::size_t b = std::min(a + 1, clip->samples.size() - 1);
            float f = static_cast<float>(src - a);
            (*pcm)[i] = clip->samples[a] * (1 - f) + clip->samples[b] * f;
        }
        converted[clip.get()] = {clip, pcm};
        return pcm;
    }

    std::string drv;
    // chans must stay declared before mix, whose initialiser reads it.
    int rate, chans;
    SoundMix mix;
    std::map<const AudioClip*, Converted> converted;
};

}  // namespace

namespace {

/// A sound card or a sound server might be there. Without either, asking ALSA only fills
/// the terminal with its complaints before failing.
bool soundLikely() {
    // With an error code, exists reports a failed lookup as false and does not throw.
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
        .property<bool>("held", &AudioSource::held, nullptr)
        .op("play", &AudioSource::play)
        .op("pause", &AudioSource::pause)
        .op("unPause", &AudioSource::unPause)
        .op("stop", &AudioSource::stop);
}

// Returns an error text, empty on success. Null clears the field; a value of another type or an
// unknown name leaves the old clip in place. The lookup may build the clip here and now.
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

// A NaN or infinite volume is ignored. The value is kept even with no voice running, since play
// hands it to the backend.
void AudioSource::setVolume(float v) {
    if (!std::isfinite(v)) return;
    vol = clamp01(v);
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0) a->backend()->setVolume(handle, vol);
}

void AudioSource::play() {
    Audio& a = engine().service<Audio>();
    // The old voice is stopped first: once its handle is overwritten, nothing could stop it any
    // more.
    if (a.backend() && handle >= 0) a.backend()->stop(handle);
    handle = -1;
    position = 0;
    heldByListener = false;
    if (!clip || clip->frames() == 0) {
        st = State::Stopped;
        return;
    }
    st = State::Playing;
    if (a.backend()) handle = a.backend()->play(clip, loop, vol);
    // The hold flag was reset above, so a source started during the audio pause or in the
    // background gets its new voice paused at once.
    syncBackend(a.paused());
}

void AudioSource::pause() {
    if (st != State::Playing) return;
    st = State::Paused;
    // A voice held by the listener is paused at the backend already. Clearing the flag afterwards
    // hands the hold over to the Paused state, so lifting the audio pause does not set this source
    // going.
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0 && !heldByListener) a->backend()->pause(handle);
    heldByListener = false;
}

void AudioSource::unPause() {
    if (st != State::Paused) return;
    st = State::Playing;
    Audio& a = engine().service<Audio>();
    if (a.backend() && handle >= 0) a.backend()->resume(handle);
    // The resume above is undone here if the audio pause or the background still holds the source.
    syncBackend(a.paused());
}

// Can be called repeatedly, as disabling and destroying both do: after the first call the handle
// is -1 and the backend is left alone.
void AudioSource::stop() {
    if (auto* a = engine().findService<Audio>(); a && a->backend() && handle >= 0) a->backend()->stop(handle);
    handle = -1;
    st = State::Stopped;
    position = 0;
    heldByListener = false;
}

void AudioSource::syncBackend(bool listenerPaused) {
    auto* audio = engine().findService<Audio>();
    bool away = audio && audio->isAway();
    // Only a playing source can be held. ignoreListenerPause exempts it from the audio pause, but
    // not from being away.
    bool hold = st == State::Playing && ((listenerPaused && !ignoreListenerPause) || away);
    if (hold == heldByListener) return;
    // Recorded even when there is no voice, because advance reads it to freeze the source's clock.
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
    // Without this a looping clip of no length would make fmod divide by zero and turn the
    // position into NaN.
    if (len <= 0) return;
    if (loop) {
        // Keeps the part that ran past the end: in a 2 s loop, 1.9 s plus a 0.25 s frame goes on
        // at 0.15 s.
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
    // The hook and both subscriptions capture this, so the destructor has to take all three back.
    hook = eng.addHook(Phase::AfterUpdate, [this] { step(); });
    backgroundSub = eng.onBackground.subscribe([this] { setAway(true); });
    foregroundSub = eng.onForeground.subscribe([this](bool) { setAway(false); });
}

Audio::~Audio() {
    eng.removeHook(hook);
    eng.onBackground.unsubscribe(backgroundSub);
    eng.onForeground.unsubscribe(foregroundSub);
    // The backend goes first, as it takes its hook out of SDL_mixer, and the device is closed
    // after that. SDL is shut down here only if openDevice succeeded; a backend installed directly
    // leaves it alone.
    device.reset();
    if (sdlAudio) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Audio::openDevice() {
    if (sdlAudio) return true;
    auto tryOpen = [&]() -> bool {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        // Undoes the init of this attempt, so the second try with the dummy driver starts SDL's
        // audio afresh and reads the new hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    // A driver asked for by name (SDL_AUDIODRIVER=disk records the mix to a file) is tried.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const bool worthTrying = (asked && *asked) || soundLikely();
    bool ok = worthTrying && tryOpen();
    if (!ok) {
        std::string why = worthTrying ? SDL_GetError() : "no sound card or sound server";
        eng.log().warning("audio: no sound device (" + why + "); the game plays on silently");
        // Over an SDL_AUDIODRIVER that named a driver that would not open, too.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = tryOpen();
        if (!ok) {
            eng.log().warning(std::string("audio: even the dummy driver failed: ") + SDL_GetError());
            return false;
        }
    }
    sdlAudio = true;
    const char* drv = SDL_GetCurrentAudioDriver();
    int freq = 44100, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    // The device may have opened with another rate or channel count than asked for, and clips must
    // be converted to what it really runs at.
    Mix_QuerySpec(&freq, &format, &channels);
    setBackend(std::make_unique<MixerBackend>(drv ? drv : "unknown", freq, channels));
    return true;
}

std::string Audio::driver() const { return device ? device->driver() : std::string(); }

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    for (auto& r : sources)
        if (AudioSource* s = r.get()) {
            // Handles mean nothing to another backend, so the voices are ended and forgotten while
            // the old one still exists.
            if (device && s->handle >= 0) device->stop(s->handle);
            s->handle = -1;
        }
    device = std::move(b);
    // Sources already playing carry on from the start on the new device.
    for (auto& r : sources)
        if (AudioSource* s = r.get(); s && s->st != AudioSource::State::Stopped && device) {
            s->handle = device->play(s->clip, s->loop, s->vol);
            // Reset so that syncBackend sees a change and pauses the new voice if the listener is
            // holding the source.
            s->heldByListener = false;
            // A paused source gets a voice too, so that unPause has something to resume.
            if (s->st == AudioSource::State::Paused && s->handle >= 0) device->pause(s->handle);
            s->syncBackend(listenerPaused);
        }
}

void Audio::setAway(bool a) {
    // Must be set before the loop, since syncBackend reads it back through isAway.
    away = a;
    for (auto& r : sources)
        if (AudioSource* s = r.get()) s->syncBackend(listenerPaused);
}

void Audio::setPaused(bool p) {
    listenerPaused = p;
    for (auto& r : sources)
        if (AudioSource* s = r.get()) s->syncBackend(p);
}

void Audio::add(AudioSource& s) {
    // Drops dead entries and any earlier one for this source, so it is listed once and not
    // advanced twice in a frame.
    std::erase_if(sources, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
    sources.emplace_back(s);
}

void Audio::remove(AudioSource& s) {
    std::erase_if(sources, [&](const Ref<AudioSource>& r) { return !r || r.get() == &s; });
}

void Audio::step() {
    double dt = eng.time().unscaledDeltaTime;
    // A copy, as a source may come or go while it advances; kept, so no frame allocates one.
    stepping.assign(sources.begin(), sources.end());
    for (auto& r : stepping)
        if (AudioSource* s = r.get()) s->advance(dt, listenerPaused);
}

}  // namespace engine
