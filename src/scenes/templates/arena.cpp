#include "scenes/templates/arena.h"

#include "breakables/damage_num_manager.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "scenes/templates/tuning.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
namespace T = tuning;

GameObject& buildArenaPiece(engine::Engine& e, const ArenaPiece& piece) {
    static const std::pair<const char*, const char*> names[] = {{"floor", "Floor"}, {"wall", "Wall"}, {"ledge", "Ledge"}, {"block", "Block"}};
    std::string name = "Block";
    for (auto& [kind, n] : names)
        if (piece.kind == kind) name = n;
    auto scope = e.buildScope();
    auto& go = e.createObject(name);
    go.setLayer(T::kArenaLayer);
    if (piece.kind == "wall") go.setTag("forCrashes");
    go.transform().setPositionAndRotation(piece.center, engine::Quat::euler(0, piece.yaw, 0));
    go.addComponent<engine::BoxCollider>().setSize(piece.size);
    auto& look = go.addComponent<engine::MeshRenderer>();
    look.size = piece.size;
    look.color = piece.color;
    // Everything standing throws a shadow from the sun; the floor only receives them.
    look.castShadow = piece.kind != "floor";
    // Walls and blocks between the camera and the fighter turn see-through; a floor never stands there.
    look.fadeWhenBlocking = piece.kind != "floor";
    return go;
}

GameObject& buildZone(engine::Engine& e, const ZoneSpec& zone) {
    const char* name = zone.kind == "fall" ? "FallTrigger" : zone.kind == "finish" ? "WinTrigger" : "TutorTrigger";
    auto scope = e.buildScope();
    auto& go = e.createObject(name);
    go.setLayer(T::kZones);
    go.transform().setPosition(zone.center);
    auto& box = go.addComponent<engine::BoxCollider>();
    box.setSize(zone.size);
    box.setTrigger(true);
    if (zone.kind == "finish") {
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
    go.transform().lookAt(target.transform().position());
    return go;
}

}  // namespace scenes
