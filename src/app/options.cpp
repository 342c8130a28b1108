/*
 * Turns the argument list into one Options value or a single error line, and works out the folders
 * for preferences and game data. parseOptions reads the arguments left to right, checking each
 * value as it arrives, and once all are read it checks how the options combine. The first failure
 * ends the parse and its text goes into ParsedOptions::error, so a caller looks at error before it
 * relies on options. The folder functions keep no state between calls, and findDataFolder likewise
 * reports failure as a text beside an empty path.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/core/utf8.h"
#include "engine/platform/platform.h"
#include "engine/platform/target.h"

namespace app {

namespace {
#ifdef RAGBRAWL_HAVE_JVM
// The build macro becomes an ordinary constant here, so the --host check can pass it to
// engine::hostKinds without an #ifdef inside the parser.
constexpr bool kJvmBuilt = true;
#else
constexpr bool kJvmBuilt = false;
#endif

// An option's value as an error line quotes it: one line, and short.
std::string shown(const std::string& v) { return engine::oneLine(v, 80); }

// Succeeds only when the whole string is one number that fits T: "12x", " 12", "+12" and "" are
// all refused. With an unsigned T a minus sign is refused too, rather than wrapping round. After
// "12x" the output already holds 12 although the result is false, so callers must go by the return
// value.
template <class T>
bool parseInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
}  // namespace

std::filesystem::path defaultDataDir() {
    std::filesystem::path d = engine::prefsFolders().dir;
    std::error_code ec;
    // A relative folder is resolved against the working directory at the time of the call. The
    // error_code overload does not throw on a filesystem error; it returns an empty path instead.
    return d.is_absolute() ? d : std::filesystem::absolute(d, ec);
}

// An override that is set is final: if it is not a folder, the search ends with an error instead
// of falling back to the other places, so a mistyped path can't quietly load different data. On
// success error is empty, on failure dir is.
DataFolder findDataFolder(const std::filesystem::path& executable, const char* overridden) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (overridden && *overridden) {
        // The error_code form of is_directory makes a missing or unreadable path count as "not a
        // folder" instead of throwing.
        if (fs::is_directory(overridden, ec)) return {overridden, {}};
        return {{}, "RAGBRAWL_DATA=" + shown(overridden) + " is not a folder"};
    }
    const fs::path bin = executable.parent_path();
    // For /opt/g/bin/ragbrawl the candidates are /opt/g/bin/data and /opt/g/share/ragbrawl/data.
    // The ".." is removed in the text alone, without following symbolic links, which also keeps
    // the path short in the error message. With a bare executable name both candidates are
    // relative to the working directory.
    const fs::path beside = bin / "data", installed = (bin / ".." / "share" / "ragbrawl" / "data").lexically_normal();
    for (const fs::path& d : {beside, installed})
        if (fs::is_directory(d, ec)) return {d, {}};
    return {{}, "no data folder: neither " + shown(beside.string()) + " nor " + shown(installed.string()) +
                    " is one (RAGBRAWL_DATA names another)"};
}

std::string usage() {
    // The defaults quoted here (1280x720, 120 frames per second) are typed by hand and repeat the
    // initializers in Options, and the ranges repeat checks in parseOptions; change them together.
    return "usage: ragbrawl [options] [-- HOST-COMMAND ARGS...]\n"
           "  --headless           no window and no audio device; frames run on a virtual clock\n"
           "  --automation         JSON-lines automation protocol on stdin/stdout (implies --headless)\n"
           "  --bot                the autopilot plays (the demo)\n"
           "  --scene N            start at build index N (0 start-up, 1 menu, 2 level 1, 3 level 2, ...)\n"
           "  --level N            with --bot: play level N only (3 tries, headless), print its figures; status 0 when won\n"
           "  --levels             print the number of levels (level1.json, level2.json, ... in a row) and exit\n"
           "  --check              read every level and designers' file; print each problem as\n"
           "                       FILE:LINE:COLUMN: ... (warnings too); exit 1 on any error\n"
           "  --watch              the designer's mode: a level is loaded again when its file is saved;\n"
           "                       an edit the reader refuses leaves the last good level, its lines over it;\n"
           "                       Tab shows the level from above beside the fight\n"
           "  --buttons            with --check: each screen's controls and the placement a tap asks for\n"
           "  --host KIND          the host activity: sim (the desktop's stand-in, the default), none\n"
           "                       (refuses every call: the failure path), script, pipe or jvm\n"
           "  --data-dir DIR       where preferences are kept (default $XDG_DATA_HOME/ragbrawl)\n"
           "  --window WxH         the window's size in pixels (default 1280x720)\n"
           "  --font FILE          the font file texts use (.ttf, .otf, .ttc; default RAGBRAWL_FONT,\n"
           "                       else the system's CJK font through fontconfig)\n"
           "  --seed N             seed of the random source\n"
           "  --frames N           stop after N frames\n"
           "  --fps N              the window's frame rate cap (default 120; 0: no cap and no vsync)\n"
           "  --screenshot FILE    render one frame to a PNG file and exit\n"
           "  --view top           with --screenshot: the level from above (arena, navigation mesh,\n"
           "                       spawns by kind, fall and finish zones, each enemy's reach)\n"
           "  --sim-video MODE     how the sim (or jvm) host's rewarded videos end: watch, skip or fail\n"
           "  --sim-ads MODE       sim host ad cards: paced (at most one per 45 s) or all\n"
           "  --record FILE        write a replay of this run (the bug-report format)\n"
           "  --replay FILE        play a recorded run again and compare its state hash\n"
           "  --help               this text\n"
           "The data folder (levels/, resources/) is RAGBRAWL_DATA when set, else data/ beside\n"
           "the executable, else ../share/ragbrawl/data from it (an installed copy).\n"
           "RAGBRAWL_SAFE_AREA=LEFT,TOP,RIGHT,BOTTOM (pixels) keeps controls and text clear of\n"
           "the window's edges, as a phone's notch or rounded corners do.\n";
}

// When an option is repeated with different values, the later one wins, since each branch simply
// assigns. On an error the returned options hold whatever was read before it.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    // An option where a value should be ("--window --data-dir X") means the value is missing.
    std::string optionForValue;
    // Returns a copy of r with the error set, so each branch can stop with "return fail(...)". If
    // take() has just met an option in the value's place, that is added: "--window --data-dir X"
    // gives "option --window needs a size, WIDTHxHEIGHT: its value is missing ('--data-dir' is the
    // next option)".
    auto fail = [&](std::string msg) {
        if (!optionForValue.empty()) msg += ": its value is missing ('" + shown(optionForValue) + "' is the next option)";
        r.error = std::move(msg);
        return r;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        // The size test keeps a bare "--" whole for the separator branch below. Only the first '='
        // splits, so "--font=a=b" gives the value "a=b".
        if (a.rfind("--", 0) == 0 && a.size() > 2) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            }
        }
        // Gets the option's value from after '=' or from the next argument. An inline value may be
        // empty ("--font="), which still counts as given; that is why branches taking a path test
        // for empty as well.
        auto take = [&](std::string& out) -> bool {
            if (inlineValue) { out = value; return true; }
            if (i + 1 >= args.size()) return false;
            // A value that must start with "--" can be given as --option=--value.
            if (args[i + 1].rfind("--", 0) == 0) {
                optionForValue = args[i + 1];
                return false;
            }
            // i is the loop's own counter, captured by reference, so this step also keeps the
            // value from being read as an option on the next round.
            out = args[++i];
            return true;
        };
        // Switches take no value, so "--bot=0" is an error instead of turning the bot on.
        auto flag = [&](bool& b) -> bool {
            if (inlineValue) return false;
            b = true;
            return true;
        };
        if (a == "--") {
            // Everything after "--" belongs to the host command, even words that look like options
            // of this program. A "--" at the very end leaves the command empty, which the --host
            // pipe check after the loop then reports.
            o.hostCommand.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a == "--headless") {
            if (!flag(o.headless)) return fail("option --headless takes no value");
        } else if (a == "--automation") {
            if (!flag(o.automation)) return fail("option --automation takes no value");
        } else if (a == "--bot") {
            if (!flag(o.bot)) return fail("option --bot takes no value");
        } else if (a == "--levels") {
            if (!flag(o.levels)) return fail("option --levels takes no value");
        } else if (a == "--check") {
            if (!flag(o.check)) return fail("option --check takes no value");
        } else if (a == "--level") {
            std::string v;
            int n = 0;
            if (!take(v)) return fail("option --level needs a level number");
            if (!parseInt(v, n) || n < 1 || n > 99) return fail("option --level: '" + shown(v) + "' is not a level number (1 to 99)");
            o.level = n;
        } else if (a == "--view") {
            std::string v;
            if (!take(v)) return fail("option --view needs top");
            if (v != "top") return fail("option --view: '" + shown(v) + "' is not top");
            o.topView = true;
        } else if (a == "--watch") {
            if (!flag(o.watch)) return fail("option --watch takes no value");
        } else if (a == "--buttons") {
            if (!flag(o.buttons)) return fail("option --buttons takes no value");
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            std::string v;
            if (!take(v)) return fail("option --scene needs a build index");
            if (!parseInt(v, o.scene) || o.scene < 0) return fail("option --scene: '" + shown(v) + "' is not a build index");
        } else if (a == "--host") {
            std::string v;
            if (!take(v)) return fail("option --host needs one of sim, none, script, pipe, jvm");
            if (v != "sim" && v != "none" && v != "script" && v != "pipe" && v != "jvm")
                return fail("option --host: '" + shown(v) + "' is not one of sim, none, script, pipe, jvm");
            // Known names are checked first and the build's own list second, so a misspelt host
            // and one this build lacks get different messages.
            auto built = engine::hostKinds(engine::kThisTarget, kJvmBuilt);
            if (std::find(built.begin(), built.end(), v) == built.end())
                return fail(v == "jvm" ? std::string("option --host: jvm is not in this build (no JDK was found when it was configured)")
                                       : "option --host: " + v + " is not in this build (a phone's host is its activity: jvm)");
            o.host = v;
        } else if (a == "--data-dir") {
            std::string v;
            if (!take(v) || v.empty()) return fail("option --data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--seed") {
            std::string v;
            std::uint64_t s = 0;
            if (!take(v)) return fail("option --seed needs a number");
            // The target is an unsigned 64-bit integer, so "-1" is refused, and so is
            // 18446744073709551616, one past the largest value.
            if (!parseInt(v, s)) return fail("option --seed: '" + shown(v) + "' is not a non-negative integer");
            o.seed = s;
        } else if (a == "--frames") {
            std::string v;
            long long n = 0;
            if (!take(v)) return fail("option --frames needs a number");
            if (!parseInt(v, n) || n < 0) return fail("option --frames: '" + shown(v) + "' is not a frame count");
            // Zero is a valid count and differs from leaving the option out, which keeps the
            // optional empty.
            o.frames = n;
        } else if (a == "--fps") {
            std::string v;
            if (!take(v)) return fail("option --fps needs a number");
            if (!parseInt(v, o.fps) || o.fps < 0 || o.fps > 1000)
                return fail("option --fps: '" + shown(v) + "' is not a frame rate from 0 to 1000");
        } else if (a == "--sim-video") {
            std::string v;
            if (!take(v)) return fail("option --sim-video needs one of " + engine::videoModeNames());
            // Both the lookup and the list in the message come from the engine, so a new mode
            // needs no change here. The replay header's sim_video is read through the same
            // function.
            auto mode = engine::videoModeNamed(v);
            if (!mode) return fail("option --sim-video: '" + shown(v) + "' is not one of " + engine::videoModeNames());
            o.simVideo = *mode;
        } else if (a == "--sim-ads") {
            std::string v;
            if (!take(v)) return fail("option --sim-ads needs one of paced, all");
            if (v == "paced") o.simAdsAll = false;
            else if (v == "all") o.simAdsAll = true;
            else return fail("option --sim-ads: '" + shown(v) + "' is not one of paced, all");
        } else if (a == "--record" || a == "--replay") {
            std::string v;
            if (!take(v) || v.empty()) return fail("option " + a + " needs a file name");
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--window") {
            std::string v;
            if (!take(v)) return fail("option --window needs a size, WIDTHxHEIGHT");
            auto x = v.find('x');
            // Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails
            // because "720x2" is not a whole number. The npos test has to come first, as the
            // substr calls rely on a real position.
            if (x == std::string::npos || !parseInt(v.substr(0, x), o.windowWidth) || !parseInt(v.substr(x + 1), o.windowHeight) ||
                o.windowWidth < 64 || o.windowHeight < 64 || o.windowWidth > 8192 || o.windowHeight > 8192)
                return fail("option --window: '" + shown(v) + "' is not a size from 64x64 to 8192x8192");
        } else if (a == "--font") {
            std::string v;
            if (!take(v) || v.empty()) return fail("option --font needs a font file");
            o.fontFile = v;
        } else if (a == "--screenshot") {
            std::string v;
            if (!take(v) || v.empty()) return fail("option --screenshot needs a file name");
            o.screenshot = v;
        } else {
            // Quotes args[i] rather than a, so the message shows the argument as typed, with its
            // "=value".
            return fail("unknown option '" + shown(args[i]) + "' (see --help)");
        }
    }
    // Rules between options wait until the loop is over, so the order on the command line does not
    // matter. Only the first broken rule is reported.
    if (o.topView && o.screenshot.empty()) return fail("--view goes with --screenshot");
    if (o.level && !o.bot) return fail("--level goes with --bot");
    if (o.level) {
        // Must run before scene is overwritten below, or every --level run would appear to have a
        // --scene as well.
        if (o.scene != 0) return fail("--level and --scene do not go together");
        // Build indices 0 and 1 are start-up and menu, so level 1 is index 2 and level 99 is index
        // 100.
        o.scene = *o.level + 1;  // the level's build index
        o.headless = true;       // its figures are the point, on the virtual clock
    }
    if (o.buttons && !o.check) return fail("--buttons goes with --check");
    if (o.watch && !(o.record.empty() && o.replay.empty())) return fail("--watch does not go with --record or --replay");
    if (o.automation) o.headless = true;
    // Together with the next check this makes a host command and --host pipe require each other.
    // With no --host given, host is still empty and a command is refused.
    if (!o.hostCommand.empty() && o.host != "pipe") return fail("a host command after -- needs --host pipe");
    if (o.host == "pipe" && o.hostCommand.empty()) return fail("--host pipe needs the host command after --");
    // Because --level needs --bot, this also rules out --level with --automation.
    if (o.automation && o.bot) return fail("--automation and --bot do not go together (use the bot command)");
    if (o.automation && !(o.record.empty() && o.replay.empty())) return fail("--record and --replay are not for --automation");
    if (!o.record.empty() && !o.replay.empty()) return fail("--record and --replay do not go together");
    return r;
}

}  // namespace app
