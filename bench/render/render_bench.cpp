// Renderer cost for a full level: CPU time to gather the frame packet; at 1280×720 and
// 2400×1080, CPU time to issue it to GL (offscreen context, Mesa) and to swap and finish the
// frame, triangles, draw calls per frame and resident memory. Each size runs in a process of
// its own: the driver keeps its compiled shaders, threads and buffers from one size to the
// next, which made whichever ran second look cheaper. --no-silhouette leaves out the fighter's
// silhouette where something covers it; --covered-fighter stands the fighter behind glass.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

/// The fighter (the blue ragdoll) shows through what covers it, as in the game; off with
/// --no-silhouette, to weigh what that costs.
bool silhouette = true;
/// --covered-fighter: the fighter stands behind the first glass pane, nearly all of it covered,
/// so its silhouette is filled over most of its pixels.
bool coveredFighter = false;

/// A level's worth of things: arena, props, glass, ten ragdolls, effects and the HUD.
void buildLevel(Engine& e) {
    auto& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 8, -12});
    cam.transform().lookAt({0, 0, 0});
    e.createObject("Sun").addComponent<Light>().gameObject().transform().setEulerAngles({50, 30, 0});
    auto shape = [&](ShapeKind k, Vec3 p, Vec3 s, Color c, bool glass = false) -> MeshRenderer& {
        auto& go = e.createObject("Thing");
        go.transform().setPosition(p);
        auto& m = go.addComponent<MeshRenderer>();
        m.shape = k;
        m.size = s;
        m.color = c;
        m.transparent = glass;
        return m;
    };
    shape(ShapeKind::Box, {0, -0.5f, 0}, {20, 1, 20}, {0.4f, 0.45f, 0.5f, 1});
    for (int i = 0; i < 4; ++i) shape(ShapeKind::Box, {i < 2 ? (i ? 10.f : -10.f) : 0, 0.5f, i >= 2 ? (i == 3 ? 10.f : -10.f) : 0}, {i < 2 ? 0.3f : 20, 1, i < 2 ? 20 : 0.3f}, {0.9f, 0.9f, 0.2f, 1});
    for (int i = 0; i < 120; ++i)
        shape(i % 3 ? ShapeKind::Box : ShapeKind::Sphere, {float(i % 12) - 6, 0.4f, float(i / 12) - 5}, Vec3::one() * 0.6f, {0.6f, 0.4f, 0.3f, 1});
    for (int i = 0; i < 6; ++i) shape(ShapeKind::Box, {float(i) * 3 - 7.5f, 1, 6}, {2, 2, 0.05f}, {0.7f, 0.85f, 1, 0.3f}, true);
    for (int r = 0; r < 10; ++r)
        for (int part = 0; part < 11; ++part)
            shape(part == 0 ? ShapeKind::Sphere : ShapeKind::Capsule,
                  r == 0 && coveredFighter ? Vec3{-7.5f, 0.3f + part * 0.12f, 7} : Vec3{float(r) * 1.5f - 7, 0.3f + part * 0.15f, 2},
                  {0.25f, 0.6f, 0.25f},
                  r == 0 ? Color{0.2f, 0.5f, 1, 1} : Color{1, 0.3f, 0.2f, 1})
                .showThrough = silhouette && r == 0;
    for (int i = 0; i < 3; ++i) {
        auto& fx = e.createObject("Sparks");
        fx.transform().setPosition({float(i), 1, 0});
        fx.addComponent<ParticleBurst>().count = 40;
        auto& num = e.createObject("Damage");
        num.transform().setPosition({float(i), 2.5f, 0});
        num.addComponent<TextMesh>().text = std::to_string(i + 1);
    }
    auto& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 12; ++i) {
        auto& b = e.createObject("Button", &canvas);
        auto& rt = b.addComponent<RectTransform>();
        rt.anchoredPosition = {-550.0f + i * 100, -300};
        rt.sizeDelta = {90, 60};
        b.addComponent<Image>().color = {0.2f, 0.2f, 0.25f, 0.8f};
        b.addComponent<Button>();
        auto& l = e.createObject("Text", &b);
        l.addComponent<RectTransform>().stretch();
        auto& t = l.addComponent<Text>();
        t.text = i % 2 ? "出拳" : "Jump";
        t.color = {1, 1, 1, 1};
        t.alignment = TextAnchor::MiddleCenter;
        t.fontSize = 24;
    }
    auto& score = e.createObject("Score", &canvas);
    score.addComponent<RectTransform>().sizeDelta = {600, 80};
    auto& st = score.addComponent<Text>();
    st.text = "得分：3 / 6  观看视频回满血量";
    st.fontSize = 36;
    score.addComponent<Outline>();
}

// Linux only: the kernel lists the resident size as a line such as "VmRSS:   20480 kB". The six
// characters of the label are cut off, and stol skips the blanks and stops at the unit, giving
// 20480. Where the file or the line is absent the result is 0, and the memory counters then mean
// nothing.
long residentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_GatherFullLevel(benchmark::State& state) {
    // Read before the engine exists, so the difference taken at the end covers the engine, the
    // scene and the glyphs together.
    long before = residentKb();
    Engine e;
    buildLevel(e);
    Render& r = e.service<Render>();
    r.gather(1280, 720);  // glyphs rasterised once
    std::size_t batches = 0;
    // Only gather() is called here, with no engine frame and no GL. The packet is built and
    // destroyed inside the loop, so freeing it is part of the measured time.
    for (auto _ : state) {
        FramePacket p = r.gather(1280, 720);
        batches = p.batches.size() + p.uiBatches.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["instances"] = r.stats().instances;
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["rssSceneAndFontsMB"] = (residentKb() - before) / 1024.0;
}
BENCHMARK(BM_GatherFullLevel)->Unit(benchmark::kMicrosecond);

/// Args: target width and height.
void BM_RenderFullLevel(benchmark::State& state) {
    long before = residentKb();
    Engine e;
    WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    std::string err;
    auto platform = Platform::open(e, o, &err);
    if (!platform) {
        state.SkipWithError(("no offscreen GL context: " + err).c_str());
        return;
    }
    long withGl = residentKb();
    e.service<Audio>().openDevice();
    buildLevel(e);
    e.service<Ui>().setScreenSize(o.width, o.height);
    Render& r = e.service<Render>();
    auto frame = [&] {
        e.frame(1.0 / 60);
        auto t = std::chrono::steady_clock::now();
        platform->present();
        glFinish();  // the swap of a window waits for the raster as well; an offscreen one may not
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    };
    for (int i = 0; i < 3; ++i) frame();  // upload meshes, atlas and textures; compile the shaders' variants
    double gather = 0, submit = 0, swap = 0;
    for (auto _ : state) {
        swap += frame();
        gather += r.stats().gatherMs;
        submit += r.stats().submitMs;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.counters["triangles"] = r.stats().triangles;
    state.counters["shadowTriangles"] = r.stats().shadowTriangles;
    state.counters["gatherMs"] = gather / n;
    state.counters["submitMs"] = submit / n;
    state.counters["swapMs"] = swap / n;
    state.counters["rssMB"] = residentKb() / 1024.0;
    state.counters["rssGlContextMB"] = (withGl - before) / 1024.0;
}
BENCHMARK(BM_RenderFullLevel)->Unit(benchmark::kMillisecond)->Iterations(100)->Args({1280, 720})->Args({2400, 1080});

/// Runs the named benchmark in a fresh copy of this program; false when it failed.
bool runAlone(const char* self, const std::vector<std::string>& passOn, const std::string& name) {
    std::vector<std::string> args{self};
    args.insert(args.end(), passOn.begin(), passOn.end());
    args.push_back("--benchmark_filter=^" + name + "(/|$)");
    args.push_back("--alone");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool alone = false, filtered = false;
    std::vector<std::string> passOn;  // what the runs on their own are given too
    std::vector<char*> mine{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--alone") == 0) {
            alone = true;
            continue;
        }
        bool noSilhouette = std::strcmp(argv[i], "--no-silhouette") == 0;
        bool covered = std::strcmp(argv[i], "--covered-fighter") == 0;
        if (noSilhouette || covered) {
            if (noSilhouette) silhouette = false;
            if (covered) coveredFighter = true;
            passOn.push_back(argv[i]);
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) filtered = true;
        else passOn.push_back(argv[i]);
        mine.push_back(argv[i]);
    }
    // Asked for something in particular, or one of the runs below: just that, here.
    if (alone || filtered) {
        int n = static_cast<int>(mine.size());
        benchmark::Initialize(&n, mine.data());
        if (benchmark::ReportUnrecognizedArguments(n, mine.data())) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    bool ok = runAlone(argv[0], passOn, "BM_GatherFullLevel");
    for (const char* size : {"1280/720", "2400/1080"}) ok = runAlone(argv[0], passOn, std::string("BM_RenderFullLevel/") + size) && ok;
    return ok ? 0 : 1;
}
