/*
 * Answers the questions on which phone and desktop builds differ: the screen, the video drivers,
 * the error text, the host transports and the level lookup. Only displayNames reads the
 * environment; the other answers follow from their arguments alone.
 */
#include "engine/platform/target.h"

#include <cstdlib>

namespace engine {

DisplayNames displayNames() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // An unset variable becomes an empty string, so unset and empty count the same in every check
    // below.
    return {x ? x : "", w ? w : ""};
}

bool hasDisplay(Target t, const DisplayNames& d) { return t == Target::Android || !d.x11.empty() || !d.wayland.empty(); }

std::string windowDrivers(Target t, const DisplayNames& d) {
    if (t == Target::Android) return "";
    if (!d.wayland.empty()) return d.x11.empty() ? "wayland" : "wayland,x11";
    if (!d.x11.empty()) return "x11";
    return "";
}

std::string noWindowLine(Target t, const DisplayNames& d, const std::string& sdlError) {
    if (t == Target::Android) return "no window: " + sdlError;
    std::string named;
    if (!d.wayland.empty()) named = "the Wayland display " + d.wayland;
    // With wayland-0 and :0 both named, the line reads "cannot open the Wayland display wayland-0
    // or the display :0".
    if (!d.x11.empty()) named += (named.empty() ? "the display " : " or the display ") + d.x11;
    if (named.empty()) return "no window: " + sdlError;
    return "cannot open " + named + " (" + sdlError + "): run with --headless to play without a window, or start a display server there";
}

std::string defaultHost(Target t) { return t == Target::Android ? "jvm" : "sim"; }

std::vector<std::string> hostKinds(Target t, bool jvmBuilt) {
    if (t == Target::Android) return {"jvm", "none", "script"};
    std::vector<std::string> kinds{"sim", "none", "script", "pipe"};
    if (jvmBuilt) kinds.push_back("jvm");
    return kinds;
}

LevelLookup levelLookup(Target t) { return t == Target::Android ? LevelLookup::AskAssetReader : LevelLookup::ListFolder; }

}  // namespace engine
