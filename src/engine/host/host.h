// The bridge to the host activity: named fire-and-forget calls out, queued messages back in.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A host call that did not go through; the only exception that leaves the engine.
class HostCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A callback from the host: run `method(value)` on the object named `object`.
struct HostMessage {
    std::string object, method, value;
};

/// One finished host call as observers see it.
struct HostCallRecord {
    std::string method;
    std::vector<std::string> args;
    bool guarded = false;
    bool ok = false;
    std::string error;
};

class HostBridge;

/// How calls reach the host activity.
class HostTransport {
public:
    virtual ~HostTransport() = default;
    /// Transport name as given to `--host`.
    virtual std::string_view name() const = 0;
    /// Performs one call; throws HostCallError on failure. May post messages back through `bridge`.
    virtual void invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) = 0;
};

/// Calls host methods by name and queues the host's messages for the main thread.
///
/// Calls, observers and the transport belong to the main thread; only postMessage may be
/// used from others. Each call holds two bridge handles (the player class and the current
/// activity) for exactly its duration, released on failure too.
class HostBridge {
public:
    /// Starts with the `none` transport.
    HostBridge();
    /// Drops the transport first: its threads may still post into the queue.
    ~HostBridge() { current.reset(); }
    /// Replaces the transport (null means `none`); a call in progress keeps the old one alive.
    void setTransport(std::unique_ptr<HostTransport> t);
    /// The transport calls currently go through.
    HostTransport& transport();
    /// Unguarded form: the failure (HostCallError) reaches the caller after both bridge handles are released.
    void call(const std::string& method, std::vector<std::string> args = {});
    /// Guarded form: failures are caught; returns whether the call went through. Logs nothing itself.
    bool callGuarded(const std::string& method, std::vector<std::string> args = {});
    /// Observers see every call with its outcome (the automation server turns them into host_call events).
    int addCallObserver(std::function<void(const HostCallRecord&)> f);
    /// Stops an observer; unknown ids are ignored.
    void removeCallObserver(int id);
    /// Messages (and their bytes) the queue holds between two frames; more are dropped and counted.
    static constexpr std::size_t kMaxQueued = 1024;
    /// Longest value a host message delivers (a mailbox, an address, a tip, a callback's word);
    /// a longer one is dropped with a warning as the frame delivers it.
    static constexpr std::size_t kMaxMessageValue = 1024;
    static constexpr std::size_t kMaxQueuedBytes = std::size_t{8} << 20;
    /// Queue a host message; safe from any thread. False (and counted) when the queue is full.
    bool postMessage(HostMessage m);
    /// Takes the queued messages in arrival order (main thread, at the start of a frame).
    std::vector<HostMessage> takeMessages();
    /// Messages dropped on a full queue since the last call.
    std::size_t takeDropped();
    /// Sees each batch takeMessages hands out, on the main thread (replays record them).
    std::function<void(const std::vector<HostMessage>&)> takeObserver;
    /// Bridge handles currently held: 0 whenever no call is in progress.
    int openHandles() const { return handles; }

private:
    struct Handle;  // one held bridge reference, released by its destructor
    // Runs the call and tells the observers; returns the error text, empty on success.
    std::string perform(const std::string& method, std::vector<std::string> args, bool guarded);
    void notify(const HostCallRecord& record);

    struct Observer {
        int id;
        std::function<void(const HostCallRecord&)> f;
    };
    std::shared_ptr<HostTransport> current;
    std::vector<Observer> observers;
    int nextObserverId = 1;
    int handles = 0;
    std::mutex queueMutex;
    std::vector<HostMessage> queue;
    std::size_t queuedBytes = 0;
    std::size_t dropped = 0;
};

/// A host that refuses every call ("no host activity" style error text naming the method): the
/// failure path, for runs that test how the game does without its host.
std::unique_ptr<HostTransport> makeNoneTransport();

/// Automation transport: every call succeeds unless its method is listed as failing (then it fails as a missing host method does).
class ScriptTransport : public HostTransport {
public:
    std::string_view name() const override { return "script"; }
    /// Fails listed methods; answers three-argument calls whose method has an answer set.
    void invoke(HostBridge&, const std::string&, const std::vector<std::string>&) override;
    /// Replaces the list of failing methods.
    void setFailing(std::vector<std::string> methods);
    /// For the three-argument service calls: the value posted back to the caller's object and method.
    void setAnswer(const std::string& method, std::string value);

private:
    std::vector<std::string> failing;
    std::map<std::string, std::string, std::less<>> answers;
};

/// Builds a transport by its `--host` name; null with a one-line `error` (if given) when there is none.
std::unique_ptr<HostTransport> makeTransport(std::string_view name, std::string* error);

}  // namespace engine
