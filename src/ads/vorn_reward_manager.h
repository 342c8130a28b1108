// VornRewardManager: holds the pending reward of a rewarded video and runs it when the host
// reports the video watched ("RewardCallBack" on "Vorn_RewardManager").
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace ads {

class VornRewardManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "VornRewardManager";
    static void reflect(engine::TypeBuilder<VornRewardManager>& t);

    static inline engine::Ref<VornRewardManager> instance;
    /// The pending reward; at most one.
    static inline engine::Action rewardAction;

    /// Host message entry: runs the pending reward once, then clears it. The value is ignored.
    void RewardCallBack(const std::string& value);
    /// Editor set-up: names the object "Vorn_RewardManager", zeroes its transform, logs "激励管理器已就绪".
    void setUp();
    void awake() override;
};

}  // namespace ads
