// The held model's pose: the hidden free form is carried so that its hips sit at the fighter's
// throw point, turned as it is, the whole body with them.
#include <gtest/gtest.h>

#include <optional>

#include "enemies/enemies.h"
#include "enemy_controller_rig.h"
#include "support/scene_fixture.h"

namespace {

using engine::Quat;
using engine::Vec3;
using testing_support::angle;

TEST(HeldCarrier, TheHiddenBodysHipsTakeTheThrowPointsPlaceAndTurnAndTheOtherPartsKeepTheirPlaceOnTheHips) {
    testing_support::SceneFixture f;
    std::optional<engine::BuildScope> build(std::in_place, f.e);
    auto& body = f.spawn("Enemy");
    body.transform().setPositionAndRotation({4, 0, 2}, Quat::euler(0, 30, 0));
    auto& hips = f.spawn("Hips", &body);
    hips.transform().setLocalPosition({0, 0.45f, 0.1f});
    hips.transform().setLocalRotation(Quat::euler(20, 0, 10));
    auto& head = f.spawn("Head", &body);
    head.transform().setLocalPosition({0, 1.6f, 0});
    auto& thrower = f.spawn("playerThrower");
    auto& carrier = f.spawn("Grabbed").addComponent<enemies::HeldCarrier>();
    carrier.freeForm = &body;
    carrier.hips = &hips;
    carrier.thrower = &thrower;
    build.reset();
    const Vec3 headOnHips = hips.transform().inverseTransformPoint(head.transform().position());
    body.setActive(false);  // held: only the held model shows
    const Vec3 at[] = {{0, 1.5f, 0.5f}, {-3, 1.2f, 7}};
    const Quat turn[] = {Quat::euler(15, -110, 40), Quat::euler(-20, 45, 5)};
    for (int i = 0; i < 2; ++i) {
        thrower.transform().setPositionAndRotation(at[i], turn[i]);
        f.step();
        EXPECT_LT(engine::distance(hips.transform().position(), at[i]), 1e-4f) << "pose " << i;
        EXPECT_LT(angle(hips.transform().rotation(), turn[i]), 1e-5f) << "pose " << i;
        EXPECT_LT(engine::distance(hips.transform().inverseTransformPoint(head.transform().position()), headOnHips), 1e-4f)
            << "the body moves whole, pose " << i;
    }
    body.setActive(true);  // thrown: it flies on its own
    const Vec3 left = body.transform().position();
    thrower.transform().setPosition({9, 9, 9});
    f.step();
    EXPECT_LT(engine::distance(body.transform().position(), left), 1e-6f);
}

}  // namespace
