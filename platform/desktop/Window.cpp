#include "platform/desktop/Window.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

#include "engine/Input.h"

namespace desktop {

namespace {

std::string& LastGlfwError() {
    static std::string message;
    return message;
}

void RecordError(int, const char* description) { LastGlfwError() = description ? description : "unknown error"; }

// Open raises this only after a window exists and the destructor lowers it, so zero means GLFW has
// to be initialised, or can be shut down.
int& OpenWindows() {
    static int count = 0;
    return count;
}

}  // namespace

// For a 540 by 960 window with a 1080 by 1920 framebuffer the scale is 2, so cursor (100, 200)
// becomes (200, 1920 - 400) = (200, 1520). A window side of zero uses scale 1 instead of dividing
// by zero.
engine::Vec2 CursorToPixels(engine::Vec2 cursor, engine::Vec2 windowSize, engine::Vec2 framebufferSize) {
    const engine::Vec2 scale(windowSize.x > 0 ? framebufferSize.x / windowSize.x : 1.0f,
                             windowSize.y > 0 ? framebufferSize.y / windowSize.y : 1.0f);
    return {cursor.x * scale.x, framebufferSize.y - cursor.y * scale.y};
}

engine::Vec2 FitToWorkArea(engine::Vec2 wanted, float scale, engine::Vec2 workArea) {
    if (!(scale > 0.0f)) scale = 1.0f;
    // A system that cannot tell its work area gets the window as it was asked for.
    if (!(workArea.x > 0.0f && workArea.y > 0.0f && wanted.x > 0.0f && wanted.y > 0.0f)) return wanted;
    const float shrink = std::min({1.0f, kMostOfWorkArea * workArea.x / (wanted.x * scale),
                                   kMostOfWorkArea * workArea.y / (wanted.y * scale)});
    if (shrink >= 1.0f) return wanted;
    return {std::max(1.0f, std::floor(wanted.x * shrink)), std::max(1.0f, std::floor(wanted.y * shrink))};
}

WindowKey WindowKeyOf(int key, int mods, const std::string& name) {
    const bool alt = (mods & GLFW_MOD_ALT) != 0;
    const bool control = (mods & GLFW_MOD_CONTROL) != 0;
    if (key == GLFW_KEY_F11 && !alt && !control) return WindowKey::ToggleFullscreen;
    if ((key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && alt && !control) return WindowKey::ToggleFullscreen;
    if (name == "Q" && control && !alt) return WindowKey::Quit;
    return WindowKey::None;
}

std::string KeyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('A' + (key - GLFW_KEY_A)));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_0)));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_KP_0)));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return std::string("F").append(std::to_string(key - GLFW_KEY_F1 + 1));
    switch (key) {
        case GLFW_KEY_SPACE: return "Space";
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER: return "Enter";
        case GLFW_KEY_ESCAPE: return "Escape";
        case GLFW_KEY_BACKSPACE: return "Backspace";
        case GLFW_KEY_TAB: return "Tab";
        case GLFW_KEY_LEFT: return "Left";
        case GLFW_KEY_RIGHT: return "Right";
        case GLFW_KEY_UP: return "Up";
        case GLFW_KEY_DOWN: return "Down";
        default: return "";
    }
}

bool Window::FindDisplay(std::string* error) {
    glfwSetErrorCallback(RecordError);
    // Once there is a connection, it stays for the windows to come (glfwInit again does nothing).
    if (glfwInit()) return true;
    if (error) *error = std::string("no display: ").append(LastGlfwError());
    return false;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    if (!FindDisplay(error)) return nullptr;

    engine::Vec2 size(static_cast<float>(options.width), static_cast<float>(options.height));
    if (options.fitWorkArea) {
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
            int x = 0, y = 0, width = 0, height = 0;
            glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
            float scale = 1.0f, scaleY = 1.0f;
            glfwGetMonitorContentScale(monitor, &scale, &scaleY);
            size = FitToWorkArea(size, scale, {static_cast<float>(width), static_cast<float>(height)});
        }
    }

    const auto tryCreate = [&](int samples, int contextApi) -> GLFWwindow* {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_CONTEXT_CREATION_API, contextApi);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_STENCIL_BITS, 8);
        glfwWindowHint(GLFW_SAMPLES, samples);
        glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
        // Shown once it has its icon.
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
        // Full screen stays when another window takes the focus (another monitor's, a message's).
        glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
        if (!options.className.empty()) {
            glfwWindowHintString(GLFW_X11_CLASS_NAME, options.className.c_str());
            glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.className.c_str());
        }
        return glfwCreateWindow(static_cast<int>(size.x), static_cast<int>(size.y), options.title.c_str(), nullptr,
                                nullptr);
    };
    // EGL first (what the phones have), then the desktop's own way; with anti-aliasing, then without.
    GLFWwindow* handle = nullptr;
    for (int api : {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API}) {
        if (!handle) handle = tryCreate(options.samples, api);
        if (!handle && options.samples > 0) handle = tryCreate(0, api);
    }
    if (!handle) {
        if (error) *error = std::string("no OpenGL ES 3 window: ").append(LastGlfwError());
        if (OpenWindows() == 0) glfwTerminate();
        return nullptr;
    }

    std::unique_ptr<Window> window(new Window());
    window->handle_ = handle;
    window->frameCap_ = options.frameCap;
    ++OpenWindows();
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(1);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    window->samples_ = samples;
    glfwSetWindowUserPointer(handle, window.get());
    glfwSetMouseButtonCallback(handle, OnMouseButton);
    glfwSetCursorPosCallback(handle, OnCursor);
    glfwSetKeyCallback(handle, OnKey);
    glfwSetWindowIconifyCallback(handle, OnIconify);
    window->SetIcon(options.icon);
    if (options.visible) glfwShowWindow(handle);
    return window;
}

Window::~Window() {
    if (handle_) glfwDestroyWindow(handle_);
    if (--OpenWindows() == 0) glfwTerminate();
}

bool Window::ShouldClose() const { return glfwWindowShouldClose(handle_) != 0; }

void Window::RequestClose() { glfwSetWindowShouldClose(handle_, GLFW_TRUE); }

void Window::SetTitle(const std::string& title) { glfwSetWindowTitle(handle_, title.c_str()); }

void Window::SetIcon(const std::vector<engine::TextureRef>& sizes) {
    std::vector<GLFWimage> images;
    for (const engine::TextureRef& picture : sizes) {
        if (!picture || picture->width <= 0 || picture->height <= 0) continue;
        const auto& rgba = picture->Pixels();
        if (rgba.size() != static_cast<std::size_t>(picture->width) * picture->height * 4) continue;
        // GLFW copies the pixels before it returns.
        images.push_back({picture->width, picture->height, const_cast<unsigned char*>(rgba.data())});
    }
    if (!images.empty()) glfwSetWindowIcon(handle_, static_cast<int>(images.size()), images.data());
}

bool Window::Fullscreen() const { return glfwGetWindowMonitor(handle_) != nullptr; }

void Window::ToggleFullscreen() {
    if (Fullscreen()) {
        glfwSetWindowMonitor(handle_, nullptr, windowed_[0], windowed_[1], windowed_[2], windowed_[3], GLFW_DONT_CARE);
        return;
    }
    glfwGetWindowPos(handle_, &windowed_[0], &windowed_[1]);
    glfwGetWindowSize(handle_, &windowed_[2], &windowed_[3]);
    // The monitor that holds the window's middle, else the first.
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    GLFWmonitor* chosen = glfwGetPrimaryMonitor();
    const int middleX = windowed_[0] + windowed_[2] / 2;
    const int middleY = windowed_[1] + windowed_[3] / 2;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0;
        glfwGetMonitorPos(monitors[i], &x, &y);
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        if (mode && middleX >= x && middleX < x + mode->width && middleY >= y && middleY < y + mode->height) {
            chosen = monitors[i];
            break;
        }
    }
    const GLFWvidmode* mode = chosen ? glfwGetVideoMode(chosen) : nullptr;
    if (!mode) return;
    // The monitor's own mode: the screen does not switch resolution.
    glfwSetWindowMonitor(handle_, chosen, 0, 0, mode->width, mode->height, mode->refreshRate);
}

engine::Vec2 Window::FramebufferSize() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(handle_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

float Window::ContentScale() const {
    float x = 1.0f;
    float y = 1.0f;
    glfwGetWindowContentScale(handle_, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

engine::Vec2 Window::WindowSize() const {
    int w = 0, h = 0;
    glfwGetWindowSize(handle_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

engine::Vec2 Window::CursorPixels(double x, double y) const {
    return CursorToPixels({static_cast<float>(x), static_cast<float>(y)}, WindowSize(), FramebufferSize());
}

void Window::PollEvents(engine::Input& input) {
    // GLFW runs the callbacks inside glfwPollEvents, so the input is borrowed just for that call.
    // Pointer and key events delivered at another time find null and are dropped.
    input_ = &input;
    glfwPollEvents();
    input_ = nullptr;
}

void Window::WaitEvents(engine::Input& input, double seconds) {
    input_ = &input;
    if (seconds > 0)
        glfwWaitEventsTimeout(seconds);
    else
        glfwPollEvents();
    input_ = nullptr;
}

void Window::Present() {
    glfwSwapBuffers(handle_);
    if (frameCap_ <= 0) return;
    using Clock = std::chrono::steady_clock;
    // nextFrame_ is a deadline. At a cap of 60 the period is about 16.7 ms: a swap that returns 10
    // ms after the old deadline moves it on by 16.7 ms and sleeps about 6.7 ms. Counting from
    // deadlines rather than from wake-ups keeps small sleep errors from adding up.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameCap_));
    const auto now = Clock::now();
    // Far behind (the first frame, a stall): start counting again from now rather than rushing.
    if (nextFrame_ == Clock::time_point{} || now - nextFrame_ > period) nextFrame_ = now;
    nextFrame_ += period;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

void Window::OnMouseButton(GLFWwindow* handle, int button, int action, int) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window || !window->input_ || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(handle, &x, &y);
    window->input_->QueuePointer(action == GLFW_PRESS, window->CursorPixels(x, y));
}

void Window::OnCursor(GLFWwindow* handle, double x, double y) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window || !window->input_) return;
    window->input_->QueuePointerMove(window->CursorPixels(x, y));
}

void Window::OnKey(GLFWwindow* handle, int key, int scancode, int action, int mods) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window || !window->input_ || action != GLFW_PRESS) return;
    // Letters as the keyboard's layout prints them, where the system can tell.
    std::string name = KeyName(key);
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        const char* local = glfwGetKeyName(key, scancode);
        if (local && local[0] && !local[1] && std::isalpha(static_cast<unsigned char>(local[0])))
            name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(local[0]))));
    }
    switch (WindowKeyOf(key, mods, name)) {
        case WindowKey::ToggleFullscreen: window->ToggleFullscreen(); return;
        case WindowKey::Quit: window->RequestClose(); return;
        case WindowKey::None: break;
    }
    ++window->keyPresses_;
    if (!name.empty()) window->input_->QueueKey(name);
}

void Window::OnIconify(GLFWwindow* handle, int iconified) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window) return;
    window->background_ = iconified != 0;
    if (window->onBackground) window->onBackground(window->background_);
}

}  // namespace desktop
