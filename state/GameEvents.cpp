#include "state/GameEvents.h"

#include "state/GameManager.h"

GameEvents* GameEvents::Running() {
    KestoTemplate::GameManager* game = KestoTemplate::GameManager::instance.Get();
    return game ? &game->events : nullptr;
}

void GameEvents::Raise(GameEvent event, int value) {
    if (GameEvents* events = Running()) events->Of(event).Invoke(value);
}

void GameEvents::Listen(GameEvent event, const engine::Object& owner, Listener listener) {
    if (GameEvents* events = Running()) events->Of(event).AddListener(owner, std::move(listener));
}

void GameEvents::Listen(GameEvent event, Listener listener) {
    if (GameEvents* events = Running()) events->Of(event).AddListener(std::move(listener));
}
