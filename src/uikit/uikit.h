// The publisher's UI kit: confirm dialog, pause panel and timed tips, background music and
// volume, home canvas with first-scene loading, pop-out panels and the countdown tip.
#pragma once

#include "uikit/back_key.h"
#include "uikit/bad_word_test.h"
#include "uikit/music_choice.h"
#include "uikit/native_test_manager.h"
#include "uikit/panel_switch.h"
#include "uikit/shown_while_out.h"
#include "uikit/pop_out_controller.h"
#include "uikit/pop_out_panel.h"
#include "uikit/tip_timer.h"
#include "uikit/vorn_bgm_manager.h"
#include "uikit/vorn_canvas_controller.h"
#include "uikit/vorn_music_setting.h"
#include "uikit/vorn_pause_panel_controller.h"
#include "uikit/vorn_pause_panel_manager.h"
#include "uikit/vorn_tipe_manager.h"

namespace uikit {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace uikit
