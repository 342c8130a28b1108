// ADTools: a static reporter of the names of objects that fired a placement, shown in the
// diagnostic test panel.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace ads {

struct ADTools {
    static inline bool _isInited = false;
    static inline std::vector<std::string> pressedBtnName;

    static void InitTools();
    /// Shows "触发弹窗的对象名称为：" + the name unless the name is recorded as pressed.
    static void PressButton(engine::Engine& e);
    static void PressButton(engine::Engine& e, const std::string& _name);
    /// Forgets a recorded name.
    static void PressButtonFinish();
    static void PressButtonFinish(const std::string& _name);
};

}  // namespace ads
