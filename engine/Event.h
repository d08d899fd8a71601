#pragma once
// An event with listeners: Invoke calls every listener, in the order they were added, inside the
// call that raises it.

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    void AddListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        const auto listeners = listeners_;  // a listener may add more
        for (const auto& listener : listeners)
            if (listener) listener(args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace engine
