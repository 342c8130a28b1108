#include "fighter/player_fall.h"

#include "ads/vorn_ad_manager.h"
#include "bodies/player_fix_coords.h"
#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "enemies/heavy_blow.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "feedback/cues.h"
#include "fighter/player_controller.h"
#include "uikit/vorn_tipe_manager.h"

namespace fighter {

namespace tags = bodies::tags;
namespace T = bodies::tuning;

using engine::ForceMode;
using engine::Rigidbody;

void PlayerFall::reflect(engine::TypeBuilder<PlayerFall>& t) {
    using P = PlayerFall;
    t.field("maxHp", &P::maxHp);
    t.field("isLose", &P::isLose);
    t.field("hips", &P::hips);
    t.field("Head", &P::Head);
    t.field("fixCoords", &P::fixCoords);
    t.field("Col", &P::Col);
    t.field("Player", &P::Player);
    t.field("leftHand", &P::leftHand);
    t.field("rightHand", &P::rightHand);
    t.field("playerControl", &P::playerControl);
    t.field("hitEffect", &P::hitEffect);
    t.field("hiteffect", &P::hiteffect);
    t.field("Hp", &P::Hp);
    t.field("HpIndex", &P::HpIndex);
    t.field("HpBar", &P::HpBar);
    t.field("losePan", &P::losePan);
    t.field("winPan", &P::winPan);
    t.field("Controls", &P::Controls);
    t.field("Tutor", &P::Tutor);
    t.field("tutorTrigger", &P::tutorTrigger);
    t.op("addLife", &P::addLife);
}

void PlayerFall::start() {
    maxHp = Hp;
    // The bar's share for one hit point: starting with 4 gives 0.25, so 3 left draws the bar at
    // 0.75. Hp must be above zero here.
    HpIndex = 1.0f / static_cast<float>(Hp);
    engine::Ref<PlayerFall> self(this);
    foregroundSub = engine().onForeground.subscribe([self](bool) {
        // Only raises a flag, leaving the decision to update(), after a reward has had its chance
        // to refill Hp.
        if (self && self->reviveVideoOut) self->backFromVideo = true;
    });
}

void PlayerFall::onDestroy() {
    if (foregroundSub >= 0) engine().onForeground.unsubscribe(foregroundSub);
}

void PlayerFall::update() {
    // The game is back from the revive video. Its reward, if it paid, came in at this frame's
    // start; a fighter still down was not revived (closed early), and lying in a live level
    // with only the pause menu left would strand the player: offer again.
    if (backFromVideo) {
        backFromVideo = reviveVideoOut = false;
        if (Hp < 1 && !isLose && !fellOut) {
            log().info("复活视频没有看完，再次询问");
            offerRevive();
        }
    }
    Head->transform().setLocalRotation(engine::Quat::identity());
    HpBar->requireComponent<engine::Scrollbar>().setSize(HpIndex * static_cast<float>(Hp));
    if (Hp <= 0) HpBar->setActive(false);
    if (input().getKeyDown(engine::Key::T)) {
        log().info("测试降低血量");
        Hp -= 1;
        feedback::Cues::blowTaken.raise(transform().position() + engine::Vec3{0, 0.9f, 0}, false);
    }
}

void PlayerFall::addLife() {
    // A downed fighter gets nothing: hit points alone would not stand it up, since that takes
    // RaiseDelay().
    if (Hp < 1) return;
    log().info("回血了" + std::to_string(Hp));
    Hp = 7;
}

void PlayerFall::offerRevive() {
    engine::Ref<PlayerFall> self(this);
    engine::Engine* eng = &engine();
    uikit::VornTipeManager::ShowTip(
        kReviveOffer,
        [self, eng] {
            if (self) self->reviveVideoOut = true;
            ads::VornADManager::ShowVideo(*eng, [self] { if (self) self->revive(); });
        },
        [self] {
            if (!self) return;
            if (self->scenes().active().name != "Menu" && !self->isLose) {
                self->startRoutine(self->loseDelay());
                self->isLose = true;
            }
            self->Controls->setActive(false);
        },
        "观看视频", "取消");
}

void PlayerFall::revive() {
    // Some ad services send the reward after the game is back, when the offer has been made
    // again: either order revives once and closes the offer. Once the player has declined,
    // the loss stands.
    if (isLose || Hp >= 1) return;
    uikit::VornTipeManager::CloseTip(kReviveOffer);
    reviveVideoOut = backFromVideo = false;
    Hp = maxHp;
    HpBar->setActive(true);
    startRoutine(RaiseDelay());
}

void PlayerFall::setLimbForces(bool on) {
    Head->requireComponent<engine::ConstantForce>().setEnabled(on);
    rightHand->requireComponent<engine::ConstantForce>().setEnabled(on);
    leftHand->requireComponent<engine::ConstantForce>().setEnabled(on);
}

void PlayerFall::release() {
    hips->requireComponent<bodies::PlayerFixCoords>().setEnabled(false);
    setLimbForces(false);
    Col->requireComponent<engine::CapsuleCollider>().setEnabled(false);
    // The animated body rides on the guide, which is gone once the fighter fell out.
    if (Player) Player->requireComponent<engine::Animator>().setEnabled(false);
    gameObject().requireComponent<engine::CapsuleCollider>().setEnabled(false);
    Head->requireComponent<Rigidbody>().setConstraints(engine::FreezeNone);
    hips->requireComponent<Rigidbody>().setConstraints(engine::FreezeNone);
}

void PlayerFall::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& o = other.gameObject();
    if (o.compareTag(tags::kEnemyFists)) {
        Hp -= 1;
        log().info("玩家被敌人攻击");
        // The feedback feels it where the fist met the body, harder for a heavy's blow.
        feedback::Cues::blowTaken.raise(other.transform().position(), o.getComponent<enemies::HeavyBlow>() != nullptr);
        Fall();
        if (hitEffect) {
            auto& fx = engine().instantiate(*hitEffect, transform().position() + engine::Vec3{0, T::kHitEffectHeight, 0}, transform().rotation());
            hiteffect = &fx;
            engine().destroy(fx, T::kHitEffectLife);
        }
    }
    if (o.name() == tags::kFallTrigger && !fellOut) {
        // The hips and this volume both reach the zone; the fall-out runs once.
        fellOut = true;
        log().info("掉落死亡");
        ads::VornADManager::ShowADOnFinish(engine());
        Hp = 0;
        losePan->setActive(true);
        Controls->setActive(false);
        release();
    }
    if (o.name() == tags::kWinTrigger) {
        log().info("玩家在PlayerFall这个脚本里获胜");
        ads::VornADManager::ShowADOnFinish(engine());
        winPan->setActive(true);
        Controls->setActive(false);
    }
    if (o.name() == tags::kTutorTrigger) {
        Tutor->setActive(true);
        tutorTrigger->setActive(false);
    }
}

void PlayerFall::Fall() {
    release();
    auto& hipsBody = hips->requireComponent<Rigidbody>();
    hipsBody.addForce(-Player->transform().forward() * T::kKnockBack, ForceMode::Impulse);
    hipsBody.addForce(Player->transform().up() * T::kKnockUp, ForceMode::Impulse);
    if (Hp < 1) {
        offerRevive();
    } else {
        startRoutine(RaiseDelay());
    }
    playerControl->requireComponent<PlayerController>().throwHeld();
}

engine::Routine PlayerFall::RaiseDelay() {
    co_await engine::waitSeconds(T::kFighterRiseDelay);
    // A fighter that fell out of the arena meanwhile has no guide to stand up on.
    if (!fixCoords) co_return;
    fixCoords->transform().setPosition(hips->transform().position());
    fixCoords->setActive(true);
    setLimbForces(true);
    Col->requireComponent<engine::CapsuleCollider>().setEnabled(true);
    gameObject().requireComponent<engine::CapsuleCollider>().setEnabled(true);
    startRoutine(RaiseDelay1());
    Head->requireComponent<Rigidbody>().setConstraints(engine::FreezeRotation);
    hips->requireComponent<Rigidbody>().setConstraints(engine::FreezePosition);
    co_await engine::waitSeconds(T::kFighterRePin);
    if (!fixCoords) co_return;
    hips->requireComponent<bodies::PlayerFixCoords>().setEnabled(true);
}

engine::Routine PlayerFall::RaiseDelay1() {
    co_await engine::waitSeconds(T::kFighterReAnimate);
    if (!Player) co_return;
    Player->requireComponent<engine::Animator>().setEnabled(true);
}

engine::Routine PlayerFall::loseDelay() {
    // isLose is already set during this wait, so a return from a video brings no new offer.
    co_await engine::waitSeconds(3.0f);
    log().info("玩家在PlayerFall这个脚本里失败");
    ads::VornADManager::ShowADOnFinish(engine());
    losePan->setActive(true);
}

}  // namespace fighter
