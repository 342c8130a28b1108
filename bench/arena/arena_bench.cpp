// A frame of a level in full fight: the arena, the fighter punching twice a second and its
// enemies walking up, jabbing, falling and rising, with every component and the physics,
// navigation and triggers they drive. The world is built and warmed up outside the timing
// (the navigation mesh is built in the first frame); every 500 frames it is built afresh.
// "Fight" sends every enemy at the fighter; "AtPosts" keeps each at its spawn point, so the
// cost of the bodies and components shows apart from the cost of one big melee.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/physics/physics.h"
#include "scenes/level_world.h"

namespace {

constexpr int kCycle = 500;
constexpr double kDt = 0.02;

scenes::LevelData fight(int enemies) {
    scenes::LevelData L;
    L.name = "bench";
    L.fighterHp = 100000;
    float half = enemies > 16 ? 20.0f : 10.0f;
    L.arena.push_back({scenes::PieceKind::Floor, {0, -0.25f, 0}, {2 * half, 0.5f, 2 * half}});
    for (int s = -1; s <= 1; s += 2) {
        L.arena.push_back({scenes::PieceKind::Wall, {0, 1, s * (half + 0.25f)}, {2 * half + 1, 2, 0.5f}});
        L.arena.push_back({scenes::PieceKind::Wall, {s * (half + 0.25f), 1, 0}, {0.5f, 2, 2 * half}});
    }
    L.zones.push_back({scenes::ZoneKind::Fall, {0, -6, 0}, {100, 2, 100}});
    // Rings around the fighter, the nearest within a couple of steps.
    for (int i = 0; i < enemies; ++i) {
        int ring = i / 8;
        float a = (static_cast<float>(i % 8) + 0.5f * static_cast<float>(ring)) * engine::kPi / 4;
        float r = 2.0f + 1.5f * static_cast<float>(ring);
        scenes::EnemySpec s;
        s.spawn = {r * std::sin(a), 0, r * std::cos(a)};
        s.yaw = a * engine::kRad2Deg + 180;
        s.hp = 100000;
        s.hitIndex = 1.5f;
        s.hitCounter = 0.1f * static_cast<float>(i % 10);
        L.enemies.push_back(s);
    }
    L.targetScore = 1;
    return L;
}

struct Match {
    std::unique_ptr<engine::Engine> e = std::make_unique<engine::Engine>();
    scenes::LevelWorld w;
    int frame = 0;
    Match(const scenes::LevelData& L, bool fighting) {
        w = scenes::buildLevelWorld(*e, L, {});
        if (!fighting)  // every enemy keeps to its post: the same bodies and components, no melee
            for (auto& n : w.enemyRigs) {
                n.waypoint->transform().setParent(&n.pursuit->Waypoints->transform(), false);
                n.waypoint->transform().setPosition(n.guide->transform().position());
            }
        for (int i = 0; i < 100; ++i) step();  // 2 s: the mesh is built, the enemies close in
    }
    void step() {
        // The fighter turns on the spot and punches twice a second.
        if (frame % 25 == 0) w.controller->Hit();
        float t = static_cast<float>(frame) * static_cast<float>(kDt);
        e->input().setSteering(engine::SteerSource::Bot, {std::sin(t * 0.7f) * 0.3f, std::cos(t * 0.7f) * 0.3f});
        e->frame(kDt);
        ++frame;
    }
};

void run(benchmark::State& state, bool fighting) {
    const auto level = fight(static_cast<int>(state.range(0)));
    auto m = std::make_unique<Match>(level, fighting);
    int n = 0;
    for (auto _ : state) {
        if (n == kCycle) {
            state.PauseTiming();
            m.reset();
            m = std::make_unique<Match>(level, fighting);
            n = 0;
            state.ResumeTiming();
        }
        m->step();
        ++n;
    }
    const auto& st = m->e->service<engine::Physics>().stats();
    state.counters["enemies"] = static_cast<double>(state.range(0));
    state.counters["bodies"] = st.bodies;
    state.counters["triggerPairs"] = st.triggerPairs;
    int down = 0;
    for (auto* f : m->w.enemies) down += !f->gameObject().getComponent<engine::CapsuleCollider>()->enabled();
    state.counters["downAtEnd"] = down;
}

void ArenaFight(benchmark::State& state) { run(state, true); }
void ArenaPosts(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(ArenaFight)->Name("ArenaFrame/Fight")->Arg(6)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ArenaPosts)->Name("ArenaFrame/AtPosts")->Arg(6)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
