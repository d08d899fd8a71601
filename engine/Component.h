#pragma once
// A component is a piece of behaviour attached to a node. The scene calls its steps:
//   Awake     when the component is created, or first becomes active in the hierarchy;
//   Start     once, before the first frame in which it is active;
//   Update    every frame while it and its node are active;
//   OnDestroy when it is removed (at the end of the frame, or at once for an immediate destroy).
//
// A few kinds of component are also kept by the scene in lists of their own, in creation order, from
// the moment they are added until they are destroyed: the main camera, the ray cast and the
// renderer reach them there at once instead of looking through every component of the scene.

#include <cstddef>
#include <cstdint>

#include "engine/Object.h"

namespace engine {

class Node;
class World;

enum class Listing : std::uint8_t { None, Camera, Collider, Mesh, Sprite, TextMesh, Highlight, Canvas };
inline constexpr std::size_t kListings = 8;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node& node() const { return *node_; }
    World& world() const;

    bool enabled = true;
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyPending_ || !IsAlive(); }

    template <class T>
    T* GetComponent() const;

protected:
    // For the kinds the scene lists; the kind declares `static constexpr Listing kListing`.
    explicit Component(Listing listing) : listing_(listing) {}

    virtual void Awake() {}
    virtual void Start() {}
    // A component without per-frame work keeps this one, which tells the scene to stop calling it.
    virtual void Update() { updates_ = false; }
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool updates_ = true;
    Listing listing_ = Listing::None;
    bool listed_ = false;
    std::uint32_t listSlot_ = 0;  // where it sits in its scene list while listed
};

}  // namespace engine
