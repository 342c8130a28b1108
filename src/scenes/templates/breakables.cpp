/*
 * Builds the glass panes and loose props of a level, together with the templates of what they
 * break into. Templates only hold a build function, so their pieces come into being when the
 * template is run, while buildPane and buildProp create their object at once. The breakable parts
 * are handed over by wiring: a pane's script keeps two templates it is given, and a breakable prop
 * gets a template made for its own size. Shards and prop debris go through one shared helper, so
 * they follow the same layer and physics set-up.
 */
#include "scenes/templates/breakables.h"

#include <cmath>

#include "breakables/breakables.h"
#include "enemies/picked_item.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "bodies/tuning.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

namespace {

// Shared by the pane and its shards, so the glass keeps its tint when it breaks.
const engine::Color kGlass{0.7f, 0.85f, 1.0f, 0.35f};

std::shared_ptr<engine::Template> makeTemplate(std::string name, std::function<GameObject&(engine::Engine&)> build) {
    auto t = std::make_shared<engine::Template>();
    t->name = std::move(name);
    t->build = std::move(build);
    return t;
}

// Pieces of one break overlap where they start, and applyLayerRules turns off debris against
// debris, so they are not pushed apart by each other. On another layer they would collide at once.
// The transparent flag also decides the glass look and the shadow.
GameObject& piece(engine::Engine& e, const char* name, GameObject* parent, Vec3 at, Vec3 size, float mass, engine::Color color,
                  bool transparent) {
    auto& go = e.createObject(name, parent);
    go.setLayer(T::kDebris);
    go.transform().setLocalPosition(at);
    go.addComponent<engine::BoxCollider>().setSize(size);
    go.addComponent<engine::Rigidbody>().setMass(mass);
    auto& look = go.addComponent<engine::MeshRenderer>();
    look.size = size;
    look.color = color;
    look.transparent = transparent;
    look.glass = transparent;
    look.castShadow = !transparent;
    go.addComponent<breakables::Debris>();
    return go;
}

// Corners of a box, or of an eight-sided prism standing on Y.
std::vector<Vec3> hull(PropKind kind, Vec3 size) {
    std::vector<Vec3> pts;
    if (kind == PropKind::Barrel) {
        for (int i = 0; i < 8; ++i) {
            // Width and depth are measured corner to corner: step 1 lies at 45 degrees, about
            // 0.354 of the size along x and z. Each step adds its bottom point before its top one,
            // the order prismMesh indexes by.
            float a = static_cast<float>(i) * engine::kPi / 4;
            for (float y : {-0.5f, 0.5f}) pts.push_back({0.5f * size.x * engine::pmath::cos(a), y * size.y, 0.5f * size.z * engine::pmath::sin(a)});
        }
    } else {
        // The three bits of i pick the sides: 5 is binary 101, so +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            pts.push_back({(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y, (i & 4 ? 0.5f : -0.5f) * size.z});
    }
    return pts;
}

// Needs the sixteen points hull makes for a barrel; the eight corners of a box would be indexed
// past their end.
engine::MeshPtr prismMesh(const std::vector<Vec3>& pts) {
    auto m = std::make_shared<engine::Mesh>();
    m->vertices = pts;  // ring i: bottom 2i, top 2i + 1
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The modulo closes the ring: side 7 joins points 14 and 15 to 0 and 1.
        std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = 2 * ((i + 1) % 8), t1 = b1 + 1;
        m->indices.insert(m->indices.end(), {b0, t0, b1, b1, t0, t1});
    }
    // Each cap is a fan of six triangles from its first point. The top runs in the opposite order
    // to the bottom, so both face outwards like the sides.
    for (std::uint32_t i = 1; i + 1 < 8; ++i) {
        m->indices.insert(m->indices.end(), {0, 2 * i, 2 * (i + 1)});
        m->indices.insert(m->indices.end(), {1, 2 * (i + 1) + 1, 2 * i + 1});
    }
    return m;
}

// The broken version of a prop: one piece carries the rest, so all go with it.
engine::TemplatePtr brokenTemplate(Vec3 size) {
    // The size is captured by value, since the template may be built long after the caller's spec
    // is gone.
    return makeTemplate("broken prop", [size](engine::Engine& e) -> GameObject& {
        Vec3 s = size * 0.45f;
        auto& root = piece(e, "Piece0", nullptr, {}, s, T::kPropDebrisMass, {0.6f, 0.42f, 0.25f, 1}, false);
        root.setName("broken prop");
        // The root counts as the first piece, so the loop starts at 1. For a prop 1 wide on each
        // axis, piece 1 sits at (0.25, -0.15, -0.25) with edges of 0.36, against 0.45 for the
        // root.
        for (int i = 1; i < T::kPropDebrisPieces; ++i) {
            Vec3 at{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.3f : -0.3f) * size.y, (i & 4 ? 0.5f : -0.5f) * size.z};
            piece(e, "Piece", &root, at * 0.5f, s * 0.8f, T::kPropDebrisMass, {0.6f, 0.42f, 0.25f, 1}, false);
        }
        return root;
    });
}

}  // namespace

engine::TemplatePtr fixSizeTemplate() {
    return makeTemplate("FixSize", [](engine::Engine& e) -> GameObject& { return e.createObject("FixSize"); });
}

engine::TemplatePtr crashedGlassTemplate() {
    return makeTemplate("crashed glass", [](engine::Engine& e) -> GameObject& {
        auto& root = e.createObject("crashed glass");
        root.addComponent<breakables::CrashedGlass>();
        // Model space: x across the pane, z up it, y through it, all at 1 / 0.09.
        const float unit = 1.0f / T::kShatterScale;
        const float w = unit / T::kShardColumns, h = unit / T::kShardRows;
        for (int c = 0; c < T::kShardColumns; ++c)
            for (int r = 0; r < T::kShardRows; ++r) {
                // Cell centres, symmetric about the middle: with four columns they would lie at
                // -3/8, -1/8, 1/8 and 3/8 of the unit. Shards fill 0.9 of their cell, leaving thin
                // gaps.
                Vec3 at{-unit / 2 + w * (c + 0.5f), 0, -unit / 2 + h * (r + 0.5f)};
                piece(e, "Shard", &root, at, {w * 0.9f, unit, h * 0.9f}, T::kShardMass, kGlass, true);
            }
        return root;
    });
}

GameObject& buildPane(engine::Engine& e, const PaneSpec& spec, engine::TemplatePtr crashed, engine::TemplatePtr holder) {
    const bool quarter = spec.kind == PaneKind::Glass90;
    auto scope = e.buildScope();
    auto& pane = e.createObject(std::string(kindRow(spec.kind).object));
    pane.setLayer(T::kPanes);
    pane.transform().setPositionAndRotation(spec.position, engine::Quat::euler(0, quarter ? 90.0f : 0.0f, 0));
    pane.transform().setLocalScale(T::kPaneScale);
    auto& sensor = pane.addComponent<engine::BoxCollider>();
    // The size is in the pane's own space, so kPaneScale multiplies it as well.
    sensor.setSize({1, 1, T::kPaneTrigger});
    sensor.setTrigger(true);
    auto& look = pane.addComponent<engine::MeshRenderer>();
    look.color = kGlass;
    look.transparent = true;
    look.glass = true;
    look.castShadow = false;
    breakables::SpawnGlass& glass =
        quarter ? static_cast<breakables::SpawnGlass&>(pane.addComponent<breakables::SpawnGlass90>()) : pane.addComponent<breakables::SpawnGlass>();
    glass.crashedGlass = std::move(crashed);
    glass.fixSize = std::move(holder);
    // The pane's own box is a trigger and stops nothing, and its layer ignores the fighter's body.
    // This child on the arena layer is what blocks.
    auto& solid = e.createObject("Solid", &pane);
    solid.setLayer(T::kArenaLayer);
    solid.addComponent<engine::BoxCollider>();
    return pane;
}

GameObject& buildProp(engine::Engine& e, const PropSpec& spec, const PropLinks& links) {
    const bool breaks = spec.kind == PropKind::Breakable;
    auto scope = e.buildScope();
    auto& go = e.createObject(std::string(kindRow(spec.kind).object));
    go.setLayer(T::kProps);
    go.transform().setPositionAndRotation(spec.position, engine::Quat::euler(0, spec.yaw, 0));
    auto& body = go.addComponent<engine::Rigidbody>();
    body.setMass(spec.mass);
    body.setDrag(0.1f);
    body.setAngularDrag(0.2f);
    auto pts = hull(spec.kind, spec.size);
    // The barrel's drawn mesh is made from these same points, so what is seen and what collides
    // agree.
    go.addComponent<engine::MeshCollider>().setVertices(pts);
    auto& look = go.addComponent<engine::MeshRenderer>();
    if (spec.kind == PropKind::Barrel) {
        look.shape = engine::ShapeKind::ConvexMesh;
        look.mesh = prismMesh(pts);
        look.color = {0.45f, 0.3f, 0.18f, 1};
    } else {
        look.size = spec.size;
        look.color = breaks ? engine::Color{0.9f, 0.75f, 0.4f, 1} : engine::Color{0.62f, 0.45f, 0.26f, 1};
    }
    auto& item = go.addComponent<enemies::PickedItem>();
    item.leftHand = links.leftHand;
    item.rightHand = links.rightHand;
    item.playerController = links.controller;
    item.Grabbed = links.thrown;
    item.Player = links.player;
    if (breaks) {
        go.addComponent<breakables::CrashGrabbed>().crashedObject = brokenTemplate(spec.size);
        // A touch volume around the prop: solid contacts with walls send no trigger events.
        auto& touch = e.createObject("Touch", &go);
        touch.setLayer(T::kProps);
        auto& box = touch.addComponent<engine::BoxCollider>();
        // Reaches 7.5 percent of the size past each face: 0.075 for a prop 1 wide.
        box.setSize(spec.size * 1.15f);
        box.setTrigger(true);
    }
    return go;
}

}  // namespace scenes
