/*
 * Picks the game a run plays: the demo flag wins over the gallery flag, and with neither set it is
 * the market.
 */
#include "apps/Games.h"

#include "apps/automation/DemoGame.h"
#include "apps/automation/GalleryGame.h"
#include "apps/automation/MarketGame.h"

namespace app {

std::unique_ptr<automation::GameAdapter> GameFor(const Options& options) {
    if (options.demo) return std::make_unique<automation::DemoGame>();
    if (options.gallery) return std::make_unique<automation::GalleryGame>();
    return std::make_unique<automation::MarketGame>();
}

}  // namespace app
