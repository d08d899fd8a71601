#include "state/Analytics.h"

#include "engine/Backends.h"
#include "engine/World.h"
#include "state/GameEvents.h"

void Tavora::LevelStarted(engine::World& world, int level, const void*) { world.analytics.Event("LevelStarted", level); }
void Tavora::LevelCompleted(engine::World& world, int level, const void*) {
    world.analytics.Event("LevelCompleted", level);
}
void Tavora::LevelFailed(engine::World& world, int level, const void*) { world.analytics.Event("LevelFailed", level); }

void Tavora::Report(engine::Component& owner) {
    engine::Handle<engine::Component> self(&owner);
    GameEvents::Listen(GameEvent::LevelStarted, owner, [self](int level) {
        if (self) LevelStarted(self->world(), level);
    });
    GameEvents::Listen(GameEvent::LevelWon, owner, [self](int level) {
        if (self) LevelCompleted(self->world(), level - 1);
    });
    GameEvents::Listen(GameEvent::LevelLost, owner, [self](int level) {
        if (self) LevelFailed(self->world(), level);
    });
}
