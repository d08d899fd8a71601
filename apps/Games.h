#pragma once
// Which game the program plays: the market, the engine's demo scene, or the art gallery.

#include <memory>

#include "apps/Options.h"
#include "apps/automation/GameAdapter.h"

namespace app {

std::unique_ptr<automation::GameAdapter> GameFor(const Options& options);

}  // namespace app
