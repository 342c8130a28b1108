// An enemy's guide with its controller, a head and two free legs, no gravity: the head turn,
// the leg swings and the gait show exactly, without a ragdoll.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "enemies/enemies.h"
#include "engine/physics/physics.h"
#include "support/scene_fixture.h"

namespace testing_support {

/// 0 for the same rotation, growing with the angle between them.
inline float angle(engine::Quat a, engine::Quat b) { return 1 - std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

class EnemyControllerRig : public ::testing::Test, public SceneFixture {
protected:
    void SetUp() override {
        using namespace engine;
        e.service<Physics>().setGravity({0, 0, 0});
        std::optional<BuildScope> build(std::in_place, e);
        guide = &spawn("FixCoords");
        guide->transform().setRotation(Quat::euler(0, 90, 0));  // faces +X
        head = &spawn("Head");
        head->transform().setPosition({0, 1.6f, 0});
        auto leg = [&](const char* n, float x) {
            auto& g = spawn(n);
            g.transform().setPosition({x, 0.6f, 0});
            g.addComponent<SphereCollider>().setRadius(0.05f);
            g.addComponent<Rigidbody>().setMass(2.0f);
            return &g;
        };
        left = leg("ThighL", 5);
        right = leg("ThighR", -5);
        ctl = &guide->addComponent<enemies::EnemyController>();
        ctl->Head = head;
        ctl->FixCoords = guide;
        ctl->leftLeg = left;
        ctl->rightLeg = right;
        build.reset();
        step();
    }
    /// A leg's speed along the enemy's forward (+X): each swing adds or takes 4 m/s on 2 kg.
    float along(engine::GameObject* leg) { return dot(leg->requireComponent<engine::Rigidbody>().velocity(), engine::Vec3::right()); }

    engine::GameObject *guide = nullptr, *head = nullptr, *left = nullptr, *right = nullptr;
    enemies::EnemyController* ctl = nullptr;
};

}  // namespace testing_support
