#pragma once
// The desktop game's window: a portrait window with an OpenGL ES 3 context, whose framebuffer (in
// pixels, so sharp on high-density screens) is the world's screen. The left mouse button, or a
// touch the system passes on as one, is the game's pointer, in pixels from the bottom-left; keys go
// to the game by name ("H", "Space", "Escape"). Presenting a frame waits for the display and, where
// the display does not make it wait, sleeps so the game runs at its frame cap.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/Math.h"

struct GLFWwindow;

namespace engine {
class Input;
}

namespace desktop {

struct WindowOptions {
    std::string title = "Greengrocer";
    int width = 540;  // in screen coordinates; the framebuffer may have more pixels
    int height = 960;
    bool resizable = true;
    bool visible = true;
    int samples = 4;     // anti-aliasing, when the display offers it
    int frameCap = 60;   // frames a second; 0: as fast as the display takes them
};

// Where a cursor position in window coordinates (origin top-left) lands in framebuffer pixels
// (origin bottom-left).
engine::Vec2 CursorToPixels(engine::Vec2 cursor, engine::Vec2 windowSize, engine::Vec2 framebufferSize);
// The game's name of a key (a GLFW key code): letters and digits as printed on the key, "Space",
// "Enter", "Escape", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1".."F12"; empty for
// keys the game has no use for.
std::string KeyName(int key);

class Window {
public:
    // Null, with a line saying why in `error`: "no display: ..." without a screen to open on.
    static std::unique_ptr<Window> Open(const WindowOptions& options = {}, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool ShouldClose() const;
    void RequestClose();
    // Handles the system's events, passing the pointer and the keys on to the game's input.
    void PollEvents(engine::Input& input);
    // The same, after waiting up to `seconds` for an event: for a picture that stands still.
    void WaitEvents(engine::Input& input, double seconds);
    // Shows the frame drawn since the last call, then holds to the frame cap.
    void Present();

    engine::Vec2 FramebufferSize() const;  // pixels: the world's screenSize
    engine::Vec2 WindowSize() const;       // screen coordinates
    // Framebuffer pixels a point is meant to have on this screen (the system's display scale).
    float ContentScale() const;
    int Samples() const { return samples_; }
    int FrameCap() const { return frameCap_; }
    void SetFrameCap(int framesPerSecond) { frameCap_ = framesPerSecond; }
    void SetTitle(const std::string& title);
    // Every key pressed since the window opened, the keys the game has no name for included.
    long KeyPresses() const { return keyPresses_; }
    // Minimised: the game should pause its sound.
    bool InBackground() const { return background_; }
    std::function<void(bool inBackground)> onBackground;

private:
    Window() = default;
    static void OnMouseButton(GLFWwindow* handle, int button, int action, int mods);
    static void OnCursor(GLFWwindow* handle, double x, double y);
    static void OnKey(GLFWwindow* handle, int key, int scancode, int action, int mods);
    static void OnIconify(GLFWwindow* handle, int iconified);
    engine::Vec2 CursorPixels(double x, double y) const;

    GLFWwindow* handle_ = nullptr;
    engine::Input* input_ = nullptr;  // during PollEvents
    int samples_ = 0;
    int frameCap_ = 60;
    bool background_ = false;
    long keyPresses_ = 0;
    std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace desktop
