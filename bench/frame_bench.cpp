// One engine frame over many updating components and waiting routines; and the heap
// allocations of a frame of a level 6 fight, headless and with the render gather and UI.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "app/bot.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "scenes/scenes.h"

// ---- counting allocations ----
// Every allocation of the process passes here: the C library's (where no sanitizer owns it)
// or else C++'s operator new. Only those made while `counting` is on are counted.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// A debugger's breakpoint here shows where a counted allocation comes from.
[[gnu::noinline]] void countedAllocation() { asm volatile(""); }
void counted() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        countedAllocation();
    }
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) {
    counted();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    counted();
    std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* malloc(std::size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n) {
    counted();
    return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n) {
    counted();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t a, std::size_t n) {
    counted();
    return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
    counted();
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, std::size_t a, std::size_t n) {
    counted();
    void* p = __libc_memalign(a, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace {

class Spinner : public engine::Component {
public:
    static constexpr std::string_view typeName = "Spinner";
    static void reflect(engine::TypeBuilder<Spinner>&) {}
    float angle = 0;
    void update() override { angle += time().deltaTime * 90.0f; }
};

// Each instance holds one routine that never finishes by itself: it waits, counts the wake in
// wakes and waits again, so the number of waiting routines stays at n through the run.
class Sleeper : public engine::Component {
public:
    static constexpr std::string_view typeName = "Sleeper";
    static void reflect(engine::TypeBuilder<Sleeper>&) {}
    int wakes = 0;
    engine::Routine nap(float s) {
        for (;;) {
            co_await engine::waitSeconds(s);
            ++wakes;
        }
    }
};

void FrameUpdatesAndRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    engine::Engine e;
    for (int i = 0; i < n; ++i) e.createObject("Spinner").addComponent<Spinner>();
    for (int i = 0; i < n; ++i) {
        // Waits run from 10.00 s (i = 0) to 19.99 s (i = 999) and then repeat, so with 10000
        // sleepers ten share each length. At 1/60 s a frame the first wake comes after about 600
        // frames.
        auto& s = e.createObject("Sleeper").addComponent<Sleeper>();
        // Long waits spread out: most routines wait in any one frame, a few wake.
        s.startRoutine(s.nap(10.0f + static_cast<float>(i % 1000) * 0.01f));
    }
    // This frame is untimed, so work done once for new objects stays out of the figure.
    e.frame(1.0 / 60.0);
    for (auto _ : state) e.frame(1.0 / 60.0);
    // Spinners and sleepers both count: Arg(1000) makes 2000 items a frame.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(FrameUpdatesAndRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) e.frame(1.0 / 60.0);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

/// Takes the packet and draws nothing: the gather and the UI run as they do in a window.
class NoDraw : public engine::RenderBackend {
public:
    int draw(const engine::FramePacket&) override { return 0; }
    std::string capture(const engine::FramePacket&, const std::string&) override { return "nothing is drawn here"; }
};

// Level 6 (build index 7) with the bot playing, as `ragbrawl --headless --scene 7 --bot` runs
// it; past its first 5 s (the start, the first blows), then each iteration is one frame of
// 1/60 s. Arg 1: with the render gather and the UI draw list, at 1280x720.
void LevelFightAllocations(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    engine::setClipSynthesis(false);  // as a headless run: nothing is heard
    scenes::registerTypes();
    engine::EngineOptions o;
    o.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    o.logToStderr = false;
    engine::Engine e(o);
    scenes::registerAll(e);
    if (drawn) {
        e.service<engine::Ui>().setScreenSize(1280, 720);
        e.service<engine::Render>().setBackend(std::make_unique<NoDraw>());
    }
    app::Bot bot(e);
    bot.setEnabled(true);
    e.scenes().loadNow(7);
    for (int i = 0; i < 300; ++i) e.frame(1.0 / 60.0);
    long total = 0, frames = 0, allocating = 0, worst = 0;
    for (auto _ : state) {
        allocations = 0;
        counting = true;
        e.frame(1.0 / 60.0);
        counting = false;
        long n = allocations;
        total += n;
        ++frames;
        allocating += n > 0;
        worst = std::max(worst, n);
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(total) / frames : 0;
    state.counters["frames_allocating"] = static_cast<double>(allocating);
    state.counters["most_in_a_frame"] = static_cast<double>(worst);
    state.counters["level"] = e.scenes().active().buildIndex - 1;
}
BENCHMARK(LevelFightAllocations)->ArgName("drawn")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
