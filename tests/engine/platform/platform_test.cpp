// Platform: key and stick mapping, and screenshots of a small scene through the offscreen
// GL context (no display needed): lit primitives, a row of buttons and a panel of CJK text.
#include "engine/platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/shot_dir.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include "support/png_image.h"

using namespace engine;

namespace {

// One row serves both key tables below: in the keyboard table scancode holds an SDL scancode, in
// the pad table it holds an SDL controller button. The two number ranges overlap, so a row means
// nothing without knowing which table it sits in.
struct KeyCase {
    int scancode;
    Key key;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, ScancodesMapToTheGameKeys) { EXPECT_EQ(keyFromScancode(GetParam().scancode), GetParam().key); }

// Keys the game has no use for must come out as Key::None, which the Caps Lock row pins down. Rows
// are named by index (case0, case1 and so on), so inserting one in the middle renames the cases
// after it; add new rows at the end if test filters name them.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTable,
                         ::testing::Values(KeyCase{SDL_SCANCODE_F, Key::F}, KeyCase{SDL_SCANCODE_R, Key::R},
                                           KeyCase{SDL_SCANCODE_SPACE, Key::Space}, KeyCase{SDL_SCANCODE_T, Key::T},
                                           KeyCase{SDL_SCANCODE_W, Key::W}, KeyCase{SDL_SCANCODE_L, Key::L},
                                           KeyCase{SDL_SCANCODE_P, Key::P}, KeyCase{SDL_SCANCODE_A, Key::A},
                                           KeyCase{SDL_SCANCODE_Z, Key::Z}, KeyCase{SDL_SCANCODE_0, Key::Digit0},
                                           KeyCase{SDL_SCANCODE_9, Key::Digit9}, KeyCase{SDL_SCANCODE_LEFT, Key::Left},
                                           KeyCase{SDL_SCANCODE_DOWN, Key::Down}, KeyCase{SDL_SCANCODE_ESCAPE, Key::Escape},
                                           KeyCase{SDL_SCANCODE_F12, Key::F12}, KeyCase{SDL_SCANCODE_CAPSLOCK, Key::None},
                                           KeyCase{SDL_SCANCODE_AC_BACK, Key::Back}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class PadTable : public ::testing::TestWithParam<KeyCase> {};

// Runs the same lookup check as the keyboard, but through keyFromPadButton; Y stands for a button
// without a game key and must give Key::None.
TEST_P(PadTable, PadButtonsPressTheGameKeys) { EXPECT_EQ(keyFromPadButton(GetParam().scancode), GetParam().key); }

INSTANTIATE_TEST_SUITE_P(Pad, PadTable,
                         ::testing::Values(KeyCase{SDL_CONTROLLER_BUTTON_X, Key::F}, KeyCase{SDL_CONTROLLER_BUTTON_B, Key::R},
                                           KeyCase{SDL_CONTROLLER_BUTTON_A, Key::Space},
                                           KeyCase{SDL_CONTROLLER_BUTTON_START, Key::Back},  // the phone's back
                                           KeyCase{SDL_CONTROLLER_BUTTON_Y, Key::None}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Raw SDL axis values, from -32768 to 32767 with y growing downwards, and the steering expected
// from them, where y grows forwards. The sign of y therefore flips between the two.
struct StickCase {
    int x, y;
    Vec2 expect;
};

class StickTable : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickTable, StickSteersWithADeadZone) {
    Vec2 v = stickToSteer(GetParam().x, GetParam().y);
    EXPECT_NEAR(v.x, GetParam().expect.x, 1e-3);
    EXPECT_NEAR(v.y, GetParam().expect.y, 1e-3);
    // The negative end of an axis is one step longer than the positive end: -32768 / 32767 is
    // 1.00003, already over this limit, so full left needs the clamp as much as the corners do.
    EXPECT_LE(v.length(), 1.0f + 1e-5f);
}

// The last row shows that the range is stretched again past the dead zone instead of jumping at
// its edge: 16384 is half way, and (0.5 - 0.2) / (1 - 0.2) = 0.375 fits a dead zone of 0.2. The
// row (4000, -4000) has length 0.17, which lies below it.
INSTANTIATE_TEST_SUITE_P(Sticks, StickTable,
                         ::testing::Values(StickCase{0, 0, {0, 0}}, StickCase{4000, -4000, {0, 0}},  // inside the dead zone
                                           StickCase{0, -32768, {0, 1}},                            // pushed up steers forward
                                           StickCase{32767, 0, {1, 0}}, StickCase{-32768, 0, {-1, 0}},
                                           StickCase{32767, 32767, {0.7071f, -0.7071f}},  // corners are clamped to length 1
                                           StickCase{16384, 0, {0.375f, 0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- the loop and its events (offscreen window) ----

class Loop : public ::testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so the tests may use platform
    // without checking it again; err explains what failed to open.
    void SetUp() override {
        WindowOptions o;
        o.offscreen = true;
        std::string err;
        platform = Platform::open(e, o, &err);
        ASSERT_NE(platform, nullptr) << err;
    }
    // Only queues the event: the engine learns of it when the next run or pumpEvents drains SDL's
    // queue. The event is zeroed and just the scancode is filled in, so a platform that read the
    // key symbol instead would see no key here.
    static void key(SDL_Scancode sc, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.scancode = sc;
        SDL_PushEvent(&ev);
    }
    // Coordinates are window pixels, unlike the finger events further down, which carry fractions
    // of the window.
    static void mouse(int x, int y, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        SDL_PushEvent(&ev);
    }
    // The engine is declared before the platform that was opened on it, so the platform is
    // destroyed first, while its engine still exists. Keep this order.
    Engine e;
    std::unique_ptr<Platform> platform;
};

TEST_F(Loop, KeysArrowsAndMouseReachTheInput) {
    key(SDL_SCANCODE_F, true);
    key(SDL_SCANCODE_LEFT, true);
    key(SDL_SCANCODE_UP, true);
    // run returns the number of frames it drew, so this also proves that queued key events do not
    // end the loop.
    EXPECT_EQ(platform->run(1), 1);
    EXPECT_TRUE(e.input().getKeyDown(Key::F));
    // Left and up are held together, giving -1 in x and +1 in y. After left is released below, up
    // is still held and the result is (0, 1), which shows that keys are tracked as held state and
    // not per event.
    EXPECT_EQ(e.input().steering(SteerSource::Keyboard), (Vec2{-1, 1}));
    key(SDL_SCANCODE_F, false);
    key(SDL_SCANCODE_LEFT, false);
    mouse(640, 360, true);
    platform->run(1);
    EXPECT_TRUE(e.input().getKeyUp(Key::F));
    EXPECT_EQ(e.input().steering(SteerSource::Keyboard), (Vec2{0, 1}));
    ASSERT_NE(e.input().touch(kMouseFinger), nullptr) << "the mouse is a finger";
    EXPECT_EQ(e.input().touch(kMouseFinger)->phase, TouchPhase::Began);
    EXPECT_EQ(e.input().touch(kMouseFinger)->position, (Vec2{640, 360}));
    mouse(640, 360, false);
    platform->run(1);
    // The finger stays listed during the frame in which it ends, so game code gets one frame to
    // see TouchPhase::Ended. The assertion comes first because the next line dereferences the
    // pointer.
    ASSERT_NE(e.input().touch(kMouseFinger), nullptr);
    EXPECT_EQ(e.input().touch(kMouseFinger)->phase, TouchPhase::Ended);
}

// A touch screen's fingers: any 64-bit ids, several at once, each with its down, moves and up.
TEST_F(Loop, FingersOfATouchScreenReachTheInputWithTheirOwnIds) {
    // SDL gives finger positions as fractions from 0 to 1 of the window, so the platform has to
    // scale them by the window's size before the input sees them.
    auto finger = [](Uint32 type, long long id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        SDL_PushEvent(&ev);
    };
    // This id does not fit in 32 bits, and the other is negative. The input's own finger ids are
    // plain ints, so the platform must map SDL's ids to small ones and not just cut them down.
    finger(SDL_FINGERDOWN, 0x7fff00001234LL, 0.1f, 0.8f);
    finger(SDL_FINGERDOWN, -5, 0.9f, 0.8f);
    platform->run(1);
    ASSERT_EQ(e.input().touchCount(), 2);
    // Relies on touchesBegan listing fingers in the order they went down: the first is the
    // stick's, the second the punch's.
    int stick = e.input().touchesBegan()[0].fingerId, punch = e.input().touchesBegan()[1].fingerId;
    EXPECT_NE(stick, punch);
    // In the 1280x720 window 0.1 * 1280 = 128 and 0.8 * 720 = 576; after the move 0.15 * 1280 =
    // 192 and 0.75 * 720 = 540.
    EXPECT_EQ(e.input().touch(stick)->position, (Vec2{128, 576}));
    finger(SDL_FINGERMOTION, 0x7fff00001234LL, 0.15f, 0.75f);
    finger(SDL_FINGERUP, -5, 0.9f, 0.8f);
    finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);  // never went down: ignored
    platform->run(1);
    EXPECT_EQ(e.input().touch(stick)->phase, TouchPhase::Moved);
    EXPECT_EQ(e.input().touch(stick)->position, (Vec2{192, 540}));
    EXPECT_EQ(e.input().touch(punch)->phase, TouchPhase::Ended);
    // Two entries: the stick, still down, and the punch, which ended in this frame but is listed
    // until the next. Finger 99 must not have added a third.
    EXPECT_EQ(e.input().touches().size(), 2u);
    finger(SDL_FINGERUP, 0x7fff00001234LL, 0.15f, 0.75f);
    // Two frames are needed: the first reports the finger as ended, and the second drops it from
    // the list.
    platform->run(1);
    platform->run(1);
    EXPECT_TRUE(e.input().touches().empty());
}

// On a phone the back button must reach the game as a key rather than finish the activity.
TEST_F(Loop, TheBackButtonIsTrappedAndComesAsTheBackAction) {
    // Opening the platform must have set this hint. EXPECT_STREQ accepts a null pointer, so a hint
    // that was never set gives a failed check and not a crash.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON), "1");
    // The Android back key and the desktop's Escape must both arrive as the same action. Each pass
    // releases its key before the next one starts, so the second press is judged by itself.
    for (SDL_Scancode sc : {SDL_SCANCODE_AC_BACK, SDL_SCANCODE_ESCAPE}) {
        SCOPED_TRACE(sc);
        key(sc, true);
        platform->run(1);
        EXPECT_TRUE(e.input().backDown());
        key(sc, false);
        platform->run(1);
        EXPECT_FALSE(e.input().backDown());
    }
}

// The caller's own reason to stop (a stop signal, a recording lost) is asked before each frame.
TEST_F(Loop, TheLoopEndsWhenItsCallerSaysSo) {
    int asked = 0;
    // The callback answers true on calls 1, 2 and 3 and false on the fourth, so three frames are
    // drawn for four questions. Asking after the frame instead of before it would draw a fourth.
    EXPECT_EQ(platform->run(100, [&] { return ++asked <= 3; }), 3);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(e.time().frameCount, 3);
}

TEST_F(Loop, ClosingTheWindowEndsTheLoop) {
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
    // The quit event is already queued when the loop starts, so it must be seen before the first
    // frame: no frames out of 100. pumpEvents then still answers false, so a caller that asks
    // again after the loop is also told to stop.
    EXPECT_EQ(platform->run(100), 0);
    EXPECT_FALSE(platform->pumpEvents());
}

// ---- screenshots ----

using testing_support::Png;

// Sum of the channel differences, from 0 to 3, with alpha left out. Pure red against pure green
// gives 2; the limit of 0.05 used below allows about 13 steps of 255, shared by the three
// channels.
float diff(Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Holds an engine and a scene but opens no platform. A test that needs a certain kind of context
// opens its own platform before taking the screenshot; the others leave the context to
// takeScreenshot.
class Screenshot : public ::testing::Test {
protected:
    /// The small scene: a lit floor, box, sphere and capsule, three buttons and a text panel.
    void build() {
        auto& camGo = e.createObject("Main Camera");
        camGo.setTag("MainCamera");
        camGo.addComponent<Camera>().backgroundColor = background;
        camGo.transform().setPosition({0, 4, -8});
        camGo.transform().lookAt({0, 0.5f, 0});
        auto& sun = e.createObject("Sun");
        sun.addComponent<Light>();
        sun.transform().setEulerAngles({50, 30, 0});
        // Returns the renderer so that the caller can change one flag on the shape it has just
        // made, as the floor and the glass do.
        auto prim = [&](const char* name, ShapeKind k, Vec3 pos, Vec3 size, Color c) -> MeshRenderer& {
            auto& go = e.createObject(name);
            auto& m = go.addComponent<MeshRenderer>();
            m.shape = k;
            m.size = size;
            m.color = c;
            go.transform().setPosition(pos);
            return m;
        };
        // The floor is 0.1 thick and centred at -0.05, which puts its top at exactly y = 0, where
        // the crate (centre 0.5, height 1) and the capsule (centre 1, height 2) stand.
        prim("Floor", ShapeKind::Box, {0, -0.05f, 0}, {12, 0.1f, 12}, {0.35f, 0.5f, 0.35f, 1}).castShadow = false;
        prim("Crate", ShapeKind::Box, {-2.5f, 0.5f, 0}, {1, 1, 1}, {0.85f, 0.2f, 0.2f, 1});
        prim("Ball", ShapeKind::Sphere, {0, 1, 0}, {1.6f, 1.6f, 1.6f}, {0.2f, 0.4f, 0.9f, 1});
        prim("Body", ShapeKind::Capsule, {2.5f, 1, 0}, {0.8f, 2, 0.8f}, {0.95f, 0.75f, 0.2f, 1});
        // The pane hangs at z = -2, between the camera at z = -8 and the ball, so the picture also
        // takes in blending of glass over solid shapes.
        auto& glass = prim("Glass", ShapeKind::Box, {0, 1, -2}, {3, 2, 0.05f}, {0.7f, 0.85f, 1, 0.3f});
        glass.transparent = true;

        auto& canvasGo = e.createObject("Canvas");
        canvasGo.addComponent<Canvas>();
        const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        for (int i = 0; i < 3; ++i) {
            auto& b = e.createObject("Button" + std::to_string(i), &canvasGo);
            auto& rt = b.addComponent<RectTransform>();
            rt.setAnchor({0.5f, 0});
            rt.pivot = {0.5f, 0};
            // The centres lie at -300, 0 and 300 and each button is 225 wide, which leaves 75
            // between neighbours. The probes 4 pixels outside a button therefore never land on the
            // next one.
            rt.anchoredPosition = {-300.0f + 300.0f * i, 40};
            rt.sizeDelta = {225, 75};
            b.addComponent<Image>().color = colours[i];
            b.addComponent<Button>();
            // The pointers kept by build belong to the engine's objects and are not owned here;
            // they are good only as long as those objects live.
            buttons.push_back(&rt);
        }
        auto& panel = e.createObject("TipPanel", &canvasGo);
        auto& prt = panel.addComponent<RectTransform>();
        prt.anchoredPosition = {0, 180};
        prt.sizeDelta = {600, 120};
        panel.addComponent<Image>().color = {1, 1, 1, 1};
        auto& label = e.createObject("Text", &panel);
        label.addComponent<RectTransform>().stretch();
        auto& t = label.addComponent<Text>();
        t.text = "观看视频回满血量";
        t.fontSize = 45;
        t.color = {0, 0, 0, 1};
        t.alignment = TextAnchor::MiddleCenter;
        panelRect = &prt;
        textObj = &t;
    }

    Engine e;
    testing_support::ShotDir shots{"shot"};
    // Refers into shots, so shots has to stay declared above it.
    const std::filesystem::path& dir = shots.path;
    std::vector<RectTransform*> buttons;
    RectTransform* panelRect = nullptr;
    Text* textObj = nullptr;
    // Both the camera's clear colour and the colour the tests compare against to decide that
    // something was drawn over the background.
    Color background{0.1f, 0.1f, 0.3f, 1};
};

TEST_F(Screenshot, SmallSceneShowsPrimitivesButtonsAndCjkText) {
    build();
    e.frame(1.0 / 60);
    std::string path = (dir / "scene.png").string();
    // An empty string means success; anything else is the error text, which the assertion prints.
    std::string err = takeScreenshot(e, path);
    ASSERT_EQ(err, "") << "an offscreen GL context is needed for this test";
    Png png;
    ASSERT_TRUE(png.load(path));
    ASSERT_EQ(png.w, 1280);
    ASSERT_EQ(png.h, 720);

    // Not blank: many distinct colours.
    std::set<std::uint32_t> colours;
    // Looks at every 97th pixel, four bytes each, about 9500 samples. Since 97 shares no factor
    // with the width of 1280, the samples drift across the columns instead of hitting the same
    // few. Red, green and blue are packed into one number, without alpha.
    for (std::size_t i = 0; i < png.px.size(); i += 4 * 97) colours.insert(png.px[i] << 16 | png.px[i + 1] << 8 | png.px[i + 2]);
    EXPECT_GT(colours.size(), 50u);

    // Each button is drawn where its rectangle says, and not beyond it.
    const Color expect[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        Rect r = buttons[i]->screenRect();
        // Two probes 4 pixels inside opposite corners must show the button's colour, and two 4
        // pixels beyond the left and bottom edges must not. A rectangle that is shifted, too small
        // or too large in those directions fails at least one of them.
        EXPECT_LT(diff(png.at(int(r.x + 4), int(r.y + 4)), expect[i]), 0.05f) << "button " << i;
        EXPECT_LT(diff(png.at(int(r.x + r.w - 4), int(r.y + r.h - 4)), expect[i]), 0.05f) << "button " << i;
        EXPECT_GT(diff(png.at(int(r.x - 4), int(r.y + r.h / 2)), expect[i]), 0.3f) << "button " << i;
        EXPECT_GT(diff(png.at(int(r.x + r.w / 2), int(r.y + r.h + 4)), expect[i]), 0.3f) << "button " << i;
    }

    // The panel's text: dark pixels in its middle band, none near its edges.
    Rect pr = panelRect->screenRect();
    int inked = 0, edge = 0;
    for (int y = int(pr.y); y < int(pr.y + pr.h); ++y)
        for (int x = int(pr.x); x < int(pr.x + pr.w); ++x) {
            bool dark = png.at(x, y).r < 0.4f;
            // The band starts 100 pixels in from the sides and 20 from the top and bottom. Eight
            // characters at size 45 take about 360 of the 600 pixels of width, leaving some 120 on
            // each side, so centred text fits within the band with room to spare.
            bool band = x > pr.x + 100 && x < pr.x + pr.w - 100 && y > pr.y + 20 && y < pr.y + pr.h - 20;
            (band ? inked : edge) += dark;
        }
    EXPECT_GT(inked, 2000) << "the eight characters leave ink";
    EXPECT_EQ(edge, 0);

    // Lit primitives: each shows where the camera projects it, and the sphere is shaded.
    auto* cam = Camera::main(e);
    ASSERT_NE(cam, nullptr);
    // Goes through the same projection that game code uses, so a mismatch between
    // worldToScreenPoint and what the GPU draws makes these probes miss their shapes.
    auto pix = [&](Vec3 w) {
        Vec3 s = cam->worldToScreenPoint(w);
        return png.at(int(s.x), int(s.y));
    };
    // The crate is 1 wide and centred at z = 0, so z = -0.5 is on the face turned towards the
    // camera.
    EXPECT_GT(diff(pix({-2.5f, 0.5f, -0.5f}), background), 0.3f);
    EXPECT_GT(pix({-2.5f, 0.5f, -0.5f}).r, pix({-2.5f, 0.5f, -0.5f}).b);  // the red crate
    // The ball has radius 0.8 around (0, 1, 0). These points are 0.67 and 0.78 from its centre,
    // inside the ball, so both project onto its outline's interior.
    Color top = pix({0, 1.6f, -0.3f}), low = pix({0, 0.5f, -0.6f});
    EXPECT_GT(top.b, 0.2f);
    EXPECT_GT(diff(top, low), 0.02f);  // light falls unevenly on the ball
    EXPECT_GT(pix({2.5f, 1, -0.4f}).g, 0.3f);  // the yellow capsule
}

TEST_F(Screenshot, SameShadersRunOnOpenGlEs) {
    WindowOptions o;
    o.offscreen = true;
    o.preferGles = true;
    std::string err;
    // The platform is a local while the engine is a fixture member, so the context is closed
    // before the engine goes away.
    auto platform = Platform::open(e, o, &err);
    ASSERT_NE(platform, nullptr) << err;
    // The option is a preference. Without this check a fallback to desktop OpenGL could pass the
    // rest of the test without running a single ES shader.
    EXPECT_EQ(platform->contextName(), "OpenGL ES 3.0");
    build();
    std::string path = (dir / "es.png").string();
    ASSERT_EQ(takeScreenshot(e, path), "");  // uses the context opened above
    Png png;
    ASSERT_TRUE(png.load(path));
    Rect r = buttons[1]->screenRect();
    EXPECT_LT(diff(png.at(int(r.center().x), int(r.center().y)), {0, 1, 0, 1}), 0.05f);
    auto* cam = Camera::main(e);
    // The sight line to this point crosses the pane's plane at about y = 2.13, above the glass,
    // whose top is at 2, so the ball is seen here directly.
    Vec3 ball = cam->worldToScreenPoint({0, 1.6f, -0.3f});
    EXPECT_GT(png.at(int(ball.x), int(ball.y)).b, 0.2f);
}

// ---- a lost GL context ----

/// How the context goes away: thrown away on purpose, or as SDL reports it on a phone.
enum class Loss { Forced, DeviceReset, NewContextOnReturn, NewContextReturnAndReset, ReturnWithContextIntact };
// One way of losing the context and how many new contexts the platform should count for it. Rows
// that leave out es run on desktop OpenGL.
struct LossCase {
    const char* name;
    Loss loss;
    int newContexts;  ///< contexts made for it
    bool es = false;  ///< on OpenGL ES 3.0, as phones run it
};

class ContextLoss : public Screenshot, public ::testing::WithParamInterface<LossCase> {
protected:
    /// What the lazily made GPU objects come from: a picture and a convex mesh.
    void addPictureAndMesh() {
        auto checker = std::make_shared<Sprite>();
        checker->name = "checker";
        checker->width = checker->height = 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = (x + y) % 2 == 0;
                // Cells whose x + y is even are red (250, 40, 20), the others blue (20, 40, 250).
                // Cell (0, 0) is therefore red and (1, 0) blue, which the test probes at its end.
                checker->rgba.insert(checker->rgba.end(), {std::uint8_t(on ? 250 : 20), 40, std::uint8_t(on ? 20 : 250), 255});
            }
        // Hangs the picture under the canvas that build makes, so build has to run first.
        auto& pic = e.createObject("Picture", e.find("Canvas"));
        auto& rt = pic.addComponent<RectTransform>();
        rt.anchoredPosition = {-500, -250};
        rt.sizeDelta = {160, 160};
        pic.addComponent<Image>().sprite = checker;
        auto wedge = std::make_shared<Mesh>();
        wedge->vertices = {{0, 1, 0}, {-0.6f, 0, -0.6f}, {0.6f, 0, -0.6f}, {0, 0, 0.6f}};
        // Four triangles closing a tetrahedron over the four vertices.
        wedge->indices = {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3};
        auto& go = e.createObject("Wedge");
        auto& m = go.addComponent<MeshRenderer>();
        m.shape = ShapeKind::ConvexMesh;
        m.mesh = wedge;
        m.color = {0.9f, 0.3f, 0.9f, 1};
        go.transform().setPosition({-1.2f, 0, -2.5f});
    }
    static void push(Uint32 type) {
        SDL_Event ev{};
        ev.type = type;
        SDL_PushEvent(&ev);
    }
};

TEST_P(ContextLoss, EveryGpuObjectIsMadeAgainAndThePictureIsTheSame) {
    WindowOptions o;
    o.offscreen = true;
    o.preferGles = GetParam().es;
    std::string err;
    auto platform = Platform::open(e, o, &err);
    ASSERT_NE(platform, nullptr) << err;
    std::string kind = platform->contextName();
    if (GetParam().es) {
        ASSERT_EQ(kind, "OpenGL ES 3.0");
    }
    build();
    addPictureAndMesh();
    // Draws one frame before the first picture, so the loss strikes a renderer that has already
    // been at work.
    platform->run(1);
    std::string before = (dir / "before.png").string(), after = (dir / "after.png").string();
    ASSERT_EQ(takeScreenshot(e, before), "");
    // Starts from no GL errors, so that errors found after the recovery can be put down to the
    // recovery.
    ASSERT_EQ(glStatus(e).errors, std::vector<std::string>{});

    switch (GetParam().loss) {
        case Loss::Forced: ASSERT_EQ(platform->resetContext(), ""); break;
        case Loss::DeviceReset: push(SDL_RENDER_DEVICE_RESET); break;
        case Loss::NewContextOnReturn:
        case Loss::NewContextReturnAndReset:
            // What SDL does on Android when the old context did not survive: a new one, current.
            ASSERT_NE(SDL_GL_CreateContext(SDL_GL_GetCurrentWindow()), nullptr) << SDL_GetError();
            // The same event is pushed when the context survived, yet there no new context may be
            // counted. The event alone does not decide it: the platform has to find out whether
            // the current context is still its own.
            push(SDL_APP_DIDENTERFOREGROUND);
            if (GetParam().loss == Loss::NewContextReturnAndReset) push(SDL_RENDER_DEVICE_RESET);
            break;
        case Loss::ReturnWithContextIntact: push(SDL_APP_DIDENTERFOREGROUND); break;
    }
    platform->run(1);  // recovers from what the events said, then draws a frame
    // The count starts at 1 for the context made on opening. A return followed by a reset must end
    // at 2 and not 3: two signals for one loss are one recovery.
    EXPECT_EQ(platform->contextGeneration(), 1 + GetParam().newContexts);
    EXPECT_EQ(platform->contextName(), kind) << "the new context is of the old one's kind";
    ASSERT_EQ(takeScreenshot(e, after), "");
    EXPECT_EQ(glStatus(e).errors, std::vector<std::string>{});

    Png a, b;
    ASSERT_TRUE(a.load(before));
    ASSERT_TRUE(b.load(after));
    int differ = 0;
    // Counts differing bytes, not pixels, and allows none. A frame runs between the two pictures,
    // so nothing in this scene may move or depend on time.
    for (std::size_t i = 0; i < a.px.size(); ++i) differ += a.px[i] != b.px[i];
    EXPECT_EQ(differ, 0);
    // The lazily made things are there: the checker's two colours, the wedge, CJK text.
    Rect pic = e.find("Picture")->getComponent<RectTransform>()->screenRect();
    // The picture is 160 wide with 8 cells, so a cell is 20 pixels and the probes sit 10 and 30
    // pixels in, at the middles of the first two cells.
    float cell = pic.w / 8;
    EXPECT_GT(b.at(int(pic.x + cell / 2), int(pic.y + cell / 2)).r, 0.8f);
    EXPECT_GT(b.at(int(pic.x + cell * 1.5f), int(pic.y + cell / 2)).b, 0.8f);
    // This point is 0.3 above the wedge's base and within its cross-section there, so it projects
    // onto the wedge.
    Vec3 wedge = Camera::main(e)->worldToScreenPoint({-1.2f, 0.3f, -2.6f});
    EXPECT_GT(diff(b.at(int(wedge.x), int(wedge.y)), background), 0.3f);
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Losses, ContextLoss,
    ::testing::Values(LossCase{"Forced", Loss::Forced, 1}, LossCase{"DeviceReset", Loss::DeviceReset, 1},
                      LossCase{"NewContextOnReturn", Loss::NewContextOnReturn, 1},
                      LossCase{"NewContextReturnAndReset", Loss::NewContextReturnAndReset, 1},
                      LossCase{"ReturnWithContextIntact", Loss::ReturnWithContextIntact, 0},
                      LossCase{"ForcedOnEs", Loss::Forced, 1, true}, LossCase{"NewContextOnReturnOnEs", Loss::NewContextOnReturn, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- round shapes cut for their size ----

/// On OpenGL 3.3 or on OpenGL ES 3.0.
class CoarseRoundShapes : public Screenshot, public ::testing::WithParamInterface<bool> {
protected:
    /// Six bodies of the game's sizes (a 0.22 m head, limbs 0.09–0.15 m across) seen from the
    /// follow camera's distance, standing and lying, casting shadows on a floor.
    void bodies() {
        // Moves the camera that build made, so build must run before this.
        auto* cam = Camera::main(e);
        cam->transform().setPosition({0, 6, -8});
        cam->transform().lookAt({0, 0.8f, 0});
        for (int b = 0; b < 6; ++b) {
            // Two rows of three: body 4, for example, has 4 % 3 = 1 and 4 / 3 = 1, which puts it
            // at x = 0, z = 1. It is also the one that lies down, turned 90 degrees about z and
            // lifted by 0.2.
            Vec3 at{float(b % 3) * 1.2f - 1.2f, 0, float(b / 3) * 1.5f - 0.5f};
            Quat lie = b == 4 ? Quat::euler(0, 0, 90) : Quat{};
            auto part = [&](ShapeKind k, Vec3 local, Vec3 size) {
                auto& go = e.createObject("Part");
                auto& m = go.addComponent<MeshRenderer>();
                m.shape = k;
                m.size = size;
                // Body 0 is blue and the other five are orange; the test measures body area by the
                // orange pixels alone.
                m.color = b == 0 ? Color{0.2f, 0.4f, 1, 1} : Color{1, 0.5f, 0.15f, 1};
                go.transform().setPosition(at + lie * local + Vec3{0, b == 4 ? 0.2f : 0, 0});
                // Parts lean outwards in proportion to their sideways offset: 0.23 gives 9.2
                // degrees, 0.1 gives 4, and the head, at 0, stays straight.
                go.transform().setRotation(lie * Quat::euler(0, 0, local.x * 40));
            };
            part(ShapeKind::Sphere, {0, 1.63f, 0}, {0.22f, 0.22f, 0.22f});
            for (float side : {-1.0f, 1.0f}) {
                part(ShapeKind::Capsule, {0.23f * side, 1.3f, 0}, {0.1f, 0.32f, 0.1f});
                part(ShapeKind::Capsule, {0.23f * side, 0.97f, 0}, {0.09f, 0.32f, 0.09f});
                part(ShapeKind::Capsule, {0.1f * side, 0.64f, 0}, {0.15f, 0.43f, 0.15f});
                part(ShapeKind::Capsule, {0.1f * side, 0.21f, 0}, {0.12f, 0.4f, 0.12f});
                part(ShapeKind::Sphere, {0.23f * side, 1.46f, 0}, {0.12f, 0.12f, 0.12f});  // a round joint
            }
        }
    }
};

TEST_P(CoarseRoundShapes, LookTheSameAsTheFinestAtTheGameDistance) {
    WindowOptions o;
    o.offscreen = true;
    o.preferGles = GetParam();
    std::string err;
    auto platform = Platform::open(e, o, &err);
    ASSERT_NE(platform, nullptr) << err;
    build();
    bodies();
    Render& render = e.service<Render>();
    // The same scene and frame, first with every round shape at its finest, then as the game draws it.
    const float tolerance[] = {render.roundTolerancePixels, render.roundToleranceTexels};
    // A tolerance of 0 allows no outline error, which forces the finest cut. The values saved
    // above are put back before the second picture.
    render.roundTolerancePixels = render.roundToleranceTexels = 0;
    std::string fine = (dir / "fine.png").string(), cut = (dir / "cut.png").string();
    ASSERT_EQ(takeScreenshot(e, fine), "");
    // Copied on purpose: the next screenshot fills the renderer's statistics anew, and a reference
    // would compare the second picture with itself.
    const RenderStats finest = render.stats();
    render.roundTolerancePixels = tolerance[0];
    render.roundToleranceTexels = tolerance[1];
    ASSERT_EQ(takeScreenshot(e, cut), "");
    const RenderStats& drawn = render.stats();
    // The bodies' round parts are where the triangles were: far fewer of them, on screen and in the shadow map.
    EXPECT_LT(drawn.triangles, finest.triangles * 2 / 3) << finest.triangles;
    EXPECT_LT(drawn.shadowTriangles, finest.shadowTriangles / 2) << finest.shadowTriangles;

    Png a, b;
    ASSERT_TRUE(a.load(fine));
    ASSERT_TRUE(b.load(cut));
    ASSERT_EQ(a.px.size(), b.px.size());
    // Where the bodies and their shadows are, outlines and shadow edges may move by a pixel:
    // a pixel that changed shows a colour the finest picture has within a pixel of it. With
    // three times the outline error allowed (1.5 pixels) both counts double.
    auto* cam = Camera::main(e);
    // Opposite corners of a box around the bodies. Screen y runs downwards, so which corner is
    // smaller differs by axis, and min and max sort them. The 60 pixels added around take in
    // shadows.
    Vec3 lo = cam->worldToScreenPoint({-2.2f, 0, -1.2f}), hi = cam->worldToScreenPoint({2.2f, 2, 1.5f});
    // The limits keep x between 1 and width - 2, and y likewise, because the search below reads
    // one pixel to each side.
    int x0 = std::max(1, int(std::min(lo.x, hi.x)) - 60), x1 = std::min(a.w - 1, int(std::max(lo.x, hi.x)) + 60);
    int y0 = std::max(1, int(std::min(lo.y, hi.y)) - 60), y1 = std::min(a.h - 1, int(std::max(lo.y, hi.y)) + 60);
    const float seen = 0.2f;  // about 17 of 255 per channel
    int changed = 0, moved = 0, bodyPixels = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = a.at(x, y);
            bodyPixels += c.r > 0.6f && c.g < 0.6f && c.b < 0.3f;  // orange
            // Comes after the body count, so bodyPixels covers unchanged pixels too and can serve
            // as the base of the limits below.
            if (diff(c, b.at(x, y)) <= seen) continue;
            ++changed;
            // Starts above the largest possible difference, 3, so the first neighbour replaces it.
            float nearest = 9;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) nearest = std::min(nearest, diff(a.at(x + dx, y + dy), b.at(x, y)));
            // Counts a pixel whose new colour is found nowhere in the 3x3 block of the finest
            // picture, which means more than an edge shifted by one pixel.
            moved += nearest > seen;
        }
    ASSERT_GT(bodyPixels, 4000) << "the bodies are in view";
    EXPECT_GT(changed, 0) << "the coarser cuts were drawn";
    // With 4500 body pixels, for example, fewer than 300 may change and fewer than 56 of those may
    // be more than a shifted edge.
    EXPECT_LT(changed, bodyPixels / 15) << bodyPixels << " body pixels";
    EXPECT_LT(moved, bodyPixels / 80) << "of " << changed << " changed pixels";
}

INSTANTIATE_TEST_SUITE_P(Contexts, CoarseRoundShapes, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "OpenGlEs" : "OpenGl"); });

TEST_F(Screenshot, BadPathIsOneClearError) {
    build();
    // The shot folder itself exists but nofolder is not created, and the error must say so. The
    // second path has a good folder and a wrong extension, and that error must name the extension
    // wanted.
    std::string err = takeScreenshot(e, (dir / "nofolder" / "x.png").string());
    EXPECT_NE(err.find("no such folder"), std::string::npos) << err;
    err = takeScreenshot(e, (dir / "x.jpg").string());
    EXPECT_NE(err.find(".png"), std::string::npos) << err;
}

TEST_F(Screenshot, FullLevelStaysUnderFiftyDrawCalls) {
    build();
    // A level's worth of things: props, panes of glass, ten ragdolls of eleven parts,
    // particles, floating numbers and a HUD of buttons and labels.
    for (int i = 0; i < 120; ++i) {
        auto& go = e.createObject("Prop" + std::to_string(i));
        auto& m = go.addComponent<MeshRenderer>();
        // Every third prop is a sphere and every tenth is glass, so props 0, 30, 60 and 90 are
        // glass spheres and both shapes occur solid and transparent. Each combination is a batch
        // of its own.
        m.shape = i % 3 == 0 ? ShapeKind::Sphere : ShapeKind::Box;
        m.transparent = i % 10 == 0;
        go.transform().setPosition({float(i % 12) - 6, 0.5f, float(i / 12) - 5});
    }
    for (int r = 0; r < 10; ++r)
        for (int part = 0; part < 11; ++part) {
            auto& go = e.createObject("Bone");
            auto& m = go.addComponent<MeshRenderer>();
            m.shape = ShapeKind::Capsule;
            m.size = {0.3f, 0.8f, 0.3f};
            go.transform().setPosition({float(r) - 5, 0.5f + part * 0.2f, 2});
        }
    auto& fx = e.createObject("Sparks");
    fx.addComponent<ParticleBurst>();
    auto& num = e.createObject("Damage");
    num.addComponent<TextMesh>().text = "12";
    num.transform().setPosition({0, 2.5f, 0});
    auto* canvas = e.find("Canvas");
    for (int i = 0; i < 12; ++i) {
        auto& b = e.createObject("Hud" + std::to_string(i), canvas);
        auto& rt = b.addComponent<RectTransform>();
        // Centres run from -550 to 550 in steps of 100 with a width of 90, so the twelve buttons
        // sit in a row with gaps of 10.
        rt.anchoredPosition = {-550.0f + i * 100, 300};
        rt.sizeDelta = {90, 50};
        b.addComponent<Image>();
        b.addComponent<Button>();
        auto& l = e.createObject("Label", &b);
        l.addComponent<RectTransform>().stretch();
        // Alternates Chinese and Latin labels, so the draw call limit also has to hold with both
        // scripts in the HUD.
        l.addComponent<Text>().text = i % 2 ? "暂停" : "Score 3";
    }
    ASSERT_EQ(takeScreenshot(e, (dir / "level.png").string()), "");
    auto& render = e.service<Render>();
    render.setPaused(false);
    e.frame(1.0 / 60);
    const RenderStats& s = render.stats();
    EXPECT_GT(s.drawCalls, 5);
    // Drawn one at a time, the 230 props and bones would go far over this limit, so it holds only
    // while equal shapes share instanced draws. The instance count below shows that the limit was
    // not met by leaving things out.
    EXPECT_LT(s.drawCalls, 50);
    EXPECT_GE(s.instances, 120 + 110);
}

}  // namespace
