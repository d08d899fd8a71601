#pragma once
// The real desktop game as a player has it, for the tests of what only the whole program in a
// window shows (its cards, its window's size and properties, its keys, its rest when minimised):
// a virtual X server of the test's own, with a window manager where the test needs one, and the
// program started on it, its window found, looked at, clicked and typed at through XTest.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace rendertest {

using XWindow = unsigned long;  // an X window's id
using KeySym = unsigned long;   // an X key's symbol (XK_Escape, ...)

// A window's picture: RGBA, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct WindowGeometry {
    int x = 0;  // of the window's inside, from the screen's top-left
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DisplayOptions {
    // Tall enough that the game's first window, 540 x 960, fits without being made smaller.
    int width = 1280;
    int height = 1200;
    // openbox: frames, focus, minimising, full screen and a work area, as a desktop has them.
    bool windowManager = false;
};

// A virtual X server that nothing else draws on or clicks in, so that the test's clicks and keys
// reach the game's window whatever else runs beside it.
class OwnDisplay {
public:
    explicit OwnDisplay(const DisplayOptions& options = {});
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // Null when the server (or the window manager asked for) did not start.
    _XDisplay* X() const { return x_; }
    const std::string& Name() const { return name_; }

    // The game's shown window (its inside, not a window manager's frame), once it is there.
    XWindow FindGame(std::chrono::seconds wait) const;
    WindowGeometry Geometry(XWindow window) const;
    // What the window shows now, at its size now.
    Picture Capture(XWindow window) const;
    // The part of the screen the window manager leaves to windows (_NET_WORKAREA).
    WindowGeometry WorkArea() const;
    // An atom-valued property of a window, as names (_NET_WM_STATE: _NET_WM_STATE_FULLSCREEN, ...).
    std::vector<std::string> AtomNames(XWindow window, const std::string& property) const;
    // A 32-bit property of a window, item by item (CARDINAL: _NET_WM_ICON, ...).
    std::vector<unsigned long> Cardinals(XWindow window, const std::string& property) const;
    // WM_STATE's state: 1 shown, 3 minimised, 0 withdrawn or none.
    long WmState(XWindow window) const;

    // A left click in the middle of the window, as the pointer makes it.
    void Click(XWindow window) const;
    // A key pressed and let go, with `modifiers` held (XK_Control_L, XK_Alt_L), into the window,
    // which takes the focus first.
    void PressKey(XWindow window, KeySym key, const std::vector<KeySym>& modifiers = {}) const;
    // As a window manager's minimise button does it (what `xdotool windowminimize` asks for).
    void Minimise(XWindow window) const;
    // Shown again and given the focus, as a task bar's click does it.
    void Restore(XWindow window) const;
    // Asks the window manager for a new size of the window's inside.
    void Resize(XWindow window, int width, int height) const;

private:
    void PointAt(XWindow window) const;

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string name_;
    _XDisplay* x_ = nullptr;
};

// The real program (GG_BINARY) on a display, its standard output and error going to one file.
class GameProcess {
public:
    // `display` empty: none. `environment` changes the test's own environment (nullopt removes).
    GameProcess(const std::vector<std::string>& arguments, const std::string& display,
                const std::filesystem::path& output,
                const std::map<std::string, std::optional<std::string>>& environment = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit status once the program has ended within `wait`; nothing while it still runs.
    std::optional<int> Exit(std::chrono::milliseconds wait);
    void Terminate() const;
    std::string Output() const;
    // The first line of its output that starts with `start`, once it has printed one.
    std::string LineStartingWith(const std::string& start, std::chrono::seconds wait) const;
    // The processor time it has used so far, all its threads together.
    double CpuSeconds() const;

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace rendertest
