#pragma once
// The market's controls the runner can press, by name: `tap button:NAME`. The one list of them:
// the runner's targets and its error texts, the play bot, the rules and the random player of long
// and random play, and the benchmarks all read it. The random player draws a control by its index
// here, so a new control goes at the end, or the random player's seeds stop replaying as before.

#include <span>
#include <string>

#include "engine/Ui.h"

namespace engine {
class World;
}  // namespace engine

namespace automation {

// Count is no control: it is how many there are, so a new control goes just before it.
enum class ControlId { Deal, Restart, EndRestart, Continue, Settings, Sound, Vibration, Count };

struct Control {
    ControlId id;
    const char* name;
    // The control's button in the market now shown, or null.
    engine::Button* (*button)(engine::World& world);
};

std::span<const Control> Controls();
const Control& ControlOf(ControlId id);
// The protocol's line that presses the control.
std::string TapLine(ControlId id);

}  // namespace automation
