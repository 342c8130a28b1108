// What a desktop build and a phone build each choose: asked of both here, on the desktop.
#include "engine/platform/target.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::DisplayNames;
using engine::Target;

TEST(Target, EachBuildChoosesItsWindowHostAndLevelLookup) {
    struct Case {
        Target target;
        // Holds the X11 display name first and the Wayland one second.
        DisplayNames names;
        bool display;
        // A comma-separated list in order of preference: with both names set, Wayland comes before
        // X11.
        std::string drivers;
    };
    const Case cases[] = {
        {Target::Desktop, {"", ""}, false, ""},
        {Target::Desktop, {":99", ""}, true, "x11"},
        {Target::Desktop, {"", "wayland-0"}, true, "wayland"},
        {Target::Desktop, {":0", "wayland-0"}, true, "wayland,x11"},
        // The phone's window is its activity's, named or not; SDL's android driver opens it.
        {Target::Android, {"", ""}, true, ""},
        {Target::Android, {":0", ""}, true, ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure by target and both display names, as in "desktop :99/".
        SCOPED_TRACE((c.target == Target::Android ? "android " : "desktop ") + c.names.x11 + "/" + c.names.wayland);
        EXPECT_EQ(engine::hasDisplay(c.target, c.names), c.display);
        EXPECT_EQ(engine::windowDrivers(c.target, c.names), c.drivers);
    }
    EXPECT_EQ(engine::defaultHost(Target::Desktop), "sim");
    EXPECT_EQ(engine::defaultHost(Target::Android), "jvm");
    auto has = [](const std::vector<std::string>& kinds, const char* k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
    EXPECT_TRUE(has(engine::hostKinds(Target::Desktop, false), "pipe"));
    EXPECT_FALSE(has(engine::hostKinds(Target::Desktop, false), "jvm"));
    // The second argument makes the difference on the desktop, where jvm is offered with true and
    // not with false. Android offers jvm even with false, in line with its default host above.
    EXPECT_TRUE(has(engine::hostKinds(Target::Desktop, true), "jvm"));
    EXPECT_FALSE(has(engine::hostKinds(Target::Android, false), "pipe")) << "no posix_spawn_file_actions_addclosefrom_np there";
    EXPECT_FALSE(has(engine::hostKinds(Target::Android, false), "sim"));
    EXPECT_TRUE(has(engine::hostKinds(Target::Android, false), "jvm"));
    EXPECT_EQ(engine::levelLookup(Target::Desktop), engine::LevelLookup::ListFolder);
    EXPECT_EQ(engine::levelLookup(Target::Android), engine::LevelLookup::AskAssetReader);
}

TEST(Target, AWindowThatCannotOpenSaysTheDisplayAndWhatToDo) {
    // The whole line is compared, so a change of wording has to be made here too. The desktop's
    // names the display and puts SDL's reason in brackets; Android's gives the reason alone, since
    // --headless and display servers are no help to a phone's player.
    EXPECT_EQ(engine::noWindowLine(Target::Desktop, {":99", ""}, "x11 not available"),
              "cannot open the display :99 (x11 not available): run with --headless to play without a window, or start a display server there");
    EXPECT_EQ(engine::noWindowLine(Target::Android, {"", ""}, "no EGL"), "no window: no EGL");
}

}  // namespace
