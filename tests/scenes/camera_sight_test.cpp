// The follow camera in the shipped levels: walking along every wall and block, the fighter's
// head and hips stay in sight (walls between turn see-through).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "scenes/level_world.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"

namespace {

using engine::Vec3;
namespace T = bodies::tuning;

// Levels are numbered from 1, so 1 gives data/levels/level1.json under the source folder.
std::filesystem::path levelFile(int n) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data" / "levels" / ("level" + std::to_string(n) + ".json");
}

// Counts frames, not blocked lines: a frame with both head and hips covered adds one to hidden, so
// hidden never exceeds frames.
struct Sight {
    int frames = 0, hidden = 0;
};

// Turns the point into the box's own axes by undoing its yaw, then compares it with the half
// sizes. A point exactly on a face is outside: with a width of 4, an x of 1.9 from the center is
// in and 2.0 is not.
bool inside(const scenes::ArenaPiece& p, Vec3 at) {
    Vec3 l = engine::Quat::euler(0, p.yaw, 0).conjugate() * (at - p.center);
    return std::abs(l.x) < p.size.x * 0.5f && std::abs(l.y) < p.size.y * 0.5f && std::abs(l.z) < p.size.z * 0.5f;
}

// Walks the fighter's guide along both faces of every wall, block and ledge of a level, 0.6 m
// off the face, at walking speed, and counts the frames in which solid arena geometry stands
// between the drawn camera and the fighter's head or hips.
Sight walkTheWalls(int level, bool fading) {
    auto load = scenes::loadLevel(levelFile(level));
    EXPECT_TRUE(load.level) << load.error;
    if (!load.level) return {};
    scenes::LevelData L = *load.level;
    L.enemies.clear();  // the walk, not the fight
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto& render = e.service<engine::Render>();
    auto& physics = e.service<engine::Physics>();
    std::vector<engine::MeshRenderer*> solids;
    for (auto* piece : w.arena) {
        auto* r = piece->getComponent<engine::MeshRenderer>();
        // With fading off the walls stay solid, which gives the figure to compare against.
        if (!fading) r->fadeWhenBlocking = false;
        solids.push_back(r);
    }
    // Enough health that no knock taken on the long walk can end the fight and disturb the camera.
    w.fall->Hp = 1000000;
    // Steps 1/50 s and takes the camera from the packet gathered for drawing, so sight is judged
    // from where the picture is really taken.
    auto frame = [&] {
        e.frame(1.0 / 50);
        engine::FramePacket p = render.gather(1280, 720);
        return p.cameraPosition;
    };
    for (int i = 0; i < 50; ++i) frame();
    auto floorTop = [&](Vec3 at) -> std::optional<float> {
        // Looks from 3 m above the point to 3 m below it, on the arena layer alone, so the
        // fighter's own body is not mistaken for floor.
        auto hit = physics.raycast({at + Vec3{0, 3, 0}, {0, -1, 0}}, 6, 1u << T::kArenaLayer);
        if (!hit) return std::nullopt;
        return hit->point.y;
    };
    auto top0 = floorTop(w.guide->transform().position());
    // The guide's resting height above the floor, kept along the whole walk so that steps and
    // ledges raise it by their own height.
    float lift = top0 ? w.guide->transform().position().y - *top0 : 0.5f;

    Sight s;
    for (const auto& piece : L.arena) {
        if (piece.kind == scenes::PieceKind::Floor) continue;
        engine::Quat q = engine::Quat::euler(0, piece.yaw, 0);
        // The walk follows the longer side. A wall 4 m long and 0.5 m thick gives half = 2.6 and
        // off = 0.85, so it starts and ends 0.6 m beyond the corners.
        bool alongX = piece.size.x >= piece.size.z;
        Vec3 along = q * (alongX ? Vec3{1, 0, 0} : Vec3{0, 0, 1});
        Vec3 across = q * (alongX ? Vec3{0, 0, 1} : Vec3{1, 0, 0});
        float half = (alongX ? piece.size.x : piece.size.z) * 0.5f + 0.6f;
        float off = (alongX ? piece.size.z : piece.size.x) * 0.5f + 0.6f;
        for (float side : {-1.0f, 1.0f}) {
            bool settled = false;
            // One step is the distance walked in one frame of 1/50 s, so the camera has to follow
            // at real walking speed.
            for (float t = -half; t <= half; t += T::kWalkSpeed / 50) {
                Vec3 at = piece.center + along * t + across * (off * side);
                auto top = floorTop({at.x, piece.center.y, at.z});
                if (!top) continue;
                at.y = *top + 0.5f;
                bool blocked = false;
                // Tested half a metre above the floor, so that a spot taken up by a neighbouring
                // piece is skipped: the fighter could not stand there.
                for (const auto& other : L.arena) blocked = blocked || inside(other, at);
                if (blocked) continue;
                w.guide->transform().setPosition({at.x, *top + lift, at.z});
                if (!settled) {  // to the next wall: the whole body moves there, then stands a moment
                    Vec3 delta = Vec3{at.x, *top + lift, at.z} - w.guide->transform().position();
                    w.guide->transform().setPosition(w.guide->transform().position() + delta);
                    for (int i = 0; i < T::kPartCount; ++i) {
                        auto& part = w.fighter.body.part(i);
                        part.transform().setPosition(part.transform().position() + delta);
                        if (auto* rb = part.getComponent<engine::Rigidbody>()) rb->setVelocity({});
                    }
                    // These 40 frames, 0.8 s, are not counted, so the jump from one face to the
                    // next is not held against the camera.
                    for (int i = 0; i < 40; ++i) frame();
                    settled = true;
                }
                Vec3 cam = frame();
                bool hidden = false;
                // A wall blocks the view only while it is less than half see-through; one solid
                // box across either line is enough to hide the fighter in this frame.
                for (Vec3 target : {w.fighter.head().transform().position(), w.fighter.hips().transform().position()})
                    for (auto* r : solids)
                        if (r->seeThrough < 0.5f &&
                            engine::Render::segmentHitsBox(cam, target, r->transform().position(), r->transform().rotation(),
                                                           r->size, 0))
                            hidden = true;
                ++s.frames;
                s.hidden += hidden;
            }
        }
    }
    return s;
}

TEST(CameraSight, HeadAndHipsStayInSightAlongEveryWallOfEveryLevel) {
    int frames = 0, hidden = 0, hiddenSolid = 0;
    // Only the number of files is used and the names are built from it, so the levels have to be
    // numbered without gaps.
    const int levels = static_cast<int>(scenes::findLevelFiles(levelFile(1).parent_path()).files.size());
    ASSERT_GT(levels, 0);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE(level);
        Sight s = walkTheWalls(level, true);
        // The solid walk is measured and printed for comparison; no limit is set on it.
        Sight solid = walkTheWalls(level, false);
        std::printf("level %d: %d frames, hidden %d with see-through walls, %d with solid walls\n", level, s.frames, s.hidden,
                    solid.hidden);
        // Without a minimum, a walk that found no place to stand would pass with 0 hidden of 0
        // frames.
        EXPECT_GT(s.frames, 200);
        // One frame in a hundred, rounded down: 250 frames allow 2 hidden ones.
        EXPECT_LE(s.hidden, s.frames / 100);
        frames += s.frames;
        hidden += s.hidden;
        hiddenSolid += solid.hidden;
    }
    std::printf("all levels: %d frames, in sight %.2f %% (solid walls: %.2f %%)\n", frames, 100.0 * (frames - hidden) / frames,
                100.0 * (frames - hiddenSolid) / frames);
}

}  // namespace
