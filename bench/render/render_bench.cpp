// Renderer cost for a full level at 1280×720: CPU time to gather the frame packet, CPU time
// to issue it to GL (offscreen context, Mesa), draw calls per frame and resident memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

/// A level's worth of things: arena, props, glass, ten ragdolls, effects and the HUD.
void buildLevel(Engine& e) {
    auto& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.transform().setPosition({0, 8, -12});
    cam.transform().lookAt({0, 0, 0});
    e.createObject("Sun").addComponent<Light>().gameObject().transform().setEulerAngles({50, 30, 0});
    // Each call makes a separate object with its own MeshRenderer, so the number of calls sets how
    // many meshes the renderer has to gather: 1 floor, 4 walls, 120 props, 6 panes and 110 body
    // parts, 241 in all.
    auto shape = [&](ShapeKind k, Vec3 p, Vec3 s, Color c, bool glass = false) {
        auto& go = e.createObject("Thing");
        go.transform().setPosition(p);
        auto& m = go.addComponent<MeshRenderer>();
        m.shape = k;
        m.size = s;
        m.color = c;
        m.transparent = glass;
    };
    shape(ShapeKind::Box, {0, -0.5f, 0}, {20, 1, 20}, {0.4f, 0.45f, 0.5f, 1});
    // i = 0 and 1 are the walls at x = -10 and 10, long in z; i = 2 and 3 stand at z = -10 and 10,
    // long in x.
    for (int i = 0; i < 4; ++i) shape(ShapeKind::Box, {i < 2 ? (i ? 10.f : -10.f) : 0, 0.5f, i >= 2 ? (i == 3 ? 10.f : -10.f) : 0}, {i < 2 ? 0.3f : 20, 1, i < 2 ? 20 : 0.3f}, {0.9f, 0.9f, 0.2f, 1});
    // Twelve columns by ten rows; each i divisible by 3 is a sphere, which gives 40 spheres and 80
    // boxes.
    for (int i = 0; i < 120; ++i)
        shape(i % 3 ? ShapeKind::Box : ShapeKind::Sphere, {float(i % 12) - 6, 0.4f, float(i / 12) - 5}, Vec3::one() * 0.6f, {0.6f, 0.4f, 0.3f, 1});
    for (int i = 0; i < 6; ++i) shape(ShapeKind::Box, {float(i) * 3 - 7.5f, 1, 6}, {2, 2, 0.05f}, {0.7f, 0.85f, 1, 0.3f}, true);
    // The figures are plain stacks without physics: a sphere at height 0.3 and ten capsules above
    // it, the last at 0.3 + 10 * 0.15 = 1.8. Only the first figure is blue.
    for (int r = 0; r < 10; ++r)
        for (int part = 0; part < 11; ++part)
            shape(part == 0 ? ShapeKind::Sphere : ShapeKind::Capsule, {float(r) * 1.5f - 7, 0.3f + part * 0.15f, 2}, {0.25f, 0.6f, 0.25f},
                  r == 0 ? Color{0.2f, 0.5f, 1, 1} : Color{1, 0.3f, 0.2f, 1});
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
    // Buttons sit 100 apart from x = -550 to 550. Odd ones carry Chinese labels and even ones
    // Latin, so the text needs glyphs of both scripts.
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

/// Arg: target width (height 9/16 of it). A tiny target shows how much of the GL time is
/// Mesa's software rasteriser rather than our own calls.
void BM_RenderFullLevelOffscreen(benchmark::State& state) {
    // Memory is read at three points: here, once the platform is open, and after the last frame.
    // The first two give rssGlContextMB, which therefore includes the bare Engine as well as the
    // context; rssMB is the whole process at the end, not a difference.
    long before = residentKb();
    Engine e;
    WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    std::string err;
    auto platform = Platform::open(e, o, &err);
    // A machine without a usable GL context reports the benchmark as skipped, with the reason, and
    // the rest of the program still runs.
    if (!platform) {
        state.SkipWithError(("no offscreen GL context: " + err).c_str());
        return;
    }
    // Must stay ahead of buildLevel, or the scene's memory would be counted as the context's.
    long withGl = residentKb();
    e.service<Audio>().openDevice();
    buildLevel(e);
    int w = static_cast<int>(state.range(0));
    // Integer arithmetic: 1280 gives 720 and 64 gives 36.
    e.service<Ui>().setScreenSize(w, w * 9 / 16);
    Render& r = e.service<Render>();
    for (int i = 0; i < 3; ++i) {  // upload meshes, atlas and textures
        e.frame(1.0 / 60);
        platform->present();
    }
    double gather = 0, submit = 0;
    // The benchmark's own time covers the whole engine frame and present(). The renderer's share
    // is summed separately from its stats, so the two can be compared.
    for (auto _ : state) {
        e.frame(1.0 / 60);
        platform->present();
        gather += r.stats().gatherMs;
        submit += r.stats().submitMs;
    }
    double n = static_cast<double>(state.iterations());
    // Draw calls are those of the last frame, while the times below are means over all timed
    // frames.
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.counters["gatherMs"] = gather / n;
    state.counters["submitMs"] = submit / n;
    state.counters["rendererMs"] = (gather + submit) / n;
    state.counters["rssMB"] = residentKb() / 1024.0;
    state.counters["rssGlContextMB"] = (withGl - before) / 1024.0;
}
// The iteration count is fixed, so both widths average over the same 100 frames.
BENCHMARK(BM_RenderFullLevelOffscreen)->Unit(benchmark::kMillisecond)->Iterations(100)->Arg(1280)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
