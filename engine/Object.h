#pragma once
// Every node and component of the game is an Object with an id that is never reused. Anything that
// must refer to an object across frames holds a Handle: it reads as absent from the moment the
// object is destroyed, so a field like a selected platform or a tween's target can never dangle.
// The registry behind the ids is process-wide, so class-wide handles (singleton instances) stay
// safe across scenes and across the worlds that tests create one after another.

#include <cstdint>
#include <vector>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;  // 0 is the null id
    std::uint32_t generation = 0;

    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

// Slot table: index -> (object, generation). A slot's generation changes when its object goes,
// so an old id no longer matches. Single-threaded, like the whole game.
class ObjectRegistry {
public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    // One generation compare on the slot table: cheap enough for every tween on every frame.
    static Object* Find(ObjectId id) {
        if (id.index == 0 || id.index >= view_.size) return nullptr;
        const Slot& slot = view_.slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    // Where the table is now, renewed whenever it grows: read without a call or a guard.
    struct View {
        const Slot* slots;
        std::size_t size;
    };
    static std::vector<Slot>& Slots();
    static std::vector<std::uint32_t>& FreeList();
    static inline View view_{nullptr, 0};
};

class Object {
public:
    Object() : id_(ObjectRegistry::Register(this)) {}
    virtual ~Object() { Release(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // False once the object has been destroyed (handles to it read as absent).
    bool IsAlive() const { return static_cast<bool>(id_); }

protected:
    // Takes the object out of the registry at once: every handle to it reads as absent from now on.
    void Release() {
        if (id_) {
            ObjectRegistry::Unregister(id_);
            id_ = {};
        }
    }

private:
    ObjectId id_;
};

// A safe reference to an Object of type T.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : id_(object ? object->Id() : ObjectId{}) {}

    T* Get() const { return static_cast<T*>(ObjectRegistry::Find(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    ObjectId id_;
};

}  // namespace engine
