/*
 * Floats damage numbers over struck bodies. CreatDamageNum copies the template under the manager,
 * writes the text, turns the first child to the main camera and starts Ani, which then owns the
 * copy's movement and its end. Each number has its own routine and timer, so several can run at
 * once.
 */
#include "feedback/damage_num_manager.h"

#include <cstdio>

#include "engine/core/single_instance.h"
#include "engine/render/render.h"

namespace feedback {

void DamageNumManager::reflect(engine::TypeBuilder<DamageNumManager>& t) {
    t.field("DamagePrefab", &DamageNumManager::DamagePrefab);
    t.field("AniSpeed", &DamageNumManager::AniSpeed);
}

void DamageNumManager::awake() {
    engine::claimSingleInstance(*this, instance);
}

std::string DamageNumManager::format(float damage) {
    char buf[32];
    // Trailing zeros are dropped and large values turn to an exponent: 2.5 gives "2.5", 12345678
    // gives "1.234568E+07".
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(damage));
    return buf;
}

namespace {
// Depth first, the object itself before its children; null when the whole tree holds no text.
engine::TextMesh* firstTextMesh(engine::GameObject& go) {
    if (auto* t = go.getComponent<engine::TextMesh>()) return t;
    for (auto* k : go.transform().children())
        if (auto* t = firstTextMesh(k->gameObject())) return t;
    return nullptr;
}
}  // namespace

void DamageNumManager::CreatDamageNum(float damage, engine::Ref<engine::GameObject> follow, float time) {
    auto& e = engine();
    // The copy is made inactive, like its template, and shown once it is dressed.
    engine::GameObject* made = nullptr;
    {
        auto scope = e.buildScope();
        made = &e.instantiate(*DamagePrefab, follow->transform().position(), engine::Quat::identity(), &transform());
        made->setActive(false);
    }
    engine::GameObject& copy = *made;
    if (auto* text = firstTextMesh(copy)) text->text = format(damage);
    if (copy.transform().childCount() > 0)
        if (auto* cam = engine::Camera::main(e))
            copy.transform().child(0).lookAt(cam->transform().position());
    copy.setActive(true);
    // AniSpeed is passed by value: changing it later affects new numbers, not those already
    // climbing.
    startRoutine(Ani(&copy, follow, time, AniSpeed));
}

engine::Routine DamageNumManager::Ani(engine::Ref<engine::GameObject> copy, engine::Ref<engine::GameObject> follow, float time,
                                      float speed) {
    float timer = 0;
    // Written as a negation so that a NaN time ends here too, along with zero and negative ones.
    if (!(timer < time)) {
        // Never seen: gone before anything draws it.
        if (copy) engine().destroyImmediate(*copy);
        co_return;
    }
    co_await engine::nextFrame();
    for (;;) {
        // A body that is gone (level left, enemy destroyed) takes its number with it.
        if (!copy) co_return;
        if (!follow) {
            engine().destroy(*copy);
            co_return;
        }
        // The root is put back on the body each frame while the climb adds up in the child's local
        // position, so following never undoes the climb. At speed 1 the child is 0.5 units up
        // after half a second.
        copy->transform().setPosition(follow->transform().position());
        // The parameter `time` hides the component's clock, hence the qualified call.
        timer += Component::time().deltaTime;
        if (copy->transform().childCount() > 0) {
            auto& child = copy->transform().child(0);
            child.setLocalPosition(child.localPosition() + engine::Vec3{0, 1, 0} * (speed * Component::time().deltaTime));
        }
        if (timer < time) {
            co_await engine::nextFrame();
        } else {
            engine().destroy(*copy);
            co_return;
        }
    }
}

}  // namespace feedback
