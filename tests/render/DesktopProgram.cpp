#include "DesktopProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

// Last: the X headers define words as macros (True, None, Status) that other headers use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace rendertest {

namespace {

using Clock = std::chrono::steady_clock;

// In a child just forked: it ends with the test program, however that ends (a failed assertion
// that aborts, a sanitizer's report), rather than playing on by itself.
void EndWithTheTest() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

pid_t StartQuietly(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        EndWithTheTest();
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

Atom AtomOf(Display* x, const char* name) { return XInternAtom(x, name, False); }

// A 32-bit property's items (longs, as Xlib hands them over), or none.
std::vector<unsigned long> Longs(Display* x, XWindow window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x, window, AtomOf(x, property), 0, 1 << 20, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

void SendToRoot(Display* x, XWindow window, const char* message, const std::vector<long>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = AtomOf(x, message);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x, False);
}

XWindow FindNamed(Display* x, XWindow parent, const std::string& name) {
    XWindow root = 0, up = 0;
    XWindow* children = nullptr;
    unsigned count = 0;
    XWindow found = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &title) && title && name == title &&
            XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (title) XFree(title);
        if (!found) found = FindNamed(x, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

// ---- OwnDisplay -------------------------------------------------------------------------------

OwnDisplay::OwnDisplay(const DisplayOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
        EndWithTheTest();
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    Display* x = XOpenDisplay(name_.c_str());
    if (!x) return;
    // A window that goes away between two looks is no reason to end the test program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (options.windowManager) {
        manager_ = StartQuietly({"openbox"}, {{"DISPLAY", name_}});
        // The manager is there once it names its check window on the root.
        bool running = false;
        for (const auto deadline = Clock::now() + std::chrono::seconds(20); !running && Clock::now() < deadline;) {
            running = !Longs(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK").empty();
            if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!running) {
            XCloseDisplay(x);
            return;
        }
    }
    x_ = x;
}

OwnDisplay::~OwnDisplay() {
    if (x_) XCloseDisplay(x_);
    Stop(manager_);
    Stop(server_);
}

XWindow OwnDisplay::FindGame(std::chrono::seconds wait) const {
    for (const auto deadline = Clock::now() + wait; Clock::now() < deadline;) {
        if (const XWindow found = FindNamed(x_, DefaultRootWindow(x_), "Greengrocer")) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

WindowGeometry OwnDisplay::Geometry(XWindow window) const {
    WindowGeometry g;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x_, window, &attributes)) return g;
    XWindow child = 0;
    XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

Picture OwnDisplay::Capture(XWindow window) const {
    Picture picture;
    const WindowGeometry g = Geometry(window);
    if (g.width <= 0 || g.height <= 0) return picture;
    XImage* image = XGetImage(x_, window, 0, 0, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height),
                              AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = g.width;
    picture.height = g.height;
    picture.rgba.resize(static_cast<std::size_t>(g.width) * g.height * 4);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            std::uint8_t* out = &picture.rgba[(static_cast<std::size_t>(y) * g.width + x) * 4];
            out[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
            out[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
            out[2] = static_cast<std::uint8_t>(p & 0xff);
            out[3] = 0xff;
        }
    XDestroyImage(image);
    return picture;
}

WindowGeometry OwnDisplay::WorkArea() const {
    const std::vector<unsigned long> area = Longs(x_, DefaultRootWindow(x_), "_NET_WORKAREA");
    if (area.size() >= 4)
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]), static_cast<int>(area[3])};
    const int screen = DefaultScreen(x_);
    return {0, 0, DisplayWidth(x_, screen), DisplayHeight(x_, screen)};
}

std::vector<std::string> OwnDisplay::AtomNames(XWindow window, const std::string& property) const {
    std::vector<std::string> names;
    for (const unsigned long atom : Longs(x_, window, property.c_str())) {
        char* name = XGetAtomName(x_, static_cast<Atom>(atom));
        if (name) names.emplace_back(name);
        if (name) XFree(name);
    }
    return names;
}

std::vector<unsigned long> OwnDisplay::Cardinals(XWindow window, const std::string& property) const {
    return Longs(x_, window, property.c_str());
}

long OwnDisplay::WmState(XWindow window) const {
    const std::vector<unsigned long> state = Longs(x_, window, "WM_STATE");
    return state.empty() ? 0 : static_cast<long>(state[0]);
}

void OwnDisplay::PointAt(XWindow window) const {
    const WindowGeometry g = Geometry(window);
    XTestFakeMotionEvent(x_, -1, g.x + g.width / 2, g.y + g.height / 2, CurrentTime);
    XSync(x_, False);
}

void OwnDisplay::Click(XWindow window) const {
    PointAt(window);
    XTestFakeButtonEvent(x_, 1, True, CurrentTime);
    XSync(x_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(x_, 1, False, CurrentTime);
    XSync(x_, False);
}

void OwnDisplay::PressKey(XWindow window, KeySym key, const std::vector<KeySym>& modifiers) const {
    PointAt(window);
    // What a window manager does for a window just shown.
    XSetInputFocus(x_, window, RevertToParent, CurrentTime);
    XSync(x_, False);
    auto send = [this](KeySym symbol, bool down) {
        XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, symbol), down ? True : False, CurrentTime);
        XSync(x_, False);
    };
    for (const KeySym modifier : modifiers) send(modifier, true);
    send(key, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    send(key, false);
    for (const KeySym modifier : modifiers) send(modifier, false);
}

void OwnDisplay::Minimise(XWindow window) const {
    XIconifyWindow(x_, window, DefaultScreen(x_));
    XSync(x_, False);
}

void OwnDisplay::Restore(XWindow window) const {
    // _NET_ACTIVE_WINDOW from a pager: shown again, raised and focused.
    SendToRoot(x_, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

void OwnDisplay::Resize(XWindow window, int width, int height) const {
    XResizeWindow(x_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x_, False);
}

// ---- GameProcess ------------------------------------------------------------------------------

GameProcess::GameProcess(const std::vector<std::string>& arguments, const std::string& display,
                         const std::filesystem::path& output,
                         const std::map<std::string, std::optional<std::string>>& environment)
    : output_(output) {
    std::map<std::string, std::optional<std::string>> changes{
        {"DISPLAY", display.empty() ? std::nullopt : std::optional<std::string>(display)},
        {"WAYLAND_DISPLAY", std::nullopt},
        // The software GL driver leaves its own allocations behind when the window closes, which
        // the checked build's leak report would count against the exit status.
        {"ASAN_OPTIONS", "detect_leaks=0"},
        // The game speaks English whatever the machine's locale asks for.
        {"LANGUAGE", std::nullopt},
        {"LC_ALL", std::nullopt},
        {"LC_MESSAGES", std::nullopt},
        {"LANG", std::nullopt},
    };
    for (const auto& [name, value] : environment) changes[name] = value;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = GG_BINARY;
    std::vector<std::string> args = arguments;
    std::vector<char*> argv{binary.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        EndWithTheTest();
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(out);
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> GameProcess::Exit(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (!status_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void GameProcess::Terminate() const { kill(pid_, SIGTERM); }

std::string GameProcess::Output() const {
    std::ifstream in(output_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string GameProcess::LineStartingWith(const std::string& start, std::chrono::seconds wait) const {
    const auto deadline = Clock::now() + wait;
    do {
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(start, 0) == 0) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return "";
}

double GameProcess::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which ends at the last ')': state is the third field,
    // user and system time the fourteenth and fifteenth.
    const auto close = all.rfind(')');
    if (close == std::string::npos) return -1.0;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace rendertest
