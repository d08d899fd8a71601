#pragma once
// Scenes are builders registered by build index and name. A load or reload asked for during a frame
// happens at the end of that frame: every root that does not survive loads is destroyed, then the
// scene's builder runs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class World;

class SceneManager {
public:
    using Builder = std::function<void(World&)>;

    explicit SceneManager(World& world) : world_(world) {}

    int Register(const std::string& name, Builder builder);  // returns the build index
    bool LoadScene(int index);
    bool LoadScene(const std::string& name);
    void ReloadScene() { LoadScene(activeIndex_); }
    // Loads at once (start-up, tests); during a frame use LoadScene.
    bool LoadSceneNow(int index);

    int ActiveIndex() const { return activeIndex_; }
    std::string ActiveName() const;
    int LoadCount() const { return loadCount_; }

    // The frame's last step.
    void ProcessPendingLoad();

private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    World& world_;
    std::vector<Entry> scenes_;
    std::optional<int> pending_;
    int activeIndex_ = -1;
    int loadCount_ = 0;
};

}  // namespace engine
