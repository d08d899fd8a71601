#pragma once
// Input state as the game sees it during one frame: the primary pointer (a touch or the left mouse
// button) and the keyboard. Back ends queue raw events at any time; Sample() at the start of a
// frame turns them into this frame's state. A press and a release that arrive between two frames
// still give one frame with the pointer down: the release is kept for the frame after. A press is
// read where it went down: moves that follow it before the frame wait for the next one too.

#include <deque>
#include <set>
#include <string>

#include "engine/Math.h"

namespace engine {

class Input {
public:
    // Back-end side.
    void QueuePointer(bool down, Vec2 screenPosition);
    void QueuePointerMove(Vec2 screenPosition);
    void QueueKey(const std::string& name);

    // Frame side.
    void Sample();
    bool PointerWentDown() const { return pointerWentDown_ && !consumed_; }  // this frame, not taken by a button
    bool PointerWentDownRaw() const { return pointerWentDown_; }
    bool PointerHeld() const { return pointerHeld_; }
    bool PointerWentUp() const { return pointerWentUp_; }
    Vec2 PointerPosition() const { return pointerPosition_; }
    bool KeyWentDown(const std::string& name) const { return keysDown_.count(name) != 0; }

    // The interface took this frame's press; the scene does not see it.
    void ConsumePointerDown() { consumed_ = true; }

private:
    struct Event {
        enum Kind { Down, Up, Move } kind;
        Vec2 position;
    };
    std::deque<Event> queue_;
    std::set<std::string> queuedKeys_;
    std::set<std::string> keysDown_;
    Vec2 pointerPosition_{0.0f};
    bool pointerHeld_ = false;
    bool pointerWentDown_ = false;
    bool pointerWentUp_ = false;
    bool consumed_ = false;
};

}  // namespace engine
