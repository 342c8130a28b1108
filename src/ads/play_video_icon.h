// PlayVideoIcon: shows or hides the watch-video icon (its first child) when told class-wide.
#pragma once
#include "engine/core/engine.h"

namespace ads {

class PlayVideoIcon : public engine::Component {
public:
    static constexpr std::string_view typeName = "PlayVideoIcon";
    static void reflect(engine::TypeBuilder<PlayVideoIcon>& t);

    /// Every enabled icon manager listens; true shows the icon.
    static inline engine::Event<bool> ShowPlayerVideoIcon;
    engine::Ref<engine::GameObject> _chi;

    /// Shows (true) or hides (false) every enabled video icon.
    static void ShowVideoIcon(bool type);
    /// Editor set-up: fixed name, `_chi` = first child.
    void setUp();
    void onEnable() override;
    void onDisable() override;
    void start() override;

private:
    int sub = 0;
};

}  // namespace ads
