#pragma once
// A component is a piece of behaviour attached to a node. The scene calls its steps:
//   Awake     when the component is created, or first becomes active in the hierarchy;
//   Start     once, before the first frame in which it is active;
//   Update    every frame while it and its node are active;
//   OnDestroy when it is removed (at the end of the frame, or at once for an immediate destroy).

#include "engine/Object.h"

namespace engine {

class Node;
class World;

class Component : public Object {
public:
    ~Component() override = default;

    Node& node() const { return *node_; }
    World& world() const;

    bool enabled = true;
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyPending_ || !IsAlive(); }

    template <class T>
    T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
};

}  // namespace engine
