/*
 * Sends ad, exit and video requests to the host and logs a note when one fails. The named
 * placements go through place(), the ShowAD overloads take a free name with up to three strings,
 * and both end in guarded(). These calls are static and never look at _instance, so they work with
 * no manager in the scene. ShowVideo also needs a VornRewardManager object for the host to call
 * back, and creates one if none is registered.
 */
#include "ads/vorn_ad_manager.h"

#include "ads/placements.h"
#include "ads/show_ad_manager.h"
#include "ads/vorn_reward_manager.h"
#include "engine/core/single_instance.h"

namespace ads {

void VornADManager::reflect(engine::TypeBuilder<VornADManager>&) {}

void VornADManager::awake() {
    engine::claimSingleInstance(*this, _instance, {.survivesLoads = false});
}

void VornADManager::setUp() {
    log().info("广告管理器已就绪");
    // The binder travels with the manager, whichever of the two is added first.
    if (!gameObject().getComponent<ShowADManager>()) gameObject().addComponent<ShowADManager>();
}

// Builds the parameter list from the count alone: 2 gives "(String ObjectName,String Method)" and
// 0 gives "()". Counts above 3 are cut to the three known names.
std::string VornADManager::failureNote(const std::string& ADName, int argumentCount) {
    static const char* const names[] = {"ObjectName", "Method", "CallbackValue"};
    std::string list = "(";
    for (int i = 0; i < argumentCount && i < 3; ++i) {
        if (i) list += ",";
        list += std::string("String ") + names[i];
    }
    list += ")";
    return "接口：" + ADName + list + "没有实现";
}

void VornADManager::guarded(engine::Engine& e, const std::string& ADName, std::vector<std::string> args) {
    // Counted before the move below, which may leave args empty.
    int n = static_cast<int>(args.size());
    if (!askGuarded(e, ADName, std::move(args))) e.log().info(failureNote(ADName, n));
}

void VornADManager::ShowAD(engine::Engine& e, const std::string& ADName) { guarded(e, ADName, {}); }
void VornADManager::place(engine::Engine& e, HostMethod m) { guarded(e, std::string(hostName(m)), {}); }
void VornADManager::ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName) {
    guarded(e, ADName, {ObjectName});
}
void VornADManager::ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName, const std::string& Method) {
    guarded(e, ADName, {ObjectName, Method});
}
void VornADManager::ShowAD(engine::Engine& e, const std::string& ADName, const std::string& ObjectName, const std::string& Method,
                           const std::string& Value) {
    guarded(e, ADName, {ObjectName, Method, Value});
}

void VornADManager::ShowADOnPlay(engine::Engine& e) { place(e, HostMethod::ShowADOnPlay); }
void VornADManager::ShowADOnAnyWhere(engine::Engine& e) { place(e, HostMethod::ShowADOnAnyWhere); }
void VornADManager::ShowADOnStart(engine::Engine& e) { place(e, HostMethod::ShowADOnStart); }
void VornADManager::ShowADOnSetting(engine::Engine& e) { place(e, HostMethod::ShowADOnSetting); }
void VornADManager::ShowADOnFinish(engine::Engine& e) { place(e, HostMethod::ShowADOnFinish); }
void VornADManager::ShowADOnPause(engine::Engine& e) { place(e, HostMethod::ShowADOnPause); }
void VornADManager::ShowADOnBack(engine::Engine& e) { place(e, HostMethod::ShowADOnBack); }
void VornADManager::VelmoExit(engine::Engine& e) { place(e, HostMethod::VelmoExit); }
void VornADManager::ShowTestNative(engine::Engine& e) { place(e, HostMethod::ShowTestNative); }
void VornADManager::ShowTestTable(engine::Engine& e) { place(e, HostMethod::ShowTestChaPing); }
void VornADManager::ShowOPPO(engine::Engine& e) { place(e, HostMethod::ShowOPPO); }
void VornADManager::ShowVIVO(engine::Engine& e) { place(e, HostMethod::ShowVIVO); }
void VornADManager::Show233(engine::Engine& e) { place(e, HostMethod::Show233); }
void VornADManager::ShowSanXing(engine::Engine& e) { place(e, HostMethod::ShowSanXing); }

// Asks for both placements; a failure of the first is only logged, so the second is still
// requested.
void VornADManager::ShowOV(engine::Engine& e) {
    ShowOPPO(e);
    ShowVIVO(e);
}

// Counts calls in the prefs under Key and shows the ads once the count exceeds clickNum. With
// clickNum 2, the first two calls store 1 and 2, the third reaches 3, stores 0 and shows; with 0,
// every call shows.
void VornADManager::ShowOV(engine::Engine& e, const std::string& Key, int clickNum) {
    int count = e.prefs().get(Key, 0) + 1;
    e.prefs().set(Key, count);
    if (count > clickNum) {
        e.prefs().set(Key, 0);
        ShowOV(e);
    }
}

void VornADManager::ShowVideo(engine::Engine& e, engine::Action action) {
    // There is one slot for the reward, so a new request replaces an action still waiting. It is
    // filled before the host is asked, so that it is in place when the callback arrives.
    VornRewardManager::rewardAction = nullptr;
    VornRewardManager::rewardAction = std::move(action);
    // The request below reads the object name through `instance`, so a manager created here must
    // have registered itself by the end of setUp().
    if (!VornRewardManager::instance) {
        auto& go = e.createObject("New Game Object");
        auto& manager = go.addComponent<VornRewardManager>();
        manager.setUp();
    }
    // The host is given the object's current name and the method to call on it; renaming the
    // object while a video runs would leave the host with the old name.
    ShowAD(e, std::string(hostName(HostMethod::ShowVideo)), VornRewardManager::instance->gameObject().name(), "RewardCallBack", "");
}

}  // namespace ads
