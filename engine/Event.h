#pragma once
// An event with listeners: Invoke calls every listener, in the order they were added, inside the
// call that raises it. A listener added during an Invoke is first called by the next one.
//
// A listener may have an owner, an object of the scene: it lives as long as its owner does and is
// dropped, never to be called again, from the moment the owner is destroyed. That is how a panel or
// a tutorial listens to an object that outlives it (the board, the coins, a button of another
// scene) without leaving a listener behind. A listener without an owner lives as long as the event.
//
// Removing listeners is safe at any time, also from inside a listener while the event is being
// raised: a removed listener is skipped at once and its storage goes when no Invoke is running.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A listener that lives as long as the event.
    void AddListener(Listener listener) { Add(ObjectId{}, std::move(listener)); }
    // A listener that lives as long as `owner`.
    void AddListener(const Object& owner, Listener listener) { Add(owner.Id(), std::move(listener)); }
    void AddListener(ObjectId owner, Listener listener) {
        if (owner && ObjectRegistry::Find(owner)) Add(owner, std::move(listener));
    }

    // Every listener `owner` added.
    void RemoveListeners(ObjectId owner) {
        if (!owner) return;
        for (auto& entry : listeners_)
            if (entry->owner == owner) entry->removed = true;
        Prune();
    }
    void RemoveListeners(const Object& owner) { RemoveListeners(owner.Id()); }
    void RemoveAllListeners() {
        for (auto& entry : listeners_) entry->removed = true;
        Prune();
    }

    // The listeners that would be called now (none of a destroyed owner).
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : listeners_)
            if (entry->Live()) ++n;
        return n;
    }

    void Invoke(Args... args) const {
        ++invoking_;
        // By index, up to the listeners there were when it began: a listener may add more, and each
        // entry stays where it is in memory while it runs.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = *listeners_[i];
            if (!entry.Live()) {
                entry.removed = true;
                continue;
            }
            entry.call(args...);
        }
        --invoking_;
        Prune();
    }

private:
    struct Entry {
        ObjectId owner;  // null: no owner
        Listener call;
        bool removed = false;
        bool Live() const { return !removed && call && (!owner || ObjectRegistry::Find(owner)); }
    };

    void Add(ObjectId owner, Listener listener) {
        Prune();  // listeners of owners gone since do not pile up
        listeners_.push_back(std::make_unique<Entry>(Entry{owner, std::move(listener)}));
    }
    // Drops removed listeners and those of destroyed owners, unless an Invoke is running.
    void Prune() const {
        if (invoking_ > 0) return;
        std::erase_if(listeners_, [](const std::unique_ptr<Entry>& entry) { return !entry->Live(); });
    }

    mutable std::vector<std::unique_ptr<Entry>> listeners_;
    mutable int invoking_ = 0;
};

}  // namespace engine
