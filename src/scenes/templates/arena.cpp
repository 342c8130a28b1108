#include "scenes/templates/arena.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "bodies/tags.h"
#include "feedback/damage_num_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "bodies/tuning.h"

namespace scenes {

namespace tags = bodies::tags;

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

GameObject& buildArenaPiece(engine::Engine& e, const ArenaPiece& piece) {
    auto scope = e.buildScope();
    auto& go = e.createObject(std::string(kindRow(piece.kind).object));
    go.setLayer(T::kArenaLayer);
    if (piece.kind == PieceKind::Wall) go.setTag(tags::kForCrashes);
    go.transform().setPositionAndRotation(piece.center, engine::Quat::euler(0, piece.yaw, 0));
    go.addComponent<engine::BoxCollider>().setSize(piece.size);
    auto& look = go.addComponent<engine::MeshRenderer>();
    look.size = piece.size;
    look.color = piece.color;
    // Everything standing throws a shadow from the sun; the floor only receives them.
    look.castShadow = piece.kind != PieceKind::Floor;
    // Walls and blocks between the camera and the fighter turn see-through; a floor never stands there.
    look.fadeWhenBlocking = piece.kind != PieceKind::Floor;
    return go;
}

namespace {

// Whether a point lies inside a piece's box, grown by `margin`.
bool inside(const ArenaPiece& p, Vec3 at, float margin) {
    // The conjugate of a unit rotation is its inverse, so this takes the point into the box's own
    // frame, where a turned box can be tested axis by axis against its half size.
    Vec3 local = engine::Quat::euler(0, p.yaw, 0).conjugate() * (at - p.center);
    Vec3 h = p.size * 0.5f;
    return std::abs(local.x) <= h.x + margin && std::abs(local.y) <= h.y + margin && std::abs(local.z) <= h.z + margin;
}

// One edge of a floor or ledge, cut into `n` steps of `seg` metres. Step k is open when none of
// the probes beyond its middle (a wall just above the top, anything to land on within a couple
// of metres below) is inside another piece: only a drop into the void is an edge to mark.
struct Edge {
    const ArenaPiece& piece;
    engine::Quat turn;
    Vec3 from, along, out;
    float seg;
    int n;

    static constexpr float kOut = 0.15f, kMargin = 0.02f;
    static constexpr float kProbes[] = {0.3f, -0.05f, -0.5f, -1.0f, -1.5f, -2.0f};

    Vec3 probe(int k, float dy) const {
        Vec3 local = from + along * (seg * (static_cast<float>(k) + 0.5f)) + out * kOut;
        return piece.center + turn * (local + Vec3{0, dy, 0});
    }
    // The probe test of one step against one other piece, as the steps' rims are drawn by it.
    bool blocks(const ArenaPiece& other, int k) const {
        for (float dy : kProbes)
            if (inside(other, probe(k, dy), kMargin)) return true;
        return false;
    }
    // The steps `other` closes: one run, as a box is convex along the straight line of probes.
    // Found from where that line crosses the box (a piece far from the edge costs a few
    // multiplications, not a probe per step); the run's ends are then settled by the probe test itself.
    std::optional<std::pair<int, int>> closedBy(const ArenaPiece& other) const {
        const engine::Quat back = engine::Quat::euler(0, other.yaw, 0).conjugate();
        const Vec3 h = other.size * 0.5f + Vec3{kMargin, kMargin, kMargin};
        const Vec3 a = back * (piece.center + turn * (from + out * kOut) - other.center);  // t = 0, dy = 0
        const Vec3 b = back * (turn * along);  // per metre along; level, so the height stays a.y
        bool level = false;
        for (float dy : kProbes) level = level || std::abs(a.y + dy) <= h.y + 1e-3f;
        if (!level) return std::nullopt;
        double lo = -1e30, hi = 1e30;
        for (auto [p, d, half] : {std::tuple{a.x, b.x, h.x}, std::tuple{a.z, b.z, h.z}}) {
            if (std::abs(d) < 1e-6f) {
                if (std::abs(p) > half + 1e-3f) return std::nullopt;
                continue;
            }
            double t0 = (-half - p) / d, t1 = (half - p) / d;
            if (t0 > t1) std::swap(t0, t1);
            lo = std::max(lo, t0), hi = std::min(hi, t1);
        }
        // Steps whose middles lie in [lo, hi], a step of slack each way for rounding; the
        // probe test then settles the two ends in a few steps (never a walk along the edge).
        double k0 = std::ceil(lo / seg - 0.5) - 1, k1 = std::floor(hi / seg - 0.5) + 1;
        if (k1 < 0 || k0 > n - 1 || k0 > k1) return std::nullopt;
        int first = static_cast<int>(std::max(k0, 0.0)), last = static_cast<int>(std::min(k1, n - 1.0));
        constexpr int kSettle = 3;
        for (int s = 0; s < kSettle && first <= last && !blocks(other, first); ++s) ++first;
        for (int s = 0; s < kSettle && last >= first && !blocks(other, last); --last, ++s) {
        }
        if (first > last || !blocks(other, first + (last - first) / 2)) return std::nullopt;
        for (int s = 0; s < kSettle && first > 0 && blocks(other, first - 1); ++s) --first;
        for (int s = 0; s < kSettle && last < n - 1 && blocks(other, last + 1); ++s) ++last;
        return std::pair{first, last};
    }
};

}  // namespace

GameObject& buildEdgeRims(engine::Engine& e, const std::vector<ArenaPiece>& arena) {
    constexpr float kStep = 0.25f, kWidth = 0.14f, kHeight = 0.03f;
    auto scope = e.buildScope();
    auto& root = e.createObject("EdgeRims");
    std::vector<std::pair<int, int>> closed;
    for (std::size_t i = 0; i < arena.size(); ++i) {
        const ArenaPiece& p = arena[i];
        if (p.kind != PieceKind::Floor && p.kind != PieceKind::Ledge) continue;
        const engine::Quat turn = engine::Quat::euler(0, p.yaw, 0);
        const Vec3 h = p.size * 0.5f;
        const float top = h.y;
        // The four edges in the piece's frame: a corner, the way along it, the way out.
        const struct { Vec3 from, along, out; float length; } edges[] = {
            {{-h.x, top, h.z}, {1, 0, 0}, {0, 0, 1}, p.size.x},
            {{-h.x, top, -h.z}, {1, 0, 0}, {0, 0, -1}, p.size.x},
            {{h.x, top, -h.z}, {0, 0, 1}, {1, 0, 0}, p.size.z},
            {{-h.x, top, -h.z}, {0, 0, 1}, {-1, 0, 0}, p.size.z},
        };
        for (const auto& side : edges) {
            const int n = std::max(1, static_cast<int>(std::round(side.length / kStep)));
            const Edge edge{p, turn, side.from, side.along, side.out, side.length / static_cast<float>(n), n};
            closed.clear();
            for (std::size_t j = 0; j < arena.size(); ++j)
                if (j != i)
                    if (auto run = edge.closedBy(arena[j])) closed.push_back(*run);
            std::sort(closed.begin(), closed.end());
            // A rim along each stretch of open steps between the closed runs.
            int k = 0;
            auto rim = [&](int from, int to) {  // steps [from, to)
                if (from >= to) return;
                float a = edge.seg * static_cast<float>(from), b = edge.seg * static_cast<float>(to);
                Vec3 mid = side.from + side.along * ((a + b) * 0.5f) - side.out * (kWidth * 0.5f) + Vec3{0, kHeight * 0.5f, 0};
                Vec3 size = side.along.x != 0 ? Vec3{b - a, kHeight, kWidth} : Vec3{kWidth, kHeight, b - a};
                auto& go = e.createObject("Rim", &root);
                go.transform().setPositionAndRotation(p.center + turn * mid, turn);
                auto& look = go.addComponent<engine::MeshRenderer>();
                look.size = size;
                look.color = {0.98f, 0.72f, 0.08f, 1};
                look.castShadow = false;
            };
            for (auto [first, last] : closed) {
                rim(k, first);
                k = std::max(k, last + 1);
            }
            rim(k, n);
        }
    }
    return root;
}

// Zones are placed without rotation, so their boxes stay aligned with the world axes. Only the
// finish zone gets a renderer, a see-through box of the trigger's size; the other kinds stay
// invisible.
GameObject& buildZone(engine::Engine& e, const ZoneSpec& zone) {
    auto scope = e.buildScope();
    auto& go = e.createObject(std::string(kindRow(zone.kind).object));
    go.setLayer(T::kZones);
    go.transform().setPosition(zone.center);
    auto& box = go.addComponent<engine::BoxCollider>();
    box.setSize(zone.size);
    box.setTrigger(true);
    if (zone.kind == ZoneKind::Finish) {
        auto& look = go.addComponent<engine::MeshRenderer>();
        look.size = zone.size;
        look.color = {0.3f, 1.0f, 0.4f, 0.25f};
        look.transparent = true;
        look.castShadow = false;
    }
    return go;
}

engine::TemplatePtr hitSparkTemplate() {
    auto t = std::make_shared<engine::Template>();
    t->name = "HitSpark";
    t->build = [](engine::Engine& e) -> GameObject& {
        auto& go = e.createObject("HitSpark");
        auto& burst = go.addComponent<engine::ParticleBurst>();
        burst.count = 12;
        burst.speed = 3.0f;
        burst.lifetime = 0.35f;
        burst.size = 0.05f;
        return go;
    };
    return t;
}

// The text hangs 0.9 above the root as a child, so the root can be placed at a spot while the text
// moves on its own. The text has to stay the root's first child.
engine::TemplatePtr damageNumberTemplate() {
    auto t = std::make_shared<engine::Template>();
    t->name = "DamageNum";
    t->build = [](engine::Engine& e) -> GameObject& {
        auto& root = e.createObject("DamageNum");
        auto& shown = e.createObject("Text", &root);
        shown.transform().setLocalPosition({0, 0.9f, 0});
        auto& text = shown.addComponent<engine::TextMesh>();
        text.fontSize = 64;
        text.characterSize = 0.012f;
        text.color = {1, 0.85f, 0.1f, 1};
        return root;
    };
    return t;
}

GameObject& buildDamageNumManager(engine::Engine& e) {
    auto scope = e.buildScope();
    auto& go = e.createObject("DamageNumManager");
    auto& m = go.addComponent<feedback::DamageNumManager>();
    m.DamagePrefab = damageNumberTemplate();
    m.AniSpeed = 1.0f;
    return go;
}

GameObject& buildLight(engine::Engine& e) {
    auto& go = e.createObject("Directional Light");
    go.transform().setEulerAngles({50, -30, 0});
    go.addComponent<engine::Light>();
    return go;
}

GameObject& buildCamera(engine::Engine& e, GameObject& target) {
    auto scope = e.buildScope();
    auto& go = e.createObject("Main Camera");
    go.setTag("MainCamera");
    go.addComponent<engine::Camera>();
    auto& follow = go.addComponent<engine::FollowCamera>();
    follow.target = &target;
    // No pulling in at walls: they turn see-through instead, and the view keeps its distance.
    go.transform().setPosition(target.transform().position() + follow.offset);
    // Aiming comes after placing, because the direction depends on where the camera stands.
    go.transform().lookAt(target.transform().position());
    return go;
}

}  // namespace scenes
