/*
 * Fills in the host methods and captions that turn a ServiceEntry into the privacy-policy one, and
 * registers its fields and calls by name.
 */
#include "ads/policy_manager.h"

namespace ads {

namespace {
// Must outlive the entries, which hold a pointer to it.
const ServiceEntryText kText{HostMethod::Policy,         HostMethod::SetPolicy,
                             "setPolicy",                "Vorn_PolicyManager",
                             "隐私政策检测器已就绪",     "隐私政策管理器名字已重置",
                             "隐私政策按钮文案已重置为“隐私政策”", "隐私政策"};
}  // namespace

PolicyManager::PolicyManager() : ServiceEntry(kText) {}

void PolicyManager::reflect(engine::TypeBuilder<PolicyManager>& t) {
    t.field("TestValue", &PolicyManager::TestValue);
    t.field("FirstEnable", &PolicyManager::FirstEnable);
    t.op("Policy", &PolicyManager::Policy);
    // Must stay equal to setMethod in kText, or the host's answer finds no receiver.
    t.message("setPolicy", &PolicyManager::setPolicy);
}

}  // namespace ads
