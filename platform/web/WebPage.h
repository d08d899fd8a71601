#pragma once
// The page around the web game: its canvas and WebGL 2 context, the drawing buffer sized to the
// screen's pixels, whether the page is shown, its address, and its storage. The canvas is laid out
// by the page in CSS pixels; its drawing buffer gets that size times the screen's pixel ratio, at
// most 2, which keeps a phone's picture sharp without drawing three or four times the pixels.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Math.h"

namespace web {

constexpr double kMaxPixelRatio = 2.0;

// The drawing buffer for a canvas of `cssSize` CSS pixels on a screen of `devicePixelRatio`.
inline engine::Vec2 DrawingBufferSize(engine::Vec2 cssSize, double devicePixelRatio) {
    const double ratio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? std::min(devicePixelRatio, kMaxPixelRatio) : 1.0;
    const auto side = [ratio](float css) { return static_cast<float>(std::max(1.0, std::round(css * ratio))); };
    return {side(std::max(cssSize.x, 0.0f)), side(std::max(cssSize.y, 0.0f))};
}

// Takes the canvas' WebGL 2 context, which the page made as it loaded (with depth and stencil: the
// highlight needs the stencil), and makes it current; false, with why in `error`, where there is
// none or it cannot draw the game.
bool CreateWebGl2Context(const std::string& canvasSelector, std::string* error = nullptr);
// Sizes the canvas' drawing buffer to its CSS size on this screen (`resized` says whether it had to);
// returns the buffer's size.
engine::Vec2 FitCanvas(const std::string& canvasSelector, bool* resized = nullptr);
// The canvas' size in CSS pixels and its drawing buffer's size in pixels.
engine::Vec2 CanvasCssSize(const std::string& canvasSelector);
engine::Vec2 CanvasBufferSize(const std::string& canvasSelector);
// Whether the canvas' layout may have changed since the last time this was asked (true the first
// time): its size, the page's viewport or the screen's pixel ratio. Asking the layout itself every
// frame costs a slow phone a good part of a millisecond.
bool CanvasLayoutChanged(const std::string& canvasSelector);
// The page's viewport in CSS pixels.
engine::Vec2 ViewportSize();

bool PageHidden();
// Calls `onChange` whenever the page is hidden (another tab, another app, the screen locked, the
// page going away) or shown again.
void ListenToVisibility(void (*onChange)(bool hidden));

// Asks the browser not to clear the page's storage when space runs short; browsers that cannot
// say so, or will not, leave it as it is. The answer goes to the console.
void AskForPersistentStorage();

// A parameter of the page's address (?seed=3&automation): its value, "" when it has none, or
// `absent` when it is not there.
std::string QueryParameter(const std::string& name, const std::string& absent = "");

// Milliseconds on the page's clock (since it began loading).
double Now();

}  // namespace web
