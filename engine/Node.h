#pragma once
// A node of the scene graph: a name, a tag, an own active flag, a parent and ordered children, a
// local transform and the components attached to it. The scene owns every node; a node owns its
// children and its components.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Scene;

class Node : public Object {
public:
    Node(Scene& scene, std::string name);
    ~Node() override;

    std::string name;
    std::string tag;
    bool ignoreRays = false;  // the ignore-rays layer: ray casts pass through this node's colliders

    // Local transform, relative to the parent.
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};

    Scene& scene() const { return *scene_; }
    World& world() const;

    // Active flags.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyPending_ || !IsAlive(); }

    // Hierarchy.
    Node* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::size_t SiblingIndex() const;
    // Moves this node under `parent` (null: to the scene root), as its last child. With keepWorld the
    // world position, rotation and scale stay as they were.
    void SetParent(Node* parent, bool keepWorld = true);
    Node* Root();
    Node* FindChild(const std::string& childName) const;  // a direct child by name
    Node* Find(const std::string& path);                   // "a/b/c" below this node

    // World transform, computed on demand from the chain of parents. Each node keeps its last world
    // matrix and rotation and reuses them while its own local transform and its parent's world
    // transform are what they were, so a still hierarchy costs a walk of comparisons, not of matrix
    // products.
    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Vec3 Position() const;
    void SetPosition(const Vec3& position);
    Quat Rotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 LossyScale() const;
    Vec3 EulerAngles() const { return ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(FromEuler(degrees)); }
    Vec3 LocalEulerAngles() const { return ToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = FromEuler(degrees); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Turns the node so that its forward axis points at `target`, with `up` as the up direction.
    void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyPending_)
                if (auto* found = dynamic_cast<T*>(c.get())) return found;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* own = GetComponent<T>()) return own;
        for (const auto& child : children_)
            if (auto* found = child->GetComponentInChildren<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> component);

    Scene* scene_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ here and on every node above; kept up to date
    void RefreshActive();            // after this node's flag or parent changed: it and below
    bool destroyPending_ = false;
    bool survivesLoads_ = false;

    // The world transform as last computed, and what it was computed from.
    struct WorldCache {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
        const Node* parent = nullptr;
        std::uint64_t parentVersion = 0;
        std::uint64_t version = 0;  // 0: never computed; else unique to this computation
        Mat4 world{1.0f};
        Quat worldRotation{1, 0, 0, 0};
    };
    const WorldCache& CachedWorld() const;
    mutable WorldCache cache_;
};

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace engine
