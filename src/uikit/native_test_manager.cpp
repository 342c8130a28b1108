/*
 * Creates the diagnostic overlay on demand and drives its opening and closing on top of the
 * PopOutPanel animations. Callers go through the static functions, which share the one registered
 * `instance`: it is made from the template if absent, then told to open. The ads reach it through
 * the two callbacks set in answerTestPanels().
 */
#include "uikit/native_test_manager.h"

#include "ads/touch_detection.h"
#include "engine/core/single_instance.h"

namespace uikit {

using namespace engine;

void NativeTestManager::reflect(TypeBuilder<NativeTestManager>& t) {
    reflectShared(t);
    t.field("_infoText", &NativeTestManager::_infoText);
    t.field("_defaultInfo", &NativeTestManager::_defaultInfo);
    t.staticField("instance", &NativeTestManager::instance);
    t.op("OpenPanel", static_cast<void (NativeTestManager::*)()>(&NativeTestManager::OpenPanel));
}

void NativeTestManager::awake() {
    engine::claimSingleInstance(*this, instance, {.extraDestroysObject = false});  // an extra one stays, unregistered
}

void NativeTestManager::start() { SetSize(initSize); }

void NativeTestManager::initNativeTestManager(Engine& e) {
    if (instance) return;
    if (!e.instantiate("VornTestCanvas", {0, 0, 0})) return;  // no template: logged by the engine
    // Instantiating is expected to have run awake(), which fills `instance`. The label is read
    // now, before the first OpenPanel() overwrites it.
    if (instance && instance->_infoText) instance->_defaultInfo = instance->_infoText->text;
}

void NativeTestManager::ShowTestNative(Engine& e, const std::optional<std::string>& info) {
    initNativeTestManager(e);
    if (instance) instance->OpenPanel(info);
}

void NativeTestManager::OpenPanel(const std::optional<std::string>& info) {
    stopClosing();
    // Only an absent text falls back to the default; an empty one blanks the label.
    if (_infoText) _infoText->text = info ? *info : _defaultInfo;
    if (!_openPanel) startRoutine(OpenAnimal());
}

void NativeTestManager::ClosePanel() {
    stopOpening();
    if (_openPanel) startRoutine(CloseAnimal());
}

void NativeTestManager::Dismiss() {
    // Read before ClosePanel(), which clears the flag when it stops the opening.
    bool opening = PanelInOpenAnimal;
    ClosePanel();
    // A closed-while-opening overlay counts as closed: show it so.
    if (opening) SetSize(initSize);
}

void answerTestPanels() {
    ads::TestPanelCalls::show = [](Engine& e, const std::string& info) { NativeTestManager::ShowTestNative(e, info); };
    ads::TestPanelCalls::close = [](Engine&) {
        if (auto* panel = NativeTestManager::instance.get()) panel->ClosePanel();
    };
}

}  // namespace uikit
