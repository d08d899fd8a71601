#pragma once
// The game's sound effects, synthesised in code. Each clip carries its effect's name ("select",
// "transfer", "wrong", "button", "basketFill", "purchase", "coin", "newFood"): short, soft at both
// ends and well under full scale. A clip is shared; a name the game has no effect for gives none
// (null).
//
// Clips are handed out before their samples are made: a clip is made the first time its samples
// are wanted, or before that by MakeSoundsAhead, a piece at a time, so that a game can make its
// sounds in the spare time of its frames once its first frame is on screen. Made either way, or
// begun one way and finished the other, a clip has the same samples to the last bit.

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace content {

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name);
// The market's tune, "music": a quiet loop of about 19 s.
std::shared_ptr<const engine::AudioClip> MusicClip();
// A clip of its own (not the shared one) of an effect or of "music", made the same way.
std::shared_ptr<const engine::AudioClip> NewClip(const std::string& name);

// Makes the samples of clips not made yet, in the order they were handed out, for about `seconds`
// (the clock is looked at every thousand samples or so); true once every clip is made.
bool MakeSoundsAhead(double seconds);

// The names of the clips handed out and not made yet, in the order they were handed out, each once.
std::vector<std::string> SoundsNotMade();
// Samples made elsewhere (another copy of the game, in a worker, from NewClip(name)) for every
// clip of that name not made yet; the clips of that length take them. How many took them.
int TakeMadeSound(const std::string& name, const std::vector<float>& samples);

}  // namespace content
