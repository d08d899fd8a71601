#pragma once
// A small scene of crates that exercises the engine end to end (taps through the ray cast, a
// button, tweens, routines, sounds and pulses, the store). The runner plays it with --demo.

#include "apps/automation/GameAdapter.h"

namespace automation {

class DemoGame : public GameAdapter {
public:
    void Install(engine::World& world) override;
    std::optional<engine::Vec2> TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) override;
    void WriteState(engine::World& world, JsonWriter& json) override;
    void Restart(engine::World& world) override;
};

}  // namespace automation
