/*
 * Spawns and plays the flash of a blow. spawnBlowFlash builds two separate objects, a ball driven
 * by BlowFlash and a burst of sparks, and returns the ball's. From then on update swells and fades
 * the ball on unscaled time and destroys its object at the end, so the caller has nothing to clean
 * up.
 */
#include "feedback/blow_flash.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render.h"

namespace feedback {

using engine::Vec3;

void BlowFlash::reflect(engine::TypeBuilder<BlowFlash>& t) {
    t.field("from", &BlowFlash::from);
    t.field("to", &BlowFlash::to);
    t.field("seconds", &BlowFlash::seconds);
    t.field("color", &BlowFlash::color);
}

void BlowFlash::update() {
    elapsed += time().unscaledDeltaTime;
    float k = std::min(1.0f, elapsed / seconds);
    if (auto* m = gameObject().getComponent<engine::MeshRenderer>()) {
        // The square root makes the ball grow fast, then settle, while alpha falls evenly: at k =
        // 0.25 half the growth is done and three quarters of the alpha is left.
        m->size = Vec3::one() * (from + (to - from) * std::sqrt(k));
        m->color = {color.r, color.g, color.b, color.a * (1 - k)};
    }
    if (k >= 1) engine().destroy(gameObject());
}

engine::GameObject& spawnBlowFlash(engine::Engine& e, Vec3 at, engine::Color color, float size) {
    auto& go = e.createObject("BlowFlash");
    go.transform().setPosition(at);
    auto& ball = go.addComponent<engine::MeshRenderer>();
    ball.shape = engine::ShapeKind::Sphere;
    ball.transparent = true;
    ball.castShadow = false;
    auto& flash = go.addComponent<BlowFlash>();
    flash.color = color;
    flash.from = 0.25f * size;
    flash.to = 0.9f * size;
    // Size and colour are set here too, so the ball is right even if drawn before its first
    // update.
    ball.size = Vec3::one() * flash.from;
    ball.color = color;
    auto& sparks = e.createObject("BlowSparks");
    sparks.transform().setPosition(at);
    auto& burst = sparks.addComponent<engine::ParticleBurst>();
    burst.count = 16;
    burst.speed = 4.5f;
    burst.lifetime = 0.3f;
    burst.size = 0.06f * size;
    burst.gravity = 4;
    burst.color = {color.r, color.g, color.b, 1};
    e.destroy(sparks, 0.4f);  // game time: its pieces live 0.3 s
    return go;
}

}  // namespace feedback
