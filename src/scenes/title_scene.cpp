/*
 * Builds the title backdrop in one pass: layer rules, floor and walls, light, camera, a glass pane
 * and four ragdolls. The camera and each ragdoll's hips are handed to the TitleShow component,
 * which is the link between this static set-up and the motion.
 */
#include "scenes/title_scene.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "scenes/templates/arena.h"
#include "scenes/templates/body.h"
#include "scenes/templates/breakables.h"
#include "bodies/tuning.h"
#include "title/title_show.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

void buildTitleArena(engine::Engine& e) {
    auto scope = e.buildScope();
    applyLayerRules(e.service<engine::Physics>());
    const engine::Color wallColour{0.62f, 0.58f, 0.7f, 1};
    // The floor is 0.5 thick and centred at -0.25, so its top is at y = 0. Walls centred at 7.25
    // have their inner faces at 7, flush with its edge. The side towards negative z stays open for
    // the camera at z = -9.
    buildArenaPiece(e, {PieceKind::Floor, {0, -0.25f, 0}, {14, 0.5f, 14}, 0, {0.5f, 0.52f, 0.58f, 1}});
    buildArenaPiece(e, {PieceKind::Wall, {0, 1, 7.25f}, {14.5f, 2, 0.5f}, 0, wallColour});
    buildArenaPiece(e, {PieceKind::Wall, {-7.25f, 1, 0}, {0.5f, 2, 14}, 0, wallColour});
    buildArenaPiece(e, {PieceKind::Wall, {7.25f, 1, 0}, {0.5f, 2, 14}, 0, wallColour});
    buildArenaPiece(e, {PieceKind::Block, {3.5f, 0.5f, 3}, {1.4f, 1, 1.4f}, 0, {0.42f, 0.5f, 0.62f, 1}});
    buildLight(e);

    auto& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 5.5f, -9});
    cam.transform().lookAt({0, 0.8f, 0});
    cam.addComponent<engine::Camera>();

    // Glass on a stand for the light to catch.
    auto& pane = e.createObject("TitleGlass");
    pane.transform().setPosition({-3.5f, 1.1f, 3.5f});
    auto& look = pane.addComponent<engine::MeshRenderer>();
    look.size = {1.8f, 2.2f, 0.06f};
    look.color = {0.7f, 0.85f, 1.0f, 0.35f};
    look.transparent = true;
    look.glass = true;
    look.castShadow = false;

    auto& show = e.createObject("TitleShow").addComponent<title::TitleShow>();
    show.camera = &cam;
    const engine::Color colours[] = {{0.25f, 0.45f, 0.85f, 1}, {0.8f, 0.22f, 0.2f, 1}, {0.8f, 0.22f, 0.2f, 1}, {0.85f, 0.5f, 0.15f, 1}};
    const Vec3 spots[] = {{-2, 0, -1}, {2, 0, 0}, {0, 0, 2.5f}, {-1, 0, 4.5f}};
    // The count must match both arrays. The yaws come out as 0, 90, 180 and 270.
    for (int i = 0; i < 4; ++i) {
        auto& root = e.createObject("TitleRagdoll");
        Body b = buildBody(e, root, spots[i], i * 90.0f, T::kEnemyBody, colours[i]);
        show.hips.emplace_back(&b.part(T::kHips));
    }
}

}  // namespace scenes
