#include "engine/Input.h"

namespace engine {

void Input::QueuePointer(bool down, Vec2 screenPosition) {
    queue_.push_back({down ? Event::Down : Event::Up, screenPosition});
}

void Input::QueuePointerMove(Vec2 screenPosition) { queue_.push_back({Event::Move, screenPosition}); }

void Input::QueueKey(const std::string& name) { queuedKeys_.insert(name); }

void Input::Sample() {
    pointerWentDown_ = false;
    pointerWentUp_ = false;
    consumed_ = false;
    while (!queue_.empty()) {
        const Event e = queue_.front();
        if (e.kind == Event::Down) {
            if (pointerWentDown_) break;  // a second press waits for the next frame
            pointerWentDown_ = !pointerHeld_;
            pointerHeld_ = true;
        } else if (e.kind == Event::Up) {
            if (pointerWentDown_) break;  // this frame shows the press; the release comes next frame
            pointerWentUp_ = pointerHeld_;
            pointerHeld_ = false;
        } else if (pointerWentDown_) {
            break;  // the press is read where it went down; the move comes next frame
        }
        pointerPosition_ = e.position;
        queue_.pop_front();
    }
    keysDown_ = std::move(queuedKeys_);
    queuedKeys_.clear();
}

}  // namespace engine
