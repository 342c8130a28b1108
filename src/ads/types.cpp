// The component types of this folder, registered by name at start-up.
#include "ads/ads.h"

namespace ads {

// Registers this folder's components with the engine and, in resetStatics(), returns the state
// they share to its starting values. That state lives in static members, which outlast the objects
// that set them. A component added to the folder needs a line in registerTypes(), and a new static
// one in resetStatics() unless it is meant to last the whole run.
void registerTypes() {
    engine::registerType<VornADManager>();
    engine::registerType<VornRewardManager>();
    engine::registerType<ShowADManager>();
    engine::registerType<TouchDetection>();
    engine::registerType<ShowADOnAnyWhere>();
    engine::registerType<ShowADOnPlay>();
    engine::registerType<ShowADOnFinish>();
    engine::registerType<ClickAD>();
    engine::registerType<OV_ClickAD>();
    engine::registerType<CleanPackageData>();
    engine::registerType<ShowLoadingImage>();
    engine::registerType<EmailManager>();
    engine::registerType<MoreGameManager>();
    engine::registerType<PolicyManager>();
    engine::registerType<PlayVideoIcon>();
}

void resetStatics() {
    VornRewardManager::instance.reset();
    VornRewardManager::rewardAction = nullptr;
    VornADManager::_instance.reset();
    ShowADManager::_instance.reset();
    // Also drops the changes that chords made to the list in memory.
    ShowADManager::_ADList.reset();
    TouchDetection::instance.reset();
    ADTools::_isInited = false;
    ADTools::pressedBtnName.clear();
    PlayVideoIcon::ShowPlayerVideoIcon.clear();
}

}  // namespace ads
