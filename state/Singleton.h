#pragma once
// Managers that exist once are reached through a class-wide accessor instead of held references.
// Two mechanisms, as the game's code grew up with both:
//
// 1. The component family SingletonMonoObject<T>: registration runs in the creation step (Awake),
//    which the family owns, with the policy of the variant:
//      SingletonDestroyMono<T>      latest wins: the newest component becomes Instance();
//      SingletonDontDestroyMono<T>  first wins: the first survives scene loads, later copies are
//                                   destroyed at the end of the frame.
// 2. Hand-written class-wide `instance` handles on the template managers, registered by their own
//    creation step with one of the policies below (first wins, with or without surviving loads).
//
// Every instance is a Handle, so a registered component that has been destroyed reads as absent.

#include "engine/Component.h"
#include "engine/Object.h"

// What registration asks of the world, out of line so that every manager need not see the world:
// a component's node kept across scene loads, destroyed at the end of the frame, or the component
// destroyed at once.
void KeepAcrossLoads(engine::Component& component);
void DestroyNodeOf(engine::Component& component);
void DestroyAtOnce(engine::Component& component);

template <class T>
class SingletonMonoObject : public engine::Component {
public:
    // The registered component, or null.
    static T* Instance() { return instance_.Get(); }

protected:
    // The creation hook: registration only. Deriving classes do their set-up in Start.
    void Awake() final { SetSingletonMono(); }
    virtual void SetSingletonMono() = 0;
    static void SetInstance(T* component) { instance_ = component; }

private:
    static inline engine::Handle<T> instance_;
};

template <class T>
class SingletonDestroyMono : public SingletonMonoObject<T> {
protected:
    void SetSingletonMono() override { SingletonMonoObject<T>::SetInstance(static_cast<T*>(this)); }
};

template <class T>
class SingletonDontDestroyMono : public SingletonMonoObject<T> {
protected:
    void SetSingletonMono() override {
        if (!SingletonMonoObject<T>::Instance()) {
            SingletonMonoObject<T>::SetInstance(static_cast<T*>(this));
            KeepAcrossLoads(*this);
        } else {
            DestroyNodeOf(*this);
        }
    }
};

namespace KestoTemplate {

// First wins and survives reloads: the first component registers and its node's hierarchy is kept
// across scene loads; a later one destroys itself at once (only the component) and reports false,
// so the caller skips its own set-up.
template <class T>
bool RegisterFirstSurvivor(T& self, engine::Handle<T>& instance) {
    if (!instance) {
        instance = &self;
        KeepAcrossLoads(self);
        return true;
    }
    DestroyAtOnce(self);
    return false;
}

// First wins: only registers when nothing is registered; a later copy stays alive, unregistered.
template <class T>
bool RegisterFirst(T& self, engine::Handle<T>& instance) {
    if (instance) return false;
    instance = &self;
    return true;
}

}  // namespace KestoTemplate
