// Building blocks for the scenes' UI: roots, panels, buttons and labels laid out in the
// 1280×720 reference frame, and the persistent confirm dialog.
#pragma once
#include <string>

#include "engine/ui/ui.h"

namespace uikit {
class VornTipeManager;
}

namespace scenes::ui {

/// Palette of the game's UI.
namespace colors {
inline constexpr engine::Color panel{0.08f, 0.09f, 0.13f, 0.86f};
/// The cards of panels and dialogs: opaque, so nothing behind shows through their text.
inline constexpr engine::Color card{0.08f, 0.09f, 0.13f, 1};
inline constexpr engine::Color button{0.96f, 0.62f, 0.16f, 1};
inline constexpr engine::Color buttonAlt{0.26f, 0.55f, 0.92f, 1};
inline constexpr engine::Color danger{0.86f, 0.24f, 0.24f, 1};
inline constexpr engine::Color text{1, 1, 1, 1};
inline constexpr engine::Color dark{0.1f, 0.1f, 0.12f, 1};
}  // namespace colors

/// Where banners and cards over a level go: at the bottom, between the stick and the action
/// buttons, over the floor behind the fighter: never over the fight or a control.
inline constexpr engine::Vec2 kCardSpot{0, 14};
inline constexpr float kCardWidth = 500;

/// A screen-filling UI root (a canvas that scales with the screen).
engine::GameObject& root(engine::Engine& e, const std::string& name, int sortingOrder);
/// A rectangle under `parent`: anchored at `anchor` (0…1, bottom left origin), placed at
/// `pos` from it, `size` in canvas units.
engine::GameObject& box(engine::Engine& e, engine::GameObject& parent, const std::string& name, engine::Vec2 anchor,
                        engine::Vec2 pos, engine::Vec2 size);
/// A stretched, coloured panel (inactive when `shown` is false).
engine::GameObject& panel(engine::Engine& e, engine::GameObject& parent, const std::string& name, engine::Color c, bool shown);
/// As panel, taking the screen while it is up (see engine::Modal): one panel at a time.
engine::GameObject& modalPanel(engine::Engine& e, engine::GameObject& parent, const std::string& name, engine::Color c, bool shown,
                               engine::Modal::Kind kind = engine::Modal::Kind::Panel);
/// Marks `go` a screen of that kind.
void makeModal(engine::GameObject& go, engine::Modal::Kind kind);
/// A text label filling `go`'s rectangle (added to `go` itself).
engine::Text& label(engine::Engine& e, engine::GameObject& go, const std::string& text, int fontSize,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter, bool bold = false);
/// A label on its own child object.
engine::Text& labelChild(engine::Engine& e, engine::GameObject& parent, const std::string& name, const std::string& text,
                         int fontSize, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
/// A button with a caption (the caption text is the button's child "Text").
engine::Button& button(engine::Engine& e, engine::GameObject& parent, const std::string& name, const std::string& caption,
                       engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color c = colors::button);
/// The game's one confirm dialog, kept across scenes ("Vorn_TipeManager").
uikit::VornTipeManager& confirmDialog(engine::Engine& e);

}  // namespace scenes::ui
