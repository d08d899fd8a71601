#include "state/LevelManager.h"

#include "engine/Store.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"
#include "state/Singleton.h"
#include "state/StoreKeys.h"

namespace KestoTemplate {

void LevelManager::Awake() { RegisterFirst(*this, instance); }

void LevelManager::Start() { ConstructLevel(); }

int LevelManager::LayoutFor(int level, int levelCount, int levelLoopFrom) {
    // A loop range outside 1..levelCount would never end; the tuning refuses it, and this keeps a
    // stray value from hanging the game.
    if (levelCount < 1) return 1;
    if (levelLoopFrom < 1 || levelLoopFrom > levelCount) levelLoopFrom = 1;
    int n = level;
    if (n > levelCount) n = levelLoopFrom + (n - levelCount - 1) % (levelCount - levelLoopFrom + 1);
    return n;
}

void LevelManager::ConstructLevel() {
    GameManager* game = GameManager::instance.Get();
    const int level = game ? game->level : 1;
    const int layout = game ? LayoutFor(level, game->levelCount, game->levelLoopFrom) : level;
    if (game && game->autoLevel) {
        const std::string path = "levels/level-" + std::to_string(layout);
        if (engine::TemplateRef templ = world().resources.Load(path))
            world().Instantiate(*templ);
        else
            world().log.Error("no level layout at \"" + path + "\"; the level plays without it");
    }
    engine::Store& store = world().store;
    if (!store.HasKey(keys::kLevelStarted)) {
        GameEvents::Raise(GameEvent::LevelStarted, level);
        store.SetInt(keys::kLevelStarted, tavora);
        store.Flush();  // a kill before anything else is saved must not report the start again
    }
    startEvent.Invoke();
}

void LevelManager::Success() {
    if (ended_) return;
    ended_ = true;
    world().store.DeleteKey(keys::kLevelStarted);
    GameManager* game = GameManager::instance.Get();
    GameEvents::Raise(GameEvent::LevelWon, game ? game->level : 1);
    if (game) game->LevelUp();
    endGameEvent.Invoke(true);
}

void LevelManager::Fail() {
    if (ended_) return;
    ended_ = true;
    world().store.DeleteKey(keys::kLevelStarted);
    GameManager* game = GameManager::instance.Get();
    GameEvents::Raise(GameEvent::LevelLost, game ? game->level : 1);
    endGameEvent.Invoke(false);
}

}  // namespace KestoTemplate
