// The cost of one host call through each transport: what a placement costs the frame it is made in.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/host/host.h"
#include "engine/host/sim_transport.h"
#ifdef FAKE_HOST
#include "engine/host/pipe_transport.h"
#endif
#ifdef RAGBRAWL_HAVE_JVM
#include "engine/host/jvm_transport.h"
#endif

namespace {

using engine::HostBridge;

void callLoop(benchmark::State& state, HostBridge& bridge, const std::string& method, std::vector<std::string> args,
              const std::function<void()>& perFrame = {}) {
    bool expected = state.range(0) != 0;
    long n = 0;
    for (auto _ : state) {
        bool ok = bridge.callGuarded(method, args);
        if (ok != expected) {
            state.SkipWithError(("unexpected outcome of " + method).c_str());
            break;
        }
        // The game drains messages and the activity's requests once a frame; so does the bench,
        // every 64 calls.
        if (++n % 64 == 0) {
            bridge.takeMessages();
            if (perFrame) perFrame();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Sim(benchmark::State& state, const char* method, std::vector<std::string> args) {
    HostBridge bridge;
    // The two methods measured: a card and an answer, as the game's list has them.
    engine::SimHostConfig cfg;
    cfg.methods = {{"ShowADOnPlay", engine::SimHostMethod::Does::Card, "", {}},
                   {"SetEmail", engine::SimHostMethod::Does::Answer, "ragbrawl.support", {}}};
    auto t = std::make_unique<engine::SimTransport>(cfg, engine::SimHostHooks{});
    bridge.setTransport(std::move(t));
    callLoop(state, bridge, method, std::move(args));
}
BENCHMARK_CAPTURE(BM_Sim, ShowADOnPlay, "ShowADOnPlay", {})->Arg(1);
BENCHMARK_CAPTURE(BM_Sim, SetEmail, "SetEmail", {"Vorn_EmailManager", "setEmail", ""})->Arg(1);

#ifdef FAKE_HOST
void BM_Pipe(benchmark::State& state, const char* method, std::vector<std::string> args) {
    HostBridge bridge;
    std::string error;
    auto t = engine::makePipeTransport(bridge, {FAKE_HOST}, &error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    bridge.setTransport(std::move(t));
    callLoop(state, bridge, method, std::move(args));
    bridge.setTransport(nullptr);
}
BENCHMARK_CAPTURE(BM_Pipe, ShowADOnPlay, "ShowADOnPlay", {})->Arg(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Pipe, SetEmail, "SetEmail", {"Vorn_EmailManager", "setEmail", ""})->Arg(1)->UseRealTime();
#endif

#ifdef RAGBRAWL_HAVE_JVM
void BM_Jvm(benchmark::State& state, const char* method, std::vector<std::string> args, const char* video = "video=watch") {
    HostBridge bridge;
    std::string error;
    engine::JvmHostSettings settings;
    settings.activitySettings = {video};
    auto t = engine::makeJvmTransport(bridge, settings, {}, &error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* jvm = t.get();
    bridge.setTransport(std::move(t));
    callLoop(state, bridge, method, std::move(args), [jvm] { jvm->tick(0); });
    bridge.setTransport(nullptr);
}
// A placement: the card is kept and logged.
BENCHMARK_CAPTURE(BM_Jvm, ShowADOnPlay, "ShowADOnPlay", {})->Arg(1)->UseRealTime();
// Three String arguments, and the answer sent from the activity's UI thread.
BENCHMARK_CAPTURE(BM_Jvm, SetEmail, "SetEmail", {"Vorn_EmailManager", "setEmail", ""})->Arg(1)->UseRealTime();
// A method the host lacks (remembered after the first lookup).
BENCHMARK_CAPTURE(BM_Jvm, Missing, "ShowADOnSetting", {})->Arg(0)->UseRealTime();
// A method that throws (no video to show): the exception is cleared and described.
BENCHMARK_CAPTURE(BM_Jvm, Throws, "ShowVideo", {"a", "b", "c"}, "video=fail")->Arg(0)->UseRealTime();

// What the jvm host costs every frame even without calls: the activity's clock.
void BM_JvmTick(benchmark::State& state) {
    HostBridge bridge;
    std::string error;
    auto t = engine::makeJvmTransport(bridge, {}, {}, &error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* jvm = t.get();
    bridge.setTransport(std::move(t));
    for (auto _ : state) jvm->tick(1.0 / 60);
    bridge.setTransport(nullptr);
}
BENCHMARK(BM_JvmTick)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
