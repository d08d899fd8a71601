#pragma once
// The web game's pointer: a finger on the screen or the left mouse button, whichever the player
// uses, as the game's one pointer in pixels of the drawing buffer from the bottom-left. The page's
// listeners hand every touch and mouse event over as it happens; the filter keeps the first finger
// down as the pointer until it lifts (a second finger meanwhile is ignored), and drops the mouse
// events a browser makes up after a touch, so one tap is one press. Events wait in the filter
// until the next frame takes them into the game's input.

#include <deque>
#include <string>

#include "engine/Math.h"

namespace engine {
class Input;
}

namespace web {

// Where a point on the canvas, in CSS pixels from its top-left, lands in the drawing buffer (pixels
// from the bottom-left), and back.
engine::Vec2 PageToPixels(engine::Vec2 cssPoint, engine::Vec2 cssSize, engine::Vec2 bufferSize);
engine::Vec2 PixelsToPage(engine::Vec2 pixels, engine::Vec2 cssSize, engine::Vec2 bufferSize);

class PointerFilter {
public:
    // How long after the last touch event mouse events are taken for a browser's made-up ones.
    static constexpr double kEmulatedMouseMilliseconds = 1000.0;

    enum class Phase { Down, Move, Up };
    // A touch (its identifier) or a mouse event (button 0 is the left one), at a time in
    // milliseconds on the page's clock and a point in drawing-buffer pixels.
    void Touch(Phase phase, int identifier, double milliseconds, engine::Vec2 pixels);
    void Mouse(Phase phase, int button, double milliseconds, engine::Vec2 pixels);

    // One event as the page's listeners report it: source 0 a touch, 1 the mouse; phase 0 down,
    // 1 move, 2 up; id a touch's identifier or the mouse button; the point in CSS pixels from the
    // canvas' top-left, with the canvas' CSS size and its drawing buffer's size. True when it
    // started a press (no pointer was held before, and one is now).
    bool PageEvent(int source, int phase, int id, double milliseconds, double x, double y, double cssWidth,
                   double cssHeight, double bufferWidth, double bufferHeight);

    // Hands the events since the last call to the game's input.
    void Drain(engine::Input& input);
    bool Held() const { return touchHeld_ || mouseHeld_; }

private:
    struct Event {
        Phase phase;
        engine::Vec2 pixels;
    };
    std::deque<Event> pending_;
    bool touchHeld_ = false;  // a finger is the pointer
    int touch_ = 0;           // which one: any number the browser gives, negative ones too
    bool mouseHeld_ = false;
    double lastTouch_ = -1e300;
};

// Listens to the canvas (selector, e.g. "#canvas") for touches and the mouse, without passive
// listeners, so the page neither scrolls, zooms nor selects; every event goes to `filter`, and
// every press to `onPress` too (the sound starts at the player's first touch).
void ListenToPointer(const std::string& canvasSelector, PointerFilter& filter, void (*onPress)());

}  // namespace web
