#include "platform/desktop/Window.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <cctype>
#include <thread>

#include "engine/Input.h"

namespace desktop {

namespace {

std::string& LastGlfwError() {
    static std::string message;
    return message;
}

void RecordError(int, const char* description) { LastGlfwError() = description ? description : "unknown error"; }

int& OpenWindows() {
    static int count = 0;
    return count;
}

}  // namespace

engine::Vec2 CursorToPixels(engine::Vec2 cursor, engine::Vec2 windowSize, engine::Vec2 framebufferSize) {
    const engine::Vec2 scale(windowSize.x > 0 ? framebufferSize.x / windowSize.x : 1.0f,
                             windowSize.y > 0 ? framebufferSize.y / windowSize.y : 1.0f);
    return {cursor.x * scale.x, framebufferSize.y - cursor.y * scale.y};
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

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    glfwSetErrorCallback(RecordError);
    if (OpenWindows() == 0 && !glfwInit()) {
        if (error) *error = std::string("no display: ").append(LastGlfwError());
        return nullptr;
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
        glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
        glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
        return glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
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
    return window;
}

Window::~Window() {
    if (handle_) glfwDestroyWindow(handle_);
    if (--OpenWindows() == 0) glfwTerminate();
}

bool Window::ShouldClose() const { return glfwWindowShouldClose(handle_) != 0; }

void Window::RequestClose() { glfwSetWindowShouldClose(handle_, GLFW_TRUE); }

void Window::SetTitle(const std::string& title) { glfwSetWindowTitle(handle_, title.c_str()); }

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

void Window::OnKey(GLFWwindow* handle, int key, int scancode, int action, int) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window || !window->input_ || action != GLFW_PRESS) return;
    ++window->keyPresses_;
    // Letters as the keyboard's layout prints them, where the system can tell.
    std::string name = KeyName(key);
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        const char* local = glfwGetKeyName(key, scancode);
        if (local && local[0] && !local[1] && std::isalpha(static_cast<unsigned char>(local[0])))
            name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(local[0]))));
    }
    if (!name.empty()) window->input_->QueueKey(name);
}

void Window::OnIconify(GLFWwindow* handle, int iconified) {
    auto* window = static_cast<Window*>(glfwGetWindowUserPointer(handle));
    if (!window) return;
    window->background_ = iconified != 0;
    if (window->onBackground) window->onBackground(window->background_);
}

}  // namespace desktop
