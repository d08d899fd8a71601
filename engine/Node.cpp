/*
 * Keeps a tree of nodes consistent while it is rearranged, switched on and off, and asked for
 * world transforms. Active state is pushed down: a changed flag refreshes the stored result on the
 * nodes below, so reading it needs no walk. World transforms are pulled from above: a query climbs
 * to the root and recomputes a node only where its local values or its parent's transform differ.
 * Reparenting passes ownership through the scene, by a detach followed by a reattach.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Scene.h"

namespace engine {

Node::Node(Scene& scene, std::string nodeName) : name(std::move(nodeName)), scene_(&scene) {}

Node::~Node() = default;

World& Node::world() const { return scene_->world(); }

bool Node::ActiveInHierarchy() const { return activeInHierarchy_; }

void Node::RefreshActive() {
    const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_) return;  // and so for everything below
    // Stored before the recursion, because each child reads its parent's stored flag.
    activeInHierarchy_ = active;
    for (const auto& child : children_) child->RefreshActive();
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
    // Needs the refreshed flag: a node switched on below an inactive parent is still inactive and
    // reports nothing.
    if (active && ActiveInHierarchy()) scene_->OnActivated(*this);
}

std::size_t Node::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->Roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (Node* p = parent; p; p = p->parent_)
        if (p == this) return;  // never under its own subtree
    // World values are read before the move, while the old chain of parents still defines them.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    const bool wasActive = ActiveInHierarchy();
    std::unique_ptr<Node> self;
    scene_->Detach(*this, self);
    if (!self) return;
    scene_->Reattach(std::move(self), parent);
    if (keepWorld) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Scale is divided out per axis: world scale 6 under a parent scale of 2 gives local 3. A
        // zero parent axis gives 0 instead of a division by zero.
        const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1.0f);
        localScale = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0.0f,
                          parentScale.y != 0 ? worldScale.y / parentScale.y : 0.0f,
                          parentScale.z != 0 ? worldScale.z / parentScale.z : 0.0f);
    }
    if (!wasActive && ActiveInHierarchy()) scene_->OnActivated(*this);
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Node* Node::FindChild(const std::string& childName) const {
    for (const auto& child : children_)
        if (child->name == childName && !child->IsDestroyed()) return child.get();
    return nullptr;
}

Node* Node::Find(const std::string& path) {
    Node* n = this;
    std::size_t begin = 0;
    while (n && begin <= path.size()) {
        // The last segment has no slash, so npos is cut to the path's length. For "a/b" the
        // segments end at 1 and 3; begin then becomes 4, past the size, and the loop stops.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        n = n->FindChild(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return n;
}

Mat4 Node::LocalMatrix() const {
    // Built as translate * rotate * scale, so a point is scaled first and moved last.
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

const Node::WorldCache& Node::CachedWorld() const {
    // One counter serves all nodes, so no two computations share a version. A child compares its
    // parent's version with the one it last used, which makes a change high in the tree reach
    // every descendant on its next query. A parent version of 0 means there is no parent.
    static std::uint64_t computations = 0;
    const WorldCache* above = parent_ ? &parent_->CachedWorld() : nullptr;
    const std::uint64_t parentVersion = above ? above->version : 0;
    WorldCache& c = cache_;
    if (c.version != 0 && c.parent == parent_ && c.parentVersion == parentVersion && c.position == localPosition &&
        c.rotation == localRotation && c.scale == localScale)
        return c;
    c.position = localPosition;
    c.rotation = localRotation;
    c.scale = localScale;
    c.parent = parent_;
    c.parentVersion = parentVersion;
    c.world = above ? above->world * LocalMatrix() : LocalMatrix();
    c.worldRotation = above ? above->worldRotation * localRotation : localRotation;
    c.version = ++computations;
    return c;
}

Mat4 Node::WorldMatrix() const { return CachedWorld().world; }

Vec3 Node::Position() const {
    // Goes through the parent's matrix only, so moving this node does not force its own matrix to
    // be rebuilt.
    return parent_ ? Vec3(parent_->CachedWorld().world * Vec4(localPosition, 1.0f)) : localPosition;
}

void Node::SetPosition(const Vec3& position) {
    localPosition = parent_ ? Vec3(glm::inverse(parent_->CachedWorld().world) * Vec4(position, 1.0f)) : position;
}

Quat Node::Rotation() const { return CachedWorld().worldRotation; }

void Node::SetRotation(const Quat& rotation) {
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->CachedWorld().worldRotation) * rotation) : rotation;
}

Vec3 Node::LossyScale() const {
    // Multiplies scales axis by axis and ignores the rotations between them.
    return parent_ ? parent_->LossyScale() * localScale : localScale;
}

Vec3 Node::TransformPoint(const Vec3& local) const { return Vec3(WorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Node::InverseTransformPoint(const Vec3& worldPoint) const {
    return Vec3(glm::inverse(WorldMatrix()) * Vec4(worldPoint, 1.0f));
}

void Node::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 direction = target - Position();
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(direction, up));
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->node_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->OnComponentAttached(ref);
}

// Component members that need the node.
bool Component::IsActiveAndEnabled() const { return enabled && node_->ActiveInHierarchy(); }

}  // namespace engine
