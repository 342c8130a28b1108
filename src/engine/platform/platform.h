// The desktop platform: an SDL2 window with an OpenGL context, keyboard, mouse, touches and
// gamepads fed into the engine's input, and the frame loop on the real clock. Also the
// offscreen GL context that headless runs use for screenshots.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace engine {

/// How the window opens.
struct WindowOptions {
    int width = 1280, height = 720;  ///< pixels
    bool offscreen = false;  ///< SDL's offscreen (EGL) driver: no display needed, nothing shown
    bool vsync = true;        ///< wait for the display between frames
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
    /// Runs frames on the real clock until the game quits, the window closes or `maxFrames`
    /// (negative: no limit) have run. Rendering pauses while minimised.
    long long run(long long maxFrames = -1);
    bool minimized() const { return isMinimized; }  ///< nothing is drawn meanwhile
    /// Shows the frame just drawn (swaps the window's buffers).
    void present();
    /// "OpenGL 3.3 core" / "OpenGL ES 3.0": what the context turned out to be.
    const std::string& contextName() const { return ctxName; }

private:
    Platform(Engine& e) : eng(e) {}
    void handle(const void* sdlEvent);
    void resized();

    Engine& eng;
    void* window = nullptr;   // SDL_Window
    void* context = nullptr;  // SDL_GLContext
    void* pad = nullptr;      // SDL_GameController
    int padId = -1;
    /// The touch screen's finger ids (64-bit, any value) by the small id each finger gets here.
    std::array<long long, kMaxFingers> fingerSlots{};
    std::array<bool, kMaxFingers> slotUsed{};
    int fingerSlot(long long sdlFinger, bool claim);
    bool closed = false, isMinimized = false, offscreen = false;
    std::string ctxName;
};

/// Key of an SDL scancode (Key::None for keys the game does not use).
Key keyFromScancode(int scancode);
/// Steering of a gamepad stick (raw −32768…32767 axes, y down): dead zone, y up, length ≤ 1.
Vec2 stickToSteer(int rawX, int rawY);

/// Writes what the game shows now as a PNG: through the window's renderer, or through an
/// offscreen GL context made on first use when there is no window. "" or one error line.
std::string takeScreenshot(Engine& e, const std::string& pngPath);

/// True when a display server is reachable ($DISPLAY or $WAYLAND_DISPLAY).
bool displayAvailable();
/// The system's web browser, as SDL opens it on the desktop and on a phone.
bool openInSystemBrowser(const std::string& url);

}  // namespace engine
