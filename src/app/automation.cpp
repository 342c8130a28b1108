/*
 * Drives the engine from JSON request lines and writes JSON lines back. handle parses a line,
 * hands its command to dispatch and merges the returned object into one reply; a request that
 * cannot be carried out throws Refused, which handle turns into an error reply. The constructor
 * hooks log lines, host calls, rumbles, scene loads and quit, and these events leave through the
 * same emit as the replies, so both share one stream. Frames run here only through runFrames, for
 * step and advance; other commands read state, change it or queue input for a later frame. run
 * feeds handle from a file descriptor until done is set or the input ends, then saves the
 * preferences.
 */
#include "automation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/bot.h"
#include "engine/core/haptics.h"
#include "engine/core/process.h"
#include "engine/core/utf8.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

namespace app {

using engine::Value;

namespace {

/// A request that cannot be carried out; its text becomes the reply's error.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into the request, so it is valid only while req lives. `what` is just
// wording for the error; checking the type is left to the caller.
const Value& need(const Value& req, const char* key, const char* what) {
    const Value* v = req.find(key);
    if (!v) throw Refused(std::string("missing argument '") + key + "' (" + what + ")");
    return *v;
}

std::string needString(const Value& req, const char* key) {
    const Value& v = need(req, key, "a string");
    if (!v.isString()) throw Refused(std::string("argument '") + key + "' must be a string, not " + v.typeName());
    return v.asString();
}

// Refusing NaN and infinity here lets later range checks be written plainly: NaN compares false
// both ways, so a test such as x < -1 || x > 1 would let it through.
double needNumber(const Value& req, const char* key) {
    const Value& v = need(req, key, "a number");
    if (!v.isNumber()) throw Refused(std::string("argument '") + key + "' must be a number, not " + v.typeName());
    double d = v.asNumber();
    if (!std::isfinite(d)) throw Refused(std::string("argument '") + key + "' must be finite");
    return d;
}

// Returns a long long so callers can test the range before narrowing to int.
long long needInt(const Value& req, const char* key) {
    auto n = engine::wholeNumber(needNumber(req, key));
    if (!n) throw Refused(std::string("argument '") + key + "' must be an integer");
    return *n;
}

// Shared by touch and finger, which both refuse when the input queue does not take their report.
std::string fingerQueueFull() {
    return "too many finger reports wait for the next frame (" + std::to_string(engine::kMaxQueuedFingerReports) + "); step first";
}

// The most frames one step or advance runs.
constexpr long long kMaxFrames = 1000000;

// Quotes a name from a request in an error: a reply must not echo megabytes back.
std::string clip(const std::string& s, std::size_t maxBytes = 80) { return engine::oneLine(s, maxBytes); }

// Without dt a frame lasts 1/60 second. Zero must be refused because advance divides by the
// result.
double optDt(const Value& req) {
    if (!req.find("dt")) return 1.0 / 60.0;
    double dt = needNumber(req, "dt");
    if (dt <= 0 || dt > 10) throw Refused("argument 'dt' must be above 0 and at most 10 seconds");
    return dt;
}

// Builds the object that find and find_all return. The screen fields rect, drawn, draw_index and
// takes_input are present only when there is a Ui and it gives the object a reference rect, so a
// client must expect them to be missing.
Value describe(engine::GameObject& go) {
    Value v;
    // Where a UI object is on the screen, in the pixels fingers are given in.
    if (auto* ui = go.engine().findService<engine::Ui>()) {
        if (auto r = ui->referenceRect(go)) {
            v.set("rect", Value::Array{r->x, r->y, r->w, r->h});
            // Whether it is seen and where among the rest (its first graphic drawn), and whether
            // a finger on it would reach it, with the panels up as they are.
            int index = -1, i = 0;
            for (const auto& item : ui->drawList()) {
                // Climbs from each drawn graphic through its parents, so an object with no graphic
                // of its own takes the index of the first one drawn beneath it. If a button's
                // label is the third item in the draw list and nothing under the button comes
                // earlier, the button gets 2. With no graphic at or below the object, the index
                // stays -1.
                for (const engine::Transform* t = &item.graphic->gameObject().transform(); t && index < 0; t = t->parent())
                    if (&t->gameObject() == &go) index = i;
                if (index >= 0) break;
                ++i;
            }
            v.set("drawn", ui->drawn(go) && go.activeInHierarchy());
            v.set("draw_index", index);
            v.set("takes_input", ui->takesInput(go));
        }
    }
    v.set("name", go.name());
    v.set("path", go.path());
    v.set("active", go.activeSelf());
    v.set("active_in_hierarchy", go.activeInHierarchy());
    v.set("tag", go.tag());
    v.set("layer", go.layer());
    v.set("position", go.transform().position());
    engine::Quat q = go.transform().rotation();
    v.set("rotation", Value::Array{q.x, q.y, q.z, q.w});
    Value::Array comps;
    for (auto& c : go.components()) comps.push_back(std::string(c->className()));
    v.set("components", std::move(comps));
    return v;
}

}  // namespace

// The members are set before the body runs, so emit already works for the first startup line. The
// callbacks capture this: the server must stay at one address, and the engine must outlive it
// because the destructor unhooks from it.
AutomationServer::AutomationServer(engine::Engine& e, engine::ScriptTransport* s, std::function<void(const std::string&)> w)
    : eng(e), script(s), write(std::move(w)) {
    // What went wrong before the client could hear it comes first, as the log said it.
    for (auto& line : eng.takeStartupLog()) {
        Value ev;
        ev.set("event", "log");
        ev.set("text", line);
        emit(ev);
    }
    // The sink's id has two uses: handle flushes the sink before each reply, and the destructor
    // removes it.
    logSink = eng.log().addSink([this](engine::LogLevel, std::string_view line) {
        Value ev;
        ev.set("event", "log");
        ev.set("text", std::string(line));
        emit(ev);
    }, true);
    hostObserver = eng.host().addCallObserver([this](const engine::HostCallRecord& r) {
        Value ev;
        ev.set("event", "host_call");
        ev.set("method", r.method);
        Value::Array args(r.args.begin(), r.args.end());
        ev.set("args", std::move(args));
        ev.set("guarded", r.guarded);
        ev.set("ok", r.ok);
        emit(ev);
    });
    // The haptics' double: each rumble the game asks for is an event (there is no motor here).
    eng.service<engine::Haptics>().setDevice([this](const engine::Rumble& r) {
        Value ev;
        ev.set("event", "rumble");
        ev.set("low", static_cast<double>(r.low));
        ev.set("high", static_cast<double>(r.high));
        ev.set("ms", r.milliseconds);
        emit(ev);
    });
    sceneSub = eng.scenes().sceneLoaded.subscribe([this](const engine::SceneInfo& s) {
        // A level whose file was refused is not a loaded level: a client waiting for it hears why.
        Value ev;
        ev.set("event", s.refused.empty() ? "scene_loaded" : "scene_refused");
        ev.set("index", s.buildIndex);
        ev.set("name", s.name);
        if (!s.refused.empty()) ev.set("error", s.refused);
        emit(ev);
    });
    // The event is written before done is set. The quit command sets done in dispatch itself and
    // does not rely on this subscription.
    quitSub = eng.onQuit.subscribe([this] {
        Value ev;
        ev.set("event", "quit");
        emit(ev);
        done = true;
    });
}

// The bot goes first, while the hooks are still in place, so lines logged during its destruction
// still reach the client. Each hook must then be removed, or the engine would call into a
// destroyed server. The destructor also has to be defined here, where Bot is a complete type,
// because the header only declares it.
AutomationServer::~AutomationServer() {
    bot.reset();
    eng.log().removeSink(logSink);
    eng.host().removeCallObserver(hostObserver);
    eng.service<engine::Haptics>().setDevice(nullptr);
    eng.scenes().sceneLoaded.unsubscribe(sceneSub);
    eng.onQuit.unsubscribe(quitSub);
}

// One value becomes one call of write. No line ending is added here, so write has to supply it.
void AutomationServer::emit(const Value& v) { write(v.dump()); }

// Quit is tested before each frame, so a step of 100 may run fewer, or none if quit was already
// requested. The call still succeeds; the frame number in the reply shows how far it got.
void AutomationServer::runFrames(long long frames, double dt) {
    for (long long i = 0; i < frames && !eng.quitRequested(); ++i) eng.frame(dt);
}

// Gives exactly one reply to a line, whether the command worked or threw a std::exception. Other
// kinds of exception are not caught here, so code that may raise them needs its own catch, as the
// call command has.
void AutomationServer::handle(const std::string& line) {
    Value reply;
    Value id;
    bool hasId = false;
    try {
        auto parsed = engine::parseJson(line);
        if (!parsed.value) throw Refused("request is not JSON: " + parsed.error + " at column " + std::to_string(parsed.column));
        const Value& req = *parsed.value;
        if (!req.isObject()) throw Refused(std::string("request must be a JSON object, not ") + req.typeName());
        // Read before cmd is checked, so that a request refused for a bad command still gets its
        // id back. It is a copy because parsed is gone by the time the catch block runs. A line
        // that is not a JSON object gets a reply without an id.
        if (const Value* i = req.find("id")) { id = *i; hasId = true; }
        const Value* cmd = req.find("cmd");
        if (!cmd) throw Refused("request has no 'cmd'");
        if (!cmd->isString()) throw Refused("'cmd' must be a string");
        // The fields of the result land at the top level beside id and ok, so no command may use
        // those two names for its own output.
        Value result = dispatch(cmd->asString(), req);
        if (hasId) reply.set("id", id);
        reply.set("ok", true);
        if (result.isObject())
            for (auto& [k, v] : result.asObject()) reply.set(k, v);
    } catch (const std::exception& e) {
        // Starts again from an empty value, so nothing set before the throw can stand beside ok
        // false.
        reply = Value();
        if (hasId) reply.set("id", id);
        reply.set("ok", false);
        std::string msg = e.what();
        for (auto& ch : msg)
            if (ch == '\n' || ch == '\r') ch = ' ';
        // Whatever a message quotes, a reply stays a line of reasonable size.
        msg = clip(msg, 400);
        reply.set("error", msg);
    }
    // A repeat's count comes before the reply of the request it happened in; the next
    // request's lines are news again.
    eng.log().flush(logSink);
    emit(reply);
}

// Returns 0 when the preferences were saved and 1 when they were not. After a quit command this is
// a second save: the one in dispatch decides that command's reply, this one the exit status.
int AutomationServer::run(int fd) {
    engine::readLines(
        fd, kMaxRequestLine,
        [&](std::string& l) {
            // Drops the carriage return of a CRLF line ending. A line of only spaces and tabs is
            // ignored and gets no reply, so a client must not count on one.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.find_first_not_of(" \t") != std::string::npos) handle(l);
            // Takes the engine's own flag as well, so reading ends after the request in which the
            // game asked to quit, whether or not the quit event has fired.
            if (eng.quitRequested()) done = true;
        },
        [&] {
            // The line was never parsed, so this reply cannot carry an id.
            Value reply;
            reply.set("ok", false);
            reply.set("error", "request line longer than " + std::to_string(kMaxRequestLine) + " bytes; skipped");
            emit(reply);
        },
        [&] { return done; });
    if (eng.prefs().save()) return 0;
    std::fprintf(stderr, "ragbrawl: %s\n", eng.prefs().saveError().c_str());
    return 1;
}

// Each command is one if block that returns or throws. out starts as an empty object, so a command
// with nothing to report still gives handle an object to merge. Arguments should be checked before
// the engine is touched, so that a refused request changes nothing.
Value AutomationServer::dispatch(const std::string& cmd, const Value& req) {
    Value out = Value::Object{};
    auto sceneValue = [&] {
        Value s;
        s.set("index", eng.scenes().active().buildIndex);
        s.set("name", eng.scenes().active().name);
        return s;
    };
    auto stepResult = [&] {
        out.set("time", eng.time().realtimeSinceStartup);
        out.set("frame", eng.time().frameCount);
        return out;
    };
    // Throws instead of returning null, so commands can use the reference unchecked. find does its
    // own lookup because there a missing object is an answer, not a failure.
    auto object = [&](const char* key) -> engine::GameObject& {
        std::string name = needString(req, key);
        engine::GameObject* go = eng.find(name, true);
        if (!go) throw Refused("no object named '" + clip(name) + "'");
        return *go;
    };
    auto componentOf = [&](engine::GameObject& go) -> engine::Component& {
        std::string type = needString(req, "component");
        engine::Component* c = go.getComponent(type);
        if (!c) throw Refused("object '" + clip(go.name()) + "' has no component " + clip(type));
        return *c;
    };
    // A field lookup that works for class-wide fields without an object.
    auto fieldOf = [&](engine::Component*& comp) -> const engine::FieldInfo& {
        // Sets comp as well as returning the field. With 'object' given, comp is that object's
        // component; without it, comp is null and only a static field is accepted. get and set
        // pass comp on as it is, so the two must stay paired.
        std::string fieldName = needString(req, "field");
        if (req.find("object")) {
            comp = &componentOf(object("object"));
            const engine::FieldInfo* f = comp->type().field(fieldName);
            if (!f) throw Refused(std::string(comp->className()) + " has no field '" + clip(fieldName) + "'");
            return *f;
        }
        std::string type = needString(req, "component");
        const engine::TypeInfo* t = engine::TypeInfo::find(type);
        if (!t) throw Refused("no component type " + clip(type));
        const engine::FieldInfo* f = t->field(fieldName);
        if (!f) throw Refused(type + " has no field '" + clip(fieldName) + "'");
        // An instance field with no object would leave get and set with a null component to work
        // on.
        if (!f->isStatic) throw Refused(type + "." + fieldName + " belongs to an object: give 'object'");
        comp = nullptr;
        return *f;
    };

    if (cmd == "hello") {
        out.set("protocol", 1);
        out.set("scene", sceneValue());
        return out;
    }
    if (cmd == "step") {
        long long frames = needInt(req, "frames");
        if (frames < 1 || frames > kMaxFrames) throw Refused("argument 'frames' must be between 1 and " + std::to_string(kMaxFrames));
        runFrames(frames, optDt(req));
        return stepResult();
    }
    // Turns seconds into a count of whole frames, rounded up. One second at a dt of 0.3 is 3.33,
    // so 4 frames run and 1.2 seconds pass. Taking off 1e-9 stops a quotient such as
    // 3.0000000000000004 from costing a fourth frame.
    if (cmd == "advance") {
        double seconds = needNumber(req, "seconds");
        if (seconds <= 0 || seconds > 36000) throw Refused("argument 'seconds' must be above 0 and at most 36000");
        double dt = optDt(req);
        // Counted as a double first: a tiny dt would make a count no integer holds.
        double frames = std::ceil(seconds / dt - 1e-9);
        // Also stops the infinite quotient that a dt near 1e-310 gives; converting that to an
        // integer would be undefined.
        if (!(frames <= kMaxFrames))
            throw Refused("'seconds' / 'dt' is more than " + std::to_string(kMaxFrames) + " frames; use a larger dt");
        // At least one frame runs: when seconds is so small beside dt that the 1e-9 outweighs the
        // quotient, the rounded count is 0 and is raised to 1.
        runFrames(static_cast<long long>(std::max(frames, 1.0)), dt);
        return stepResult();
    }
    if (cmd == "scene") {
        out.set("index", eng.scenes().active().buildIndex);
        out.set("name", eng.scenes().active().name);
        out.set("time_scale", eng.time().timeScale);
        out.set("away", eng.away());
        out.set("held", eng.time().held);
        out.set("game_time", eng.time().time);
        if (!eng.scenes().active().refused.empty()) out.set("refused", eng.scenes().active().refused);
        return out;
    }
    if (cmd == "load_scene") {
        long long index = needInt(req, "index");
        // The range is tested before the cast, since a large index could wrap onto a real scene:
        // 4294967297 would become 1.
        if (index < 0 || index > 1000 || !eng.scenes().has(static_cast<int>(index)))
            throw Refused("no scene with build index " + std::to_string(index));
        // The reply does not tell how the load went; the scene_loaded or scene_refused event does.
        eng.scenes().load(static_cast<int>(index));
        return out;
    }
    // When both are given, 'name' wins and 'component' is ignored. No match replies ok with found
    // false.
    if (cmd == "find") {
        engine::GameObject* go = nullptr;
        if (req.find("name")) go = eng.find(needString(req, "name"), true);
        else if (req.find("component")) go = eng.findWithComponent(needString(req, "component"));
        else throw Refused("find needs 'name' or 'component'");
        out.set("found", go != nullptr);
        if (go) {
            Value d = describe(*go);  // keep it alive: the loop walks its members
            for (auto& [k, v] : d.asObject()) out.set(k, v);
        }
        return out;
    }
    // Without a Ui both lists are empty and the request still succeeds.
    if (cmd == "modals") {
        Value::Array stack, cards;
        if (auto* ui = eng.findService<engine::Ui>()) {
            for (auto* go : ui->modalStack()) stack.push_back(go->path());
            for (auto* go : ui->cardsUp()) cards.push_back(Value::Object{{"path", go->path()}, {"drawn", ui->drawn(*go)}});
        }
        out.set("stack", std::move(stack));
        out.set("cards", std::move(cards));
        return out;
    }
    if (cmd == "find_all") {
        auto all = eng.findAll(needString(req, "name"), true);
        Value::Array list;
        for (auto* g : all) list.push_back(describe(*g));
        out.set("count", static_cast<int>(all.size()));
        out.set("objects", std::move(list));
        return out;
    }
    if (cmd == "get") {
        engine::Component* comp = nullptr;
        const engine::FieldInfo& f = fieldOf(comp);
        out.set("value", f.get(comp));
        return out;
    }
    if (cmd == "set") {
        engine::Component* comp = nullptr;
        const engine::FieldInfo& f = fieldOf(comp);
        const Value& v = need(req, "value", "the new value");
        // The field judges the type and value itself and returns an error text; an empty one means
        // the value was taken.
        std::string err = f.set(comp, v, eng);
        if (!err.empty()) throw Refused("cannot set " + f.name + ": " + clip(err, 200));
        return out;
    }
    // An operation receives only the component, so nothing else in the request reaches it. Use
    // send_message to pass a string to a method.
    if (cmd == "call") {
        engine::GameObject& go = object("object");
        engine::Component& c = componentOf(go);
        std::string method = needString(req, "method");
        const engine::OpInfo* op = c.type().op(method);
        if (!op) throw Refused(std::string(c.className()) + " has no public operation '" + clip(method) + "'");
        auto call = op->call;
        // A failed operation is the reply's failure, not a log line beside an ok.
        try {
            call(c);
        } catch (const std::exception& e) {
            throw Refused(std::string(c.className()) + "." + method + " failed: " + e.what());
        } catch (...) {
            // handle catches only std::exception, so anything else thrown by an operation would
            // leave the server without a reply.
            throw Refused(std::string(c.className()) + "." + method + " failed");
        }
        return out;
    }
    if (cmd == "key") {
        std::string name = needString(req, "key");
        auto key = engine::keyFromName(name);
        if (!key) throw Refused("unknown key '" + clip(name) + "'");
        // Without 'action' the key is pressed. down and up are queued separately, so a client
        // holds a key by stepping frames between the two.
        std::string action = req.find("action") ? needString(req, "action") : "press";
        if (action == "press") eng.input().queueKeyPress(*key);
        else if (action == "down") eng.input().queueKey(*key, true);
        else if (action == "up") eng.input().queueKey(*key, false);
        else throw Refused("argument 'action' must be press, down or up");
        return out;
    }
    if (cmd == "touch") {
        double x = needNumber(req, "x"), y = needNumber(req, "y");
        // Off the screen is a touch that hits nothing; only numbers a float cannot carry are refused.
        if (std::abs(x) > 1e6 || std::abs(y) > 1e6) throw Refused("arguments 'x' and 'y' must be within ±1000000 pixels");
        if (!eng.input().queueTouch({static_cast<float>(x), static_cast<float>(y)})) throw Refused(fingerQueueFull());
        return out;
    }
    if (cmd == "app") {
        // What the platform reports when the app leaves the screen or comes back, or when its
        // window loses the focus or gets it back.
        std::string state = needString(req, "state");
        if (state == "background" || state == "foreground")
            eng.queueAway(engine::Engine::AwayBy::App, state == "background");
        else if (state == "unfocused" || state == "focused")
            eng.queueAway(engine::Engine::AwayBy::Focus, state == "unfocused");
        else
            throw Refused("argument 'state' must be background, foreground, unfocused or focused");
        return out;
    }
    // Both commands give the same reply, read after any change, so either one sent without
    // arguments is a plain query.
    if (cmd == "safe_area" || cmd == "screen") {
        engine::Ui& ui = eng.service<engine::Ui>();
        // The screen's shape and its notch or rounded corners, as a phone's display reports them.
        auto pixels = [&](const char* key, double most) {
            double v = needNumber(req, key);
            if (v < 0 || v > most) throw Refused(std::string("argument '") + key + "' must be from 0 to " + std::to_string(static_cast<int>(most)) + " pixels");
            return static_cast<float>(v);
        };
        // Naming one side makes all four required, because pixels refuses a missing one. The area
        // is set only after all four pass; clearing it takes four zeros.
        if (cmd == "safe_area" && (req.find("left") || req.find("top") || req.find("right") || req.find("bottom"))) {
            engine::SafeArea a{pixels("left", 10000), pixels("top", 10000), pixels("right", 10000), pixels("bottom", 10000)};
            ui.setSafeArea(a);
        }
        // Width and height go together in the same way: giving only one is refused and the size
        // stays as it was.
        if (cmd == "screen" && (req.find("width") || req.find("height"))) {
            long long w = needInt(req, "width"), h = needInt(req, "height");
            if (w < 64 || w > 8192 || h < 64 || h > 8192) throw Refused("arguments 'width' and 'height' must be from 64 to 8192 pixels");
            ui.setScreenSize(static_cast<int>(w), static_cast<int>(h));
        }
        engine::SafeArea a = ui.safeArea();
        engine::Rect area = ui.layoutArea();
        // Two opposite corners are converted and then subtracted to get the size. Corners that
        // convert to (0, 40) and (720, 1560) give a layout_area of 0, 40, 720, 1520.
        engine::Vec2 s = ui.screenSize(), p0 = ui.screenToReference({area.x, area.y}), p1 = ui.screenToReference({area.x + area.w, area.y + area.h});
        out.set("screen", Value::Array{s.x, s.y});
        out.set("safe_area", Value::Array{a.left, a.top, a.right, a.bottom});
        out.set("layout_area_pixels", Value::Array{area.x, area.y, area.w, area.h});
        // In the frame of find's rects and of fingers.
        out.set("layout_area", Value::Array{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y});
        return out;
    }
    if (cmd == "finger") {
        // A finger's report, as a touch screen sends it: down, move and up, several fingers at once.
        // "finger", not "id": a request's id is the client's, echoed in the reply.
        long long id = needInt(req, "finger");
        if (id < 0 || id >= engine::kMaxFingers)
            throw Refused("argument 'finger' must be a finger from 0 to " + std::to_string(engine::kMaxFingers - 1));
        int finger = static_cast<int>(id);
        std::string action = needString(req, "action");
        // The finger's state is taken after the reports already queued, not as of the last frame,
        // so down, move and up can be sent in a row without a step between them.
        auto at = eng.input().fingerAfterQueue(finger);
        // Called only by the actions that need a place, so x and y are demanded only there.
        auto place = [&]() -> engine::Vec2 {
            double x = needNumber(req, "x"), y = needNumber(req, "y");
            if (std::abs(x) > 1e6 || std::abs(y) > 1e6) throw Refused("arguments 'x' and 'y' must be within ±1000000 pixels");
            return {static_cast<float>(x), static_cast<float>(y)};
        };
        if (action == "down") {
            if (at) throw Refused("finger " + std::to_string(finger) + " is already down");
            if (!eng.input().queueFinger(finger, engine::FingerAction::Down, place())) throw Refused(fingerQueueFull());
        } else if (action == "move" || action == "up") {
            if (!at) throw Refused("finger " + std::to_string(finger) + " is not down");
            // An up with neither x nor y lifts at the finger's current place. With only one of
            // them, place() refuses because the other is missing.
            bool up = action == "up";
            // Lifting where it is needs no place.
            engine::Vec2 p = up && !req.find("x") && !req.find("y") ? *at : place();
            if (!eng.input().queueFinger(finger, up ? engine::FingerAction::Up : engine::FingerAction::Move, p)) throw Refused(fingerQueueFull());
        } else {
            throw Refused("argument 'action' must be down, move or up");
        }
        return out;
    }
    // An undelivered message still replies ok, so look at delivered. A client can play the host's
    // part in a rewarded video by sending RewardCallBack to Vorn_RewardManager; the value must be
    // present as a string although that method ignores it.
    if (cmd == "send_message") {
        std::string object = needString(req, "object"), method = needString(req, "method");
        std::string value = needString(req, "value");
        out.set("delivered", eng.sendMessage(object, method, value));
        return out;
    }
    if (cmd == "host") {
        if (!script) throw Refused("the host transport is '" + std::string(eng.host().transport().name()) + "', not script");
        // Checked whole before anything changes: a refused request leaves the host as it was.
        std::vector<std::string> names;
        const Value* fail = req.find("fail");
        if (fail) {
            if (!fail->isArray()) throw Refused("argument 'fail' must be an array of method names");
            for (auto& m : fail->asArray()) {
                if (!m.isString()) throw Refused("argument 'fail' must be an array of method names");
                names.push_back(m.asString());
            }
        }
        const Value* answer = req.find("answer");
        if (answer) {
            if (!answer->isObject()) throw Refused("argument 'answer' must be an object {method: value}");
            for (auto& [k, v] : answer->asObject())
                if (!v.isString()) throw Refused("answer for " + clip(k) + " must be a string");
        }
        // 'fail' hands over its whole list in one call, while answers are set method by method.
        // Either may be left out, and that side is then not touched.
        if (fail) script->setFailing(std::move(names));
        if (answer)
            for (auto& [k, v] : answer->asObject()) script->setAnswer(k, v.asString());
        return out;
    }
    if (cmd == "prefs") {
        // Keys of the store are unique already: appended, not looked up one by one.
        Value::Object values;
        values.reserve(eng.prefs().values().size());
        for (auto& [k, v] : eng.prefs().values()) values.emplace_back(k, Value(v));
        out.set("values", Value(std::move(values)));
        return out;
    }
    if (cmd == "prefs_set") {
        std::string key = needString(req, "key");
        long long v = needInt(req, "value");
        // Checked before the cast to int, which would otherwise store a different number.
        if (v < INT32_MIN || v > INT32_MAX) throw Refused("argument 'value' is out of the integer range");
        eng.prefs().set(key, static_cast<int>(v));
        return out;
    }
    // Without 'value' this only reads. The reply comes from the engine's time, not from the
    // request.
    if (cmd == "time_scale") {
        if (req.find("value")) {
            double v = needNumber(req, "value");
            if (v < 0 || v > 100) throw Refused("argument 'value' must be between 0 and 100");
            eng.setTimeScale(static_cast<float>(v));
        }
        out.set("time_scale", eng.time().timeScale);
        return out;
    }
    if (cmd == "quit") {
        // Set before the save, so the server stops even when the save fails and the reply is an
        // error.
        done = true;
        // The caller hears of a save that did not reach the disk; the exit status says it too.
        if (!eng.prefs().save()) throw Refused(eng.prefs().saveError());
        return out;
    }
    // Goes through the Ui by object name, where touch queues a position in pixels.
    if (cmd == "tap") {
        engine::TapResult t = eng.service<engine::Ui>().tap(needString(req, "object"));
        if (!t.ok) throw Refused(t.error);
        out.set("hit", t.hit);
        return out;
    }
    if (cmd == "steer") {
        double x = needNumber(req, "x"), y = needNumber(req, "y");
        // Each axis is limited on its own, so (1, 1), with a length of about 1.41, is accepted.
        if (x < -1 || x > 1 || y < -1 || y > 1) throw Refused("arguments 'x' and 'y' must be between -1 and 1");
        eng.input().setSteering(engine::SteerSource::Automation, {static_cast<float>(x), static_cast<float>(y)});
        return out;
    }
    if (cmd == "screenshot") {
        std::string err = engine::takeScreenshot(eng, needString(req, "path"));
        if (!err.empty()) throw Refused(err);
        return out;
    }
    if (cmd == "gl_reset" || cmd == "gl_status") {
        // A reset throws the context away as a phone does in the background; status looks at
        // the one in use and at the GL errors raised on it since the last look.
        if (cmd == "gl_reset")
            if (std::string err = engine::resetGlContext(eng); !err.empty()) throw Refused(err);
        engine::GlStatus s = engine::glStatus(eng);
        out.set("context", s.context);
        out.set("generation", s.generation);
        out.set("gl_errors", Value::Array(s.errors.begin(), s.errors.end()));
        return out;
    }
    if (cmd == "bot") {
        const Value& on = need(req, "on", "a bool");
        if (!on.isBool()) throw Refused("argument 'on' must be a bool");
        // Created by the first bot request, even one that says off, then kept and only switched
        // until the server is destroyed.
        if (!bot) bot = std::make_unique<Bot>(eng);
        bot->setEnabled(on.asBool());
        return out;
    }
    // Reached only when no command matched, since each block above returns or throws.
    throw Refused("unknown command '" + clip(cmd) + "'");
}

}  // namespace app
