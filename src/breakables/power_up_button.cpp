/*
 * Pulses a label and runs the offer to double the shared punch damage. OnPowerUpButton() chains
 * callbacks: confirm, video, reward, result message. The time scale is the state to watch: it goes
 * to 0 before each dialog, and each dialog's two callbacks set it back to 1.
 */
#include "breakables/power_up_button.h"

#include <climits>

#include "ads/vorn_ad_manager.h"
#include "enemies/enemy_fall.h"
#include "uikit/vorn_tipe_manager.h"

namespace breakables {

void PowerUpButton::reflect(engine::TypeBuilder<PowerUpButton>& t) {
    t.field("Text", &PowerUpButton::Text);
    t.field("ScaleSize", &PowerUpButton::ScaleSize);
    t.field("AniCurve", &PowerUpButton::AniCurve);
    t.field("timer", &PowerUpButton::timer);
    t.field("aniTime", &PowerUpButton::aniTime);
    t.op("OnPowerUpButton", &PowerUpButton::OnPowerUpButton);
}

void PowerUpButton::update() {
    float t = timer + time().deltaTime;
    timer = t > aniTime ? 0 : t;
    // The phase is timer / aniTime, so aniTime must be above 0. With ScaleSize 0.1, a curve value
    // of 1 gives scale 1.1.
    float s = 1 + ScaleSize * AniCurve.evaluate(timer / aniTime);
    Text->transform().setLocalScale(engine::Vec3::one() * s);
}

void PowerUpButton::AddPlayerDamage() {
    log().info("玩家伤害翻倍");
    int& d = enemies::EnemyFall::PlayerDamage;
    // Doubling stops at the largest int instead of wrapping to a negative damage.
    d = d > INT_MAX / 2 ? INT_MAX : d * 2;
}

void PowerUpButton::OnPowerUpButton() {
    engine::Engine* eng = &engine();
    engine::Ref<PowerUpButton> self(this);
    eng->setTimeScale(0);
    uikit::VornTipeManager::ShowTip(
        "是否观看视频使攻击力翻倍？",
        [eng, self] {
            // Time restarts before the video is requested, so the game is not left paused here if
            // the reward callback never comes.
            eng->setTimeScale(1);
            ads::VornADManager::ShowVideo(*eng, [eng, self] {
                // The button may be destroyed before the reward arrives; then neither the pause
                // nor the doubling happens.
                if (!self) return;
                eng->setTimeScale(0);
                self->AddPlayerDamage();
                auto resume = [eng] { eng->setTimeScale(1); };
                uikit::VornTipeManager::ShowTip("您的攻击力已经提升至 " + std::to_string(enemies::EnemyFall::PlayerDamage) + " !",
                                                resume, resume, "确定", "取消");
            });
        },
        [eng] { eng->setTimeScale(1); }, "观看视频", "取消");
}

}  // namespace breakables
