// The browser's side of the web game's pointer: the canvas' touch and mouse listeners, which hand
// every event to the filter of WebPointer.h.

#include <emscripten.h>

#include "platform/web/WebPointer.h"

namespace {
struct Listener {
    web::PointerFilter* filter = nullptr;
    void (*onPress)() = nullptr;
};
Listener& TheListener() {
    static Listener listener;
    return listener;
}
}  // namespace

// Called by the page's listeners, with the arguments of PointerFilter::PageEvent.
extern "C" EMSCRIPTEN_KEEPALIVE void PagePointerEvent(int source, int phase, int id, double milliseconds,
                                                          double x, double y, double cssWidth, double cssHeight,
                                                          double bufferWidth, double bufferHeight) {
    Listener& listener = TheListener();
    if (!listener.filter) return;
    if (listener.filter->PageEvent(source, phase, id, milliseconds, x, y, cssWidth, cssHeight, bufferWidth,
                                   bufferHeight) &&
        listener.onPress)
        listener.onPress();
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
