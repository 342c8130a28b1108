// Routines: C++20 coroutines that a component starts on itself. They wait in game time
// (scaled), real time, for the next frame, the end of the frame, a condition or another routine,
// and stop when their object is deactivated or destroyed, or on stopAllRoutines().
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "object.h"

namespace engine {

class Component;
class Log;
struct Time;
class Routine;

/// Waits `seconds` of game time (stands still while the time scale is 0).
struct WaitSeconds { float seconds; };
/// Waits `seconds` of real time.
struct WaitRealtime { float seconds; };
/// Resumes at the routine step of the next frame.
struct NextFrame {};
/// Resumes at the end of this frame, after rendering.
struct EndOfFrame {};
/// Resumes at the first routine step at which `condition` holds.
struct WaitUntil { std::function<bool()> condition; };

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitRealtime waitRealtime(float s) { return {s}; }
inline NextFrame nextFrame() { return {}; }
inline EndOfFrame endOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return {std::move(c)}; }

/// Identifies a started routine, for stopRoutine().
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

namespace detail {
enum class WaitKind { None, Scaled, Realtime, NextFrame, EndOfFrame, Until, Child };
struct RoutineState {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    std::uint64_t id = 0;
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;      // frame in which it suspended (NextFrame waits for a later one)
    std::function<bool()> condition;
    std::uint64_t child = 0;     // routine id awaited
    std::uint64_t pass = 0;      // routine pass in which it suspended
    std::uint64_t seq = 0;       // bumped at every wait: older queue entries are stale
    bool running = false, stopped = false, done = false;
    std::exception_ptr error;
    RoutineState* prevOwned = nullptr;  // the owner's routines, for stopping them without a scan
    RoutineState* nextOwned = nullptr;
};
class Scheduler;
}  // namespace detail

/// The return type of a routine: `Routine Blink() { co_await waitSeconds(1); … }`.
class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        detail::Scheduler* scheduler = nullptr;
        /// Coroutine frames come from free lists kept by size: a fight starts routines every few
        /// frames (an enemy's steps, its waypoint waits), each a frame of a few hundred bytes.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { if (state) state->error = std::current_exception(); }

        struct Awaiter {
            promise_type* p;
            detail::WaitKind kind;
            double amount = 0;
            std::function<bool()> condition;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) noexcept;
            void await_resume() const noexcept {}
        };
        struct ChildAwaiter {
            promise_type* p;
            std::coroutine_handle<promise_type> child;
            bool await_ready() const noexcept { return !child; }
            bool await_suspend(std::coroutine_handle<>);
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w) { return {this, detail::WaitKind::Scaled, w.seconds, {}}; }
        Awaiter await_transform(WaitRealtime w) { return {this, detail::WaitKind::Realtime, w.seconds, {}}; }
        Awaiter await_transform(NextFrame) { return {this, detail::WaitKind::NextFrame, 0, {}}; }
        Awaiter await_transform(EndOfFrame) { return {this, detail::WaitKind::EndOfFrame, 0, {}}; }
        Awaiter await_transform(WaitUntil w) { return {this, detail::WaitKind::Until, 0, std::move(w.condition)}; }
        ChildAwaiter await_transform(Routine&& r);
    };

    Routine(Routine&& o) noexcept : h(o.h) { o.h = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() { if (h) h.destroy(); }
    /// Hands the coroutine over to the scheduler.
    std::coroutine_handle<promise_type> release() { auto r = h; h = nullptr; return r; }

private:
    explicit Routine(std::coroutine_handle<promise_type> c) : h(c) {}
    std::coroutine_handle<promise_type> h;
};

namespace detail {
/// Runs the routines of one engine.
class Scheduler {
public:
    Scheduler(const Time& time, Log& log) : time(time), log(log) {}
    ~Scheduler();
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component* owner);
    bool isRunning(RoutineId id) const;
    /// Resumes routines whose wait is over (time, next frame, condition, child).
    void runPass();
    /// Resumes routines waiting for the end of the frame.
    void runEndOfFrame();
    int count() const;
    void setWait(RoutineState& s, WaitKind kind, double amount, std::function<bool()> cond);
    RoutineId adopt(Component& owner, std::coroutine_handle<Routine::promise_type> h);
    void resume(RoutineState& s);
    RoutineState* find(std::uint64_t id) const;

private:
    struct Timer {
        double until;
        std::uint64_t id, seq;
        bool operator>(const Timer& o) const { return until != o.until ? until > o.until : id > o.id; }
    };
    struct Waiting { std::uint64_t id, seq; };
    using TimerHeap = std::vector<Timer>;
    bool current(std::uint64_t id, std::uint64_t seq, WaitKind kind) const;
    void finish(RoutineState& s);
    void popDue(TimerHeap& heap, double now, std::vector<std::uint64_t>& out);
    void pruneTimers();
    void reap();
    const Time& time;
    Log& log;
    std::unordered_map<std::uint64_t, std::unique_ptr<RoutineState>> states;
    TimerHeap scaledTimers, realTimers;
    std::vector<Waiting> frameWaits, endWaits, otherWaits;  // otherWaits: conditions and children
    // A pass's working lists, handed back after it so the next pass reuses their room.
    std::vector<Waiting> spareWaits, spareEndWaits;
    std::vector<std::uint64_t> spareDue;
    std::uint64_t nextId = 1;
    std::uint64_t passId = 0;
    std::size_t timerWaits = 0;  // states currently waiting on a timer
    std::vector<std::uint64_t> finished;
    // Finished routines' map nodes, their states with them, for the next ones started.
    std::vector<decltype(states)::node_type> spareStates;
};
}  // namespace detail

}  // namespace engine
