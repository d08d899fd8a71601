#pragma once
// The game's sound effects, synthesised in code. Each clip carries its effect's name ("select",
// "transfer", "wrong", "button", "basketFill", "purchase", "coin", "newFood"): short, soft at both
// ends and well under full scale. A clip is made the first time it is asked for and shared after
// that; a name the game has no effect for gives none (null).

#include <memory>
#include <string>

#include "engine/Audio.h"

namespace content {

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name);
// The market's tune, "music": a quiet loop of about 19 s, made the first time a device plays it.
std::shared_ptr<const engine::AudioClip> MusicClip();

}  // namespace content
