#pragma once
// The market, as the runner sees it: its tap targets and its part of the state object.

#include "apps/automation/GameAdapter.h"

namespace automation {

class MarketGame : public GameAdapter {
public:
    void Install(engine::World& world) override;
    std::optional<engine::Vec2> TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) override;
    void WriteState(engine::World& world, JsonWriter& json) override;
    void Restart(engine::World& world) override;
};

}  // namespace automation
