#pragma once
// The desktop game's window: a portrait window with an OpenGL ES 3 context, whose framebuffer (in
// pixels, so sharp on high-density screens) is the world's screen. The left mouse button, or a
// touch the system passes on as one, is the game's pointer, in pixels from the bottom-left; keys go
// to the game by name ("H", "Space", "Escape"), but for the window's own: F11 and Alt+Enter switch
// full screen on and off, Ctrl+Q closes the window as its close button does. Presenting a frame
// waits for the display and, where the display does not make it wait, sleeps so the game runs at
// its frame cap.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Math.h"

struct GLFWwindow;

namespace engine {
class Input;
}

namespace desktop {

struct WindowOptions {
    std::string title = "Greengrocer";
    // The window's class (both names of X11's WM_CLASS), by which a desktop matches the window with
    // its menu entry (StartupWMClass); empty: the system's default.
    std::string className;
    int width = 540;  // in screen coordinates; the framebuffer may have more pixels
    int height = 960;
    // The window is made smaller, keeping its shape, where it would not fit the monitor's work
    // area (FitToWorkArea).
    bool fitWorkArea = false;
    // The pictures the system shows for the window (a task bar's, a switcher's), there as it
    // first shows: one picture at each of a few sizes, square, from which it takes the size it
    // needs.
    std::vector<engine::TextureRef> icon;
    bool resizable = true;
    bool visible = true;
    int samples = 4;     // anti-aliasing, when the display offers it
    int frameCap = 60;   // frames a second; 0: as fast as the display takes them
};

// Where a cursor position in window coordinates (origin top-left) lands in framebuffer pixels
// (origin bottom-left).
engine::Vec2 CursorToPixels(engine::Vec2 cursor, engine::Vec2 windowSize, engine::Vec2 framebufferSize);
// The size to ask for (screen coordinates before the system's scale, as WindowOptions has it) for
// a window `wanted` large on a monitor whose work area (the screen less its panels, in screen
// coordinates) is `workArea` and whose scale is `scale`: `wanted`, shrunk keeping its shape where
// it would take more than kMostOfWorkArea of the work area's height or width.
inline constexpr float kMostOfWorkArea = 0.9f;
engine::Vec2 FitToWorkArea(engine::Vec2 wanted, float scale, engine::Vec2 workArea);

// The keys that are the window's own, whatever the game does: they do not reach the game.
enum class WindowKey {
    None,              // the game's
    ToggleFullscreen,  // F11, Alt+Enter
    Quit,              // Ctrl+Q: as the window's close button
};
// `key` is a GLFW key code, `mods` GLFW's modifier bits and `name` the key's name for the game
// (KeyName, or the letter the keyboard's layout prints on it).
WindowKey WindowKeyOf(int key, int mods, const std::string& name);

// The game's name of a key (a GLFW key code): letters and digits as printed on the key, "Space",
// "Enter", "Escape", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F1".."F12"; empty for
// keys the game has no use for.
std::string KeyName(int key);

class Window {
public:
    // Null, with a line saying why in `error`: "no display: ..." without a screen to open on.
    static std::unique_ptr<Window> Open(const WindowOptions& options = {}, std::string* error = nullptr);
    // Whether there is a screen to open a window on, without opening one: false, with the line
    // Open would give, without one.
    static bool FindDisplay(std::string* error = nullptr);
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
    // Full screen on the monitor the window is on, at the monitor's own resolution, or back to the
    // window as it was.
    void ToggleFullscreen();
    bool Fullscreen() const;
    // Every key pressed since the window opened, the keys the game has no name for included and
    // the window's own left out.
    long KeyPresses() const { return keyPresses_; }
    // Minimised: nothing of the game is seen or heard, so it rests.
    bool InBackground() const { return background_; }
    std::function<void(bool inBackground)> onBackground;

private:
    Window() = default;
    static void OnMouseButton(GLFWwindow* handle, int button, int action, int mods);
    static void OnCursor(GLFWwindow* handle, double x, double y);
    static void OnKey(GLFWwindow* handle, int key, int scancode, int action, int mods);
    static void OnIconify(GLFWwindow* handle, int iconified);
    engine::Vec2 CursorPixels(double x, double y) const;
    void SetIcon(const std::vector<engine::TextureRef>& sizes);

    GLFWwindow* handle_ = nullptr;
    engine::Input* input_ = nullptr;  // during PollEvents
    int samples_ = 0;
    int frameCap_ = 60;
    bool background_ = false;
    long keyPresses_ = 0;
    int windowed_[4] = {0, 0, 0, 0};  // x, y, width and height before full screen
    std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace desktop
