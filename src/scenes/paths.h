// Names and paths of the objects the scene builders make and that code looks up (the bot,
// tests, the level wiring). One place, so a renamed panel cannot leave a dead lookup behind.
#pragma once

namespace scenes::paths {

// The UI root of every scene; it carries the level controller.
inline constexpr const char* kCanvas = "Canvas";

// Title scene.
inline constexpr const char* kStartButton = "Canvas/StartButton";
inline constexpr const char* kMoreGameButton = "Canvas/MoreGameButton";
inline constexpr const char* kExitButton = "Canvas/ExitButton";
inline constexpr const char* kLoading = "Canvas/Loading";

// Level HUD.
inline constexpr const char* kControls = "Canvas/Controls";
inline constexpr const char* kPunchButton = "Canvas/Controls/PunchButton";
inline constexpr const char* kGrabButton = "Canvas/Controls/GrabButton";
inline constexpr const char* kJumpButton = "Canvas/Controls/JumpButton";
inline constexpr const char* kPauseButton = "Canvas/Controls/PauseButton";
inline constexpr const char* kHelpButton = "Canvas/Controls/HelpButton";
inline constexpr const char* kPowerUpButton = "Canvas/Controls/PowerUpButton";
inline constexpr const char* kMusicButton = "Canvas/Controls/MusicButton";
inline constexpr const char* kWinPanel = "Canvas/WinPanel";
inline constexpr const char* kWinNextButton = "Canvas/WinPanel/Card/NextButton";
inline constexpr const char* kLosePanel = "Canvas/LosePanel";
inline constexpr const char* kLoseRestartButton = "Canvas/LosePanel/Card/RestartButton";
inline constexpr const char* kLoseLevel1Button = "Canvas/LosePanel/Card/Level1Button";
inline constexpr const char* kPausePanel = "Canvas/PausePanel";
inline constexpr const char* kPauseResumeButton = "Canvas/PausePanel/Card/ResumeButton";
inline constexpr const char* kTutor = "Canvas/Tutor";
inline constexpr const char* kTutorOkButton = "Canvas/Tutor/OkButton";

// The persistent confirm dialog.
inline constexpr const char* kTipPanel = "Vorn_TipeManager/TipPanel";
inline constexpr const char* kTipConfirmButton = "Vorn_TipeManager/TipPanel/Card/ConfirmButton";
inline constexpr const char* kTipCancelButton = "Vorn_TipeManager/TipPanel/Card/CancelButton";

}  // namespace scenes::paths
