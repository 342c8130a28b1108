// What a level load costs: the shipped level 1 loaded again (a restart: scene teardown, the
// level file, the arena, fighter and enemies, the HUD, the navigation mesh), and the part of it
// that is HitFeedback waking up with its ten sounds. The first load is outside the timing.
// Beside them, what building each sound design once costs, and the worst levels the level
// reader accepts: every list at its limit, the floor area spent where it costs most.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "feedback/hit_feedback.h"
#include "scenes/level_data.h"
#include "scenes/scenes.h"
#include "sounds/sounds.h"

namespace {

std::unique_ptr<engine::Engine> game(const std::filesystem::path& levelsDir = {}) {
    engine::EngineOptions o;
    o.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    o.logToStderr = false;
    auto e = std::make_unique<engine::Engine>(o);
    scenes::registerAll(*e, levelsDir);
    return e;
}

// A level at every limit of the reader; `arena(i)` places piece i of kMaxArenaPieces, each with
// an equal share of the largest floor area allowed.
std::string worstLevel(const std::function<std::string(int, double)>& arena) {
    const int n = static_cast<int>(scenes::kMaxArenaPieces);
    const double share = scenes::kMaxArenaArea / n * 0.999;
    std::string L = R"({"name": ")" + std::string(scenes::kMaxNameBytes, 'n') + R"(", "tip": ")" +
                    std::string(scenes::kMaxTipBytes, 't') + R"(", "targetScore": 12, "fighter": {"spawn": [0, 0, -2]}, "arena": [)";
    for (int i = 0; i < n; ++i) L += (i ? ", " : "") + arena(i, share);
    L += R"(], "enemies": [)";
    for (int i = 0; i < 6; ++i) L += (i ? ", " : "") + std::string(R"({"spawn": [)") + std::to_string(0.5 * (i - 3)) + ", 0, 1]}";
    L += R"(], "props": [)";
    for (int i = 0; i < 100; ++i) L += (i ? ", " : "") + std::string(R"({"kind": "crate", "position": [)") + std::to_string(i % 10 - 5) + ", 2, " + std::to_string(i / 10 - 5) + "]}";
    L += R"(], "panes": [)";
    for (int i = 0; i < 50; ++i) L += (i ? ", " : "") + std::string(R"({"kind": "glass", "position": [)") + std::to_string(i % 10 - 5) + ", 1, 3]}";
    L += R"(], "zones": [{"kind": "fall", "center": [0, -400, 0], "size": [10000, 2, 10000]})";
    for (int i = 1; i < 20; ++i) L += R"(, {"kind": "tutorial", "center": [0, 1, -2], "size": [1, 1, 1]})";
    return L + "]}";
}

// Stacked floors, 3 m apart: every one walkable, each adds a layer to the navigation mesh.
std::string stacked(int i, double share) {
    const double side = std::sqrt(share);
    return R"({"kind": "floor", "center": [0, )" + std::to_string(-0.5 - 3.0 * i) + ", 0], \"size\": [" + std::to_string(side) + ", 1, " +
           std::to_string(side) + "]}";
}
// Floors 10 km long and a few millimetres wide, side by side: the longest edges to put rims on.
std::string strips(int i, double share) {
    return R"({"kind": ")" + std::string(i % 2 ? "floor" : "ledge") + R"(", "center": [0, 0, )" + std::to_string(0.5 * i - 16) +
           "], \"size\": [10000, 1, " + std::to_string(share / 10000) + "]}";
}

// Loads a worst level as the game does, from its own levels folder, again and again.
void WorstLevelLoad(benchmark::State& state, std::string (*arena)(int, double)) {
    const auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-worst-level-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "level1.json") << worstLevel(arena);
    auto e = game(dir);
    engine::MemoryLogSink refused(e->log());
    e->scenes().loadNow(scenes::kFirstLevel);
    e->frame(1.0 / 60.0);
    // The reader must take it (an error names file:line:column); the strips have no floor an
    // enemy stands on, which the game finds only once the whole level is built.
    for (const auto& line : refused.lines())
        if (auto at = line.find("level1.json:"); at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at + 12])))
            return state.SkipWithError(line.c_str());
    for (auto _ : state) {
        e->scenes().loadNow(scenes::kFirstLevel);
        e->frame(1.0 / 60.0);
    }
    std::filesystem::remove_all(dir);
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
BENCHMARK_CAPTURE(WorstLevelLoad, stacked, stacked)->Name("Level/LoadWorstStacked")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(WorstLevelLoad, strips, strips)->Name("Level/LoadWorstStrips")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HitFeedbackEnable)->Name("Level/HitFeedbackEnable")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

BENCHMARK_MAIN();
