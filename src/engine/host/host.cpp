/*
 * Carries calls out to the host through a replaceable transport and queues the messages that come
 * back. Both call forms go through perform, which checks the arguments, invokes the transport,
 * turns exceptions into an error text and tells the observers. Replies don't return from the call:
 * they enter a mutex-guarded queue through postMessage and wait there until takeMessages empties
 * it. The scripted transport answers through that same queue.
 */
#include "host.h"

#include <algorithm>
#include <utility>

#include "engine/core/utf8.h"

namespace engine {

namespace {

// The error text in perform spells this number out, so change both together.
constexpr std::size_t kMaxArgs = 3;

// Stands in when no transport is set, so current is never null; its calls fail with an error.
class NoneTransport : public HostTransport {
public:
    std::string_view name() const override { return "none"; }
    void invoke(HostBridge&, const std::string& method, const std::vector<std::string>&) override {
        throw HostCallError("no host activity: cannot call " + method);
    }
};

}  // namespace

// Mirrors a JNI local reference: taken before the call, dropped on every way out of it.
struct HostBridge::Handle {
    explicit Handle(HostBridge& b) : bridge(b) { ++bridge.handles; }
    ~Handle() { --bridge.handles; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HostBridge& bridge;
};

HostBridge::HostBridge() : current(makeNoneTransport()) {}

// The old transport is destroyed here unless a running call still holds it.
void HostBridge::setTransport(std::unique_ptr<HostTransport> t) {
    current = t ? std::shared_ptr<HostTransport>(std::move(t)) : std::shared_ptr<HostTransport>(makeNoneTransport());
}

HostTransport& HostBridge::transport() { return *current; }

void HostBridge::call(const std::string& method, std::vector<std::string> args) {
    std::string error = perform(method, std::move(args), false);
    if (!error.empty()) throw HostCallError(error);
}

bool HostBridge::callGuarded(const std::string& method, std::vector<std::string> args) {
    return perform(method, std::move(args), true).empty();
}

// Returns the error text, where empty means success. Observers hear of each call, including those
// rejected before reaching the transport.
std::string HostBridge::perform(const std::string& method, std::vector<std::string> args, bool guarded) {
    std::string error;
    if (method.empty()) {
        error = "host call without a method name";
    } else if (args.size() > kMaxArgs) {
        error = "host method " + method + " takes at most 3 arguments, got " + std::to_string(args.size());
    } else {
        // Held for the call: the transport may be replaced from inside it.
        std::shared_ptr<HostTransport> via = current;
        // Both counts are dropped before the observers run, also when the transport throws.
        Handle playerClass(*this);
        Handle activity(*this);
        try {
            via->invoke(*this, method, args);
        } catch (const std::exception& e) {
            error = e.what();
            // An exception with an empty message would otherwise pass for success.
            if (error.empty()) error = "host method " + method + " failed";
        } catch (...) {
            error = "host method " + method + " failed";
        }
    }
    // The arguments are moved into the record, so nothing after this may read them.
    notify(HostCallRecord{method, std::move(args), guarded, error.empty(), error});
    return error;
}

void HostBridge::notify(const HostCallRecord& record) {
    // Copy: an observer may add or remove observers.
    auto snapshot = observers;
    for (auto& o : snapshot) {
        try {
            o.f(record);
        } catch (...) {
            // An observer's fault is not the call's; the call already happened.
        }
    }
}

int HostBridge::addCallObserver(std::function<void(const HostCallRecord&)> f) {
    observers.push_back({nextObserverId, std::move(f)});
    // Ids only count up, so a removed observer's id is not handed out again.
    return nextObserverId++;
}

void HostBridge::removeCallObserver(int id) {
    // An unknown id removes nothing.
    std::erase_if(observers, [id](const Observer& o) { return o.id == id; });
}

bool HostBridge::postMessage(HostMessage m) {
    // A host flooding messages while no frame runs must not take the memory with it.
    const std::size_t bytes = m.object.size() + m.method.size() + m.value.size() + sizeof(HostMessage);
    std::lock_guard lock(queueMutex);
    if (queue.size() >= kMaxQueued || queuedBytes + bytes > kMaxQueuedBytes) {
        // The new message is the one given up; those already queued stay in order.
        ++dropped;
        return false;
    }
    queuedBytes += bytes;
    queue.push_back(std::move(m));
    return true;
}

std::vector<HostMessage> HostBridge::takeMessages() {
    std::vector<HostMessage> out;
    {
        std::lock_guard lock(queueMutex);
        out.swap(queue);
        queuedBytes = 0;
    }
    // Runs after the lock is released, so the observer may post messages itself; they land in the
    // next batch.
    if (takeObserver && !out.empty()) takeObserver(out);
    return out;
}

std::size_t HostBridge::takeDropped() {
    std::lock_guard lock(queueMutex);
    // Reading resets the count, so each dropped message is reported once.
    return std::exchange(dropped, 0);
}

std::unique_ptr<HostTransport> makeNoneTransport() { return std::make_unique<NoneTransport>(); }

void ScriptTransport::invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) {
    if (std::find(failing.begin(), failing.end(), method) != failing.end())
        throw HostCallError("host method " + method + " is not implemented");
    // Only three-argument calls can be answered, as the first two address the reply; others
    // succeed silently.
    if (args.size() != 3) return;
    auto it = answers.find(method);
    if (it != answers.end()) bridge.postMessage({args[0], args[1], it->second});
}

void ScriptTransport::setFailing(std::vector<std::string> methods) { failing = std::move(methods); }

void ScriptTransport::setAnswer(const std::string& method, std::string value) { answers[method] = std::move(value); }

// Returns null for a name it can't make and puts the reason in error, which may itself be null.
std::unique_ptr<HostTransport> makeTransport(std::string_view name, std::string* error) {
    if (name == "none") return makeNoneTransport();
    if (name == "script") return std::make_unique<ScriptTransport>();
    // sim, pipe and jvm take the game's settings and are made by it; jvm only where a JDK was found.
    std::string why = name == "sim" || name == "pipe" ? "host transport '" + std::string(name) + "' is made by the game, not here"
                      : name == "jvm" ? "host transport 'jvm' is not in this build (no JDK when it was configured)"
                                      : "unknown host transport '" + std::string(oneLine(name, 80)) + "' (expected sim, none, script, pipe or jvm)";
    if (error) *error = std::move(why);
    return nullptr;
}

}  // namespace engine
