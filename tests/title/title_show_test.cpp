// The title's backdrop in motion: the camera's circle and the tosses, in order and on time,
// drawn from the backdrop's own numbers so that the title never changes a level's run.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/physics/physics.h"
#include "support/scene_fixture.h"
#include "title/title_show.h"

namespace {

using engine::Vec3;

constexpr double kDt = 1.0 / 50.0;

struct ShowRig : testing_support::SceneFixture {
    engine::GameObject* cam;
    std::vector<engine::Rigidbody*> bodies;
    title::TitleShow* show;

    ShowRig() {
        // Without gravity a body's upward speed does not fall between tosses, which tossed() and
        // the final speed check rely on.
        e.service<engine::Physics>().setGravity({0, 0, 0});
        // Lasts until the constructor returns, so the camera and all three hips are set while the
        // scope is still open.
        std::optional<engine::BuildScope> build(std::in_place, e);
        cam = &spawn("Main Camera");
        show = &spawn("TitleShow").addComponent<title::TitleShow>();
        show->camera = cam;
        for (int i = 0; i < 3; ++i) {
            auto& h = spawn("Hips");
            // Spaced 3 apart, at x = -3, 0 and 3.
            h.transform().setPosition({static_cast<float>(i) * 3 - 3, 1, 0});
            h.addComponent<engine::SphereCollider>();
            auto& rb = h.addComponent<engine::Rigidbody>();
            rb.setMass(10);
            // Same order as show->hips, so the index tossed() returns is also the body's place in
            // the turn.
            bodies.push_back(&rb);
            show->hips.emplace_back(&h);
        }
    }
    /// Index of the body tossed this frame (its upward speed jumped), -1 for none.
    int tossed() {
        std::vector<float> was;
        for (auto* rb : bodies) was.push_back(rb->velocity().y);
        // Each call advances the show by one frame, so callers must not step as well.
        step(1, kDt);
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->velocity().y - was[i] > 4.0f) return static_cast<int>(i);
        return -1;
    }
};

TEST(TitleShow, TheCameraCirclesAtItsRadiusAndHeightLookingAtTheArena) {
    ShowRig r;
    r.step(100, kDt);  // 2 s at 8 degrees a second
    // The circle starts at z = -12 and turns towards +x: 16 degrees gives about (3.31, 6, -11.54).
    // One frame moves the camera about 0.034, within the 0.05 allowed.
    const float a = 16 * engine::kDeg2Rad;
    Vec3 at = r.cam->transform().position();
    EXPECT_NEAR(at.x, std::sin(a) * 12, 0.05f);
    EXPECT_NEAR(at.y, 6, 1e-4f);
    EXPECT_NEAR(at.z, -std::cos(a) * 12, 0.05f);
    Vec3 look = (Vec3{0, 2.2f, 0} - at).normalized();
    // Allows about 0.8 degrees off the line to the point 2.2 above the origin.
    EXPECT_GT(dot(r.cam->transform().forward(), look), 0.9999f);
}

TEST(TitleShow, ItTossesTheBodiesInTurnEveryTossIntervalAndUp) {
    ShowRig r;
    std::vector<std::pair<int, int>> tosses;  // frame, body
    for (int f = 0; f < 250; ++f)
        if (int b = r.tossed(); b >= 0) tosses.emplace_back(f, b);
    // Stops before tosses[0] is read from an empty list, and ensures that the turn has reached
    // each body once.
    ASSERT_GE(tosses.size(), 3u);
    // The frame number is taken before its step is counted: a toss on the 15th step, at 0.3 s, is
    // frame 14, or 0.28 s, hence the tolerance of one frame.
    EXPECT_NEAR(tosses[0].first * kDt, 0.3, kDt + 1e-6) << "the first soon after the title shows";
    for (std::size_t i = 0; i < tosses.size(); ++i) {
        EXPECT_EQ(tosses[i].second, static_cast<int>(i % 3)) << "in turn";
        if (i) {
            EXPECT_NEAR((tosses[i].first - tosses[i - 1].first) * kDt, 1.4, kDt + 1e-6);
        }
    }
    for (auto* rb : r.bodies) EXPECT_GT(rb->velocity().y, 5.5f - 1e-3f) << "every impulse lifts (at least 55 N·s on 10 kg)";
}

TEST(TitleShow, TheBackdropDrawsNothingFromTheGamesRandomSource) {
    ShowRig r;
    r.step(250, kDt);  // three tosses
    // The same default seed as the rig's engine. A single draw by the show would leave that
    // engine's next value one further along the sequence.
    engine::Random fresh(engine::EngineOptions{}.seed);
    EXPECT_EQ(r.e.random().value(), fresh.value());
}

}  // namespace
