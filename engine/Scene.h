#pragma once
// The scene owns every node and runs the components' steps in creation order. Destruction is
// deferred to the end of the frame, except for DestroyImmediate, which takes the object out at once
// (its memory is kept until the end of the frame, so a component may destroy itself safely).
//
// Building a tree of nodes (a scene or a template) happens inside a BuildScope: the components'
// Awake steps wait until the outermost scope closes, so that every field the builder sets is in
// place before Awake reads it, and then run in creation order.
//
// The listed kinds of component (cameras, colliders, what is drawn) are kept in lists of their own:
// Listed<Camera>() walks the cameras alone, in creation order, skipping any that is destroyed.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class World;

// The live components of one listed kind, in creation order. Reads the scene's list as it is while
// it is walked; a component destroyed since (at once or at the end of the frame) is skipped.
template <class T>
class ListedRange {
public:
    class Iterator {
    public:
        Iterator(const std::vector<Component*>* slots, std::size_t index) : slots_(slots), index_(index) { Skip(); }
        T* operator*() const { return static_cast<T*>((*slots_)[index_]); }
        Iterator& operator++() {
            ++index_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return Done() == other.Done(); }

    private:
        bool Done() const { return index_ >= slots_->size(); }
        void Skip() {
            while (!Done() && (!(*slots_)[index_] || (*slots_)[index_]->IsDestroyed())) ++index_;
        }
        const std::vector<Component*>* slots_;
        std::size_t index_;
    };

    explicit ListedRange(const std::vector<Component*>& slots) : slots_(&slots) {}
    Iterator begin() const { return Iterator(slots_, 0); }
    Iterator end() const { return Iterator(slots_, slots_->size()); }

private:
    const std::vector<Component*>* slots_;
};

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
    // Nodes in the hierarchy that are not destroyed, counted through every subtree.
    int NodeCount() const;
    // Components created and not yet freed.
    int ComponentCount() const;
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

    // The live components of a listed kind (one that declares `kListing`), in creation order.
    template <class T>
    ListedRange<T> Listed() const {
        static_assert(T::kListing != Listing::None, "only the listed kinds have a list of their own");
        return ListedRange<T>(lists_[static_cast<std::size_t>(T::kListing)].slots);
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
    void Unlist(Component& component);  // out of its kind's list, when it is released
    void CompactLists();

    // One kind's list: a removed component leaves a hole until the end of the frame, so that the
    // list never shifts under a walk.
    struct ComponentList {
        std::vector<Component*> slots;
        std::size_t holes = 0;
    };

    World* world_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> components_;  // creation order; released ones are dropped at EndFrame
    std::array<ComponentList, kListings> lists_;
    std::vector<Handle<Component>> pendingAwake_;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Component>> startsWaiting_;  // RunStarts' other buffer
    std::vector<Handle<Node>> destroyNodes_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<Handle<Node>> destroyingNodes_;            // RemoveDestroyed's batch in hand
    std::vector<Handle<Component>> destroyingComponents_;
    std::vector<std::unique_ptr<Node>> graveyardNodes_;
    std::vector<std::unique_ptr<Component>> graveyardComponents_;
    int buildDepth_ = 0;
    int flushDepth_ = 0;
};

}  // namespace engine
