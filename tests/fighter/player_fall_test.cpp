/*
 * Follows the fighter through being hit, knocked down, killed, revived, winning and falling out.
 * Tests hand PlayerFall::onTriggerEnter a collider whose name or tag selects the reaction, then
 * step frames of 0.02 s and read hit points, panels and body components. A lethal hit opens the
 * shared dialog, whose buttons lead to a loss after a wait or to a video whose reward revives.
 * Calls to the script host are recorded in hostCalls. SetUp must come before fighter(), since the
 * dialog and the loaded scene decide how a death ends.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>

#include "bodies/player_fix_coords.h"
#include "ads/ads.h"
#include "enemies/enemy_rig.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "fighter/fighter.h"
#include "support/dialog_rig.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;
using fighter::PlayerFall;

namespace {

class PlayerFallTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    // Statics are reset before the script host is put in, so the recording host is the one in use.
    // Level1 is loaded because declining a revive in the title scene loses nothing.
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        testing_support::useScriptHost(e, hostCalls);
        e.service<Physics>().setGravity({0, 0, 0});
        e.scenes().add(1, "Menu", nullptr);
        e.scenes().add(2, "Level1", nullptr);
        e.scenes().loadNow(2);
        dialog = &testing_support::makeDialog(e);
    }
    // Builds a complete fighter and runs one frame. The hit points given here become the starting
    // value that the bar and the revive refer to, so a test that wants a weakened fighter changes
    // pf.Hp after this call.
    PlayerFall& fighter(int hp) {
        std::optional<engine::BuildScope> build(std::in_place, e);
        auto body = [&](const char* n, Vec3 at) {
            auto& g = spawn(n);
            g.transform().setPosition(at);
            g.addComponent<Rigidbody>();
            return &g;
        };
        auto* guide = &spawn("Guide");
        guide->addComponent<Animator>();
        auto* hips = body("Hips", {0, 0.447f, 0});
        auto& pin = hips->addComponent<bodies::PlayerFixCoords>();
        pin.hips = hips;
        pin.PlayerFix = guide;
        auto* head = body("Head", {0, 1.6f, 0});
        head->addComponent<ConstantForce>();
        auto* lh = body("LeftHand", {0.3f, 1, 0});
        lh->addComponent<ConstantForce>();
        auto* rh = body("RightHand", {-0.3f, 1, 0});
        rh->addComponent<ConstantForce>();
        auto* col = &spawn("Col");
        // The capsule, the fighter's own volume and the zones are placed tens of units apart in
        // height. With gravity off they never meet, so the only trigger events are the ones the
        // tests send.
        col->transform().setPosition({0, 30, 0});
        col->addComponent<CapsuleCollider>();
        auto* control = &spawn("Control");
        control->addComponent<fighter::PlayerController>();
        auto& canvas = spawn("HUD");
        canvas.addComponent<Canvas>();
        hpBar = &spawn("HpBar", &canvas);
        hpBar->addComponent<RectTransform>();
        hpBar->addComponent<Scrollbar>();
        losePan = &spawn("LosePanel", &canvas);
        losePan->setActive(false);
        winPan = &spawn("WinPanel", &canvas);
        winPan->setActive(false);
        controls = &spawn("Controls", &canvas);
        tutor = &spawn("Tutor", &canvas);
        tutor->setActive(false);
        auto& zoneObj = spawn("TutorTrigger");
        zoneObj.transform().setPosition({0, -60, 0});
        zoneObj.addComponent<BoxCollider>().setTrigger(true);
        auto& self = spawn("ColPlayer");
        self.transform().setPosition({0, 40, 0});
        self.addComponent<CapsuleCollider>().setTrigger(true);
        auto& pf = self.addComponent<PlayerFall>();
        pf.hips = hips;
        pf.Head = head;
        pf.fixCoords = guide;
        pf.Col = col;
        pf.Player = guide;
        pf.leftHand = lh;
        pf.rightHand = rh;
        pf.playerControl = control;
        pf.Hp = hp;
        pf.HpBar = hpBar;
        pf.losePan = losePan;
        pf.winPan = winPan;
        pf.Controls = controls;
        pf.Tutor = tutor;
        pf.tutorTrigger = &zoneObj;
        // The scope ends only when every reference and Hp are set, and the step after it is the
        // fighter's first frame.
        build.reset();
        step();
        return pf;
    }
    // Name and tag are separate inputs: a tag of EnemyFists hurts, while names such as WinTrigger
    // or FallTrigger mark zones. One collider can be both.
    Collider& zone(const std::string& name, const std::string& tag = "Untagged") {
        auto& g = spawn(name);
        g.setTag(tag);
        g.transform().setPosition({0, -80, 0});
        return g.addComponent<BoxCollider>();
    }
    float bar() { return hpBar->requireComponent<Scrollbar>().size(); }
    // Standing means that the hips are pinned to the guide again; a knock-down switches that
    // component off.
    bool standing(PlayerFall& pf) { return pf.hips->requireComponent<bodies::PlayerFixCoords>().enabled(); }

    uikit::VornTipeManager* dialog = nullptr;
    GameObject *hpBar = nullptr, *losePan = nullptr, *winPan = nullptr, *controls = nullptr, *tutor = nullptr;
    std::vector<std::string> hostCalls;
};

TEST_F(PlayerFallTest, HitsCostOneHpKnockDownAndRiseOnTheTimeline) {
    auto& pf = fighter(5);
    Collider& fist = zone("EnemyFist", "EnemyFists");
    pf.onTriggerEnter(fist);
    // The second hit lands while the first still counts, and it costs a point too: 5 - 2 = 3, and
    // the bar shows 3 / 5 = 0.6.
    pf.onTriggerEnter(fist);
    step();
    EXPECT_EQ(pf.Hp, 3);
    EXPECT_NEAR(bar(), 0.6f, 1e-5);
    EXPECT_FALSE(standing(pf));
    EXPECT_FALSE(pf.Player->requireComponent<Animator>().enabled());
    // Frames add up from the hits: 1 + 99 = 100 is 2 s, 10 more make 2.2 s, and 15 more make 2.5
    // s. The body comes back in that order: capsule, pin, animation.
    step(99);  // 2 s after the hits
    EXPECT_TRUE(pf.Col->requireComponent<CapsuleCollider>().enabled());
    EXPECT_FALSE(standing(pf)) << "pinned again only at 2.2 s";
    step(10);
    EXPECT_TRUE(standing(pf));
    EXPECT_FALSE(pf.Player->requireComponent<Animator>().enabled());
    step(15);
    EXPECT_TRUE(pf.Player->requireComponent<Animator>().enabled()) << "animation back at 2.5 s";
}

TEST_F(PlayerFallTest, AFistHitSparksAboveTheVolumeForTwoSeconds) {
    auto& pf = fighter(5);
    auto spark = std::make_shared<Template>();
    spark->name = "HitSpark";
    // The template builds a plain object, and the instance is found under the template's name with
    // "(Clone)" added.
    spark->build = [](Engine& en) -> GameObject& { return en.createObject("HitSpark"); };
    pf.hitEffect = spark;
    // A turn of 30 degrees makes the rotation check meaningful, since an effect left unrotated
    // would face another way.
    pf.transform().setRotation(Quat::euler(0, 30, 0));
    pf.onTriggerEnter(zone("EnemyFist", "EnemyFists"));
    GameObject* fx = e.find("HitSpark(Clone)");
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(distance(fx->transform().position(), pf.transform().position() + Vec3{0, 1.4f, 0}), 1e-5f);
    EXPECT_LT(1 - std::abs(dot(fx->transform().forward(), pf.transform().forward())), 1e-5f) << "the volume's rotation";
    // 99 frames are 1.98 s and the two after them reach 2.02 s, so the check brackets the 2 s
    // without depending on the exact frame.
    step(99);
    EXPECT_NE(e.find("HitSpark(Clone)"), nullptr) << "still there just before 2 s";
    step(2);
    EXPECT_EQ(e.find("HitSpark(Clone)"), nullptr) << "gone after 2 s";
}

TEST_F(PlayerFallTest, AFallThrowsEveryHeldEnemyInSlotOrder) {
    auto& pf = fighter(5);
    testing_support::EnemyRig two(e), five(e), idle(e);
    step();
    auto& ctl = pf.playerControl->requireComponent<fighter::PlayerController>();
    // Wired into slots 5 and 2 (and 3, not held): the throw goes by slot, not by wiring order.
    ctl.grabbedSlots[4] = five.grabbed, ctl.enemySlots[4] = five.enemy, ctl.colforhitSlots[4] = &five.fall->gameObject();
    ctl.grabbedSlots[1] = two.grabbed, ctl.enemySlots[1] = two.enemy, ctl.colforhitSlots[1] = &two.fall->gameObject();
    ctl.grabbedSlots[2] = idle.grabbed, ctl.enemySlots[2] = idle.enemy, ctl.colforhitSlots[2] = &idle.fall->gameObject();
    // Two and five are put in the held state, own object off and grabbed one on. The idle rig
    // keeps its slot but not that state, so the throw must look at the state and not only at the
    // wiring.
    for (auto* rig : {&two, &five}) rig->enemy->setActive(false), rig->grabbed->setActive(true);
    probe("Spy2", "two", two.enemy);
    probe("Spy5", "five", five.enemy);
    // Cleared after the set-up so that the journal holds just the wake-ups caused by the hit.
    journal.clear();
    pf.onTriggerEnter(zone("EnemyFist", "EnemyFists"));
    auto woke = journal.of("two:onEnable");
    auto woke5 = journal.of("five:onEnable");
    ASSERT_EQ(woke.size(), 1u);
    ASSERT_EQ(woke5.size(), 1u);
    // Gives an entry's place in the journal, so that comparing two places compares the order of
    // the throws.
    auto at = [&](const std::string& entry) { return std::find(journal.entries.begin(), journal.entries.end(), entry); };
    EXPECT_LT(at(woke[0]), at(woke5[0])) << "slot 2 before slot 5";
    for (auto* rig : {&two, &five}) {
        EXPECT_FALSE(rig->grabbed->activeSelf());
        EXPECT_EQ(rig->parts[0]->tag(), "PlayerFists") << "thrown";
    }
    EXPECT_TRUE(idle.enemy->activeSelf());
    EXPECT_EQ(idle.parts[0]->tag(), "Untagged") << "an enemy not held is not thrown";
}

TEST_F(PlayerFallTest, DeathOffersAReviveAndDecliningLosesThreeSecondsLater) {
    auto& pf = fighter(1);
    pf.onTriggerEnter(zone("EnemyFist", "EnemyFists"));
    step();
    EXPECT_EQ(pf.Hp, 0);
    EXPECT_FALSE(hpBar->activeSelf());
    ASSERT_TRUE(dialog->TipPanel->activeSelf());
    EXPECT_EQ(dialog->InfoText->text, "您已死亡，是否观看视频原地复活？");
    // 150 frames are 3 s, well past the 2.2 s at which a living fighter is pinned again.
    step(150);
    EXPECT_FALSE(standing(pf)) << "no stand-up while dead";
    dialog->CancelButton->press();
    // Declining hides the controls at once, but the loss panel waits 3 s.
    EXPECT_FALSE(controls->activeSelf());
    step(100);
    // This falls 2 s into the wait. The 51 frames after it bring the total since the first cancel
    // to 3.02 s; a restarted wait would end only at 5 s.
    dialog->CancelButton->press();  // a second cancel does not restart the wait
    step(51);
    EXPECT_TRUE(losePan->activeSelf());
    // The advertisement call is counted over the whole run, so the second cancel must not ask for
    // it again.
    EXPECT_EQ(std::count(hostCalls.begin(), hostCalls.end(), "ShowADOnFinish"), 1);
}

TEST_F(PlayerFallTest, ConfirmedAndRewardedReviveRestoresStartingHp) {
    auto& pf = fighter(3);
    pf.Hp = 1;  // one lethal hit; the starting HP stays 3
    pf.onTriggerEnter(zone("EnemyFist", "EnemyFists"));
    step(200);
    dialog->ConfirmButton->press();
    EXPECT_EQ(hostCalls.back(), "ShowVideo");
    // Confirming only asks the host for the video. Four more seconds go by without a reward, and
    // the fighter must stay down.
    step(200);
    EXPECT_FALSE(standing(pf)) << "no reward, no revive";
    // The reward comes in as a message addressed by object and method name, so those names have to
    // stay as they are.
    e.sendMessage("Vorn_RewardManager", "RewardCallBack", "");
    EXPECT_EQ(pf.Hp, 3);
    EXPECT_TRUE(hpBar->activeSelf());
    // The rise after a revive takes the same 2.2 s as after a hit, 110 frames, plus one to spare.
    step(111);
    EXPECT_TRUE(standing(pf));
}

TEST_F(PlayerFallTest, ZonesAndDiagnostics) {
    auto& pf = fighter(5);
    MemoryLogSink logs(e.log());
    pf.onTriggerEnter(zone("TutorTrigger"));
    EXPECT_TRUE(tutor->activeSelf());
    EXPECT_FALSE(pf.tutorTrigger->activeSelf());
    // The name and the tag are both acted on in a single call: the win panel opens and Hp goes
    // from 5 to 4.
    pf.onTriggerEnter(zone("WinTrigger", "EnemyFists"));  // hurts and wins
    EXPECT_TRUE(winPan->activeSelf());
    EXPECT_EQ(pf.Hp, 4);
    pf.Hp = 2;
    pf.addLife();
    EXPECT_EQ(pf.Hp, 7) << "always 7, not the starting HP";
    EXPECT_EQ(logs.count("回血了2"), 1);
    pf.Hp = 1;
    // Key T takes one hit point, here the last. The test allows one more frame before it expects
    // the bar to be hidden.
    e.input().queueKeyPress(Key::T);
    step();
    EXPECT_EQ(pf.Hp, 0);
    step();
    EXPECT_FALSE(hpBar->activeSelf());
    // At 0 hit points addLife changes nothing, so it cannot stand in for a revive.
    pf.addLife();
    EXPECT_EQ(pf.Hp, 0);
    // A fall shows the loss panel within the call, with no 3 s wait, and leaves Hp as it was.
    pf.onTriggerEnter(zone("FallTrigger"));
    EXPECT_TRUE(losePan->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_EQ(pf.Hp, 0);
    EXPECT_FALSE(dialog->TipPanel->activeSelf()) << "no revive after a fall";
}

TEST_F(PlayerFallTest, DecliningInTheTitleSceneLosesNothing) {
    // The fighter is built after the load, because loading a scene replaces the objects of the one
    // before.
    e.scenes().loadNow(1);  // the dialog is kept across the load
    auto& pf = fighter(1);
    pf.onTriggerEnter(zone("EnemyFist", "EnemyFists"));
    // No step runs between the hit and the cancel, so the hit itself must have set up the dialog's
    // buttons.
    dialog->CancelButton->press();
    // 200 frames are 4 s, longer than the 3 s wait, so a loss would have shown by now. The hidden
    // controls prove that the cancel was heard.
    step(200);
    EXPECT_FALSE(losePan->activeSelf());
    EXPECT_FALSE(controls->activeSelf());
}

}  // namespace
