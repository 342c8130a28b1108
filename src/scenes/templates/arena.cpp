/*
 * Turns the level's plain specs for pieces and zones into game objects, and makes the light, the
 * camera, the damage-number manager and two effect templates. Pieces and zones are both boxes
 * placed by their centre; a piece is solid and drawn, a zone is a trigger. The edge rims are
 * worked out from the list of piece specs rather than from built objects, so they can be made
 * before or after the pieces. The template functions create no object when called: they return a
 * recipe whose build function makes one. The camera needs its target in place already, since its
 * first view is taken from the target's position.
 */
#include "scenes/templates/arena.h"

#include <algorithm>
#include <cmath>

#include "breakables/damage_num_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "bodies/tuning.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

// Collider and drawn box get the same size, so what is seen is what is hit. The centre is the
// middle of the box, not its foot: a floor 1 high with its top at height 0 has its centre at -0.5.
// Only yaw is applied, which keeps the tops level; the edge rims rely on that.
GameObject& buildArenaPiece(engine::Engine& e, const ArenaPiece& piece) {
    auto scope = e.buildScope();
    auto& go = e.createObject(std::string(kindRow(piece.kind).object));
    go.setLayer(T::kArenaLayer);
    // Breakable props burst on surfaces with this tag, so only walls carry it; a prop resting on a
    // floor or ledge touches nothing tagged.
    if (piece.kind == PieceKind::Wall) go.setTag("forCrashes");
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

}  // namespace

// Cuts the top edges of floors and ledges into short segments, tests at each whether there is a
// drop beyond it, and draws one strip per unbroken run of open segments. Walls and blocks get no
// rims but do count as something standing beyond an edge, so the list has to hold the complete
// arena; a piece left out could get a closed edge marked as open.
GameObject& buildEdgeRims(engine::Engine& e, const std::vector<ArenaPiece>& arena) {
    constexpr float kStep = 0.25f, kWidth = 0.14f, kHeight = 0.03f;
    auto scope = e.buildScope();
    auto& root = e.createObject("EdgeRims");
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
        for (const auto& edge : edges) {
            // Rounding to a whole count and dividing back makes the segments fill the edge
            // exactly: a length of 1.1 gives round(4.4) = 4 segments of 0.275. The minimum of 1
            // prevents a division by zero on edges shorter than 0.125.
            int n = std::max(1, static_cast<int>(std::round(edge.length / kStep)));
            float seg = edge.length / static_cast<float>(n);
            auto open = [&](int k) {
                // The sample stands at the segment's middle, 0.15 outside the edge and level with
                // the top, so the offsets below count from the walking surface.
                Vec3 local = edge.from + edge.along * (seg * (static_cast<float>(k) + 0.5f)) + edge.out * 0.15f;
                // Beyond the edge: a wall just above the top, or anything to land on within a
                // couple of metres below it. Only a drop into the void is an edge to mark.
                for (float dy : {0.3f, -0.05f, -0.5f, -1.0f, -1.5f, -2.0f}) {
                    // Turned into world space, because the other pieces may have a different yaw.
                    Vec3 probe = p.center + turn * (local + Vec3{0, dy, 0});
                    for (std::size_t j = 0; j < arena.size(); ++j)
                        if (j != i && inside(arena[j], probe, 0.02f)) return false;
                }
                return true;
            };
            // k moves on only inside the body. With segments of 0.25 and numbers 2, 3 and 4 open,
            // end stops at 5, the strip runs from 0.5 to 1.25 and the scan resumes at 5. Segment k
            // was just found open, so end always passes it and the loop cannot stall.
            for (int k = 0; k < n;) {
                if (!open(k)) { ++k; continue; }
                int end = k;
                while (end < n && open(end)) ++end;
                float a = seg * static_cast<float>(k), b = seg * static_cast<float>(end);
                // Pulled in by half its width and lifted by half its height, the strip lies on the
                // piece with its outer side flush with the edge.
                Vec3 mid = edge.from + edge.along * ((a + b) * 0.5f) - edge.out * (kWidth * 0.5f) + Vec3{0, kHeight * 0.5f, 0};
                Vec3 size = edge.along.x != 0 ? Vec3{b - a, kHeight, kWidth} : Vec3{kWidth, kHeight, b - a};
                auto& rim = e.createObject("Rim", &root);
                rim.transform().setPositionAndRotation(p.center + turn * mid, turn);
                auto& look = rim.addComponent<engine::MeshRenderer>();
                look.size = size;
                look.color = {0.98f, 0.72f, 0.08f, 1};
                look.castShadow = false;
                k = end;
            }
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

// The manager receives the template, not a finished number, so no text object exists after this
// call.
GameObject& buildDamageNumManager(engine::Engine& e) {
    auto scope = e.buildScope();
    auto& go = e.createObject("DamageNumManager");
    auto& m = go.addComponent<breakables::DamageNumManager>();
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
