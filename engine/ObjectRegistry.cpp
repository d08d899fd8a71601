/*
 * Gives out ids made of a slot index and a generation, and reuses freed slots, last freed first.
 * Unregistering empties the slot and raises its generation, so an old id does not match the slot's
 * next occupant.
 */
#include "engine/Object.h"

namespace engine {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stands for the null id
    return slots;
}

std::vector<std::uint32_t>& ObjectRegistry::FreeList() {
    static std::vector<std::uint32_t> free;
    return free;
}

ObjectId ObjectRegistry::Register(Object* object) {
    auto& slots = Slots();
    auto& free = FreeList();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
        // Growing may move the table's storage, and Find reads through this view, so it is renewed
        // at once.
        view_ = {slots.data(), slots.size()};
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    auto& slots = Slots();
    // A stale id is ignored, so a slot cannot enter the free list twice for one registration.
    if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    slots[id.index].object = nullptr;
    ++slots[id.index].generation;
    FreeList().push_back(id.index);
}

std::size_t ObjectRegistry::LiveCount() {
    std::size_t n = 0;
    for (const auto& slot : Slots())
        if (slot.object) ++n;
    return n;
}

}  // namespace engine
