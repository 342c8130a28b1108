// The static arena (floors, walls, ledges, blocks), its zones, the light, the follow camera,
// the hit spark and the damage-number manager with its 3D-text template.
#pragma once
#include "engine/core/engine.h"
#include "scenes/level_data.h"

namespace scenes {

/// A solid, drawn piece: "Floor", "Wall" (tagged "forCrashes"), "Ledge" or "Block".
engine::GameObject& buildArenaPiece(engine::Engine& e, const ArenaPiece& piece);
/// Hazard rims along the open edges of the floors and ledges (where nothing stands beyond the
/// edge and a body can drop off): drawn strips under "EdgeRims", no colliders.
engine::GameObject& buildEdgeRims(engine::Engine& e, const std::vector<ArenaPiece>& arena);
/// A trigger zone named "FallTrigger", "WinTrigger" or "TutorTrigger".
engine::GameObject& buildZone(engine::Engine& e, const ZoneSpec& zone);
/// "DamageNum": a root whose first child carries the 3D text and climbs.
engine::TemplatePtr damageNumberTemplate();
/// The damage-number manager (the first one made lives for the whole run).
engine::GameObject& buildDamageNumManager(engine::Engine& e);
/// The sun.
engine::GameObject& buildLight(engine::Engine& e);
/// "HitSpark": a short burst of sparks where a fist lands (the hit effect of EnemyFall and PlayerFall).
engine::TemplatePtr hitSparkTemplate();
/// "Main Camera", tagged "MainCamera", following `target` and pulling in before walls.
engine::GameObject& buildCamera(engine::Engine& e, engine::GameObject& target);

}  // namespace scenes
