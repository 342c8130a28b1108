// Render, without a GPU: camera rays and projection, the frame packet's batches, the UI
// overlay's runs, particles, 3D text and the follow camera.
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/internal/gl_backend.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

class RenderFixture : public testing_support::SceneFixture {
public:
    Camera& camera(const std::string& name, Vec3 pos, Vec3 lookAt, const char* tag = "MainCamera") {
        auto& go = spawn(name);
        go.setTag(tag);
        go.transform().setPosition(pos);
        go.transform().lookAt(lookAt);
        return go.addComponent<Camera>();
    }
    MeshRenderer& shape(ShapeKind k, Vec3 pos, bool glass = false) {
        auto& go = spawn("Shape");
        go.transform().setPosition(pos);
        auto& m = go.addComponent<MeshRenderer>();
        m.shape = k;
        m.transparent = glass;
        return m;
    }
    Render& render() { return e.service<Render>(); }
};

void near(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct RayCase {
    Vec2 point;  // reference frame
};

class CameraRays : public ::testing::TestWithParam<RayCase> {};

TEST_P(CameraRays, ScreenPointsAndRaysAgree) {
    RenderFixture f;
    auto& cam = f.camera("Cam", {1, 5, -10}, {0, 0, 0});
    ScreenRay r = cam.screenPointToRay(GetParam().point);
    EXPECT_NEAR(r.direction.length(), 1, 1e-5);
    Vec3 back = cam.worldToScreenPoint(r.at(12));
    EXPECT_NEAR(back.x, GetParam().point.x, 0.05);
    EXPECT_NEAR(back.y, GetParam().point.y, 0.05);
    EXPECT_GT(back.z, 0);
    // The GPU's projection puts the same point at the same place.
    Mat4 vp = cam.projectionMatrix(1280.0f / 720.0f) * cam.viewMatrix();
    Vec3 ndc = vp.transformPoint(r.at(12));
    EXPECT_NEAR((ndc.x + 1) * 640, GetParam().point.x, 0.05);
    EXPECT_NEAR((1 - ndc.y) * 360, GetParam().point.y, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Points, CameraRays,
                         ::testing::Values(RayCase{{640, 360}}, RayCase{{0, 0}}, RayCase{{1280, 720}}, RayCase{{100, 600}},
                                           RayCase{{1200, 50}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SceneSize, ALargeScreenDrawsTheSceneAtTheCappedPixelsInItsShapeTheUiAtItsOwn) {
    RenderFixture f;
    f.camera("Cam", {0, 6, -8}, {0, 0, 0});
    const struct {
        int w, h, cap;
        int sceneW, sceneH;
    } cases[] = {
        {1280, 720, 1280 * 720, 1280, 720},  // at the cap: its own size
        {960, 540, 1280 * 720, 960, 540},
        {2400, 1080, 1280 * 720, 1431, 644},  // a phone's 20:9, a third of the pixels
        {2560, 1440, 1280 * 720, 1280, 720},
        {2400, 1080, 0, 2400, 1080},  // no cap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " cap " + std::to_string(c.cap));
        f.render().sceneMaxPixels = c.cap;
        FramePacket p = f.render().gather(c.w, c.h);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.sceneWidth, c.sceneW);
        EXPECT_EQ(p.sceneHeight, c.sceneH);
    }
}

// A level is framed for 16:9: a narrower screen sees as far to the sides (more above and
// below), a wider one as far up and down (more at the sides).
TEST(Cameras, ScreensNarrowerThanSixteenByNineKeepTheSides) {
    RenderFixture f;
    auto& cam = f.camera("Cam", {0, 0, 0}, {0, 0, 1});
    Vec3 edge{4, 2, 10};  // camera space: right and up of the centre
    auto clip = [&](float aspect) { return (cam.projectionMatrix(aspect) * cam.viewMatrix()).transformPoint(edge); };
    Vec3 wide = clip(16.0f / 9.0f);
    for (float aspect : {4.0f / 3.0f, 3.0f / 2.0f, 9.0f / 16.0f}) EXPECT_NEAR(clip(aspect).x, wide.x, 1e-4) << aspect;
    EXPECT_LT(std::abs(clip(4.0f / 3.0f).y), std::abs(wide.y));
    for (float aspect : {19.5f / 9.0f, 21.0f / 9.0f}) EXPECT_NEAR(clip(aspect).y, wide.y, 1e-4) << aspect;
    EXPECT_NEAR(cam.tanHalfFov(16.0f / 9.0f), std::tan(30 * kDeg2Rad), 1e-6);
}

TEST(Cameras, CentreRayLooksForwardAndMainPrefersTheTag) {
    RenderFixture f;
    auto& side = f.camera("Side", {0, 0, 0}, {1, 0, 0}, "Untagged");
    side.depth = 2;
    auto& main = f.camera("Main", {0, 2, -5}, {0, 2, 0});
    auto& off = f.camera("Off", {0, 0, 0}, {0, 0, 1});
    off.setEnabled(false);
    EXPECT_EQ(Camera::main(f.e), &main);
    auto all = Camera::allCameras(f.e);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &main);
    EXPECT_EQ(all[1], &side);
    near(main.screenPointToRay({640, 360}).direction, {0, 0, 1});
    // The top of the screen looks up by half the field of view.
    Vec3 up = main.screenPointToRay({640, 0}).direction;
    EXPECT_NEAR(std::atan2(up.y, up.z) * kRad2Deg, 30, 1e-3);
    main.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(f.e), &side);
}

TEST(Matrices, InverseUndoes) {
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 3, 4});
    Mat4 i = m * m.inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(i(r, c), r == c ? 1 : 0, 1e-5);
}

TEST(Packet, InstancesAreBatchedByShapeAndGlassComesLast) {
    RenderFixture f;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    f.shape(ShapeKind::Box, {0, 0.5f, 0}, true);
    for (int i = 0; i < 5; ++i) f.shape(ShapeKind::Box, {float(i), 0.5f, 0});
    for (int i = 0; i < 3; ++i) f.shape(ShapeKind::Sphere, {float(i), 2, 0});
    f.shape(ShapeKind::Capsule, {0, 1, 0}).size = {0.5f, 2, 0.5f};
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh->indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    for (int i = 0; i < 2; ++i) f.shape(ShapeKind::ConvexMesh, {0, 0, float(i)}).mesh = mesh;
    f.shape(ShapeKind::ConvexMesh, {0, 0, 0});  // no mesh: nothing to draw
    f.shape(ShapeKind::Box, {0, 9, 0}).setEnabled(false);
    f.shape(ShapeKind::Box, {0, 9, 0}).gameObject().setActive(false);

    FramePacket p = f.render().gather(1280, 720);
    ASSERT_TRUE(p.hasCamera);
    std::vector<std::tuple<int, bool, std::size_t>> got;
    for (auto& b : p.batches) got.emplace_back(b.mesh, b.transparent, b.instances.size());
    EXPECT_EQ(got, (std::vector<std::tuple<int, bool, std::size_t>>{{0, false, 5}, {1, false, 3}, {2, false, 1}, {3, false, 2}, {0, true, 1}}));
    EXPECT_EQ(p.meshes.size(), 1u);
    // The capsule keeps round ends: uniform scale by its diameter, the rest in the stretch.
    const Instance& cap = p.batches[2].instances[0];
    EXPECT_NEAR(cap.model(0, 0), 0.5f, 1e-5);
    EXPECT_NEAR(cap.extra, (2 - 0.5f) * 0.5f / 0.5f, 1e-5);
    // Solid things are drawn into the sun's shadow map; glass is not.
    for (auto& b : p.batches) EXPECT_EQ(b.castShadow, !b.transparent) << "mesh " << b.mesh;
}

TEST(Packet, RoundShapesAreCutForTheirSizeOnScreenAndInTheShadowMap) {
    // The finer a cut, the smaller its outline error; each is kept while its error stays under the tolerance.
    for (std::size_t i = 1; i < kRoundDetails.size(); ++i) EXPECT_GT(kRoundDetails[i].outlineError(), kRoundDetails[i - 1].outlineError());
    int last = static_cast<int>(kRoundDetails.size()) - 1;
    EXPECT_EQ(roundDetailFor(200, 0.5f), 0);
    EXPECT_EQ(roundDetailFor(1, 0.5f), last);
    EXPECT_EQ(roundDetailFor(5, 0), 0);
    for (float r = 1; r < 40; r += 0.5f) EXPECT_LE(roundDetailFor(r + 0.5f, 0.5f), roundDetailFor(r, 0.5f)) << r;
    for (float r : {2.0f, 6.0f, 12.0f})  // beyond these the finest cut is all there is
        EXPECT_LE(r * kRoundDetails[static_cast<std::size_t>(roundDetailFor(r, 0.5f))].outlineError(), 0.5f) << r;

    RenderFixture f;
    f.camera("Cam", {0, 6, -8}, {0, 0, 0});  // the follow camera's distance
    struct Case {
        const char* what;
        ShapeKind shape;
        Vec3 pos, size;
    };
    const Case cases[] = {
        {"a head at the game's distance", ShapeKind::Sphere, {0, 1.6f, 0}, {0.22f, 0.22f, 0.22f}},
        {"a forearm", ShapeKind::Capsule, {0.3f, 1, 0}, {0.09f, 0.32f, 0.09f}},
        {"a big ball", ShapeKind::Sphere, {2, 1, 0}, {1.6f, 1.6f, 1.6f}},
        {"a head in front of the lens", ShapeKind::Sphere, {0, 5.7f, -7.6f}, {0.22f, 0.22f, 0.22f}},
        {"a pebble far along the view", ShapeKind::Sphere, {0, -30, 40}, {0.1f, 0.1f, 0.1f}},
    };
    std::vector<MeshRenderer*> made;
    for (auto& c : cases) {
        made.push_back(&f.shape(c.shape, c.pos));
        made.back()->size = c.size;
    }
    auto details = [&](int w, int h) {
        std::vector<std::pair<int, int>> out(std::size(cases), {-1, -1});
        FramePacket p = f.render().gather(w, h);
        for (auto& b : p.batches)
            for (auto& in : b.instances)
                for (std::size_t i = 0; i < std::size(cases); ++i)
                    if (std::abs(in.model(0, 3) - cases[i].pos.x) < 1e-4f && std::abs(in.model(2, 3) - cases[i].pos.z) < 1e-4f &&
                        std::abs(in.model(1, 3) - cases[i].pos.y) < 1e-4f)
                        out[i] = {b.detail, b.shadowDetail};
        return out;
    };
    auto small = details(1280, 720);
    auto capped = details(2400, 1080);
    f.render().sceneMaxPixels = 0;  // the scene drawn at the screen's own size
    auto big = details(2400, 1080);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(capped[i], small[i]) << "a scene capped at 1280x720's pixels is cut as at 1280x720";
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_GE(small[i].first, 0);
        EXPECT_LE(big[i].first, small[i].first) << "a bigger screen never cuts coarser";
        EXPECT_EQ(big[i].second, small[i].second) << "the shadow map does not change with the screen";
    }
    EXPECT_GE(small[0].first, 1);
    EXPECT_EQ(small[1].first, last);
    EXPECT_EQ(small[2].first, 0);
    EXPECT_EQ(small[3].first, 0);
    EXPECT_EQ(small[4].first, last);
    EXPECT_GE(small[0].second, 2) << "a head is a few texels in the shadow map";
    EXPECT_LE(small[2].second, 1);
}

TEST(Packet, ThingsOutOfViewOnlyCastAndThingsOutOfBothAreLeftOut) {
    RenderFixture f;
    f.camera("Cam", {0, 6, -8}, {0, 0, 0});
    f.spawn("Sun").addComponent<Light>().transform().setEulerAngles({50, 30, 0});
    struct Case {
        const char* what;
        Vec3 pos;
        bool onScreen, casts;
    };
    const Case cases[] = {
        {"in view", {0, 0.5f, 0}, true, true},
        {"just behind the camera, its shadow in view", {0, 3, -9.5f}, false, true},
        {"far off to the side", {200, 0.5f, 0}, false, false},
        {"in view beyond the shadow map", {0, -30, 40}, true, false},
        {"its edge in view", {9.2f, 0.5f, 0}, true, true},
    };
    for (auto& c : cases) f.shape(ShapeKind::Box, c.pos).size = {1.5f, 1, 1.5f};
    FramePacket p = f.render().gather(1280, 720);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        int found = 0;
        for (auto& b : p.batches)
            for (auto& in : b.instances)
                if (std::abs(in.model(0, 3) - c.pos.x) < 1e-4f && std::abs(in.model(2, 3) - c.pos.z) < 1e-4f) {
                    ++found;
                    EXPECT_EQ(b.onScreen, c.onScreen);
                    EXPECT_EQ(b.castShadow, c.casts);
                }
        EXPECT_EQ(found, c.onScreen || c.casts ? 1 : 0);
    }
}

TEST(Packet, ThingsThatCastNoShadowAndGlassStayOutOfTheShadowMap) {
    RenderFixture f;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    f.shape(ShapeKind::Sphere, {0, 0.5f, 0});
    f.shape(ShapeKind::Sphere, {3, 4, 0});
    f.shape(ShapeKind::Sphere, {9, 1, 0}).castShadow = false;
    f.shape(ShapeKind::Sphere, {6, 1, 0}, true);
    FramePacket p = f.render().gather(1280, 720);
    std::size_t casting = 0, notCasting = 0;
    for (auto& b : p.batches) (b.castShadow ? casting : notCasting) += b.instances.size();
    EXPECT_EQ(casting, 2u);
    EXPECT_EQ(notCasting, 2u);
}

TEST(Packet, TheSunsShadowMapCoversWhereTheCameraLooks) {
    RenderFixture f;
    f.camera("Cam", {20, 6, -8}, {20, 0, 0});
    f.spawn("Sun").addComponent<Light>();
    f.shape(ShapeKind::Sphere, {20, 1, 0});
    f.shape(ShapeKind::Box, {20, -0.5f, 0}).castShadow = false;  // the floor
    FramePacket p = f.render().gather(1280, 720);
    EXPECT_TRUE(p.sunShadows);
    // What the camera looks at lands inside the shadow map; far off it does not.
    Vec3 in = p.lightViewProjection.transformPoint({20, 0, 0});
    EXPECT_LT(std::max(std::abs(in.x), std::abs(in.y)), 0.5f);
    EXPECT_GT(in.z, -1);
    EXPECT_LT(in.z, 1);
    Vec3 out = p.lightViewProjection.transformPoint({-20, 0, 0});
    EXPECT_GT(std::max(std::abs(out.x), std::abs(out.y)), 1);
    // The floor is drawn but throws no shadow: it has a batch of its own.
    int casters = 0, others = 0;
    for (auto& b : p.batches) (b.castShadow ? casters : others) += static_cast<int>(b.instances.size());
    EXPECT_EQ(casters, 1);
    EXPECT_EQ(others, 1);
}

TEST(Packet, UiRunsBreakOnlyForPicturesAndOutlinesAddFourCopies) {
    RenderFixture f;
    auto& canvas = f.spawn("Canvas");
    canvas.addComponent<Canvas>();
    auto add = [&](const char* name) -> GameObject& {
        auto& go = f.spawn(name, &canvas);
        go.addComponent<RectTransform>().sizeDelta = {300, 80};
        return go;
    };
    add("Panel").addComponent<Image>();
    auto& label = add("Label");
    label.addComponent<Text>().text = "血量";
    label.addComponent<Outline>();
    add("Picture").addComponent<Image>().sprite = Sprite::solid("promo", 4, 4, {1, 0, 0, 1});
    add("Plain").addComponent<Image>();
    FramePacket p = f.render().gather(1280, 720);
    EXPECT_FALSE(p.hasCamera);  // no camera: the overlay alone
    // Panel + 2 glyphs × (4 outline + 1) in one run, the picture in its own, then the plain
    // rectangle joins the picture's run (it needs no texture).
    ASSERT_EQ(p.uiBatches.size(), 2u);
    EXPECT_EQ(p.uiBatches[0].count, 6 * (1 + 2 * 5));
    EXPECT_EQ(p.uiBatches[1].count, 6 * 2);
    EXPECT_NE(p.uiBatches[1].sprite, nullptr);
    EXPECT_EQ(f.render().stats().uiQuads, 1 + 10 + 2);
}

TEST(Particles, BurstFliesFadesAndEnds) {
    RenderFixture f;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    auto& go = f.spawn("Hit");
    go.transform().setPosition({0, 1, 0});
    auto& b = go.addComponent<ParticleBurst>();  // plays when enabled
    EXPECT_EQ(b.alive(), 24);
    f.e.advance(0.4, 0.02);
    FramePacket p = f.render().gather(1280, 720);
    ASSERT_EQ(p.particles.size(), 24u);
    for (auto& in : p.particles) {
        EXPECT_LT(in.color.a, 0.6f);
        EXPECT_GT(in.color.a, 0.3f);
    }
    float spread = 0;
    for (auto& part : b.particles()) spread = std::max(spread, distance(part.pos, {0, 1, 0}));
    EXPECT_GT(spread, 0.3f);
    f.e.advance(0.5, 0.02);
    EXPECT_EQ(b.alive(), 0);
    b.play();
    EXPECT_EQ(b.alive(), 24);
}

TEST(Text3d, FacesTheCameraAtItsPosition) {
    RenderFixture f;
    auto& cam = f.camera("Cam", {0, 2, -10}, {0, 2, 0});
    auto& go = f.spawn("Damage");
    go.transform().setPosition({0, 2, 0});
    go.transform().setEulerAngles({0, 90, 0});  // its own turn does not matter
    auto& tm = go.addComponent<TextMesh>();
    tm.text = "12";
    FramePacket p = f.render().gather(1280, 720);
    ASSERT_EQ(p.text3d.size(), 12u);
    float minX = 1e9f, maxX = -1e9f;
    for (auto& v : p.text3d) {
        EXPECT_NEAR(v.z, 0, 1e-4);  // in the plane facing the camera
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_NEAR((minX + maxX) / 2, 0, 0.15);  // centred on the object
    EXPECT_LT(p.text3d[0].x, p.text3d[6].x);  // "1" left of "2" as the camera sees it
    EXPECT_GT(cam.worldToScreenPoint({p.text3d[6].x, 2, 0}).x, cam.worldToScreenPoint({p.text3d[0].x, 2, 0}).x);
}

TEST(FollowCameras, KeepsOffsetAndNeverFlips) {
    RenderFixture f;
    auto& target = f.spawn("Fighter");
    auto& cam = f.camera("Cam", {0, 0, 0}, {0, 0, 1});
    auto& fc = cam.gameObject().addComponent<FollowCamera>();
    fc.target = &target;
    fc.snap();
    near(cam.transform().position(), {0, 6, -8});
    // Walk the fighter around; the view keeps its heading (never turns over the top).
    for (int i = 0; i < 120; ++i) {
        target.transform().setPosition({std::sin(i * 0.1f) * 5, 0, std::cos(i * 0.1f) * 5});
        f.e.frame(1.0 / 60);
        Vec3 fwd = cam.transform().forward();
        EXPECT_GT(fwd.z, 0.5f);
        EXPECT_GT(cam.transform().up().y, 0.5f);
    }
    f.e.advance(2, 1.0 / 60);
    near(cam.transform().position(), target.transform().position() + fc.offset, 0.01f);
}

TEST(NullRenderer, DrawsNothingAndCannotCapture) {
    RenderFixture f;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    f.shape(ShapeKind::Box, {0, 0, 0});
    f.e.frame(1.0 / 60);
    EXPECT_EQ(f.render().stats().drawCalls, 0);
    EXPECT_NE(f.render().screenshot("/tmp/never.png").find("no renderer"), std::string::npos);
}

}  // namespace

namespace {

// Screenshot files: no NUL trickery, and never written through a link planted at the temp name.
TEST(Screenshots, PathsWithANulOrALinkedTempFileDoNotWriteElsewhere) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("rb-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const unsigned char px[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    { std::ofstream(dir / "victim") << "keep"; }

    std::string nul = (dir / "victim").string() + std::string(1, '\0') + ".png";
    EXPECT_NE(engine::writePng(nul, 2, 2, px).find("NUL"), std::string::npos);
    EXPECT_EQ(read(dir / "victim"), "keep");

    const fs::path staging = dir / ("shot.png." + std::to_string(::getpid()) + ".tmp");  // this process's
    fs::create_symlink(dir / "victim", staging);
    EXPECT_EQ(engine::writePng((dir / "shot.png").string(), 2, 2, px), "");
    EXPECT_EQ(read(dir / "victim"), "keep");
    EXPECT_EQ(read(dir / "shot.png").substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
    fs::remove_all(dir);
}

}  // namespace

namespace {
// Walks its object along +x at a constant speed, one physics step at a time, as the fighter's
// guide and every simulated body move.
class StepWalker : public Component {
public:
    static constexpr std::string_view typeName = "StepWalker";
    static void reflect(TypeBuilder<StepWalker>&) {}
    float speed = 3;
    void fixedUpdate() override { transform().setPosition(transform().position() + Vec3{speed * Time::fixedDeltaTime, 0, 0}); }
};

float drawnX(Render& r) {
    FramePacket p = r.gather(1280, 720);
    return p.batches.at(0).instances.at(0).model.m[12];
}

// Spread (max − min) of the per-frame step against its mean, over `frames` frames at `fps`.
float displacementSpread(bool interpolate, double fps, int frames) {
    RenderFixture f;
    f.render().interpolate = interpolate;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    auto& body = f.shape(ShapeKind::Capsule, {0, 1, 0});
    body.gameObject().addComponent<StepWalker>();
    float last = 0;
    for (int i = 0; i < 10; ++i) {  // past the first steps
        f.e.frame(1 / fps);
        last = drawnX(f.render());
    }
    float lo = 1e9f, hi = 0, sum = 0;
    for (int i = 0; i < frames; ++i) {
        f.e.frame(1 / fps);
        float x = drawnX(f.render());
        float d = x - last;
        last = x;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        sum += d;
    }
    float mean = sum / frames;
    return mean > 0 ? (hi - lo) / mean : 1e9f;
}
}  // namespace

TEST(SmoothMotion, ABodyWalkingSteadilyMovesTheSameDistanceEveryFrame) {
    // Physics steps at 50 Hz; drawn at 60, 75 and 144 Hz a stepped body judders, an interpolated one glides.
    for (double fps : {60.0, 75.0, 144.0}) {
        SCOPED_TRACE(fps);
        EXPECT_LT(displacementSpread(true, fps, 240), 0.10f);
        EXPECT_GT(displacementSpread(false, fps, 240), 0.9f);
    }
}

TEST(SmoothMotion, TeleportsAndPausedMovesShowAtOnce) {
    RenderFixture f;
    f.camera("Cam", {0, 5, -10}, {0, 0, 0});
    auto& body = f.shape(ShapeKind::Box, {0, 0, 0});
    for (int i = 0; i < 5; ++i) {
        f.e.frame(1.0 / 60);
        f.render().gather(1280, 720);
    }
    // A respawn metres away is not swept across the arena.
    body.transform().setPosition({20, 0, 0});
    f.e.frame(1.0 / 60);
    f.e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(drawnX(f.render()), 20);
    // Moved while the game is paused: drawn where it is.
    f.e.setTimeScale(0);
    body.transform().setPosition({-3, 0, 0});
    f.e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(drawnX(f.render()), -3);
}

TEST(FollowCameras, FramesTheNearestThreatAndSeesThroughBlockingWalls) {
    RenderFixture f;
    auto& target = f.spawn("Fighter");
    auto& cam = f.camera("Cam", {0, 0, 0}, {0, 0, 1});
    auto& fc = cam.gameObject().addComponent<FollowCamera>();
    fc.target = &target;
    fc.keepInSight = {&target};
    std::optional<Vec3> threat;
    fc.nearbyProbe = [&threat](Vec3) { return threat; };
    fc.snap();
    f.e.advance(1, 1.0 / 60);
    EXPECT_NEAR(fc.focusPoint().x, 0, 1e-3);
    // An enemy 3 m to the right: the view's centre leans its way, the heading stays.
    threat = Vec3{3, 0, 0};
    f.e.advance(2, 1.0 / 60);
    EXPECT_GT(fc.focusPoint().x, 0.5f);
    EXPECT_LT(fc.focusPoint().x, 1.5f);
    EXPECT_GT(cam.transform().forward().z, 0.5f);
    // Far away, it is not framed.
    threat = Vec3{30, 0, 0};
    f.e.advance(2, 1.0 / 60);
    EXPECT_NEAR(fc.focusPoint().x, 0, 0.01f);

    // A wall between the camera and the fighter turns see-through; moved away, solid again.
    auto& wall = f.shape(ShapeKind::Box, {0, 1, -4});
    wall.size = {6, 3, 0.5f};
    wall.fadeWhenBlocking = true;
    auto glassBatches = [&] {
        int n = 0;
        for (auto& b : f.render().gather(1280, 720).batches) n += b.transparent ? static_cast<int>(b.instances.size()) : 0;
        return n;
    };
    for (int i = 0; i < 10; ++i) {
        f.e.frame(1.0 / 60);
        glassBatches();
    }
    EXPECT_EQ(glassBatches(), 1);
    EXPECT_GT(wall.seeThrough, 0.9f);
    wall.transform().setPosition({0, 1, 10});
    for (int i = 0; i < 30; ++i) {
        f.e.frame(1.0 / 60);
        glassBatches();
    }
    EXPECT_EQ(glassBatches(), 0);
    // One picture after frames that drew nothing (a headless screenshot): already see-through.
    wall.transform().setPosition({0, 1, -4});
    for (int i = 0; i < 30; ++i) f.e.frame(1.0 / 60);
    glassBatches();
    EXPECT_GT(wall.seeThrough, 0.9f);
}
