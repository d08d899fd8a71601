#pragma once
// The publisher's analytics. The game reaches them only through three moments of the level, which
// the report hears: a level's first start (with its number), a win (with one less than the number
// the level's start carried) and a loss (with the level's number).

namespace engine {
class Component;
class World;
}  // namespace engine

// The publisher's client: each call sends one number, with no parameters and no answer.
class Tavora {
public:
    static void LevelStarted(engine::World& world, int level, const void* parameters = nullptr);
    static void LevelCompleted(engine::World& world, int level, const void* parameters = nullptr);
    static void LevelFailed(engine::World& world, int level, const void* parameters = nullptr);

    // From now on, for as long as `owner` lives, the level's moments are reported.
    static void Report(engine::Component& owner);
};
