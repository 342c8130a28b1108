// Who is who in a scrum, with the real templates: each enemy kind and the fighter in a colour and
// build of their own, the fighter's ring on the floor under its hips, and a flash where a blow
// lands, on an enemy or on the fighter.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "feedback/feedback.h"
#include "scenes/level_world.h"
#include "sounds/sounds.h"
#include "support/framework_reset.h"
#include "support/png_image.h"
#include "support/shot_dir.h"

namespace {

using engine::Vec3;
namespace T = bodies::tuning;

constexpr double kDt = 1.0 / 50.0;

scenes::LevelData flatLevel(float floorSize = 24) {
    scenes::LevelData L;
    L.name = "test";
    L.fighterHp = 5;
    L.arena.push_back({scenes::PieceKind::Floor, {0, -0.25f, 0}, {floorSize, 0.5f, floorSize}});
    L.zones.push_back({scenes::ZoneKind::Fall, {0, -8, 0}, {80, 2, 80}});
    return L;
}

scenes::EnemySpec enemyAt(Vec3 at, scenes::EnemyKind kind = scenes::EnemyKind::Standard, float hitCounter = 1000) {
    scenes::EnemySpec s;
    s.kind = kind;
    s.spawn = at;
    s.hitCounter = hitCounter;
    s.hitIndex = 30;
    return s;
}

void run(engine::Engine& e, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) e.frame(kDt);
}

const engine::MeshRenderer& chest(const scenes::Body& b) { return *b.part(T::kChest).getComponent<engine::MeshRenderer>(); }

float luma(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

class Readability : public ::testing::Test {
protected:
    void SetUp() override { testing_support::resetFrameworkStatics(); }
};

TEST_F(Readability, EachEnemyKindAndTheFighterHaveAColourAndABuildOfTheirOwn) {
    auto L = flatLevel();
    for (auto kind : {scenes::EnemyKind::Standard, scenes::EnemyKind::Heavy, scenes::EnemyKind::Jabber})
        L.enemies.push_back(enemyAt({static_cast<float>(L.enemies.size()) * 2 - 2, 0, 5}, kind));
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
    struct Look { const char* who; const engine::MeshRenderer& chest; };
    const Look looks[] = {{"fighter", chest(w.fighter.body)}, {"standard", chest(w.enemyRigs[0].body)},
                          {"heavy", chest(w.enemyRigs[1].body)}, {"jabber", chest(w.enemyRigs[2].body)}};
    for (std::size_t i = 0; i < std::size(looks); ++i)
        for (std::size_t j = i + 1; j < std::size(looks); ++j) {
            SCOPED_TRACE(std::string(looks[i].who) + " and " + looks[j].who);
            engine::Color a = looks[i].chest.color, b = looks[j].chest.color;
            float apart = std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
            // Apart in hue, and for the two the scrum used to mix up, in brightness too.
            EXPECT_GT(apart, 0.45f);
        }
    EXPECT_GT(std::abs(luma(looks[1].chest.color) - luma(looks[2].chest.color)), 0.15f) << "standard and heavy";
    EXPECT_GT(looks[2].chest.size.x, looks[1].chest.size.x * 1.25f) << "the heavy is broad";
    EXPECT_LT(looks[3].chest.size.x, looks[1].chest.size.x * 0.9f) << "the jabber slight";
    // The held model of each is drawn as the free one.
    for (auto& n : w.enemyRigs) {
        auto* held = n.grabbed->transform().find("Model")->find("Chest");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->gameObject().getComponent<engine::MeshRenderer>()->size, chest(n.body).size);
        EXPECT_EQ(held->gameObject().getComponent<engine::MeshRenderer>()->color, chest(n.body).color);
    }
}

TEST_F(Readability, TheFightersRingFollowsItsHipsOnTheFloorStandingAndLyingAndNotOverADrop) {
    auto L = flatLevel(8);
    L.enemies.push_back(enemyAt({0, 0, 0.85f}, scenes::EnemyKind::Standard, 0.6f));
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
    ASSERT_NE(w.fighter.marker, nullptr);
    engine::GameObject& ring = w.fighter.marker->gameObject();
    engine::GameObject& look = *w.fighter.marker->look;
    auto under = [&](const char* when) {
        SCOPED_TRACE(when);
        Vec3 hips = w.fighter.hips().transform().position(), at = ring.transform().position();
        EXPECT_NEAR(at.x, hips.x, 1e-3f);
        EXPECT_NEAR(at.z, hips.z, 1e-3f);
        EXPECT_NEAR(at.y, 0.02f, 0.01f) << "on the floor, whatever the hips' height";
        EXPECT_TRUE(look.activeInHierarchy());
    };
    run(e, 0.3);
    under("standing");
    int frames = 0;
    while (w.fall->Hp == 5 && frames < 200) e.frame(kDt), ++frames;
    ASSERT_EQ(w.fall->Hp, 4) << "the jab never came";
    run(e, 0.8);
    ASSERT_LT(w.fighter.hips().transform().position().y, 0.6f) << "lying";
    under("lying");
    // Carried past the floor's edge, the hips have nothing under them: no ring is drawn.
    w.fighter.hips().transform().setPosition({12, 1, 0});
    e.frame(kDt);
    EXPECT_FALSE(look.activeInHierarchy());
}

TEST_F(Readability, ALandedBlowFlashesWhereItLandedAndTheFlashIsGoneWithinHalfASecond) {
    sounds::registerClips();
    auto L = flatLevel();
    L.enemies.push_back(enemyAt({0, 0, 0.9f}));
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto& fb = e.createObject("HitFeedback").addComponent<feedback::HitFeedback>();
    fb.camera = w.camera;
    fb.fighterHealth = &w.fall->gameObject();
    run(e, 0.4);
    w.controller->Hit();
    int frames = 0;
    while (w.enemies[0]->Hp == 3 && frames < 30) e.frame(kDt), ++frames;
    ASSERT_EQ(w.enemies[0]->Hp, 2) << "the punch missed";
    engine::GameObject* flash = e.find("BlowFlash");
    ASSERT_NE(flash, nullptr);
    const Vec3 fist = w.enemies[0]->blowAt, at = flash->transform().position();
    EXPECT_LT(engine::distance(at, fist), 1e-3f) << "at the fist as it came in";
    EXPECT_LT(engine::distance(at, w.enemyRigs[0].body.part(T::kChest).transform().position()), 0.7f) << "on the body";
    auto* ball = flash->getComponent<engine::MeshRenderer>();
    const float first = ball->size.x;
    e.frame(kDt);
    EXPECT_GT(ball->size.x, first) << "it swells";
    run(e, 0.5);
    EXPECT_EQ(e.find("BlowFlash"), nullptr);
    EXPECT_EQ(e.find("BlowSparks"), nullptr);

    // An enemy's blow on the fighter flashes too, about the fighter's chest.
    w.enemyRigs[0].pursuit->hitCounter = 0;
    frames = 0;
    while (w.fall->Hp == 5 && frames < 400) e.frame(kDt), ++frames;
    ASSERT_EQ(w.fall->Hp, 4) << "the enemy never landed its blow";
    flash = e.find("BlowFlash");
    ASSERT_NE(flash, nullptr);
    EXPECT_LT(engine::distance(flash->transform().position(), w.fighter.body.part(T::kChest).transform().position()), 0.9f);
}

}  // namespace

namespace {

// Mean colour of a small square of a picture.
engine::Color meanAround(const testing_support::Png& png, engine::Vec3 at, int half = 4) {
    float r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            std::uint32_t c = png.rgb(x, y);
            r += static_cast<float>((c >> 16) & 255) / 255, g += static_cast<float>((c >> 8) & 255) / 255, b += static_cast<float>(c & 255) / 255;
            ++n;
        }
    return {r / n, g / n, b / n, 1};
}

}  // namespace

// Behind a wall (see-through while it blocks the view) or behind a body, the fighter's silhouette
// is drawn over what covers it; where nothing covers it, it is drawn as ever.
TEST_F(Readability, TheFighterShowsThroughAWallOrABodyInFrontOfIt) {
    testing_support::ShotDir shots{"silhouette"};
    for (bool wall : {true, false}) {
        SCOPED_TRACE(wall ? "behind a wall" : "behind a body");
        testing_support::resetFrameworkStatics();
        auto L = flatLevel();
        if (wall) L.arena.push_back({scenes::PieceKind::Wall, {0, 1.5f, -1.5f}, {6, 3, 0.4f}});
        engine::Engine e;
        scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
        if (!wall) {
            // A broad, solid body just behind the fighter, up to its shoulders, as a crowd stands.
            auto& body = e.createObject("Crowd");
            body.transform().setPosition({0, 0.925f, -0.6f});
            auto& look = body.addComponent<engine::MeshRenderer>();
            look.size = {1.2f, 1.85f, 0.4f};
            look.color = {0.85f, 0.35f, 0.3f, 1};
        }
        run(e, 1.0);
        Vec3 chestAt = w.camera->getComponent<engine::Camera>()->worldToScreenPoint(w.fighter.body.part(T::kChest).transform().position());
        Vec3 headAt = w.camera->getComponent<engine::Camera>()->worldToScreenPoint(w.fighter.body.part(T::kHead).transform().position());
        auto shoot = [&](const std::string& name) {
            std::string path = (shots.path / (name + (wall ? "-wall.png" : "-body.png"))).string();
            EXPECT_EQ(takeScreenshot(e, path), "") << "an offscreen GL context is needed for this test";
            testing_support::Png png;
            EXPECT_TRUE(png.load(path));
            return png;
        };
        auto looks = w.fighter.body.root->getComponentsInChildren<engine::MeshRenderer>(true);
        ASSERT_FALSE(looks.empty());
        for (auto* look : looks) ASSERT_TRUE(look->showThrough);
        testing_support::Png with = shoot("with");
        for (auto* look : looks) look->showThrough = false;
        testing_support::Png without = shoot("without");
        engine::Color a = meanAround(with, chestAt), b = meanAround(without, chestAt);
        // The silhouette is the fighter's blue, brightened: plainly blue over what covers it.
        auto blue = [](engine::Color c) { return c.b - 0.5f * (c.r + c.g); };
        EXPECT_GT(blue(a), 0.15f) << a.r << " " << a.g << " " << a.b;
        EXPECT_GT(blue(a), blue(b) + 0.15f) << "over " << b.r << " " << b.g << " " << b.b;
        if (!wall) {
            // The head, above the body, is not covered: drawn as it is without a silhouette.
            engine::Color h1 = meanAround(with, headAt, 2), h2 = meanAround(without, headAt, 2);
            EXPECT_NEAR(h1.r, h2.r, 0.02f);
            EXPECT_NEAR(h1.g, h2.g, 0.02f);
            EXPECT_NEAR(h1.b, h2.b, 0.02f);
        }
    }
}
