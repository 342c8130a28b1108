#include "platform.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define RAGBRAWL_LSAN 1
#endif

#include "engine/platform/target.h"
#include "engine/render/internal/gl_backend.h"
#include "engine/render/render.h"
#include "engine/core/haptics.h"
#include "engine/core/utf8.h"
#include "engine/ui/ui.h"

namespace engine {

// ---- the safe area ----

namespace {
/// The latest inset the host posted, until a window's pump takes it.
struct PostedSafeArea {
    std::mutex mutex;
    std::optional<SafeArea> pending;
};
PostedSafeArea& posted() {
    static PostedSafeArea p;
    return p;
}
/// The SDL event that wakes the pump for a posted inset.
Uint32 safeAreaEvent() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}
}  // namespace

void postSafeArea(SafeArea a) {
    {
        std::lock_guard lock(posted().mutex);
        posted().pending = a;
    }
    if (safeAreaEvent() == static_cast<Uint32>(-1)) return;  // no event left: the window takes it when it opens
    SDL_Event ev{};
    ev.type = safeAreaEvent();
    SDL_PushEvent(&ev);  // fails before SDL starts; Platform::open takes it then
}

std::optional<SafeArea> parseSafeArea(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SafeArea> {
        if (error) *error = "safe area '" + oneLine(text, 60) + "': " + why;
        return std::nullopt;
    };
    float v[4] = {};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t end = text.find(',', at);
        if ((end == std::string_view::npos) != (i == 3)) return fail("four pixel counts are needed: left,top,right,bottom");
        std::string_view part = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        int n = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec != std::errc() || p != part.data() + part.size() || part.empty() || n < 0 || n > 10000)
            return fail("'" + oneLine(part, 20) + "' is not a pixel count from 0 to 10000");
        v[i] = static_cast<float>(n);
        at = end + 1;
    }
    return SafeArea{v[0], v[1], v[2], v[3]};
}

// ---- where preferences live ----

PrefsFolders prefsFolders(bool phone, const char* sdlPrefPath, const char* xdgDataHome, const char* home) {
    namespace fs = std::filesystem;
    auto set = [](const char* s) { return s && *s; };
    fs::path desktop = set(xdgDataHome) ? fs::path(xdgDataHome) / "ragbrawl"
                       : set(home)      ? fs::path(home) / ".local/share/ragbrawl"
                                        : fs::path(".ragbrawl");
    if (phone && set(sdlPrefPath)) return {fs::path(sdlPrefPath), {desktop}};
    return {desktop, {}};
}

PrefsFolders prefsFolders() {
#ifdef __ANDROID__
    // The app's private files/ folder: it survives updates and goes with "clear data".
    char* pref = SDL_GetPrefPath("ragbrawl", "ragbrawl");
    PrefsFolders f = prefsFolders(true, pref, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    SDL_free(pref);
    return f;
#else
    return prefsFolders(false, nullptr, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#endif
}

AdoptedPrefs adoptOlderPrefs(const PrefsFolders& f) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path now = f.dir / "prefs.json";
    // Any store there already, even one that cannot be read, is this build's to deal with.
    if (fs::symlink_status(now, ec).type() != fs::file_type::not_found) return {};
    for (const fs::path& dir : f.older) {
        const fs::path old = dir / "prefs.json";
        if (!fs::is_regular_file(old, ec)) continue;
        // Copied beside, then renamed: a kill half way leaves no half file to shadow the old one.
        const fs::path part = f.dir / "prefs.json.adopting";
        fs::create_directories(f.dir, ec);
        if (!ec) fs::copy_file(old, part, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(part, now, ec);
        if (ec) {
            fs::remove(part, ec);
            return {"prefs: cannot take the preferences of an older build from " + old.string() + " (" + ec.message() + ")", true};
        }
        return {"prefs: took the preferences an older build left in " + old.string()};
    }
    return {};
}

bool displayAvailable() { return hasDisplay(kThisTarget, displayNames()); }

Key keyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Back;  // Android's back button
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::None;
    }
}

Key keyFromPadButton(int button) {
    // The pad presses the game's own keys: punch, grab and throw, jump; Start is the back button.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_X: return Key::F;
        case SDL_CONTROLLER_BUTTON_B: return Key::R;
        case SDL_CONTROLLER_BUTTON_A: return Key::Space;
        case SDL_CONTROLLER_BUTTON_START: return Key::Back;
        default: return Key::None;
    }
}

Vec2 stickToSteer(int rawX, int rawY) {
    constexpr float kDead = 0.2f;
    Vec2 v{std::clamp(rawX / 32767.0f, -1.0f, 1.0f), std::clamp(-rawY / 32767.0f, -1.0f, 1.0f)};
    float len = v.length();
    if (len < kDead) return {};
    // Rescale past the dead zone so that a small push starts from zero, not from 0.2.
    float out = std::min(1.0f, (len - kDead) / (1 - kDead));
    return v * (out / len);
}

namespace {

/// The GL driver keeps allocations past its unloading; they are not ours to report.
struct DriverAllocations {
#ifdef RAGBRAWL_LSAN
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
#endif
};

/// Makes a GL context on `win`: 3.3 core, else ES 3.0 (or the other way round).
SDL_GLContext makeContext(SDL_Window* win, bool preferGles, bool& gles) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool es = (attempt == 0) == preferGles;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        if (SDL_GLContext c = SDL_GL_CreateContext(win)) {
            gles = es;
            return c;
        }
    }
    return nullptr;
}

/// The platform whose context an engine draws with, for automation to look at and reset.
struct ContextOwner : Service {
    explicit ContextOwner(Engine&) {}
    Platform* platform = nullptr;
};

}  // namespace

std::unique_ptr<Platform> Platform::open(Engine& e, const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Platform> {
        if (error) *error = what;
        return nullptr;
    };
    [[maybe_unused]] DriverAllocations quiet;
    const DisplayNames displays = displayNames();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool driverAsked = asked && *asked;
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Only the drivers of the display named (SDL_VIDEODRIVER still chooses): a display that does
    // not answer is an error here, not SDL's invisible offscreen window.
    else if (std::string drivers = windowDrivers(kThisTarget, displays); !drivers.empty() && !driverAsked)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // Touches arrive as touches; the mouse stands for one finger on its own.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button comes to us as a key and does not finish the activity: a press
    // mid-level must pause, not close the game.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The game is landscape only; a phone turned over gets the other landscape.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string msg = o.offscreen ? std::string("no window: ") + SDL_GetError() : noWindowLine(kThisTarget, displays, SDL_GetError());
        return fail(msg);
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !o.offscreen && !driverAsked && driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(noWindowLine(kThisTarget, displays, std::string("SDL has only its ") + driver + " driver, whose window nobody sees"));
    }
    std::unique_ptr<Platform> p(new Platform(e));
    p->offscreen = o.offscreen;
    if (!o.offscreen && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        e.log().warning(std::string("gamepads unavailable: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A screen of more pixels than the 3D scene is drawn with gets the scene offscreen, with
    // its own depth and stencil: the window's would be 10 MB unused on a 2400×1080 phone.
    double screenPixels = static_cast<double>(o.width) * o.height;
#ifdef __ANDROID__
    if (SDL_DisplayMode mode; SDL_GetDesktopDisplayMode(0, &mode) == 0) screenPixels = static_cast<double>(mode.w) * mode.h;
#endif
    int sceneMax = e.service<Render>().sceneMaxPixels;
    bool windowDepth = o.offscreen || sceneMax <= 0 || screenPixels <= sceneMax;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, windowDepth ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, windowDepth ? 8 : 0);  // a silhouette where it is covered
    Uint32 flags = SDL_WINDOW_OPENGL | (o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    auto* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, o.width),
                                 std::max(64, o.height), flags);
    if (!win) {
        std::string msg = std::string("no window: ") + SDL_GetError();
        p.reset();
        return fail(msg);
    }
    p->window = win;
    bool gles = false;
    SDL_GLContext ctx = makeContext(win, o.preferGles, gles);
    if (!ctx) {
        std::string msg = std::string("no OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        p.reset();
        return fail(msg);
    }
    p->context = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    p->vsync = o.vsync;
    p->fpsCap = o.fpsCap;
    if (!o.offscreen && SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync) SDL_GL_SetSwapInterval(0);
    p->gles = gles;
    p->generation = 1;
    p->ctxName = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    std::string err;
    auto backend = makeGlBackend(gles, &err);
    if (!backend) {
        p.reset();
        return fail(err);
    }
    e.service<Render>().setBackend(std::move(backend));
    e.service<ContextOwner>().platform = p.get();
    // A window sets the screen's size; the hidden one headless screenshots draw with leaves the
    // size headless runs and automation chose.
    if (!o.offscreen) p->resized();
    p->mainThread = std::this_thread::get_id();
    // A phone may end the process soon after it says the app goes to the background, before
    // the queue is read: the save happens as the event is sent.
    SDL_AddEventWatch(&Platform::awayWatch, p.get());
#ifndef __ANDROID__
    // The desktop has no cutout; RAGBRAWL_SAFE_AREA stands in for one on a window (headless,
    // automation's safe_area says it).
    if (const char* inset = std::getenv("RAGBRAWL_SAFE_AREA"); inset && *inset && !o.offscreen) {
        std::string why;
        if (auto a = parseSafeArea(inset, &why)) e.service<Ui>().setSafeArea(*a);
        else e.log().warning("RAGBRAWL_SAFE_AREA: " + why + "; no inset");
    }
#endif
    {
        std::lock_guard lock(posted().mutex);
        if (posted().pending) e.service<Ui>().setSafeArea(*std::exchange(posted().pending, std::nullopt));
    }
    if (!o.offscreen)
        for (int i = 0; i < SDL_NumJoysticks() && !p->pad; ++i)
            if (SDL_IsGameController(i)) p->pad = SDL_GameControllerOpen(i);
    if (p->pad) p->padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(p->pad)));
    if (!o.offscreen) e.service<Haptics>().setDevice([raw = p.get()](const Rumble& r) { raw->rumble(r); });
    return p;
}

void Platform::rumble(const Rumble& r) {
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    Uint32 ms = static_cast<Uint32>(std::max(0, r.milliseconds));
    if (pad && SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad), motor(r.low), motor(r.high), ms) == 0) return;
#ifdef __ANDROID__
    // No gamepad that rumbles: the phone's vibrator, which SDL's Java side lists as a haptic
    // device when the manifest allows VIBRATE (docs/android.md). Tried once.
    if (!vibratorTried) {
        vibratorTried = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
            SDL_Haptic* h = SDL_HapticOpen(0);
            if (h && SDL_HapticRumbleInit(h) == 0) vibrator = h;
            else if (h) SDL_HapticClose(h);
        }
        if (!vibrator) eng.log().info(std::string("no vibrator for the rumble: ") + SDL_GetError());
    }
    if (vibrator) SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(vibrator), std::clamp(std::max(r.low, r.high), 0.0f, 1.0f), ms);
#endif
}

Platform::~Platform() {
    [[maybe_unused]] DriverAllocations quiet;
    if (mainThread != std::thread::id()) SDL_DelEventWatch(&Platform::awayWatch, this);
    // The renderer's GL objects go while their context is still current.
    if (auto* r = eng.findService<Render>(); r && context) r->setBackend(nullptr);
    if (auto* o = eng.findService<ContextOwner>(); o && o->platform == this) o->platform = nullptr;
    if (!offscreen)
        if (auto* h = eng.findService<Haptics>()) h->setDevice(nullptr);
    if (pad) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
#ifdef __ANDROID__
    if (vibrator) SDL_HapticClose(static_cast<SDL_Haptic*>(vibrator));
    if (vibratorTried) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
#endif
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    if (!offscreen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Platform::resized() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &w, &h);
    if (w > 0 && h > 0) eng.service<Ui>().setScreenSize(w, h);
}

int Platform::fingerSlot(long long sdlFinger, bool claim) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (slotUsed[static_cast<std::size_t>(i)] && fingerSlots[static_cast<std::size_t>(i)] == sdlFinger) return i;
    if (!claim) return -1;
    for (int i = 0; i < kMaxFingers; ++i)
        if (!slotUsed[static_cast<std::size_t>(i)]) {
            slotUsed[static_cast<std::size_t>(i)] = true;
            fingerSlots[static_cast<std::size_t>(i)] = sdlFinger;
            return i;
        }
    return -1;
}

int Platform::awayWatch(void* self, SDL_Event* ev) {
    if (ev->type == SDL_APP_WILLENTERBACKGROUND) static_cast<Platform*>(self)->saveBeforeAway();
    return 1;
}

void Platform::saveBeforeAway() {
    // On the main thread (the desktop, a test) nothing else touches the store meanwhile. On a
    // phone this is the Java thread: the save waits for the frame or event under way to end,
    // but not for ever; the main loop saves again when it reads the event.
    if (std::this_thread::get_id() == mainThread) {
        eng.prefs().save();
        return;
    }
    std::unique_lock lock(gameLock, std::defer_lock);
    if (lock.try_lock_for(std::chrono::seconds(2))) eng.prefs().save();
}

void Platform::handle(const void* raw) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
    Input& in = eng.input();
    if (ev.type == safeAreaEvent()) {
        std::lock_guard lock(posted().mutex);
        if (posted().pending) eng.service<Ui>().setSafeArea(*std::exchange(posted().pending, std::nullopt));
        return;
    }
    auto toReference = [&](float x, float y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window), &ww, &wh);
        return Vec2{x * 1280.0f / std::max(1, ww), y * 720.0f / std::max(1, wh)};
    };
    switch (ev.type) {
        case SDL_QUIT: closed = true; break;
        // A phone sends the app away (home button, a call, another activity) and back.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: eng.queueAway(Engine::AwayBy::App, true); break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: eng.queueAway(Engine::AwayBy::App, false); break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: resized(); break;
                case SDL_WINDOWEVENT_MINIMIZED: isMinimized = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED: isMinimized = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys let go while another window has focus would stay held.
                    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
                        if (in.getKey(static_cast<Key>(k))) in.queueKey(static_cast<Key>(k), false);
                    // The player looks elsewhere: the fight waits, as a phone's does in the
                    // background, and goes on where it was when the window has the focus again.
                    eng.queueAway(Engine::AwayBy::Focus, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: eng.queueAway(Engine::AwayBy::Focus, false); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.repeat) break;
            bool down = ev.type == SDL_KEYDOWN;
            Key k = keyFromScancode(ev.key.keysym.scancode);
            in.queueKey(k, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT) in.queuePointer(toReference(ev.button.x, ev.button.y), ev.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.state & SDL_BUTTON_LMASK) in.queuePointerMove(toReference(ev.motion.x, ev.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            Vec2 at{ev.tfinger.x * 1280.0f, ev.tfinger.y * 720.0f};
            int slot = fingerSlot(static_cast<long long>(ev.tfinger.fingerId), ev.type == SDL_FINGERDOWN);
            if (slot < 0) break;  // more fingers than we follow, or one we never saw go down
            if (ev.type == SDL_FINGERDOWN) in.queueFinger(slot, FingerAction::Down, at);
            else if (ev.type == SDL_FINGERMOTION) in.queueFinger(slot, FingerAction::Move, at);
            else {
                in.queueFinger(slot, FingerAction::Up, at);
                slotUsed[static_cast<std::size_t>(slot)] = false;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad && SDL_IsGameController(ev.cdevice.which)) {
                pad = SDL_GameControllerOpen(ev.cdevice.which);
                if (pad) padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(pad)));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad && ev.cdevice.which == padId) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
                pad = nullptr;
                padId = -1;
                in.setSteering(SteerSource::Gamepad, {});
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (ev.caxis.which == padId && (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
                auto* gc = static_cast<SDL_GameController*>(pad);
                in.setSteering(SteerSource::Gamepad, stickToSteer(SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX),
                                                                  SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY)));
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (ev.cbutton.which != padId) break;
            in.queueKey(keyFromPadButton(ev.cbutton.button), ev.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        default: break;
    }
}

bool Platform::pumpEvents() {
    SDL_Event ev;
    // Not held while SDL polls: SDL sends its own events from in there, and those wait for a
    // watch that may be waiting for this lock.
    while (SDL_PollEvent(&ev)) {
        std::lock_guard game(gameLock);
        noteContextEvent(&ev);
        handle(&ev);
    }
    std::lock_guard game(gameLock);
    if (contextNews) recoverContext();
    return !closed;
}

// ---- a lost GL context ----

void Platform::noteContextEvent(const void* raw) {
    // Both may come in one pump on a phone's return; the context is made again once.
    auto type = static_cast<const SDL_Event*>(raw)->type;
    if (type == SDL_RENDER_DEVICE_RESET) contextNews = 2;
    else if (type == SDL_APP_DIDENTERFOREGROUND) contextNews = std::max(contextNews, 1);
}

void Platform::recoverContext() {
    int news = std::exchange(contextNews, 0);
    // SDL on Android makes a new context itself when the old one did not survive the
    // background, and makes it current before it tells us.
    SDL_GLContext now = SDL_GL_GetCurrentContext();
    bool sdlMadeOne = now && now != context;
    if (!sdlMadeOne && news < 2) return;  // back in the foreground with the context intact
    std::string err = replaceContext(sdlMadeOne ? now : nullptr);
    if (err.empty()) eng.log().info("the GL context was lost; the renderer is made again on a new one");
    else eng.log().error("the GL context was lost: " + err);
}

std::string Platform::resetContext() { return replaceContext(nullptr); }

std::string Platform::replaceContext(void* fresh) {
    [[maybe_unused]] DriverAllocations quiet;
    auto* win = static_cast<SDL_Window*>(window);
    Render& render = eng.service<Render>();
    // Every GPU object dies with the old context: the renderer forgets its names unreleased,
    // and the next one builds all of them again from the CPU side (meshes, sprites, glyphs).
    if (RenderBackend* b = render.currentBackend()) b->contextLost();
    render.setBackend(nullptr);
    if (context && context != fresh) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
    auto ctx = static_cast<SDL_GLContext>(fresh);
    bool es = gles;
    if (!ctx) ctx = makeContext(win, gles, es);  // the kind it was, if the driver still gives it
    if (!ctx) return std::string("no new OpenGL context: ") + SDL_GetError();
    if (SDL_GL_MakeCurrent(win, ctx) != 0) {
        std::string msg = std::string("the new OpenGL context cannot be made current: ") + SDL_GetError();
        SDL_GL_DeleteContext(ctx);
        return msg;
    }
    context = ctx;
    gles = es;
    ctxName = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    ++generation;
    if (!offscreen && SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync) SDL_GL_SetSwapInterval(0);
    std::string err;
    auto backend = makeGlBackend(gles, &err);
    if (!backend) return "the renderer cannot be made again: " + err;
    render.setBackend(std::move(backend));
    return {};
}

long long Platform::run(long long maxFrames, const std::function<bool()>& going) {
    Render& render = eng.service<Render>();
    Uint64 freq = SDL_GetPerformanceFrequency(), prev = SDL_GetPerformanceCounter();
    long long frames = 0;
    const double minFrameSeconds = fpsCap > 0 ? 1.0 / fpsCap : 0.0;
    while (!eng.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
        if (!pumpEvents() || (going && !going())) break;
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - prev) / static_cast<double>(freq);
        prev = now;
        render.setPaused(isMinimized);
        {
            [[maybe_unused]] DriverAllocations quiet;
            {
                std::lock_guard game(gameLock);
                eng.frame(dt);
            }
            if (!isMinimized) present();
        }
        ++frames;
        if (isMinimized) {
            SDL_Delay(16);  // nothing to show: do not spin
        } else if (!offscreen && fpsCap > 0) {
            // Where the swap does not wait for the display (no vsync, virtual X servers), cap
            // the rate rather than burn a core.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            if (spent < minFrameSeconds) SDL_Delay(static_cast<Uint32>((minFrameSeconds - spent) * 1000));
        }
    }
    return frames;
}

void Platform::present() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window)); }

// ---- offscreen screenshots ----

namespace {
/// An offscreen context kept with the engine once a headless screenshot asked for it.
class OffscreenGl : public Service {
public:
    explicit OffscreenGl(Engine& e) {
        // With no display, SDL must be told to use EGL offscreen, or it tries Wayland first.
        WindowOptions o;
        o.offscreen = true;
        o.vsync = false;
        platform = Platform::open(e, o, &error);
        if (platform) e.service<Render>().setPaused(true);  // draws only when asked
    }
    std::unique_ptr<Platform> platform;
    std::string error;
};
}  // namespace

std::string takeScreenshot(Engine& e, const std::string& path) {
    [[maybe_unused]] DriverAllocations quiet;
    Render& r = e.service<Render>();
    if (!r.currentBackend()) {
        auto& off = e.service<OffscreenGl>();
        if (!off.platform) return "no renderer is available: " + off.error;
    }
    return r.screenshot(path);
}

GlStatus glStatus(Engine& e) {
    GlStatus s;
    if (auto* o = e.findService<ContextOwner>(); o && o->platform) {
        s.context = o->platform->contextName();
        s.generation = o->platform->contextGeneration();
    }
    if (auto* r = e.findService<Render>(); r && r->currentBackend()) s.errors = r->currentBackend()->takeErrors();
    return s;
}

std::string resetGlContext(Engine& e) {
    auto* o = e.findService<ContextOwner>();
    if (!o || !o->platform) {
        if (e.service<Render>().currentBackend()) return "the renderer draws on a context the platform did not make";
        auto& off = e.service<OffscreenGl>();
        if (!off.platform) return "no GL context to reset: " + off.error;
        o = e.findService<ContextOwner>();
    }
    return o->platform->resetContext();
}

bool openInSystemBrowser(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace engine
