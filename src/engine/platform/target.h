// What a phone build does differently from a desktop one, each choice one function of the
// target, so the desktop's tests can ask what either build would do.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Target { Desktop, Android };

/// The target this build is for.
inline constexpr Target kThisTarget =
#ifdef __ANDROID__
    Target::Android;
#else
    Target::Desktop;
#endif

/// The screen the game can open, as the environment names it (`DISPLAY`, `WAYLAND_DISPLAY`).
struct DisplayNames {
    std::string x11, wayland;
};
/// This process's.
DisplayNames displayNames();

/// Whether the game has a screen to open a window on: a phone always has its activity's; a
/// desktop when a display is named (whether it answers is the window's to find out).
bool hasDisplay(Target t, const DisplayNames& d);

/// The SDL video drivers a window may open with ("" leaves the choice to SDL, as on a phone).
/// On the desktop only those of the displays named: SDL's own list ends in its offscreen
/// driver, whose window nobody sees, and a stale DISPLAY would open that one in silence.
std::string windowDrivers(Target t, const DisplayNames& d);

/// "cannot open the display :99 (...)": the one line for a window that could not open on the
/// display named, with what to do instead.
std::string noWindowLine(Target t, const DisplayNames& d, const std::string& sdlError);

/// The host activity transport a run gets without --host: the stand-in `sim` on the desktop,
/// the real activity over JNI (`jvm`) on a phone.
std::string defaultHost(Target t);

/// The host transports a build has: the pipe (a child process) is desktop only; the jvm one
/// on the desktop only where it was built against a JDK (`jvmBuilt`).
std::vector<std::string> hostKinds(Target t, bool jvmBuilt);

/// How the level files are found: by listing the data folder on the desktop, through the
/// asset reader on a phone (its packaged assets are no folder to list).
enum class LevelLookup { ListFolder, AskAssetReader };
LevelLookup levelLookup(Target t);

}  // namespace engine
