// Names and paths of the objects the scene builders make and that code looks up (the bot,
// tests, the level wiring). One place, so a renamed panel cannot leave a dead lookup behind.
#pragma once

#include "bodies/tags.h"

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

// A level whose file was refused: what is wrong, and the way back to the title.
inline constexpr const char* kRefusedPanel = "RefusedCanvas/RefusedPanel";
inline constexpr const char* kRefusedError = "RefusedCanvas/RefusedPanel/Card/Error";
inline constexpr const char* kRefusedBackButton = "RefusedCanvas/RefusedPanel/Card/BackButton";

// The finish zone of a level won by reaching it.
inline constexpr const char* kWinTrigger = bodies::tags::kWinTrigger;

// The persistent confirm dialog.
inline constexpr const char* kTipPanel = "Vorn_TipeManager/TipPanel";
inline constexpr const char* kTipConfirmButton = "Vorn_TipeManager/TipPanel/Card/ConfirmButton";
inline constexpr const char* kTipCancelButton = "Vorn_TipeManager/TipPanel/Card/CancelButton";

// Start-up scene: the first-run consent screen over the home canvas.
inline constexpr const char* kConsentScreen = "First/Background";
inline constexpr const char* kConsentCard = "First/Background/Card";
inline constexpr const char* kConsentToggle = "First/Background/Card/Toggle";
inline constexpr const char* kConsentPlayButton = "First/Background/Card/PlayBtn";
inline constexpr const char* kConsentPrivacyButton = "First/Background/Card/PrivacyBtn";
inline constexpr const char* kHomePanel = "Vorn_Canvas/HomePanel";
inline constexpr const char* kHomeStartButton = "Vorn_Canvas/HomePanel/StartButton";
inline constexpr const char* kHomeLoadingPanel = "Vorn_Canvas/LoadingPanel";
inline constexpr const char* kHomeLoadingSlider = "Vorn_Canvas/LoadingPanel/LoadingSlider";
inline constexpr const char* kHomePausePanel = "Vorn_Canvas/Vorn_PausePanel";
inline constexpr const char* kHomePauseInfoText = "Vorn_Canvas/Vorn_PausePanel/Card/InfoText";
inline constexpr const char* kHomeContinueButton = "Vorn_Canvas/Vorn_PausePanel/Card/ContinueButton";

// The pause panel manager over every scene: tips and the promotional pause panel.
inline constexpr const char* kReminderPanel = "Vorn_PausePanelManager/TipPanel";
inline constexpr const char* kReminderText = "Vorn_PausePanelManager/TipPanel/Text";
inline constexpr const char* kReminderOkButton = "Vorn_PausePanelManager/TipPanel/Button";
inline constexpr const char* kPromoPausePanel = "Vorn_PausePanelManager/Vorn_PausePanel";
inline constexpr const char* kPromoContinueButton = "Vorn_PausePanelManager/Vorn_PausePanel/Button";

// Title additions: settings, the side panel for the service entries, the countdown tip.
inline constexpr const char* kTitleSettingButton = "Canvas/SettingButton";
inline constexpr const char* kTitleSettingPanel = "Canvas/SettingPanel";
inline constexpr const char* kTitleSettingClose = "Canvas/SettingPanel/Card/CloseButton";
inline constexpr const char* kSidePanel = "Canvas/PopOutPanel";
inline constexpr const char* kSidePanelButton = "Canvas/PopOutPanel/PopOutButton";
inline constexpr const char* kSidePanelContent = "Canvas/PopOutPanel/Content";
// The service entries: the mail label in the title's corner, the rest on the side panel.
inline constexpr const char* kTitleMail = "Canvas/Vorn_EmailManager";
inline constexpr const char* kTitleMailText = "Canvas/Vorn_EmailManager/Text";
inline constexpr const char* kSideMoreGame = "Canvas/PopOutPanel/Content/Vorn_MoreGameManager";
inline constexpr const char* kSidePolicy = "Canvas/PopOutPanel/Content/Vorn_PolicyManager";
inline constexpr const char* kSideLogOut = "Canvas/PopOutPanel/Content/Vorn_LogOutButton";
inline constexpr const char* kCountdownTipPanel = "Canvas/TipTimer/TipPanel";
inline constexpr const char* kCountdownConfirmButton = "Canvas/TipTimer/TipPanel/Card/ConfirmButton";
// The level's pause panel opens the same settings.
inline constexpr const char* kPauseSettingButton = "Canvas/PausePanel/Card/SettingButton";
inline constexpr const char* kPauseSettingPanel = "Canvas/PausePanel/SettingPanel";
inline constexpr const char* kPauseSettingClose = "Canvas/PausePanel/SettingPanel/Card/CloseButton";

// The desktop stand-in host's rewarded video (app/sim_overlay), over everything as a phone's
// video activity is.
inline constexpr const char* kSimVideo = "SimHost/Video";
inline constexpr const char* kSimVideoClose = "SimHost/Video/CloseButton";
inline constexpr const char* kSimCard = "SimHost/AdCard";
inline constexpr const char* kSimCardClose = "SimHost/AdCard/CloseButton";

}  // namespace scenes::paths
