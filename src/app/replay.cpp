#include "app/replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/read_file.h"
#include "engine/core/utf8.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "match/menu.h"
#include "scenes/paths.h"

namespace app {

using engine::Value;

namespace {

// Each byte is xored in and the result multiplied, so the order of the bytes matters. Changing a
// constant, or what is added in which order, makes the hashes in existing replay files stop
// matching.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the raw bytes of the value, so it suits plain numbers; a struct with padding would
    // bring in indeterminate bytes. Vec3 has its own overload that adds its parts one by one.
    template <class T>
    void add(const T& v) { bytes(&v, sizeof v); }
    void add(engine::Vec3 v) { add(v.x), add(v.y), add(v.z); }
};

// Replay lines come from a file a user hands over: every field is checked as it is read.
struct Bad {
    // Thrown by the checks below and caught in load, which puts the file name and line number
    // before it.
    std::string what;
};

// For required fields; the returned reference points into `o` and lives no longer than it.
// Optional fields are looked up with find instead.
const Value& member(const Value& o, const char* k) {
    const Value* v = o.find(k);
    if (!v) throw Bad{std::string("missing '") + k + "'"};
    return *v;
}
double number(const Value& v) {
    if (!v.isNumber() || !std::isfinite(v.asNumber())) throw Bad{"expected a number"};
    return v.asNumber();
}
// Both ends are allowed, and the range is tested before the cast, so a large number cannot wrap
// into a valid one.
int smallInt(const Value& v, int lo, int hi) {
    if (!v.isInt() || v.asInt() < lo || v.asInt() > hi) throw Bad{"expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return static_cast<int>(v.asInt());
}
const std::string& text(const Value& v) {
    if (!v.isString()) throw Bad{"expected a string"};
    return v.asString();
}
float coord(const Value& v) {
    double d = number(v);
    if (std::abs(d) > 1e6) throw Bad{"a position or axis out of range"};
    return static_cast<float>(d);
}

// The fields of an input entry, as messages name them.
constexpr const char* kInputFields[] = {"kind", "key", "down", "x", "y", "source", "finger id"};

// One entry of a frame's "in": [kind, key, down, x, y, source] and, for a finger, its id.
engine::InputFeed inputEntry(const Value& x, int entry) {
    const std::string where = "input " + std::to_string(entry) + " of the frame";
    if (!x.isArray()) throw Bad{where + " is not an array"};
    auto& a = x.asArray();
    if (a.size() < 6 || a.size() > 7)
        throw Bad{where + " has " + std::to_string(a.size()) + " fields; a key's has 6 (kind, key, down, x, y, source), a finger's 7 (and its id)"};
    // A bad field is named by its place and meaning.
    auto field = [&](std::size_t i, auto read) {
        try {
            return read(a[i]);
        } catch (const Bad& b) {
            throw Bad{where + ", field " + std::to_string(i + 1) + " (" + kInputFields[i] + "): " + b.what};
        }
    };
    engine::InputFeed feed;
    feed.kind = field(0, [](const Value& v) { return static_cast<engine::InputFeed::Kind>(smallInt(v, 0, static_cast<int>(engine::InputFeed::Kind::FingerUp))); });
    const bool finger = feed.kind >= engine::InputFeed::Kind::FingerDown;
    const std::string kind = std::to_string(static_cast<int>(feed.kind));
    if (finger && a.size() == 6) throw Bad{where + ": a finger's report (kind " + kind + ") has 7 fields, the 7th its finger id; this one has 6"};
    if (!finger && a.size() == 7) throw Bad{where + ": a key or pointer report (kind " + kind + ") has 6 fields; this one has a 7th"};
    feed.key = field(1, [](const Value& v) { return static_cast<engine::Key>(smallInt(v, 0, static_cast<int>(engine::Key::Count) - 1)); });
    feed.down = field(2, [](const Value& v) {
        if (!v.isBool()) throw Bad{"expected true or false"};
        return v.asBool();
    });
    feed.position = {field(3, coord), field(4, coord)};
    feed.source = field(5, [](const Value& v) { return static_cast<engine::SteerSource>(smallInt(v, 0, static_cast<int>(engine::SteerSource::Count) - 1)); });
    if (finger) feed.finger = field(6, [](const Value& v) { return smallInt(v, engine::kMouseFinger, 1000); });
    return feed;
}

ReplayScreen screenOf(engine::Engine& e) {
    ReplayScreen s;
    if (auto* ui = e.findService<engine::Ui>()) {
        s.width = ui->screenSize().x;
        s.height = ui->screenSize().y;
        engine::SafeArea a = ui->safeArea();
        s.inset = {a.left, a.top, a.right, a.bottom};
    }
    return s;
}

// Puts the screen as recorded; the default one needs no UI made for it.
void applyScreen(engine::Engine& e, const ReplayScreen& s) {
    if (s == screenOf(e)) return;
    auto& ui = e.service<engine::Ui>();
    ui.setScreenSize(static_cast<int>(s.width), static_cast<int>(s.height));
    ui.setSafeArea({s.inset[0], s.inset[1], s.inset[2], s.inset[3]});
}

void writeScreen(Value& line, const ReplayScreen& s) {
    line.set("screen", Value::Array{static_cast<int>(s.width), static_cast<int>(s.height)});
    line.set("safe_area", Value::Array{s.inset[0], s.inset[1], s.inset[2], s.inset[3]});
}

// "screen" and "safe_area" of a header or frame line, when there.
std::optional<ReplayScreen> readScreen(const Value& v) {
    const Value* size = v.find("screen");
    const Value* inset = v.find("safe_area");
    if (!size && !inset) return std::nullopt;
    ReplayScreen s;
    if (size) {
        if (!size->isArray() || size->asArray().size() != 2) throw Bad{"'screen' must be [width, height]"};
        s.width = static_cast<float>(smallInt(size->asArray()[0], 1, 16384));
        s.height = static_cast<float>(smallInt(size->asArray()[1], 1, 16384));
    }
    if (inset) {
        if (!inset->isArray() || inset->asArray().size() != 4) throw Bad{"'safe_area' must be [left, top, right, bottom]"};
        for (int i = 0; i < 4; ++i) {
            double d = number(inset->asArray()[i]);
            if (d < 0 || d > 10000) throw Bad{"'safe_area' sides must be from 0 to 10000 pixels"};
            s.inset[i] = static_cast<float>(d);
        }
    }
    return s;
}

}  // namespace

// The bodies are hashed in the order the search returns them, so equal hashes need that order to
// be the same in both runs.
std::uint64_t stateHash(engine::Engine& e) {
    Fnv f;
    f.add(e.time().frameCount);
    f.add(e.scenes().active().buildIndex);
    for (auto* rb : e.findObjectsOfType<engine::Rigidbody>(true)) {
        f.add(rb->transform().position());
        engine::Quat q = rb->transform().rotation();
        f.add(q.x), f.add(q.y), f.add(q.z), f.add(q.w);
        f.add(rb->velocity());
    }
    // The score is added only when the canvas exists and carries a Menu; otherwise the hash goes
    // on without it.
    if (engine::GameObject* canvas = e.find(scenes::paths::kCanvas))
        if (auto* m = canvas->getComponent<match::Menu>()) f.add(m->Score);
    for (auto& [k, v] : e.prefs().values()) {
        f.bytes(k.data(), k.size());
        f.add(v);
    }
    return f.h;
}

// Sixteen digits and the terminating null fill the 17 bytes. Zero padding gives each hash one
// spelling, 255 being 00000000000000ff, so hashes can be compared as text.
std::string hashText(std::uint64_t h) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

namespace {
using AwayBy = engine::Engine::AwayBy;
constexpr AwayBy kRecordedAway[] = {AwayBy::App, AwayBy::Focus};

int awayBits(const engine::Engine& e) {
    int bits = 0;
    for (AwayBy who : kRecordedAway)
        if (e.awayBy(who)) bits |= static_cast<int>(who);
    return bits;
}
}  // namespace

// ---- recording ----

bool ReplayRecorder::open(engine::Engine& e, const std::filesystem::path& file, const ReplayHeader& h, std::string& error) {
    eng = &e;
    if (!out.open(file, "the replay file")) {
        error = out.error();
        return false;
    }
    Value head;
    head.set("replay", 1);
    head.set("version", std::string(kVersion));
    head.set("seed", std::to_string(h.seed));  // as text: a JSON number does not hold every 64-bit seed
    head.set("scene", h.scene);
    head.set("bot", h.bot);
    head.set("host", h.host);
    head.set("sim_video", std::string(engine::videoModeName(h.simVideo)));
    head.set("sim_ads", h.simAdsAll ? "all" : "paced");
    screen = screenOf(e);
    writeScreen(head, screen);
    head.set("frames", static_cast<std::int64_t>(h.frames));
    Value::Object prefs;
    for (auto& [k, v] : e.prefs().values()) prefs.emplace_back(k, Value(v));
    head.set("prefs", Value(std::move(prefs)));
    if (!out.write(head.dump())) {
        error = out.error();
        return false;
    }

    e.input().feedObserver = [this](const engine::InputFeed& f) {
        Value::Array a{static_cast<int>(f.kind), static_cast<int>(f.key), f.down, f.position.x, f.position.y,
                       static_cast<int>(f.source)};
        // Only a finger's report carries its id: older files have six fields.
        if (f.kind >= engine::InputFeed::Kind::FingerDown) a.push_back(f.finger);
        feeds.push_back(std::move(a));
    };
    observer = e.host().addCallObserver([this](const engine::HostCallRecord& r) {
        calls.push_back(Value::Array{r.ok, r.method, r.error});
    });
    // Exactly the messages each frame delivers, whichever thread posted them and when.
    e.host().takeObserver = [this](const std::vector<engine::HostMessage>& batch) {
        for (auto& m : batch) messages.push_back(Value::Array{m.object, m.method, m.value});
    };
    hook = e.addHook(engine::Phase::FrameStart, [this] { frameStart(); });
    return true;
}

void ReplayRecorder::frameStart() {
    flushFrame();
    line = Value();
    line.set("f", eng->time().frameCount);
    // The wall clock: frames while the game was away take their time too.
    line.set("t", eng->time().wallTime);
    // And the seconds the frame was given, when they changed: a difference of two summed times
    // is not the step that was added (the demo's 1/60 s), and a load that waits 0.75 s would
    // end a frame early.
    if (eng->time().realDeltaTime != realDt) {
        realDt = eng->time().realDeltaTime;
        line.set("dt", realDt);
    }
    // A window resized, or an inset posted, since the last frame.
    if (ReplayScreen now = screenOf(*eng); !(now == screen)) {
        screen = now;
        writeScreen(line, screen);
    }
    // The app sent to the background, or the window's focus lost, holds the game: the replay
    // must hold it on the same frames. The host's screens come again with the host.
    if (int now = awayBits(*eng); now != away) {
        away = now;
        line.set("away", away);
    }
    if (!feeds.empty()) line.set("in", std::move(feeds));
    feeds.clear();
}

void ReplayRecorder::flushFrame() {
    if (line.isNull()) return;
    if (!messages.empty()) line.set("msg", std::move(messages));
    if (!calls.empty()) line.set("calls", std::move(calls));
    messages.clear();
    calls.clear();
    out.write(line.dump());  // whole, as the frame ends: a kill leaves every finished frame
    line = Value();
}

std::uint64_t ReplayRecorder::finish(const std::string& cutBy) {
    std::uint64_t h = stateHash(*eng);
    if (done) return h;
    done = true;
    flushFrame();
    Value end;
    if (!calls.empty()) end.set("calls", std::move(calls));
    end.set("end", eng->time().frameCount);
    end.set("hash", hashText(h));
    if (!cutBy.empty()) end.set("cut", cutBy);
    // The last line is on the disk before the run says it was recorded.
    if (out.write(end.dump())) out.sync();
    return h;
}

ReplayRecorder::~ReplayRecorder() {
    if (!eng) return;
    eng->input().feedObserver = nullptr;
    eng->host().takeObserver = nullptr;
    eng->host().removeCallObserver(observer);
    eng->removeHook(hook);
}

// ---- playing ----

bool ReplayPlayer::load(const std::filesystem::path& file, std::string& error) {
    // A long run records a few megabytes; the cap only stops what is not a replay.
    std::string why;
    auto content = engine::readFile(file, kMaxReplayBytes, &why);
    if (!content) {
        error = "cannot read the replay file " + why;
        return false;
    }
    return parse(*content, file.string(), error);
}

bool ReplayPlayer::parse(std::string_view content, const std::string& name, std::string& error) {
    int n = 0;
    std::optional<double> realDt;
    try {
        if (content.empty()) throw Bad{"empty file (no header line)"};
        std::size_t from = 0;
        while (from < content.size()) {
            std::size_t nl = content.find('\n', from);
            // A last line without its newline is a write the run was killed in: the recording
            // stops before it.
            if (nl == std::string_view::npos) break;
            std::string_view line = content.substr(from, nl - from);
            from = nl + 1;
            ++n;
            if (line.size() > kMaxReplayLine) throw Bad{"line too long"};
            auto parsed = engine::parseJson(line);
            if (!parsed.value || !parsed.value->isObject()) throw Bad{parsed.value ? "not a JSON object" : parsed.error};
            const Value& v = *parsed.value;
            if (n == 1) {
                if (smallInt(member(v, "replay"), 1, 1) != 1) throw Bad{"not a replay"};
                // Another build simulates otherwise: its run would replay into something else.
                const Value* version = v.find("version");
                if (!version) throw Bad{std::string("recorded by an older ragbrawl (no version in its header); this is ragbrawl ") + kVersion};
                head.version = text(*version);
                if (head.version != kVersion)
                    throw Bad{"recorded by ragbrawl " + engine::oneLine(head.version, 40) + "; this is ragbrawl " + kVersion +
                              ": a replay plays only on the version that made it"};
                const std::string& seed = text(member(v, "seed"));
                char* endp = nullptr;
                errno = 0;
                head.seed = std::strtoull(seed.c_str(), &endp, 10);
                if (seed.empty() || *endp || errno) throw Bad{"bad seed"};
                head.scene = smallInt(member(v, "scene"), 0, 1000);
                if (!member(v, "bot").isBool()) throw Bad{"'bot' must be a bool"};
                head.bot = member(v, "bot").asBool();
                head.host = text(member(v, "host"));
                auto video = engine::videoModeNamed(text(member(v, "sim_video")));
                if (!video) throw Bad{"'sim_video' must be one of " + engine::videoModeNames()};
                head.simVideo = *video;
                // Added later: a file without them had the defaults.
                if (const Value* ads = v.find("sim_ads")) {
                    const std::string& mode = text(*ads);
                    if (mode != "all" && mode != "paced") throw Bad{"'sim_ads' must be one of paced, all"};
                    head.simAdsAll = mode == "all";
                }
                if (auto s = readScreen(v)) firstScreen = *s;
                const Value& p = member(v, "prefs");
                if (!p.isObject()) throw Bad{"'prefs' must be an object"};
                for (auto& [k, x] : p.asObject()) head.prefs.emplace_back(k, smallInt(x, INT32_MIN, INT32_MAX));
                continue;
            }
            if (ended) throw Bad{"text after the end line"};
            if (const Value* c = v.find("calls")) {
                if (!c->isArray()) throw Bad{"'calls' must be an array"};
                for (auto& call : c->asArray()) {
                    if (!call.isArray() || call.asArray().size() != 3 || !call.asArray()[0].isBool()) throw Bad{"bad call"};
                    calls.emplace_back(call.asArray()[0].asBool(), text(call.asArray()[2]));
                }
            }
            if (v.find("end")) {
                const Value& e = member(v, "end");
                if (!e.isInt() || e.asInt() < 0) throw Bad{"bad end frame"};
                endFrame = e.asInt();
                endHash = text(member(v, "hash"));
                if (const Value* cut = v.find("cut")) endCut = engine::oneLine(text(*cut), 40);
                ended = true;
                continue;
            }
            Frame f;
            f.time = number(member(v, "t"));
            if (const Value* dt = v.find("dt")) {
                double d = number(*dt);
                if (d < 0 || d > 1e6) throw Bad{"'dt' must be from 0 to 1000000 seconds"};
                realDt = d;
            }
            f.realDt = realDt;  // written when it changed: it holds until the next
            f.screen = readScreen(v);
            if (const Value* a = v.find("away")) f.away = smallInt(*a, 0, static_cast<int>(AwayBy::App) | static_cast<int>(AwayBy::Focus));
            if (const Value* fs = v.find("in")) {
                if (!fs->isArray()) throw Bad{"'in' must be an array"};
                int entry = 0;
                for (auto& x : fs->asArray()) {
                    ++entry;
                    f.feeds.push_back(inputEntry(x, entry));
                }
            }
            if (const Value* ms = v.find("msg")) {
                if (!ms->isArray()) throw Bad{"'msg' must be an array"};
                for (auto& x : ms->asArray()) {
                    if (!x.isArray() || x.asArray().size() != 3) throw Bad{"bad message"};
                    f.messages.push_back({text(x.asArray()[0]), text(x.asArray()[1]), text(x.asArray()[2])});
                }
            }
            frames.push_back(std::move(f));
        }
        if (n == 0) {
            n = 1;  // the file ends inside its first line
            throw Bad{"no complete header line (the file ends inside it)"};
        }
        // Cut off: what was recorded up to the cut plays, as many frames as there are.
        if (!ended) endFrame = static_cast<long long>(frames.size());
    } catch (const Bad& b) {
        error = name + ":" + std::to_string(n) + ": " + engine::oneLine(b.what, 300);
        return false;
    }
    return true;
}

namespace {

// Answers each call as the recorded one went.
class RecordedHost : public engine::HostTransport {
public:
    explicit RecordedHost(std::deque<std::pair<bool, std::string>> c) : calls(std::move(c)) {}
    std::string_view name() const override { return "replay"; }
    void invoke(engine::HostBridge&, const std::string& method, const std::vector<std::string>&) override {
        // Calls beyond the recorded ones count as successful.
        if (calls.empty()) return;
        // Moves the entry into a local pair first, since pop_front destroys the one in the queue.
        auto [ok, error] = std::move(calls.front());
        calls.pop_front();
        if (!ok) throw engine::HostCallError(error.empty() ? "host method " + method + " failed" : error);
    }

private:
    std::deque<std::pair<bool, std::string>> calls;
};

}  // namespace

// The queue is copied, not moved out, so each transport made here starts from the first recorded
// call.
std::unique_ptr<engine::HostTransport> ReplayPlayer::takeTransport() { return std::make_unique<RecordedHost>(calls); }

void ReplayPlayer::startScreen(engine::Engine& e) const { applyScreen(e, firstScreen); }

void ReplayPlayer::run(engine::Engine& e, bool replaceHost) {
    for (auto& f : frames) {
        if (e.quitRequested()) break;
        if (f.screen) applyScreen(e, *f.screen);
        if (f.away)
            for (AwayBy who : kRecordedAway)
                if (e.awayBy(who) != ((*f.away & static_cast<int>(who)) != 0)) e.queueAway(who, !e.awayBy(who));
        // An older file has only the times: their differences are near enough for most runs.
        double dt = f.realDt ? *f.realDt : f.time - e.time().wallTime;
        for (auto& feed : f.feeds) e.input().feed(feed);
        if (replaceHost)
            for (auto& m : f.messages) e.host().postMessage(m);
        e.frame(dt > 0 ? dt : 0);
    }
}

}  // namespace app
