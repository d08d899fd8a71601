/*
 * Keeps the table of scenes and switches between them. LoadScene only checks the index and notes
 * it, so the last valid request of a frame wins; ProcessPendingLoad then hands it to LoadSceneNow,
 * which unloads the old roots and runs the builder.
 */
#include "engine/SceneManager.h"

#include "engine/World.h"

namespace engine {

int SceneManager::Register(const std::string& name, Builder builder) {
    scenes_.push_back({name, std::move(builder)});
    return static_cast<int>(scenes_.size()) - 1;
}

bool SceneManager::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        world_.log.Error("no scene with build index " + std::to_string(index));
        return false;
    }
    pending_ = index;
    return true;
}

bool SceneManager::LoadScene(const std::string& name) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return LoadScene(static_cast<int>(i));
    world_.log.Error("no scene named \"" + name + "\"");
    return false;
}

std::string SceneManager::ActiveName() const {
    return activeIndex_ >= 0 && activeIndex_ < static_cast<int>(scenes_.size()) ? scenes_[activeIndex_].name : "";
}

bool SceneManager::LoadSceneNow(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) return false;
    // Cleared first, so a load that an OnDestroy or the builder asks for stays pending.
    pending_.reset();
    if (activeIndex_ >= 0) world_.Settle();  // what the old scene promised is kept before it goes
    world_.scene.UnloadRoots();
    activeIndex_ = index;
    ++loadCount_;
    // Closes on return, so Awakes run after the whole scene is built.
    Scene::BuildScope scope(world_.scene);
    scenes_[index].builder(world_);
    return true;
}

void SceneManager::ProcessPendingLoad() {
    if (pending_) LoadSceneNow(*pending_);
}

}  // namespace engine
