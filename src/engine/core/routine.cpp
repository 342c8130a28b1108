/*
 * Runs component coroutines as states in a map keyed by id, with frames drawn from per-thread free
 * lists. Starting or awaiting a routine adopts its handle and runs it at once up to its first
 * wait; each co_await then files an id and sequence number in a heap or wait list through setWait.
 * runPass and runEndOfFrame pick the entries that still match their state and resume those
 * routines. Stopping only marks a routine that is on the stack, and finished states stay in the
 * map until reap, so pointers to them hold while a pass works.
 */
#include "routine.h"

#include <algorithm>
#include <new>
#include <utility>

#include "component.h"
#include "gameobject.h"
#include "log.h"
#include "time.h"

namespace engine {

namespace {
// Free lists of coroutine frames by 64-byte class up to 2 KB; larger frames go to the heap.
// Each thread keeps its own; a sanitizer build uses the heap, so that it sees every frame.
struct FramePool {
    static constexpr std::size_t kStep = 64, kClasses = 32, kKeep = 256;
    struct Free { Free* next; };
    Free* lists[kClasses] = {};
    std::size_t kept[kClasses] = {};
    ~FramePool() {
        // Reads the next link before the block holding it is freed.
        for (Free*& l : lists)
            while (l) ::operator delete(std::exchange(l, l->next));
    }
    // Rounds up to whole 64-byte steps: 300 bytes gives (300 + 63) / 64 = class 5, a 320-byte
    // block. Class 31, 1984 bytes, is the largest that has a list.
    static std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep; }
};
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
thread_local FramePool framePool;
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t c = FramePool::classOf(size);
    if (!kPoolFrames || c >= FramePool::kClasses) return ::operator new(size);
    if (FramePool::Free* f = framePool.lists[c]) {
        framePool.lists[c] = f->next;
        --framePool.kept[c];
        return f;
    }
    // Takes the full class size, not the size asked for, because the block may later serve a
    // larger frame of the same class: 260 and 320 bytes both fall in class 5.
    return ::operator new(c * FramePool::kStep);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t c = FramePool::classOf(size);
    // The size is the one given to operator new, so both reach the same class. This test must send
    // to the heap all that operator new refuses to pool, or the list index would run past the
    // array.
    if (!kPoolFrames || c >= FramePool::kClasses || framePool.kept[c] >= FramePool::kKeep) {
        ::operator delete(p);
        return;
    }
    // The link is written into the dead frame's own bytes, so the list needs no memory of its own.
    auto* f = static_cast<FramePool::Free*>(p);
    f->next = framePool.lists[c];
    framePool.lists[c] = f;
    ++framePool.kept[c];
}

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
    if (p->state && p->scheduler) p->scheduler->setWait(*p->state, kind, amount, std::move(condition));
}

// Returning false carries the awaiting routine straight on; true leaves it suspended. With no
// state to wait on, the child is destroyed here, as its Routine has already given up the handle.
bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<>) {
    if (!p->state || !p->scheduler || !p->state->owner) {
        child.destroy();
        return false;
    }
    detail::Scheduler& s = *p->scheduler;
    RoutineId id = s.adopt(*p->state->owner, child);
    detail::RoutineState* cs = s.find(id.value);
    // The child runs now, inside the parent's co_await, so one that never waits costs its parent
    // no frame.
    s.resume(*cs);
    if (p->state->stopped) return true;       // the child stopped us: stay suspended, the scheduler ends us
    if (cs->done || cs->stopped) return false;  // finished at once: carry on without waiting
    s.setWait(*p->state, detail::WaitKind::Child, 0, {});
    // Must follow setWait, which clears the field: id 0 is never found, so the next pass would
    // take the child for finished.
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
    for (auto& [id, s] : states)
        if (s->handle) s->handle.destroy();
}

// Takes over the handle and links the state at the head of the owner's list, without running
// anything. The promise gets its state and scheduler here because the first co_await already needs
// them.
RoutineId Scheduler::adopt(Component& owner, std::coroutine_handle<Routine::promise_type> h) {
    // A finished routine's node and state are used again: starting one allocates nothing.
    std::uint64_t newId = nextId++;
    decltype(states)::node_type node;
    if (!spareStates.empty()) {
        node = std::move(spareStates.back());
        spareStates.pop_back();
        node.key() = newId;
    }
    RoutineState* st = node ? node.mapped().get() : nullptr;
    std::unique_ptr<RoutineState> fresh;
    if (!st) {
        fresh = std::make_unique<RoutineState>();
        st = fresh.get();
    }
    st->handle = h;
    st->owner = &owner;
    st->ownerRef = &owner;
    st->id = newId;
    h.promise().state = st;
    h.promise().scheduler = this;
    st->nextOwned = owner.routines;
    if (owner.routines) owner.routines->prevOwned = st;
    owner.routines = st;
    RoutineId id{st->id};
    if (node) states.insert(std::move(node));
    else states.emplace(st->id, std::move(fresh));
    return id;
}

// The routine runs to its first wait before this returns, so the id may belong to one that has
// already finished. An empty Routine yields id 0.
RoutineId Scheduler::start(Component& owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    RoutineId id = adopt(owner, h);
    resume(*states.at(id.value));
    return id;
}

// Finished states remain in the map until reap, so they have to be filtered out here.
RoutineState* Scheduler::find(std::uint64_t id) const {
    auto it = states.find(id);
    return it != states.end() && !it->second->done ? it->second.get() : nullptr;
}

void Scheduler::setWait(RoutineState& s, WaitKind kind, double amount, std::function<bool()> cond) {
    s.kind = kind;
    s.frame = time.frameCount;
    s.pass = passId;
    s.condition = std::move(cond);
    s.child = 0;
    // Raised before the entry is queued, so that only the newest entry matches. Older ones are not
    // searched for; current() rejects them when they surface.
    ++s.seq;
    switch (kind) {
        case WaitKind::Scaled:
            s.until = time.time + amount;
            scaledTimers.push_back({s.until, s.id, s.seq});
            // With std::greater the earliest time sits at the front, which lets popDue stop at the
            // first timer not yet due.
            std::push_heap(scaledTimers.begin(), scaledTimers.end(), std::greater<>());
            ++timerWaits;
            break;
        case WaitKind::Realtime:
            s.until = time.realtimeSinceStartup + amount;
            realTimers.push_back({s.until, s.id, s.seq});
            std::push_heap(realTimers.begin(), realTimers.end(), std::greater<>());
            ++timerWaits;
            break;
        case WaitKind::NextFrame: frameWaits.push_back({s.id, s.seq}); break;
        case WaitKind::EndOfFrame: endWaits.push_back({s.id, s.seq}); break;
        case WaitKind::Until:
        case WaitKind::Child: otherWaits.push_back({s.id, s.seq}); break;
        default: break;
    }
}

void Scheduler::resume(RoutineState& s) {
    if (s.done || s.stopped) return;
    if (s.kind == WaitKind::Scaled || s.kind == WaitKind::Realtime) --timerWaits;
    s.kind = WaitKind::None;
    // While this is set, stop and stopAll only mark the routine, since a coroutine must not be
    // destroyed while it executes.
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
    // A routine stopped during its own run has usually just filed a new wait; finish takes that
    // wait back out of the timer count.
    if (s.stopped || s.handle.done()) finish(s);
}

void Scheduler::finish(RoutineState& s) {
    if (s.done) return;
    // Set before the frame is destroyed: destructors of its locals may call stop, and find then no
    // longer returns this routine.
    s.done = true;
    if (s.kind == WaitKind::Scaled || s.kind == WaitKind::Realtime) --timerWaits;
    s.kind = WaitKind::None;
    if (s.handle) {
        s.handle.destroy();
        s.handle = nullptr;
    }
    // Unlink from the owner's list; the owner may already be gone.
    if (s.prevOwned) s.prevOwned->nextOwned = s.nextOwned;
    else if (s.ownerRef && s.owner->routines == &s) s.owner->routines = s.nextOwned;
    if (s.nextOwned) s.nextOwned->prevOwned = s.prevOwned;
    s.prevOwned = s.nextOwned = nullptr;
    finished.push_back(s.id);  // erased at the end of a pass, when nothing points at it
}

// An unknown or finished id does nothing. A child being awaited is a routine of its own and runs
// on when only its parent is stopped.
void Scheduler::stop(RoutineId id) {
    if (auto* s = find(id.value)) {
        if (s->running) s->stopped = true;  // it is on the stack: end it when it suspends
        else finish(*s);
    }
}

void Scheduler::stopAll(const Component* owner) {
    if (!owner) return;
    RoutineState* s = owner->routines;
    while (s) {
        // Read first, because finish clears the links.
        RoutineState* next = s->nextOwned;
        if (s->running) s->stopped = true;
        else finish(*s);
        s = next;
    }
}

bool Scheduler::isRunning(RoutineId id) const { return find(id.value) != nullptr; }

// If routine 7 queued {7, 3} and has since waited again with seq 4, the old entry fails here. Ids
// are not reused, so a recycled state cannot match one either.
bool Scheduler::current(std::uint64_t id, std::uint64_t seq, WaitKind kind) const {
    auto it = states.find(id);
    return it != states.end() && !it->second->done && it->second->seq == seq && it->second->kind == kind;
}

void Scheduler::popDue(TimerHeap& heap, double now, std::vector<std::uint64_t>& out) {
    WaitKind kind = &heap == &scaledTimers ? WaitKind::Scaled : WaitKind::Realtime;
    // A timer for 0.5 is due at 0.499995, as 0.5 <= 0.499995 + 0.00001.
    while (!heap.empty() && heap.front().until <= now + kTimeSlack) {
        Timer t = heap.front();
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        heap.pop_back();
        if (current(t.id, t.seq, kind)) out.push_back(t.id);
    }
}

void Scheduler::pruneTimers() {
    // Stopped routines leave entries behind; rebuild when they outnumber the live ones.
    auto prune = [&](TimerHeap& heap, WaitKind kind) {
        std::erase_if(heap, [&](const Timer& t) { return !current(t.id, t.seq, kind); });
        std::make_heap(heap.begin(), heap.end(), std::greater<>());
    };
    // With 10 routines on timers the heaps are rebuilt only above 276 entries, so the cost of a
    // rebuild is spread over many waits.
    if (scaledTimers.size() + realTimers.size() > 2 * timerWaits + 256) {
        prune(scaledTimers, WaitKind::Scaled);
        prune(realTimers, WaitKind::Realtime);
    }
}

void Scheduler::runPass() {
    ++passId;
    // Gather what is due first, so a routine never resumes twice in one pass.
    // The working lists are taken from the spares (a pass inside a pass gets fresh ones).
    std::vector<std::uint64_t> due = std::move(spareDue);
    due.clear();
    popDue(scaledTimers, time.time, due);
    popDue(realTimers, time.realtimeSinceStartup, due);
    std::vector<Waiting> keep = std::move(spareWaits);
    keep.clear();
    for (auto& w : frameWaits) {
        if (!current(w.id, w.seq, WaitKind::NextFrame)) continue;
        // A routine that began waiting in frame 10 is kept through any pass of frame 10 and comes
        // due in frame 11.
        if (states.at(w.id)->frame < time.frameCount) due.push_back(w.id);
        else keep.push_back(w);
    }
    frameWaits.swap(keep);
    keep.clear();
    for (auto& w : otherWaits) {
        auto it = states.find(w.id);
        if (it == states.end() || it->second->done || it->second->seq != w.seq) continue;
        RoutineState& s = *it->second;
        // A child that is finished or already reaped is not found, which ends the wait. An empty
        // condition counts as true.
        bool ready = s.kind == WaitKind::Child ? find(s.child) == nullptr : (!s.condition || s.condition());
        if (ready) due.push_back(w.id);
        else keep.push_back(w);
    }
    otherWaits.swap(keep);
    keep.clear();
    spareWaits = std::move(keep);
    std::sort(due.begin(), due.end());  // in the order they were started
    for (auto id : due) {
        // Looked up afresh, since a routine resumed earlier in this loop may have stopped this
        // one.
        RoutineState* s = find(id);
        if (!s || s->running) continue;
        if (!s->ownerRef) { finish(*s); continue; }
        resume(*s);
    }
    spareDue = std::move(due);
    pruneTimers();
    reap();
}

// The list is swapped out before anything resumes, so a routine that waits for the end of the
// frame again is left for the next call. They resume in the order they began to wait, not by id.
void Scheduler::runEndOfFrame() {
    if (endWaits.empty()) return;
    std::vector<Waiting> waits = std::move(spareEndWaits);
    waits.clear();
    waits.swap(endWaits);  // those that wait again go to the spare's room
    for (auto& w : waits) {
        if (!current(w.id, w.seq, WaitKind::EndOfFrame)) continue;
        RoutineState* s = states.at(w.id).get();
        if (!s->ownerRef) { finish(*s); continue; }
        resume(*s);
    }
    spareEndWaits = std::move(waits);
    reap();
}

void Scheduler::reap() {
    for (auto id : finished) {
        auto it = states.find(id);
        if (it == states.end() || !it->second->done || it->second->running) continue;
        if (spareStates.size() < 256) {
            *it->second = RoutineState{};  // lets go of what the finished one held
            spareStates.push_back(states.extract(it));
        } else {
            states.erase(it);
        }
    }
    finished.clear();
}

int Scheduler::count() const {
    int n = 0;
    for (auto& [id, s] : states) n += !s->done;
    return n;
}

}  // namespace detail
}  // namespace engine
