// What a level load costs: the shipped level 1 loaded again (a restart: scene teardown, the
// level file, the arena, fighter and enemies, the HUD, the navigation mesh), and the part of it
// that is HitFeedback waking up with its ten sounds. The first load is outside the timing.
// Beside them, what building each sound design once costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "feedback/hit_feedback.h"
#include "scenes/scenes.h"
#include "sounds/sounds.h"

namespace {

std::unique_ptr<engine::Engine> game() {
    engine::EngineOptions o;
    o.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    o.logToStderr = false;
    auto e = std::make_unique<engine::Engine>(o);
    scenes::registerAll(*e);
    return e;
}

void LevelLoad(benchmark::State& state) {
    auto e = game();
    e->scenes().loadNow(scenes::kFirstLevel);
    e->frame(1.0 / 60.0);
    for (auto _ : state) {
        e->scenes().loadNow(scenes::kFirstLevel);
        e->frame(1.0 / 60.0);  // the mesh is built in the level's first frame
    }
}

void HitFeedbackEnable(benchmark::State& state) {
    auto e = game();
    e->scenes().loadNow(scenes::kFirstLevel);
    e->frame(1.0 / 60.0);
    auto* fb = e->findObjectOfType<feedback::HitFeedback>();
    if (!fb) {
        state.SkipWithError("no HitFeedback in level 1");
        return;
    }
    for (auto _ : state) {
        fb->setEnabled(false);
        fb->setEnabled(true);
    }
}

void SoundDesign(benchmark::State& state, engine::ClipDesign design) {
    for (auto _ : state) benchmark::DoNotOptimize(design());
}

}  // namespace

BENCHMARK_CAPTURE(SoundDesign, music, sounds::music)->Name("Sound/music")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, ambience, sounds::ambience)->Name("Sound/ambience")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, punch, sounds::punchThud)->Name("Sound/punch")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, knockdown, sounds::knockDown)->Name("Sound/knockdown")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, shatter, sounds::glassShatter)->Name("Sound/shatter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, whoosh, sounds::throwWhoosh)->Name("Sound/whoosh")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, swish, sounds::punchSwish)->Name("Sound/swish")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, grab, sounds::grabClutch)->Name("Sound/grab")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, step, sounds::footstep)->Name("Sound/step")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, land, sounds::landing)->Name("Sound/land")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, hurt, sounds::hurt)->Name("Sound/hurt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundDesign, finalblow, sounds::finalBlow)->Name("Sound/finalblow")->Unit(benchmark::kMillisecond);
BENCHMARK(LevelLoad)->Name("Level/LoadLevel1")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(HitFeedbackEnable)->Name("Level/HitFeedbackEnable")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
