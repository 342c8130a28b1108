// The component types of this folder, registered by name at start-up.
#include "ui.h"
#include "engine/core/reflect.h"

namespace engine {

void registerUiTypes() {
    registerType<RectTransform>();
    registerType<Canvas>();
    registerType<Graphic>();
    registerType<Image>();
    registerType<Text>();
    registerType<Outline>();
    registerType<RectMask2D>();
    registerType<Selectable>();
    registerType<Button>();
    registerType<Toggle>();
    registerType<Slider>();
    registerType<Scrollbar>();
    registerType<VirtualStick>();
    registerType<Modal>();
    registerType<ModalHold>();
}

}  // namespace engine
