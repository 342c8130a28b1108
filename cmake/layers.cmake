# The one table of who may use whom, read by the build (each folder's library links what its
# row names) and by the Layers test (each file includes only headers of its own folder, of the
# folders its row names, and the standard library).
#
# The game's folders, lowest first. A row names the folders below it that a folder may use;
# every game folder may use the engine's public headers besides. What a lower folder must tell
# one above (a point scored, a blow that landed) it raises as an event that the upper one
# listens to: bodies/match_point.h, feedback/cues.h, EnemyFall::hitByPlayer.
#
#   app         main, the automation server, the bot, replays
#   scenes      the scenes and their builders: assembly of everything below
#   match       the level's controller, its HUD line, the consent screen
#   breakables  glass panes, the damage power-up
#   fighter     the player's fighter: fists, grabs, health
#   enemies     the enemies: health, walking, blows
#   feedback    hit-stops, shakes, flashes, the fight's sounds, damage numbers
#   bodies      the ragdoll body every fighter and enemy shares
#   title       the title's backdrop
#   uikit       the publisher's UI kit, a service everyone above may call
#   ads         the publisher's ad framework, a service everyone above may call
#   sounds      the sound designs
set(RAGBRAWL_GAME_FOLDERS sounds ads uikit title bodies feedback enemies fighter breakables match scenes app)
set(RAGBRAWL_GAME_USES_sounds "")
set(RAGBRAWL_GAME_USES_ads "")
set(RAGBRAWL_GAME_USES_uikit ads)
set(RAGBRAWL_GAME_USES_title "")
set(RAGBRAWL_GAME_USES_bodies "")
set(RAGBRAWL_GAME_USES_feedback sounds)
set(RAGBRAWL_GAME_USES_enemies bodies feedback)
set(RAGBRAWL_GAME_USES_fighter ads uikit bodies feedback enemies)
set(RAGBRAWL_GAME_USES_breakables ads uikit bodies feedback enemies)
set(RAGBRAWL_GAME_USES_match ads uikit bodies feedback enemies fighter)
set(RAGBRAWL_GAME_USES_scenes sounds ads uikit title bodies feedback enemies fighter breakables match)
set(RAGBRAWL_GAME_USES_app sounds ads uikit title bodies feedback enemies fighter breakables match scenes)

# The engine's folders, lowest first, each with the folders below it that it may use (core and
# host call each other: the engine's context holds the host bridge, which logs through core).
set(RAGBRAWL_ENGINE_FOLDERS core host anim physics nav audio ui render platform)
set(RAGBRAWL_ENGINE_USES_core host)
set(RAGBRAWL_ENGINE_USES_host core)
set(RAGBRAWL_ENGINE_USES_physics core)
set(RAGBRAWL_ENGINE_USES_anim core)
set(RAGBRAWL_ENGINE_USES_nav core physics)
set(RAGBRAWL_ENGINE_USES_audio core)
set(RAGBRAWL_ENGINE_USES_ui core)
set(RAGBRAWL_ENGINE_USES_render core ui)
set(RAGBRAWL_ENGINE_USES_platform core render ui)
