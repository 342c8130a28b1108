// The hazard rims along open floor edges: the same strips as probing every step of every edge
// against every piece (kept here as the reference), found without that walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "scenes/level_data.h"
#include "scenes/templates/arena.h"

namespace {

using engine::Vec3;
using scenes::ArenaPiece;
using scenes::PieceKind;

// What the two ways of finding a rim are compared by: the strip's centre in the world and its box
// size along the piece's own axes. Its rotation is not kept.
struct Strip {
    Vec3 at, size;
};

// Undoes the piece's yaw about its centre, so each axis needs one comparison with the half size.
// The margin grows the box on all sides: with 0.02, a point 0.01 m outside a face still counts as
// inside.
bool inside(const ArenaPiece& p, Vec3 at, float margin) {
    Vec3 local = engine::Quat::euler(0, p.yaw, 0).conjugate() * (at - p.center);
    Vec3 h = p.size * 0.5f;
    return std::abs(local.x) <= h.x + margin && std::abs(local.y) <= h.y + margin && std::abs(local.z) <= h.z + margin;
}

// Every 0.25 m step of every edge probed against every other piece.
std::vector<Strip> probedRims(const std::vector<ArenaPiece>& arena) {
    std::vector<Strip> out;
    for (std::size_t i = 0; i < arena.size(); ++i) {
        const ArenaPiece& p = arena[i];
        if (p.kind != PieceKind::Floor && p.kind != PieceKind::Ledge) continue;
        const engine::Quat turn = engine::Quat::euler(0, p.yaw, 0);
        const Vec3 h = p.size * 0.5f;
        // In the piece's own frame, at the height of its top face: `from` is a corner, `along`
        // runs the edge and `out` points away from the piece.
        const struct { Vec3 from, along, out; float length; } edges[] = {
            {{-h.x, h.y, h.z}, {1, 0, 0}, {0, 0, 1}, p.size.x},
            {{-h.x, h.y, -h.z}, {1, 0, 0}, {0, 0, -1}, p.size.x},
            {{h.x, h.y, -h.z}, {0, 0, 1}, {1, 0, 0}, p.size.z},
            {{-h.x, h.y, -h.z}, {0, 0, 1}, {-1, 0, 0}, p.size.z},
        };
        for (const auto& edge : edges) {
            // Rounds so that whole steps fill the edge: 10 m gives 40 steps of 0.25 m, 0.3 m gives
            // one of 0.3 m. Without the lower bound, an edge under 0.125 m would give n = 0 and a
            // division by zero.
            int n = std::max(1, static_cast<int>(std::round(edge.length / 0.25f)));
            float seg = edge.length / static_cast<float>(n);
            // A step is open when all six probes, 0.15 m out from its middle, miss the other
            // pieces. With this top at 0, a floor whose top is at -1 is hit by the probe at -1.0;
            // one whose top is at -9.5 lies below the last probe at -2.0.
            auto open = [&](int k) {
                Vec3 local = edge.from + edge.along * (seg * (static_cast<float>(k) + 0.5f)) + edge.out * 0.15f;
                for (float dy : {0.3f, -0.05f, -0.5f, -1.0f, -1.5f, -2.0f}) {
                    Vec3 probe = p.center + turn * (local + Vec3{0, dy, 0});
                    for (std::size_t j = 0; j < arena.size(); ++j)
                        if (j != i && inside(arena[j], probe, 0.02f)) return false;
                }
                return true;
            };
            // Neighbouring open steps merge into one strip. A 1 m block at the middle of a 10 m
            // edge closes steps 18 to 21 of 40 and leaves a strip of 4.5 m on either side.
            for (int k = 0; k < n;) {
                if (!open(k)) {
                    ++k;
                    continue;
                }
                int end = k;
                while (end < n && open(end)) ++end;
                float a = seg * static_cast<float>(k), b = seg * static_cast<float>(end);
                // Half the 0.14 m width inwards and half the 0.03 m thickness upwards: the strip's
                // outer side is flush with the edge and its underside rests on the top face.
                Vec3 mid = edge.from + edge.along * ((a + b) * 0.5f) - edge.out * 0.07f + Vec3{0, 0.015f, 0};
                out.push_back({p.center + turn * mid, edge.along.x != 0 ? Vec3{b - a, 0.03f, 0.14f} : Vec3{0.14f, 0.03f, b - a}});
                k = end;
            }
        }
    }
    return out;
}

// The engine ends with this call, so the strips are copied out as values. A child without a
// renderer gets an empty size and shows as a mismatch.
std::vector<Strip> builtRims(const std::vector<ArenaPiece>& arena) {
    engine::Engine e;
    auto& root = scenes::buildEdgeRims(e, arena);
    std::vector<Strip> out;
    for (auto* child : root.transform().children()) {
        auto* look = child->gameObject().getComponent<engine::MeshRenderer>();
        out.push_back({child->position(), look ? look->size : Vec3{}});
    }
    return out;
}

// The order of strips is not part of the contract, so both lists, taken by value, are sorted
// before they are paired.
void expectSameStrips(std::vector<Strip> got, std::vector<Strip> want) {
    auto key = [](const Strip& s) { return std::tuple{s.at.x, s.at.y, s.at.z, s.size.x, s.size.z}; };
    auto order = [&](const Strip& a, const Strip& b) { return key(a) < key(b); };
    std::sort(got.begin(), got.end(), order);
    std::sort(want.begin(), want.end(), order);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR((got[i].at - want[i].at).length(), 0, 1e-3) << "strip " << i;
        EXPECT_NEAR((got[i].size - want[i].size).length(), 0, 1e-3) << "strip " << i;
    }
}

ArenaPiece piece(PieceKind kind, Vec3 center, Vec3 size, float yaw = 0) {
    ArenaPiece p;
    p.kind = kind;
    p.center = center;
    p.size = size;
    p.yaw = yaw;
    return p;
}

TEST(EdgeRims, EveryShippedLevelGetsTheStripsProbingEveryStepGives) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::size_t strips = 0;
    // Levels are numbered from 1 and the walk stops at the first number without a file, so a gap
    // would end it early.
    for (int n = 1;; ++n) {
        auto file = std::filesystem::path(src) / "data" / "levels" / ("level" + std::to_string(n) + ".json");
        if (!std::filesystem::exists(file)) {
            EXPECT_GT(n, 1) << "no shipped level found";
            break;
        }
        SCOPED_TRACE(file.filename().string());
        auto L = scenes::loadLevel(file);
        ASSERT_TRUE(L.level) << L.error;
        auto want = probedRims(L.level->arena);
        strips += want.size();
        expectSameStrips(builtRims(L.level->arena), want);
    }
    EXPECT_GT(strips, 0u) << "some shipped level has an open edge";
}

TEST(EdgeRims, OnlyADropIntoTheVoidIsMarked) {
    using K = PieceKind;
    const ArenaPiece floor = piece(K::Floor, {0, -0.5f, 0}, {10, 1, 10});
    struct Case {
        const char* what;
        std::vector<ArenaPiece> arena;
        std::size_t strips;
    } cases[] = {
        {"a lone floor: its four edges", {floor}, 4},
        {"a wall along one edge", {floor, piece(K::Wall, {0, 1, 5.2f}, {10, 3, 0.4f})}, 3},
        {"a lower floor a metre down beyond one edge", {floor, piece(K::Floor, {0, -1.5f, 8}, {10, 1, 6})}, 3 + 3},
        {"a block in the middle of one edge splits it", {floor, piece(K::Block, {0, 0.2f, 5.2f}, {1, 1, 0.4f})}, 5},
        {"a turned wall across a corner shortens the two edges there", {floor, piece(K::Wall, {5, 1, 5}, {3, 3, 0.4f}, 45)}, 4},
        {"a floor far below is the void still", {floor, piece(K::Floor, {0, -10, 8}, {10, 1, 6})}, 4 + 4},
        {"a ledge is marked too, a block is not", {piece(K::Ledge, {0, 2, 0}, {2, 0.5f, 2}), piece(K::Block, {9, 0, 0}, {1, 1, 1})}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto want = probedRims(c.arena);
        // Pins the reference itself, summed over the whole arena. In "3 + 3" the upper and the
        // lower floor each lose the edge where they meet.
        EXPECT_EQ(want.size(), c.strips);
        expectSameStrips(builtRims(c.arena), want);
    }
}

TEST(EdgeRims, RandomArenasMatchTheProbedStrips) {
    std::uint32_t state = 20270104;
    // A fixed seed and wrapping unsigned arithmetic repeat the same arenas from run to run of a
    // build. The upper 24 bits become a fraction below 1.
    auto next = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<ArenaPiece> arena;
        for (int i = 0; i < 8; ++i) {
            auto kind = static_cast<PieceKind>(static_cast<int>(next(0, 3.99f)));
            // Pieces may overlap freely; yaw is a multiple of 22.5 degrees from -90 to 90.
            arena.push_back(piece(kind, {next(-8, 8), next(-3, 1), next(-8, 8)}, {next(0.3f, 9), next(0.2f, 3), next(0.3f, 9)},
                                  std::round(next(-4, 4)) * 22.5f));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameStrips(builtRims(arena), probedRims(arena));
    }
}

}  // namespace
