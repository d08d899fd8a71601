/*
 * Keeps the node tree and carries components through their life. Attaching a component to an
 * active node, or activating a node, queues its Awake; FlushAwakes runs it and queues Start,
 * RunStarts runs that, and RunUpdates calls only started components. Destroyed objects are
 * released and moved to the graveyard lists, and EndFrame frees them. The raw pointers in
 * components_ and the kind lists rely on this: they must be dropped before the memory goes.
 */
#include "engine/Scene.h"

#include <algorithm>

namespace engine {

Scene::Scene(World& world) : world_(&world) {}

Scene::~Scene() {
    // Tear down without OnDestroy: the world is going away as a whole.
    for (auto& root : roots_) ReleaseSubtree(*root);
    roots_.clear();
    graveyardNodes_.clear();
    graveyardComponents_.clear();
}

Node& Scene::CreateNode(const std::string& name, Node* parent) {
    auto node = std::make_unique<Node>(*this, name);
    Node& ref = *node;
    Reattach(std::move(node), parent);
    return ref;
}

void Scene::Reattach(std::unique_ptr<Node> node, Node* parent) {
    node->parent_ = parent;
    Node& ref = *node;
    if (parent)
        parent->children_.push_back(std::move(node));
    else
        roots_.push_back(std::move(node));
    ref.RefreshActive();
}

// A node that is not in the list its parent_ picks leaves `out` untouched, which DestroyNodeNow
// allows for.
void Scene::Detach(Node& node, std::unique_ptr<Node>& out) {
    auto& list = node.parent_ ? node.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& n) { return n.get() == &node; });
    if (it == list.end()) return;
    out = std::move(*it);
    list.erase(it);
    node.parent_ = nullptr;
}

// ---- Awake ------------------------------------------------------------------------------------

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene), mark_(scene.pendingAwake_.size()) {
    ++scene_.buildDepth_;
}

// Only the outermost scope flushes, from the queue length it saw on opening. A scope opened inside
// an Awake thus leaves the outer flush's entries alone: with 3 queued and 2 added, it runs indexes
// 3 and 4.
Scene::BuildScope::~BuildScope() {
    if (--scene_.buildDepth_ == 0) scene_.FlushAwakes(mark_);
}

// Components are listed from creation, active or not; on an inactive node the Awake waits for
// OnActivated.
void Scene::OnComponentAttached(Component& component) {
    components_.push_back(&component);
    if (component.listing_ != Listing::None) {
        ComponentList& list = lists_[static_cast<std::size_t>(component.listing_)];
        component.listSlot_ = static_cast<std::uint32_t>(list.slots.size());
        component.listed_ = true;
        list.slots.push_back(&component);
    }
    if (component.node_->ActiveInHierarchy()) {
        const std::size_t mark = pendingAwake_.size();
        pendingAwake_.emplace_back(&component);
        if (buildDepth_ == 0) FlushAwakes(mark);
    }
}

void Scene::OnActivated(Node& node) {
    const std::size_t mark = pendingAwake_.size();
    QueueAwakes(node);
    if (buildDepth_ == 0) FlushAwakes(mark);
}

// An inactive node ends the descent, since nothing below it is active either; its components are
// queued when it is activated.
void Scene::QueueAwakes(Node& node) {
    if (!node.activeSelf_ || node.IsDestroyed()) return;
    for (auto& c : node.components_)
        if (!c->awoken_ && !c->destroyPending_) pendingAwake_.emplace_back(c.get());
    for (auto& child : node.children_) QueueAwakes(*child);
}

void Scene::FlushAwakes(std::size_t from) {
    ++flushDepth_;
    // By index: an Awake may create more components, which are appended and handled here too.
    for (std::size_t i = from; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i].Get();
        // Emptied before the call, so that neither a nested flush nor the loop around it runs the
        // Awake twice.
        pendingAwake_[i].Reset();
        if (!c || c->awoken_ || c->destroyPending_ || !c->node_->ActiveInHierarchy()) continue;
        c->awoken_ = true;
        pendingStart_.emplace_back(c);
        c->Awake();
    }
    // Inner flushes leave the queue at full length, because the outer loop still walks it by
    // index.
    if (--flushDepth_ == 0 && buildDepth_ == 0) pendingAwake_.clear();
}

// ---- Frame steps ------------------------------------------------------------------------------

void Scene::RunStarts() {
    // Components that become ready during this pass wait for the next frame.
    std::vector<Handle<Component>>& waiting = startsWaiting_;
    waiting.clear();
    // Fixed here, so a Start that wakes new components does not extend the pass. With 3 pending,
    // one of them disabled, and one added meanwhile, the next frame gets the disabled one, then
    // the new one.
    const std::size_t count = pendingStart_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c || c->started_ || c->destroyPending_) continue;
        if (!c->IsActiveAndEnabled()) {
            waiting.emplace_back(c);
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    for (std::size_t i = count; i < pendingStart_.size(); ++i) waiting.push_back(pendingStart_[i]);
    pendingStart_.swap(waiting);  // both keep their room for the next frames
}

// Walks by index because an Update may create components and grow the list. Those are reached in
// this pass but skipped, as started_ is set only in RunStarts.
void Scene::RunUpdates() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->updates_ || !c->IsAlive() || !c->started_ || c->destroyPending_ || !c->IsActiveAndEnabled()) continue;
        c->Update();
    }
}

// ---- Destruction ------------------------------------------------------------------------------

void Scene::Destroy(Node* node) {
    if (!node || node->IsDestroyed()) return;
    node->destroyPending_ = true;
    destroyNodes_.emplace_back(node);
}

void Scene::Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    component->destroyPending_ = true;
    destroyComponents_.emplace_back(component);
}

void Scene::DestroyImmediate(Node* node) {
    if (node && node->IsAlive()) DestroyNodeNow(*node, true);
}

void Scene::DestroyImmediate(Component* component) {
    if (component && component->IsAlive()) DestroyComponentNow(*component);
}

// Parents come before children. A component that never had its Awake gets no OnDestroy, so the two
// stay paired.
void Scene::CallOnDestroy(Node& node) {
    for (auto& c : node.components_)
        if (c->IsAlive() && c->awoken_) c->OnDestroy();
    for (std::size_t i = 0; i < node.children_.size(); ++i) CallOnDestroy(*node.children_[i]);
}

void Scene::Unlist(Component& component) {
    if (!component.listed_) return;
    ComponentList& list = lists_[static_cast<std::size_t>(component.listing_)];
    list.slots[component.listSlot_] = nullptr;
    ++list.holes;
    component.listed_ = false;
}

void Scene::CompactLists() {
    for (ComponentList& list : lists_) {
        if (list.holes == 0) continue;
        std::erase(list.slots, nullptr);
        // The slots behind a hole have moved: in A, hole, C, the index of C goes from 2 to 1. A
        // stale index would make Unlist clear another component's entry.
        for (std::size_t i = 0; i < list.slots.size(); ++i) list.slots[i]->listSlot_ = static_cast<std::uint32_t>(i);
        list.holes = 0;
    }
}

void Scene::ReleaseSubtree(Node& node) {
    for (auto& c : node.components_) {
        Unlist(*c);
        c->Release();
    }
    for (auto& child : node.children_) ReleaseSubtree(*child);
    node.Release();
}

// OnDestroy runs while the node is still in the tree and not yet released. Only then is it
// detached and released, and the graveyard keeps its memory for callers further up the stack.
void Scene::DestroyNodeNow(Node& node, bool callOnDestroy) {
    node.destroyPending_ = true;
    if (callOnDestroy) CallOnDestroy(node);
    if (!node.IsAlive()) return;  // an OnDestroy destroyed it already
    std::unique_ptr<Node> owned;
    Detach(node, owned);
    ReleaseSubtree(node);
    if (owned) graveyardNodes_.push_back(std::move(owned));
}

void Scene::DestroyComponentNow(Component& component) {
    component.destroyPending_ = true;
    if (component.awoken_) component.OnDestroy();
    if (!component.IsAlive()) return;
    Unlist(component);
    component.Release();
    auto& list = component.node_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        graveyardComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Scene::RemoveDestroyed() {
    // An OnDestroy may destroy more; keep going until nothing is left. The batch in hand is swapped
    // out, so what its OnDestroy steps destroy waits for the next round; both lists keep their room.
    while (!destroyNodes_.empty() || !destroyComponents_.empty()) {
        // Components go first, so one destroyed along with its node has had its OnDestroy before
        // the node's turn.
        destroyingComponents_.clear();
        destroyingComponents_.swap(destroyComponents_);
        for (auto& h : destroyingComponents_)
            if (Component* c = h.Get()) DestroyComponentNow(*c);
        destroyingNodes_.clear();
        destroyingNodes_.swap(destroyNodes_);
        for (auto& h : destroyingNodes_)
            if (Node* n = h.Get()) DestroyNodeNow(*n, true);
    }
    destroyingComponents_.clear();
    destroyingNodes_.clear();
}

void Scene::EndFrame() {
    // Pointers are dropped before the graveyards are emptied, since IsAlive must not be asked of
    // freed memory.
    std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
    CompactLists();
    graveyardComponents_.clear();
    graveyardNodes_.clear();
}

// ---- Loads ------------------------------------------------------------------------------------

void Scene::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    // UnloadRoots looks at this flag on roots alone, so a child has to become a root.
    if (node->parent_) node->SetParent(nullptr, true);
    node->survivesLoads_ = true;
}

void Scene::UnloadRoots() {
    // Collected first, because DestroyNodeNow edits roots_. If one root's OnDestroy destroys
    // another, that pointer still leads to graveyard memory and DestroyNodeNow stops at its
    // IsAlive check.
    std::vector<Node*> doomed;
    for (auto& root : roots_)
        if (!root->survivesLoads_) doomed.push_back(root.get());
    for (Node* n : doomed) DestroyNodeNow(*n, true);
}

// ---- Queries ----------------------------------------------------------------------------------

namespace {
// A destroyed node is no match itself, but its children are still searched.
Node* FindByName(Node& node, const std::string& name) {
    if (node.name == name && !node.IsDestroyed()) return &node;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (Node* found = FindByName(*node.Child(i), name)) return found;
    return nullptr;
}
void CollectTag(Node& node, const std::string& tag, std::vector<Node*>& out) {
    if (node.tag == tag && !node.IsDestroyed()) out.push_back(&node);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectTag(*node.Child(i), tag, out);
}
}  // namespace

Node* Scene::FindNode(const std::string& name) const {
    for (auto& root : roots_)
        if (Node* found = FindByName(*root, name)) return found;
    return nullptr;
}

// Adds to `out` without clearing it.
void Scene::FindNodesWithTag(const std::string& tag, std::vector<Node*>& out) const {
    for (auto& root : roots_) CollectTag(*root, tag, out);
}

namespace {
// Leaves out a destroyed node with its whole subtree, unlike the searches above.
int CountLive(const Node& node) {
    if (node.IsDestroyed()) return 0;
    int count = 1;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) count += CountLive(*node.Child(i));
    return count;
}
}  // namespace

int Scene::NodeCount() const {
    int count = 0;
    for (const auto& root : roots_) count += CountLive(*root);
    return count;
}

int Scene::ComponentCount() const {
    int count = 0;
    for (const Component* c : components_)
        if (c && !c->IsDestroyed()) ++count;
    return count;
}

}  // namespace engine
