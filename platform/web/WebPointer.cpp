#include "platform/web/WebPointer.h"

#include <emscripten.h>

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
            if (touch_ >= 0 || mouseHeld_) return;  // one pointer: other fingers are ignored
            touch_ = identifier;
            break;
        case Phase::Move:
            if (identifier != touch_) return;
            break;
        case Phase::Up:
            if (identifier != touch_) return;
            touch_ = -1;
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
    if (touch_ >= 0 || milliseconds - lastTouch_ < kEmulatedMouseMilliseconds) return;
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

void PointerFilter::Drain(engine::Input& input) {
    for (const Event& e : pending_) {
        if (e.phase == Phase::Move)
            input.QueuePointerMove(e.pixels);
        else
            input.QueuePointer(e.phase == Phase::Down, e.pixels);
    }
    pending_.clear();
}

namespace {
struct Listener {
    PointerFilter* filter = nullptr;
    void (*onPress)() = nullptr;
};
Listener& TheListener() {
    static Listener listener;
    return listener;
}
}  // namespace

}  // namespace web

// Called by the page's listeners: source 0 a touch, 1 the mouse; phase 0 down, 1 move, 2 up. The
// point is in CSS pixels from the canvas' top-left, with the canvas' CSS and buffer sizes.
extern "C" EMSCRIPTEN_KEEPALIVE void PagePointerEvent(int source, int phase, int id, double milliseconds,
                                                          double x, double y, double cssWidth, double cssHeight,
                                                          double bufferWidth, double bufferHeight) {
    web::Listener& listener = web::TheListener();
    if (!listener.filter || phase < 0 || phase > 2) return;
    const engine::Vec2 pixels = web::PageToPixels(
        engine::Vec2(static_cast<float>(x), static_cast<float>(y)),
        engine::Vec2(static_cast<float>(cssWidth), static_cast<float>(cssHeight)),
        engine::Vec2(static_cast<float>(bufferWidth), static_cast<float>(bufferHeight)));
    const auto p = static_cast<web::PointerFilter::Phase>(phase);
    const bool wasHeld = listener.filter->Held();
    if (source == 0)
        listener.filter->Touch(p, id, milliseconds, pixels);
    else
        listener.filter->Mouse(p, id, milliseconds, pixels);
    if (!wasHeld && listener.filter->Held() && listener.onPress) listener.onPress();
}

EM_JS(void, PageListenToPointer, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    var send = function(source, phase, id, event, point) {
        var box = canvas.getBoundingClientRect();
        _PagePointerEvent(source, phase, id, event.timeStamp, point.clientX - box.left, point.clientY - box.top,
                              box.width, box.height, canvas.width, canvas.height);
    };
    var touch = function(phase) {
        return function(event) {
            event.preventDefault();  // no scrolling, no zoom, and no made-up mouse events after it
            for (var i = 0; i < event.changedTouches.length; ++i) {
                var t = event.changedTouches[i];
                send(0, phase, t.identifier | 0, event, t);
            }
        };
    };
    var options = {passive: false};
    canvas.addEventListener("touchstart", touch(0), options);
    canvas.addEventListener("touchmove", touch(1), options);
    canvas.addEventListener("touchend", touch(2), options);
    canvas.addEventListener("touchcancel", touch(2), options);
    // A press starts on the canvas; moves and the release are followed anywhere on the page.
    canvas.addEventListener("mousedown", function(event) {
        event.preventDefault();
        send(1, 0, event.button, event, event);
    }, options);
    window.addEventListener("mousemove", function(event) { send(1, 1, event.button, event, event); }, options);
    window.addEventListener("mouseup", function(event) { send(1, 2, event.button, event, event); }, options);
    canvas.addEventListener("contextmenu", function(event) { event.preventDefault(); }, options);
});

namespace web {

void ListenToPointer(const std::string& canvasSelector, PointerFilter& filter, void (*onPress)()) {
    TheListener() = {&filter, onPress};
    PageListenToPointer(canvasSelector.c_str());
}

}  // namespace web
