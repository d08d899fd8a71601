#pragma once
// The scene owns every node and runs the components' steps in creation order. Destruction is
// deferred to the end of the frame, except for DestroyImmediate, which takes the object out at once
// (its memory is kept until the end of the frame, so a component may destroy itself safely).
//
// Building a tree of nodes (a scene or a template) happens inside a BuildScope: the components'
// Awake steps wait until the outermost scope closes, so that every field the builder sets is in
// place before Awake reads it, and then run in creation order.

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class World;

class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return *world_; }

    Node& CreateNode(const std::string& name, Node* parent = nullptr);

    // Deferred destroy: the object is removed at the end of the current frame.
    void Destroy(Node* node);
    void Destroy(Component* component);
    // Immediate destroy: handles read as absent at once.
    void DestroyImmediate(Node* node);
    void DestroyImmediate(Component* component);

    // Marks the root of `node`'s hierarchy to survive scene loads (moving `node` to the root if it
    // is not one already).
    void DontDestroyOnLoad(Node* node);
    // Destroys every root that does not survive loads (used by the scene manager).
    void UnloadRoots();

    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots_; }
    Node* FindNode(const std::string& name) const;  // first match, depth first over the roots
    void FindNodesWithTag(const std::string& tag, std::vector<Node*>& out) const;
    template <class T>
    T* FindComponent() const {
        for (Component* c : components_)
            if (c && !c->IsDestroyed())
                if (auto* found = dynamic_cast<T*>(c)) return found;
        return nullptr;
    }
    template <class T>
    void FindComponents(std::vector<T*>& out) const {
        for (Component* c : components_)
            if (c && !c->IsDestroyed())
                if (auto* found = dynamic_cast<T*>(c)) out.push_back(found);
    }

    // The frame's component steps.
    void RunStarts();
    void RunUpdates();
    void RemoveDestroyed();  // the deferred destroys of this frame
    void EndFrame();         // frees what was destroyed, drops removed components from the order

    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
        std::size_t mark_;
    };

private:
    friend class Node;
    void Adopt(Node& node, Node* parent);                  // a new node into the hierarchy
    void OnComponentAttached(Component& component);
    void OnActivated(Node& node);
    void QueueAwakes(Node& node);
    void FlushAwakes(std::size_t from);
    void Detach(Node& node, std::unique_ptr<Node>& out);   // out of its parent's (or the roots') list
    void Reattach(std::unique_ptr<Node> node, Node* parent);
    void CallOnDestroy(Node& node);
    void ReleaseSubtree(Node& node);
    void DestroyNodeNow(Node& node, bool callOnDestroy);
    void DestroyComponentNow(Component& component);

    World* world_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> components_;  // creation order; released ones are dropped at EndFrame
    std::vector<Handle<Component>> pendingAwake_;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Node>> destroyNodes_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<std::unique_ptr<Node>> graveyardNodes_;
    std::vector<std::unique_ptr<Component>> graveyardComponents_;
    int buildDepth_ = 0;
    int flushDepth_ = 0;
};

}  // namespace engine
