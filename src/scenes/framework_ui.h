// The framework's screens and managers as our scenes carry them: the pause panel manager, the
// music manager with our track, the home canvas, the consent screen, the music settings panel,
// the title's pop-out side panel, the countdown tip and the diagnostic overlay template.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {
class Vorn_PausePanelManager;
class Vorn_BgmManager;
class Vorn_CanvasController;
class PopOutController;
class TipTimer;
}  // namespace uikit

namespace scenes {

namespace ui {

/// Seconds between healthy-gaming reminders: minutes, so a level's first minutes stay free of them.
inline constexpr int kReminderPeriod = 300;

/// "Vorn_PausePanelManager": timed reminder on, host tips, promotional pause panel.
uikit::Vorn_PausePanelManager& pausePanelManager(engine::Engine& e);
/// "Vorn_BGM Manager" with the synthesised track, at the stored volume.
uikit::Vorn_BgmManager& bgmManager(engine::Engine& e);
/// "Vorn_Canvas": home panel with start, loading panel with its bar, pause panel with a continue button.
uikit::Vorn_CanvasController& homeCanvas(engine::Engine& e);
/// The first-run consent screen ("First"), drawn over the home canvas.
engine::GameObject& consentScreen(engine::Engine& e);
/// A hidden settings panel "SettingPanel" under `parent` (music switch, volume 0–10 with its
/// label, close button), and the button "SettingButton" that opens it.
engine::GameObject& settingsPanel(engine::Engine& e, engine::GameObject& parent, engine::Button& opener);
/// The title's side panel "PopOutPanel" (its "Content" holds the service entries).
uikit::PopOutController& sidePanel(engine::Engine& e, engine::GameObject& parent);
/// The title's countdown tip "TipTimer" (its first child is the tip panel).
uikit::TipTimer& countdownTip(engine::Engine& e, engine::GameObject& parent);
/// Registers the resource template "VornTestCanvas" (the diagnostic overlay).
void registerTestCanvas(engine::Engine& e);

}  // namespace ui
}  // namespace scenes
