#include "routine.h"

#include <algorithm>

#include "component.h"
#include "gameobject.h"
#include "log.h"
#include "time.h"

namespace engine {

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
    if (p->state && p->scheduler) p->scheduler->setWait(*p->state, kind, amount, std::move(condition));
}

bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
    if (!p->state || !p->scheduler || !p->state->owner) {
        child.destroy();
        return false;
    }
    detail::Scheduler& s = *p->scheduler;
    RoutineId id = s.adopt(*p->state->owner, child);
    detail::RoutineState* cs = s.find(id.value);
    s.resume(*cs);
    if (p->state->stopped) return true;       // the child stopped us: stay suspended, the scheduler ends us
    if (cs->done || cs->stopped) return false;  // finished at once: carry on without waiting
    s.setWait(*p->state, detail::WaitKind::Child, 0, {});
    p->state->child = id.value;
    return true;
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& r) {
    return {this, r.release()};
}

namespace detail {

// Frame deltas are floats: 25 steps of 0.02 must reach 0.5.
constexpr double kTimeSlack = 1e-5;

Scheduler::~Scheduler() {
    for (auto& s : states)
        if (s->handle) s->handle.destroy();
}

RoutineId Scheduler::adopt(Component& owner, std::coroutine_handle<Routine::promise_type> h) {
    auto st = std::make_unique<RoutineState>();
    st->handle = h;
    st->owner = &owner;
    st->ownerRef = &owner;
    st->id = nextId++;
    h.promise().state = st.get();
    h.promise().scheduler = this;
    ++owner.routineCount;
    RoutineId id{st->id};
    states.push_back(std::move(st));
    return id;
}

RoutineId Scheduler::start(Component& owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    RoutineId id = adopt(owner, h);
    resume(*states.back());
    return id;
}

RoutineState* Scheduler::find(std::uint64_t id) const {
    for (auto& s : states)
        if (s->id == id && !s->done) return s.get();
    return nullptr;
}

void Scheduler::setWait(RoutineState& s, WaitKind kind, double amount, std::function<bool()> cond) {
    s.kind = kind;
    s.frame = time.frameCount;
    s.pass = passId;
    s.condition = std::move(cond);
    s.child = 0;
    switch (kind) {
        case WaitKind::Scaled: s.until = time.time + amount; break;
        case WaitKind::Realtime: s.until = time.realtimeSinceStartup + amount; break;
        default: s.until = 0;
    }
}

void Scheduler::resume(RoutineState& s) {
    if (s.done || s.stopped) return;
    s.kind = WaitKind::None;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::string who = s.ownerRef ? std::string(s.owner->className()) + " on " + s.owner->gameObject().name() : "a destroyed component";
        log.error("exception in a routine of " + who + ": " + what);
        s.error = nullptr;
        finish(s);
        return;
    }
    if (s.stopped || s.handle.done()) finish(s);
}

void Scheduler::finish(RoutineState& s) {
    if (s.done) return;
    s.done = true;
    if (s.handle) {
        s.handle.destroy();
        s.handle = nullptr;
    }
    if (s.ownerRef && s.owner->routineCount > 0) --s.owner->routineCount;
    ++dead;
}

void Scheduler::stop(RoutineId id) {
    if (auto* s = find(id.value)) {
        if (s->running) s->stopped = true;  // it is on the stack: end it when it suspends
        else finish(*s);
    }
}

void Scheduler::stopAll(const Component* owner) {
    if (!owner || owner->routineCount == 0) return;
    for (auto& s : states) {
        if (s->done || s->owner != owner) continue;
        if (s->running) s->stopped = true;
        else finish(*s);
    }
}

bool Scheduler::isRunning(RoutineId id) const { return find(id.value) != nullptr; }

bool Scheduler::ready(const RoutineState& s) const {
    switch (s.kind) {
        case WaitKind::Scaled: return time.time >= s.until - kTimeSlack;
        case WaitKind::Realtime: return time.realtimeSinceStartup >= s.until - kTimeSlack;
        case WaitKind::NextFrame: return time.frameCount > s.frame;
        case WaitKind::Until: return !s.condition || s.condition();
        case WaitKind::Child: {
            auto* c = find(s.child);
            return c == nullptr;
        }
        default: return false;
    }
}

void Scheduler::runPass() {
    ++passId;
    // Only routines that suspended before this pass; the list may grow while it runs.
    std::size_t n = states.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = states[i].get();
        if (s->done || s->running || s->pass == passId || s->kind == WaitKind::EndOfFrame || s->kind == WaitKind::None)
            continue;
        if (!s->ownerRef) { finish(*s); continue; }
        if (ready(*s)) resume(*s);
    }
    compact();
}

void Scheduler::runEndOfFrame() {
    std::size_t n = states.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = states[i].get();
        if (s->done || s->running || s->kind != WaitKind::EndOfFrame) continue;
        if (!s->ownerRef) { finish(*s); continue; }
        resume(*s);
    }
    compact();
}

void Scheduler::compact() {
    if (dead < 64 && dead * 4 < static_cast<int>(states.size())) return;
    std::erase_if(states, [](const std::unique_ptr<RoutineState>& s) { return s->done && !s->running; });
    dead = 0;
}

int Scheduler::count() const {
    return static_cast<int>(std::count_if(states.begin(), states.end(), [](auto& s) { return !s->done; }));
}

}  // namespace detail
}  // namespace engine
