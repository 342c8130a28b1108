#include "title/title_show.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"

namespace title {

using engine::GameObject;
using engine::Vec3;

void TitleShow::reflect(engine::TypeBuilder<TitleShow>& t) {
    t.field("radius", &TitleShow::radius).field("height", &TitleShow::height).field("turnSpeed", &TitleShow::turnSpeed);
}

float TitleShow::rnd() {
    // Its own numbers: the backdrop must not consume the game's random source.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (seed & 0xFFFFFF) / float(0xFFFFFF);
}

void TitleShow::update() {
    float dt = time().deltaTime;
    if (GameObject* cam = camera.get()) {
        angle += turnSpeed * dt;
        float a = angle * engine::kDeg2Rad;
        cam->transform().setPosition({engine::pmath::sin(a) * radius, height, -engine::pmath::cos(a) * radius});
        cam->transform().lookAt({0, 2.2f, 0});
    }
    untilToss -= dt;
    if (untilToss > 0 || hips.empty()) return;
    untilToss = tossEvery;
    GameObject* h = hips[next++ % hips.size()].get();
    if (!h) return;
    auto* rb = h->getComponent<engine::Rigidbody>();
    if (!rb) return;
    // Up and towards some spot of the floor: bodies fly, tumble and spread over the arena.
    Vec3 at = h->transform().position();
    Vec3 goal{rnd() * 10 - 5, 0, rnd() * 10 - 5};
    Vec3 way = goal - at;
    way.y = 0;
    float reach = std::min(way.length(), 6.0f);
    rb->addForce(way.normalized() * (8 * reach) + Vec3{0, 55 + 25 * rnd(), 0}, engine::ForceMode::Impulse);
}

}  // namespace title
