// Glass panes with their shattered model and holder, loose props the fighter can pick up and
// throw, breakable props and their broken versions.
#pragma once
#include "engine/core/engine.h"
#include "scenes/level_data.h"

namespace scenes {

/// "FixSize": the empty, unrotated holder a shattered pane is put under.
engine::TemplatePtr fixSizeTemplate();
/// "crashed glass": the shattered pane (CrashedGlass) of 16 pieces (Debris), modelled at
/// 1 / 0.09 and lying on its back, so that the pane's rotation and scale rules stand it
/// exactly where the pane stood.
engine::TemplatePtr crashedGlassTemplate();
/// A pane: "Glass" (SpawnGlass) or "Glass90" (SpawnGlass90, turned a quarter), a trigger box
/// that any "PlayerFists" entering shatters, over a thin solid box that stops walkers.
engine::GameObject& buildPane(engine::Engine& e, const PaneSpec& spec, engine::TemplatePtr crashed, engine::TemplatePtr holder);

/// The fighter's objects a prop refers to.
struct PropLinks {
    engine::GameObject *leftHand = nullptr, *rightHand = nullptr, *controller = nullptr, *player = nullptr;
    engine::GameObject* thrown = nullptr;  ///< where a thrown prop is attached
};
/// A prop: "crate" or "barrel" (PickedItem), "breakable" (PickedItem and CrashGrabbed, which
/// bursts into pieces on a "forCrashes" surface or a fist).
engine::GameObject& buildProp(engine::Engine& e, const PropSpec& spec, const PropLinks& links);

}  // namespace scenes
