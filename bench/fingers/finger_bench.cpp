// A flood of finger reports between two steps, as a client of the automation protocol sends
// them: 64,000 down/up pairs of one finger (128,000 `finger` requests), then two frames. The
// queue is bounded, so the requests past it are refused at the same cost as the ones taken,
// and the frames copy no more than the bound. Counters: the requests taken, the queue's length
// before the frames, and how much the process's peak resident size grew in the whole run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "app/automation.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "scenes/scenes.h"

namespace {

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void FingerFloodBetweenTwoSteps(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    engine::EngineOptions o;
    o.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    o.logToStderr = false;
    engine::Engine eng(o);
    scenes::registerAll(eng);
    std::size_t replyBytes = 0, refused = 0;
    app::AutomationServer server(eng, nullptr, [&](const std::string& line) {
        replyBytes += line.size();
        if (line.find("\"ok\":false") != std::string::npos) ++refused;
    });
    eng.scenes().loadNow(2);  // level 1: its stick and buttons under the fingers
    server.handle(R"({"cmd":"step","frames":10})");
    const std::string down = R"({"cmd":"finger","finger":0,"action":"down","x":640,"y":360})";
    const std::string up = R"({"cmd":"finger","finger":0,"action":"up"})";
    const long before = peakKiB();
    std::size_t queued = 0;
    for (auto _ : state) {
        refused = 0;
        for (int i = 0; i < pairs; ++i) {
            server.handle(down);
            server.handle(up);
        }
        queued = eng.input().queuedFingerReports();
        server.handle(R"({"cmd":"step","frames":2})");
        // What is left drains outside the timing, so each iteration starts alike.
        state.PauseTiming();
        while (eng.input().queuedFingerReports() > 0) server.handle(R"({"cmd":"step","frames":1})");
        state.ResumeTiming();
    }
    state.counters["taken"] = static_cast<double>(2 * pairs - static_cast<int>(refused));
    state.counters["queued"] = static_cast<double>(queued);
    state.counters["peak_growth_KiB"] = static_cast<double>(peakKiB() - before);
    benchmark::DoNotOptimize(replyBytes);
}
BENCHMARK(FingerFloodBetweenTwoSteps)->Arg(1000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
