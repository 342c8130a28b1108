/*
 * Shows a test panel naming the pressed control unless its name is in pressedBtnName, and
 * PressButtonFinish takes one occurrence out of that list. Calls without a name share one
 * placeholder name. Either call runs InitTools first if needed, which empties the list.
 */
#include "ads/ad_tools.h"

#include <algorithm>

#include "ads/touch_detection.h"

namespace ads {

namespace {
constexpr const char* kUnknown = "UnKnowObject";
}

void ADTools::InitTools() {
    pressedBtnName.clear();
    _isInited = true;
}

void ADTools::PressButton(engine::Engine& e) { PressButton(e, kUnknown); }

void ADTools::PressButton(engine::Engine& e, const std::string& _name) {
    if (!_isInited) InitTools();
    if (std::find(pressedBtnName.begin(), pressedBtnName.end(), _name) == pressedBtnName.end())
        showTestPanel(e, "触发弹窗的对象名称为：" + _name);
}

void ADTools::PressButtonFinish() { PressButtonFinish(kUnknown); }

void ADTools::PressButtonFinish(const std::string& _name) {
    if (!_isInited) InitTools();
    auto it = std::find(pressedBtnName.begin(), pressedBtnName.end(), _name);
    if (it != pressedBtnName.end()) pressedBtnName.erase(it);
}

}  // namespace ads
