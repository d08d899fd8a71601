#include "platform/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace web {

bool CreateWebGl2Context(const std::string& canvasSelector, std::string* error) {
    // The page made the context as it loaded, while the WebAssembly came (index.html says how it
    // wants it): a canvas that has a context gives that one, whatever is asked here.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Only the extension the renderer asks for: turning every one on costs the start a good part
    // of a blank page's whole first frame.
    attributes.enableExtensionsByDefault = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvasSelector.c_str(), &attributes);
    if (context <= 0) {
        if (error) *error = "this browser gives the page no WebGL 2";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (error) *error = "the WebGL 2 context could not be made current";
        return false;
    }
    // The highlight needs the stencil: a context made without one (not the page's) cannot draw it.
    EmscriptenWebGLContextAttributes made;
    if (emscripten_webgl_get_context_attributes(context, &made) != EMSCRIPTEN_RESULT_SUCCESS || !made.depth ||
        !made.stencil) {
        if (error) *error = "the page's WebGL 2 context has no depth or stencil buffer";
        return false;
    }
    // Shaders compiled side by side, where the browser can (the renderer asks whether it may).
    emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
    return true;
}

engine::Vec2 CanvasCssSize(const std::string& canvasSelector) {
    double width = 0, height = 0;
    emscripten_get_element_css_size(canvasSelector.c_str(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

engine::Vec2 CanvasBufferSize(const std::string& canvasSelector) {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(canvasSelector.c_str(), &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

engine::Vec2 FitCanvas(const std::string& canvasSelector, bool* resized) {
    const engine::Vec2 wanted = DrawingBufferSize(CanvasCssSize(canvasSelector), emscripten_get_device_pixel_ratio());
    const bool resize = wanted != CanvasBufferSize(canvasSelector);
    if (resize)
        emscripten_set_canvas_element_size(canvasSelector.c_str(), static_cast<int>(wanted.x), static_cast<int>(wanted.y));
    if (resized) *resized = resize;
    return wanted;
}

double Now() { return emscripten_get_now(); }

}  // namespace web

EM_JS(int, PageCanvasLayoutChanged, (const char* selector), {
    var watch = Module["layoutWatch"];
    if (!watch) {
        watch = Module["layoutWatch"] = {changed: true};
        var changed = function() { watch.changed = true; };
        window.addEventListener("resize", changed);
        if (window.visualViewport) window.visualViewport.addEventListener("resize", changed);
        var canvas = document.querySelector(UTF8ToString(selector));
        if (canvas && typeof ResizeObserver !== "undefined") {
            // In device pixels where the browser can, so that a new pixel ratio tells too.
            var observer = new ResizeObserver(changed);
            try {
                observer.observe(canvas, {box: "device-pixel-content-box"});
            } catch (e) {
                observer.observe(canvas);
            }
        } else {
            watch.always = true;  // nothing tells: look every time
        }
    }
    var was = watch.changed || watch.always;
    watch.changed = false;
    return was ? 1 : 0;
});

EM_JS(double, PageViewportAxis, (int axis), { return axis === 0 ? window.innerWidth : window.innerHeight; });

namespace web {

bool CanvasLayoutChanged(const std::string& canvasSelector) { return PageCanvasLayoutChanged(canvasSelector.c_str()) != 0; }

engine::Vec2 ViewportSize() { return {static_cast<float>(PageViewportAxis(0)), static_cast<float>(PageViewportAxis(1))}; }

}  // namespace web

EM_JS(int, PageIsHidden, (), { return document.visibilityState === "hidden" ? 1 : 0; });

namespace {
void (*visibilityListener)(bool) = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void PageVisibilityChanged(int hidden) {
    if (visibilityListener) visibilityListener(hidden != 0);
}

EM_JS(void, PageListenToVisibility, (), {
    var told = null;
    var tell = function(hidden) {
        // Leaving a page can fire both pagehide and visibilitychange; a second report of the same
        // state stops here. told starts as null, so the first report gets through.
        if (hidden === told) return;
        told = hidden;
        _PageVisibilityChanged(hidden ? 1 : 0);
    };
    document.addEventListener("visibilitychange", function() { tell(document.visibilityState === "hidden"); });
    // Leaving the page (or going into the back-forward cache) may come without a visibility change.
    window.addEventListener("pagehide", function() { tell(true); });
    window.addEventListener("pageshow", function() { tell(document.visibilityState === "hidden"); });
});

EM_JS(void, PageAskForPersistentStorage, (), {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function(granted) {
        console.info(granted ? "greengrocer: the browser keeps the save" :
                               "greengrocer: the browser may clear the save when space runs short");
    }, function() {});
});

EM_JS(int, PageQueryLength, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    return value === null ? -1 : lengthBytesUTF8(value);
});

EM_JS(void, PageQueryCopy, (const char* name, char* out, int size), {
    stringToUTF8(new URLSearchParams(location.search).get(UTF8ToString(name)) || "", out, size);
});

namespace web {

bool PageHidden() { return PageIsHidden() != 0; }

void ListenToVisibility(void (*onChange)(bool hidden)) {
    // Set before the listeners exist, so their first event finds it.
    visibilityListener = onChange;
    PageListenToVisibility();
}

void AskForPersistentStorage() { PageAskForPersistentStorage(); }

std::string QueryParameter(const std::string& name, const std::string& absent) {
    const int length = PageQueryLength(name.c_str());
    if (length < 0) return absent;
    // For ?seed=3 the length is 1, and the extra byte takes the terminator that stringToUTF8
    // writes; the resize drops it again. The length counts UTF-8 bytes, so "é" needs 2.
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    PageQueryCopy(name.c_str(), value.data(), length + 1);
    value.resize(static_cast<std::size_t>(length));
    return value;
}

}  // namespace web
