// Life on a phone: the app sent to the background mid-fight and back, and the host's video,
// another activity over the game, closed before its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

double gameTime(AutomationClient& c) { return c.request(R"({"cmd":"scene"})").find("game_time")->asNumber(); }

bool musicHeld(AutomationClient& c) {
    return e2e::readField(c, "Vorn_BGM Manager", "AudioSource", "held").asBool();
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Away, ALevelSentToTheBackgroundStandsStillSavesAndComesBackPaused) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    c.request(R"({"cmd":"advance","seconds":1})");
    ASSERT_TRUE(e2e::readField(c, "Vorn_BGM Manager", "AudioSource", "isPlaying").asBool());
    EXPECT_FALSE(musicHeld(c));
    // Something the player changed that no save has written yet.
    c.request(R"({"cmd":"prefs_set","key":"CameraShake","value":0})");
    c.request(R"({"cmd":"app","state":"background"})");
    c.request(R"({"cmd":"step","frames":1})");
    double before = gameTime(c);
    EXPECT_NE(fileText(c.dataDir / "prefs.json").find("\"CameraShake\": 0"), std::string::npos) << "written on the way out";
    EXPECT_TRUE(musicHeld(c)) << "the music holds while away";
    c.request(R"({"cmd":"advance","seconds":30})");
    EXPECT_LT(gameTime(c) - before, 1.0 / 60.0) << "no game time passes while away";
    EXPECT_TRUE(c.request(R"({"cmd":"scene"})").find("away")->asBool());
    c.request(R"({"cmd":"app","state":"foreground"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_TRUE(e2e::shown(c, paths::kPausePanel)) << "back to a paused level, not into the fight";
    EXPECT_FALSE(musicHeld(c));
    // Resume goes on from where it was.
    c.request(R"({"cmd":"advance","seconds":0.2})");
    e2e::fingerTap(c, paths::kPauseResumeButton);
    double resumed = gameTime(c);
    c.request(R"({"cmd":"advance","seconds":1})");
    EXPECT_GT(gameTime(c) - resumed, 0.9);
    EXPECT_EQ(c.closeAndWait(), 0);
}

// A desktop window that loses the focus holds the fight as the background does, and gives it
// back as it was: no pause panel to tap through, the fighter where it stood.
TEST(Away, AWindowWithoutTheFocusHoldsTheLevelAndRunsOnWhenItComesBack) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    c.request(R"({"cmd":"advance","seconds":1})");
    c.request(R"({"cmd":"steer","x":0,"y":1})");
    c.request(R"({"cmd":"advance","seconds":0.5})");
    c.request(R"({"cmd":"app","state":"unfocused"})");
    c.request(R"({"cmd":"step","frames":1})");
    double before = gameTime(c);
    Value guide = c.request(R"({"cmd":"find","component":"CharacterMover"})");
    Value scene = c.request(R"({"cmd":"scene"})");
    EXPECT_TRUE(scene.find("away")->asBool());
    EXPECT_TRUE(musicHeld(c));
    c.request(R"({"cmd":"advance","seconds":10})");
    EXPECT_LT(gameTime(c) - before, 1.0 / 60.0) << "the level holds";
    EXPECT_EQ(c.request(R"({"cmd":"find","component":"CharacterMover"})").find("position")->dump(),
              guide.find("position")->dump()) << "the fighter stands where it was";
    c.request(R"({"cmd":"app","state":"focused"})");
    c.request(R"({"cmd":"step","frames":2})");
    scene = c.request(R"({"cmd":"scene"})");
    EXPECT_FALSE(scene.find("away")->asBool());
    EXPECT_FALSE(scene.find("held")->asBool());
    EXPECT_FALSE(e2e::shown(c, paths::kPausePanel)) << "focus back: the fight goes on, no pause panel";
    EXPECT_FALSE(musicHeld(c));
    double back = gameTime(c);
    c.request(R"({"cmd":"advance","seconds":1})");
    EXPECT_GT(gameTime(c) - back, 0.9) << "it runs";
    EXPECT_NE(c.request(R"({"cmd":"find","component":"CharacterMover"})").find("position")->dump(),
              guide.find("position")->dump()) << "and the fighter walks on";
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Away, BadAppStatesAreOneLineErrors) {
    AutomationClient c({"--scene", "1"});
    Value r = c.request(R"({"cmd":"app","state":"asleep"})");
    EXPECT_FALSE(r.find("ok")->asBool());
    EXPECT_EQ(r.find("error")->asString(), "argument 'state' must be background, foreground, unfocused or focused");
    EXPECT_EQ(c.closeAndWait(), 0);
}

// The revive video closed before its end pays nothing; back in the level the offer comes again,
// and its cancel leads to the loss panel.
TEST(Away, ARevivesVideoClosedEarlyOffersTheReviveAgain) {
    AutomationClient c({"--scene", "2", "--host", "sim", "--sim-video", "skip"});
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = e2e::waitForReviveOffer(c);
    ASSERT_FALSE(hx.empty()) << "an enemy's jab at 1 HP offers the revive";
    e2e::fingerTap(c, paths::kTipConfirmButton);
    c.request(R"({"cmd":"step","frames":3})");
    EXPECT_TRUE(e2e::shown(c, paths::kTipPanel)) << "the video closed early: the offer is back";
    EXPECT_EQ(e2e::readField(c, hx, "PlayerFall", "Hp").asInt(), 0);
    e2e::fingerTap(c, paths::kTipCancelButton);
    c.request(R"({"cmd":"advance","seconds":3.2})");
    EXPECT_TRUE(e2e::shown(c, paths::kLosePanel)) << "cancel: the loss panel 3 s later";
    // It says why at once, also while the finish placement's card holds the game.
    EXPECT_EQ(e2e::readField(c, "Canvas/LosePanel/Card/Reason", "Text", "text").asString(), "你被打倒了");
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

// The stand-in's video closed with its 关闭 button by a finger: the game was away meanwhile (the
// fighter lay still), and back without the reward the revive is offered again.
TEST(Away, ARevivesVideoClosedWithItsButtonOffersTheReviveAgain) {
    AutomationClient c({"--scene", "2", "--host", "sim"});
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = e2e::waitForReviveOffer(c);
    ASSERT_FALSE(hx.empty());
    e2e::waitWhileAway(c);  // a card from the offer's own placements
    e2e::fingerTap(c, paths::kTipConfirmButton);
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(c.request(R"({"cmd":"scene"})").find("away")->asBool()) << "the video is another activity";
    double before = c.request(R"({"cmd":"scene"})").find("game_time")->asNumber();
    c.request(R"({"cmd":"advance","seconds":2})");
    EXPECT_LT(c.request(R"({"cmd":"scene"})").find("game_time")->asNumber() - before, 1.0 / 60.0);
    // The close button, by finger, while the game is away.
    e2e::Box close = e2e::rectOf(c, "SimHost/Video/CloseButton");
    e2e::finger(c, 0, "down", close.cx(), close.cy());
    c.request(R"({"cmd":"step","frames":1})");
    e2e::finger(c, 0, "up", close.cx(), close.cy());
    c.request(R"({"cmd":"step","frames":3})");
    EXPECT_FALSE(c.request(R"({"cmd":"scene"})").find("away")->asBool());
    EXPECT_TRUE(e2e::shown(c, paths::kTipPanel)) << "closed early: the offer is back";
    EXPECT_EQ(e2e::readField(c, hx, "PlayerFall", "Hp").asInt(), 0);
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
