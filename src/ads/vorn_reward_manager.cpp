/*
 * The reward waits in a static slot that VornADManager::ShowVideo fills before it calls the host.
 * Registering RewardCallBack as a message lets the host reach it by object and method name, and
 * running the reward empties the slot.
 */
#include "ads/vorn_reward_manager.h"

#include "ads/vorn_kuozhan.h"
#include "engine/core/single_instance.h"

namespace ads {

void VornRewardManager::reflect(engine::TypeBuilder<VornRewardManager>& t) {
    t.message("RewardCallBack", &VornRewardManager::RewardCallBack);
}

void VornRewardManager::awake() {
    engine::claimSingleInstance(*this, instance, {.extraMarkedToo = true});
}

void VornRewardManager::setUp() {
    if (gameObject().name() != "Vorn_RewardManager") gameObject().setName("Vorn_RewardManager");
    Vorn_KuoZhan::Zero(transform());
    log().info("激励管理器已就绪");
}

void VornRewardManager::RewardCallBack(const std::string&) {
    // Take it first: the reward may ask for the next video.
    engine::Action a = rewardAction;
    rewardAction = nullptr;
    a();
}

}  // namespace ads
