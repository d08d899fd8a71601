#include "platform/web/WebPointer.h"

#include "engine/Input.h"

namespace web {

engine::Vec2 PageToPixels(engine::Vec2 cssPoint, engine::Vec2 cssSize, engine::Vec2 bufferSize) {
    const engine::Vec2 scale(cssSize.x > 0 ? bufferSize.x / cssSize.x : 1.0f, cssSize.y > 0 ? bufferSize.y / cssSize.y : 1.0f);
    return {cssPoint.x * scale.x, bufferSize.y - cssPoint.y * scale.y};
}

engine::Vec2 PixelsToPage(engine::Vec2 pixels, engine::Vec2 cssSize, engine::Vec2 bufferSize) {
    const engine::Vec2 scale(bufferSize.x > 0 ? cssSize.x / bufferSize.x : 1.0f, bufferSize.y > 0 ? cssSize.y / bufferSize.y : 1.0f);
    return {pixels.x * scale.x, (bufferSize.y - pixels.y) * scale.y};
}

void PointerFilter::Touch(Phase phase, int identifier, double milliseconds, engine::Vec2 pixels) {
    lastTouch_ = milliseconds;
    switch (phase) {
        case Phase::Down:
            if (touchHeld_ || mouseHeld_) return;  // one pointer: other fingers are ignored
            touchHeld_ = true;
            touch_ = identifier;
            break;
        case Phase::Move:
            if (!touchHeld_ || identifier != touch_) return;
            break;
        case Phase::Up:
            if (!touchHeld_ || identifier != touch_) return;
            touchHeld_ = false;
            break;
    }
    pending_.push_back({phase, pixels});
}

void PointerFilter::Mouse(Phase phase, int button, double milliseconds, engine::Vec2 pixels) {
    // The release of a button that is held always counts, so the pointer is never left down.
    if (phase == Phase::Up && mouseHeld_ && button == 0) {
        mouseHeld_ = false;
        pending_.push_back({phase, pixels});
        return;
    }
    // During a touch and just after it, mouse events are the browser's copies of the touch.
    if (touchHeld_ || milliseconds - lastTouch_ < kEmulatedMouseMilliseconds) return;
    switch (phase) {
        case Phase::Down:
            if (button != 0 || mouseHeld_) return;
            mouseHeld_ = true;
            break;
        case Phase::Move: break;
        case Phase::Up: return;  // a button that was not held here
    }
    pending_.push_back({phase, pixels});
}

bool PointerFilter::PageEvent(int source, int phase, int id, double milliseconds, double x, double y,
                              double cssWidth, double cssHeight, double bufferWidth, double bufferHeight) {
    if (phase < 0 || phase > 2) return false;
    const engine::Vec2 pixels =
        PageToPixels(engine::Vec2(static_cast<float>(x), static_cast<float>(y)),
                     engine::Vec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight)),
                     engine::Vec2(static_cast<float>(bufferWidth), static_cast<float>(bufferHeight)));
    const auto p = static_cast<Phase>(phase);
    const bool wasHeld = Held();
    if (source == 0)
        Touch(p, id, milliseconds, pixels);
    else
        Mouse(p, id, milliseconds, pixels);
    return !wasHeld && Held();
}

void PointerFilter::Drain(engine::Input& input) {
    for (const Event& e : pending_) {
        if (e.phase == Phase::Move)
            input.QueuePointerMove(e.pixels);
        else
            input.QueuePointer(e.phase == Phase::Down, e.pixels);
    }
    pending_.clear();
}

}  // namespace web
