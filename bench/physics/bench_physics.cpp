// Physics step cost: the engine layer against the same bodies in raw Bullet, and how the cost
// grows with the number of ragdolls. Each run drops the load and lets it settle; after 250
// steps the scene is built afresh (outside the timing), so every figure is the mean over the
// same drop-and-settle cycle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/physics/reference_scene.h"
#include "bodies/tuning.h"

using namespace engine;

namespace {

constexpr int kCycle = 250;

template <class Make, class Step>
void cycle(benchmark::State& state, Make make, Step step) {
    auto scene = make();
    int n = 0;
    for (auto _ : state) {
        if (n == kCycle) {
            state.PauseTiming();
            scene.reset();
            scene = make();
            n = 0;
            state.ResumeTiming();
        }
        step(*scene);
        ++n;
    }
}

void engineRun(benchmark::State& state, int ragdolls, int debris) {
    auto load = levelLoad(bodies::tuning::kBody, ragdolls, debris);
    cycle(
        state,
        [&] {
            auto e = std::make_unique<Engine>();
            buildLevelLoad(*e, load);
            e->service<Physics>().sync();  // bodies enter the world before the timing
            return e;
        },
        [](Engine& e) { e.frame(Time::fixedDeltaTime); });
    state.counters["bodies"] = static_cast<double>(ragdolls * static_cast<int>(load.body.size()) + debris);
}

void rawRun(benchmark::State& state, int ragdolls, int debris) {
    auto load = levelLoad(bodies::tuning::kBody, ragdolls, debris);
    cycle(
        state, [&] { return std::make_unique<RawBulletScene>(load); }, [](RawBulletScene& s) { s.step(); });
    state.counters["bodies"] = static_cast<double>(ragdolls * static_cast<int>(load.body.size()) + debris);
}

// Both worlds stepped in turn, timed step by step: the ratio is robust to a busy machine.
void LevelStepInterleaved(benchmark::State& state) {
    auto load = levelLoad(bodies::tuning::kBody, 7, 40);
    std::unique_ptr<Engine> e;
    std::unique_ptr<RawBulletScene> raw;
    double te = 0, tr = 0;
    int n = kCycle;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        if (n == kCycle) {
            e = std::make_unique<Engine>();
            buildLevelLoad(*e, load);
            e->service<Physics>().sync();
            raw = std::make_unique<RawBulletScene>(load);
            n = 0;
        }
        auto t0 = clock::now();
        e->frame(Time::fixedDeltaTime);
        auto t1 = clock::now();
        raw->step();
        auto t2 = clock::now();
        te += std::chrono::duration<double, std::milli>(t1 - t0).count();
        tr += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++n;
    }
    double steps = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = te / steps;
    state.counters["raw_ms"] = tr / steps;
    state.counters["ratio"] = tr > 0 ? te / tr : 0;
}

void LevelStepEngine(benchmark::State& state) { engineRun(state, 7, 40); }
void LevelStepRaw(benchmark::State& state) { rawRun(state, 7, 40); }
void RagdollScaleEngine(benchmark::State& state) { engineRun(state, static_cast<int>(state.range(0)), 0); }
void RagdollScaleRaw(benchmark::State& state) { rawRun(state, static_cast<int>(state.range(0)), 0); }

// A level-sized arena: floor, walls and a dozen obstacles.
void NavBuildLevel(benchmark::State& state) {
    Engine e;
    buildLevelLoad(e, levelLoad({}, 0, 0));
    for (int i = 0; i < 12; ++i) {
        auto& go = e.createObject("Obstacle");
        go.transform().setPosition({-10.0f + 2.0f * i, 0.5f, (i % 3 - 1) * 5.0f});
        go.addComponent<BoxCollider>().setSize({1.2f, 1, 1.2f});
    }
    auto& nav = e.service<Navigation>();
    for (auto _ : state) benchmark::DoNotOptimize(nav.build());
    state.counters["ok"] = nav.ready() ? 1 : 0;
}

}  // namespace

BENCHMARK(LevelStepEngine)->Name("LevelStep/Engine")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LevelStepRaw)->Name("LevelStep/RawBullet")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LevelStepInterleaved)->Name("LevelStep/Interleaved")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(RagdollScaleEngine)->Name("RagdollScale/Engine")->Arg(1)->Arg(7)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RagdollScaleRaw)->Name("RagdollScale/RawBullet")->Arg(1)->Arg(7)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(NavBuildLevel)->Name("NavBuild/Level")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
