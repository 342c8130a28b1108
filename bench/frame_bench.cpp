// One engine frame over many updating components and waiting routines.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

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

}  // namespace

BENCHMARK_MAIN();
