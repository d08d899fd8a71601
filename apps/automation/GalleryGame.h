#pragma once
// The art gallery as a game the programs can run: every model side by side, for reviewing the art
// (greengrocer --gallery). It has no tap targets and nothing of its own in the state.

#include "apps/automation/GameAdapter.h"
#include "engine/World.h"

namespace automation {

class GalleryGame : public GameAdapter {
public:
    void Install(engine::World& world) override;
    std::optional<engine::Vec2> TargetPoint(engine::World& world, const std::string& kind, const std::string& argument,
                                            std::string& error) override;
    void WriteState(engine::World&, JsonWriter&) override {}
    void Restart(engine::World& world) override { world.scenes.ReloadScene(); }
};

}  // namespace automation
