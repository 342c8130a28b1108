// The game's sounds: twelve designs made from code (deterministic: the same samples on every
// run) and the names the engine's clip registry knows them by.
#pragma once
#include <string_view>

#include "engine/audio/audio.h"

namespace sounds {

inline constexpr std::string_view kMusic = "music";          ///< a looping background tune, about 8 s
inline constexpr std::string_view kAmbience = "ambience";    ///< a looping arena hum (wind and a distant crowd), about 6 s
inline constexpr std::string_view kPunch = "punch";          ///< a fist landing
inline constexpr std::string_view kKnockDown = "knockdown";  ///< a body hitting the floor
inline constexpr std::string_view kShatter = "shatter";      ///< a pane breaking
inline constexpr std::string_view kWhoosh = "whoosh";        ///< a body thrown through the air
inline constexpr std::string_view kSwish = "swish";          ///< a fist cutting the air (heard alone: a miss)
inline constexpr std::string_view kGrab = "grab";            ///< hands closing on a body
inline constexpr std::string_view kStep = "step";            ///< a soft step
inline constexpr std::string_view kLand = "land";            ///< feet meeting the floor after a jump or a fall
inline constexpr std::string_view kHurt = "hurt";            ///< the fighter taking a blow
inline constexpr std::string_view kFinalBlow = "finalblow";  ///< the last knock-out of a level: a deep boom with a ring

/// Registers every design under its name (part of the start-up registration).
void registerClips();

engine::AudioClip music();
engine::AudioClip ambience();
engine::AudioClip punchThud();
engine::AudioClip knockDown();
engine::AudioClip glassShatter();
engine::AudioClip throwWhoosh();
engine::AudioClip punchSwish();
engine::AudioClip grabClutch();
engine::AudioClip footstep();
engine::AudioClip landing();
engine::AudioClip hurt();
engine::AudioClip finalBlow();

}  // namespace sounds
