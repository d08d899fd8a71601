#pragma once
// The game's sound effects, synthesised in code. Each clip carries its effect's name ("select",
// "transfer", "wrong", "button", "basketFill", "purchase", "coin", "newFood").

#include <memory>
#include <string>

#include "engine/Audio.h"

namespace content {

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name);

}  // namespace content
