// The desktop platform: an SDL2 window with an OpenGL context, keyboard, mouse, touches and
// gamepads fed into the engine's input, and the frame loop on the real clock. Also the
// offscreen GL context that headless runs use for screenshots.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/ui.h"

union SDL_Event;

namespace engine {

struct Rumble;

/// How the window opens.
struct WindowOptions {
    int width = 1280, height = 720;  ///< pixels
    bool offscreen = false;  ///< SDL's offscreen (EGL) driver: no display needed, nothing shown
    bool vsync = true;        ///< wait for the display between frames
    int fpsCap = 120;         ///< frames a second at most where the swap does not wait; 0: no cap
    bool preferGles = false;  ///< try OpenGL ES 3.0 before 3.3 core (as phones run it)
    std::string title = "ragbrawl";  ///< window caption
};

/// The window, its GL context and the input devices. One per process.
class Platform {
public:
    /// Opens the window, makes the GL context (3.3 core, else ES 3.0) and installs the GL
    /// renderer. nullptr and `error` (one line) when no window or context can be had.
    static std::unique_ptr<Platform> open(Engine& e, const WindowOptions& o, std::string* error);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    /// Handles pending window and device events. False once the window was closed.
    bool pumpEvents();
    /// Runs frames on the real clock until the game quits, the window closes, `maxFrames`
    /// (negative: no limit) have run or `going` (when given) says no before a frame. Rendering
    /// pauses while minimised.
    long long run(long long maxFrames = -1, const std::function<bool()>& going = {});
    bool minimized() const { return isMinimized; }  ///< nothing is drawn meanwhile
    /// Shows the frame just drawn (swaps the window's buffers).
    void present();
    /// "OpenGL 3.3 core" / "OpenGL ES 3.0": what the context turned out to be.
    const std::string& contextName() const { return ctxName; }
    /// Throws the GL context away and goes on with a new one, the way a phone loses it while
    /// the app is in the background: the same path as a real loss. "" or one error line (the
    /// game then runs on without drawing).
    std::string resetContext();
    /// Contexts made so far: 1 after `open`, one more for each reset or loss recovered from.
    int contextGeneration() const { return generation; }

private:
    Platform(Engine& e) : eng(e) {}
    void handle(const void* sdlEvent);
    void resized();
    void noteContextEvent(const void* sdlEvent);
    void recoverContext();
    std::string replaceContext(void* fresh);

    Engine& eng;
    void* window = nullptr;   // SDL_Window
    void* context = nullptr;  // SDL_GLContext
    void* pad = nullptr;      // SDL_GameController
    int padId = -1;
    void* vibrator = nullptr;  // SDL_Haptic: a phone's own vibrator, opened on the first rumble
    bool vibratorTried = false;
    /// The haptics' device: the gamepad's motors, else (on a phone) the vibrator.
    void rumble(const Rumble& r);
    /// The touch screen's finger ids (64-bit, any value) by the small id each finger gets here.
    std::array<long long, kMaxFingers> fingerSlots{};
    std::array<bool, kMaxFingers> slotUsed{};
    int fingerSlot(long long sdlFinger, bool claim);
    static int awayWatch(void* self, ::SDL_Event* ev);
    void saveBeforeAway();
    /// Held while the game runs on the main thread (a frame, an event's handling): the save on
    /// the way to the background, on the phone's Java thread, waits for it rather than write
    /// what is being changed (or log beside it).
    std::timed_mutex gameLock;
    std::thread::id mainThread;
    bool closed = false, isMinimized = false, offscreen = false;
    std::string ctxName;
    bool gles = false, vsync = true;
    int fpsCap = 120;
    int generation = 0;
    /// What this pump's events said of the context: 0 nothing, 1 look whether SDL made a new
    /// one (back in the foreground), 2 the device was reset.
    int contextNews = 0;
};

/// Key of an SDL scancode (Key::None for keys the game does not use).
Key keyFromScancode(int scancode);
/// Key of an SDL game controller button (Key::None for buttons the game does not use).
Key keyFromPadButton(int button);
/// Steering of a gamepad stick (raw −32768…32767 axes, y down): dead zone, y up, length ≤ 1.
Vec2 stickToSteer(int rawX, int rawY);

/// Writes what the game shows now as a PNG: through the window's renderer, or through an
/// offscreen GL context made on first use when there is no window. "" or one error line.
std::string takeScreenshot(Engine& e, const std::string& pngPath);

/// The GL context screenshots and frames draw with, as automation reports it.
struct GlStatus {
    std::string context;  ///< contextName(), "" when there is none
    int generation = 0;   ///< contextGeneration()
    std::vector<std::string> errors;  ///< GL errors raised since the last look
};
/// The window's (or the offscreen) context, and the GL errors raised on it so far.
GlStatus glStatus(Engine& e);
/// Platform::resetContext on the window's context, or on the offscreen one (made first when
/// there is none yet). "" or one error line.
std::string resetGlContext(Engine& e);

/// The screen's safe-area inset as the host reads it (on a phone, the activity's display
/// cutout, from its UI thread): any thread may call it. The window's next pump applies it; one
/// posted before the window opens applies when it does.
void postSafeArea(SafeArea a);
/// "LEFT,TOP,RIGHT,BOTTOM" in pixels (each 0 to 10000) as RAGBRAWL_SAFE_AREA gives it on the
/// desktop; nullopt and one line in `error` otherwise.
std::optional<SafeArea> parseSafeArea(std::string_view text, std::string* error);

/// Where the preferences live, and where older builds left them.
struct PrefsFolders {
    std::filesystem::path dir;                  ///< read and written here
    std::vector<std::filesystem::path> older;   ///< read once when `dir` has no store yet
};
/// On a phone (`phone`), SDL's per-app folder (`sdlPrefPath`, the app's private files/), with
/// the folder older builds used as the older one; on the desktop $XDG_DATA_HOME/ragbrawl, else
/// $HOME/.local/share/ragbrawl, else .ragbrawl in the working folder. Null or empty
/// arguments are unset.
PrefsFolders prefsFolders(bool phone, const char* sdlPrefPath, const char* xdgDataHome, const char* home);
/// This build's: the phone's on Android, the desktop's elsewhere.
PrefsFolders prefsFolders();
/// What adoptOlderPrefs did: nothing (""), took a file, or could not.
struct AdoptedPrefs {
    std::string line;     ///< one line for the log, "" when there was nothing to do
    bool failed = false;  ///< the older file is there but could not be taken
};
/// A player's update: copies prefs.json from the first older folder that has one into `f.dir`
/// when that has none yet (the older file stays).
AdoptedPrefs adoptOlderPrefs(const PrefsFolders& f);

/// True when this build has a screen to open a window on (`hasDisplay`: a phone always, a
/// desktop when $DISPLAY or $WAYLAND_DISPLAY names one; `Platform::open` finds out whether it answers).
bool displayAvailable();
/// The system's web browser, as SDL opens it on the desktop and on a phone.
bool openInSystemBrowser(const std::string& url);

}  // namespace engine
