// The desktop game's window as a desktop has it: the real program on a virtual display of the
// test's own, under a window manager where the check needs one. The first window fits a laptop's
// screen and a resize lays the market out anew; the window carries the game's icon and the class
// its menu entry names; minimised, the game rests and comes back when shown again; the keys of a
// desktop (Escape, F11, Alt+Enter, Ctrl+Q) do what they do elsewhere.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DesktopProgram.h"
#include "content/Art.h"
#include "platform/desktop/Window.h"
#include "support/TempDir.h"

// Last: the key names are macros.
#include <X11/keysym.h>

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Waits until `done` holds, looking every 50 ms; whether it did within `wait`.
template <class Condition>
bool WaitFor(Condition done, milliseconds wait) {
    for (const auto deadline = Clock::now() + wait; Clock::now() < deadline;) {
        if (done()) return true;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return done();
}

// How many different colours a part of a picture holds: a drawn market has hundreds, a cleared
// or empty window one.
std::size_t Colours(const Picture& picture, int fromX, int toX) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = std::max(fromX, 0); x < std::min(toX, picture.width); ++x) {
            const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
        }
    return colours.size();
}

bool Drawn(const OwnDisplay& display, XWindow window) {
    const Picture shown = display.Capture(window);
    return Colours(shown, 0, shown.width) > 50;
}

// The processor time the game takes over `span`, as a share of one core.
double CoreShare(const GameProcess& game, milliseconds span) {
    const double before = game.CpuSeconds();
    std::this_thread::sleep_for(span);
    return (game.CpuSeconds() - before) / std::chrono::duration<double>(span).count();
}

// The game on a fresh store of its own, on the display.
struct Playing {
    Playing(const OwnDisplay& display, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--store", store.string()});
        game = std::make_unique<GameProcess>(arguments, display.Name(), dir / "output.txt");
        window = display.FindGame(seconds(60));
    }
    testsupport::TempDir dir;
    std::filesystem::path store = dir / "store.sqlite";
    std::unique_ptr<GameProcess> game;
    XWindow window = 0;
};

TEST(DesktopGameWindow, TheFirstWindowFitsTheWorkAreaAndAResizeLaysTheMarketOutAnew) {
    struct Case {
        int width, height;
        int expectedHeight;  // of the window's inside
    };
    const Case cases[] = {
        {1366, 768, static_cast<int>(768 * desktop::kMostOfWorkArea)},  // a laptop: made smaller
        {1920, 1080, 960},                                             // room enough: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        OwnDisplay display({c.width, c.height, /*windowManager=*/true});
        ASSERT_NE(display.X(), nullptr) << "cannot start Xvfb with openbox";
        Playing playing(display);
        ASSERT_NE(playing.window, 0u) << playing.game->Output();
        const WindowGeometry work = display.WorkArea();
        const WindowGeometry first = display.Geometry(playing.window);
        EXPECT_NEAR(first.height, c.expectedHeight, 1);
        EXPECT_NEAR(static_cast<double>(first.width) / first.height, 540.0 / 960.0, 0.005) << "the portrait's shape";
        EXPECT_GE(first.x, work.x);
        EXPECT_GE(first.y, work.y);
        EXPECT_LE(first.x + first.width, work.x + work.width);
        EXPECT_LE(first.y + first.height, work.y + work.height) << "the window's bottom is off the screen";

        // Wider: the market is drawn across the whole of the new width, not only the old.
        const int wider = first.width + 200;
        display.Resize(playing.window, wider, first.height);
        ASSERT_TRUE(WaitFor([&] { return display.Geometry(playing.window).width == wider; }, seconds(10)));
        EXPECT_TRUE(WaitFor(
            [&] {
                const Picture shown = display.Capture(playing.window);
                return Colours(shown, first.width, wider) > 50;
            },
            seconds(20)))
            << "the part the resize added stays empty";
        playing.game->Terminate();
        EXPECT_EQ(playing.game->Exit(seconds(20)), std::optional<int>(0)) << playing.game->Output();
    }
}

TEST(DesktopGameWindow, TheWindowCarriesTheGamesIconAndTheClassItsMenuEntryNames) {
    OwnDisplay display;
    ASSERT_NE(display.X(), nullptr);
    Playing playing(display);
    ASSERT_NE(playing.window, 0u) << playing.game->Output();

    // As xprop reads them.
    const std::string command = "xprop -display " + display.Name() + " -id " + std::to_string(playing.window) +
                                " WM_CLASS _NET_WM_ICON 2>&1";
    std::string xprop;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) xprop.append(buffer, n);
        pclose(pipe);
    }
    const std::string id = GG_APP_ID;
    EXPECT_NE(xprop.find("WM_CLASS(STRING) = \"" + id + "\", \"" + id + "\"\n"), std::string::npos) << xprop;
    for (const int size : {16, 32, 48, 64})
        EXPECT_NE(xprop.find("Icon (" + std::to_string(size) + " x " + std::to_string(size) + "):"), std::string::npos)
            << size << "\n" << xprop.substr(0, 2000);

    // Each picture is the game's icon as the build paints it, pixel for pixel: _NET_WM_ICON is
    // width, height, then ARGB pixels, picture after picture.
    const std::vector<unsigned long> icon = display.Cardinals(playing.window, "_NET_WM_ICON");
    int pictures = 0;
    for (std::size_t at = 0; at + 2 <= icon.size(); ++pictures) {
        const int width = static_cast<int>(icon[at]);
        const int height = static_cast<int>(icon[at + 1]);
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + static_cast<std::size_t>(width) * height, icon.size());
        const engine::TextureRef picture = content::IconPicture(width);
        const auto& painted = picture->Pixels();
        int differing = 0;
        for (int i = 0; i < width * height; ++i) {
            const unsigned long argb = icon[at + 2 + static_cast<std::size_t>(i)];
            const std::uint8_t* p = &painted[static_cast<std::size_t>(i) * 4];
            const unsigned long expected =
                static_cast<unsigned long>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
            differing += (argb & 0xffffffffUL) != expected;
        }
        EXPECT_EQ(differing, 0) << "the " << width << " pixel picture";
        at += 2 + static_cast<std::size_t>(width) * height;
    }
    EXPECT_EQ(pictures, 4);
}

TEST(DesktopGameWindow, MinimisedTheGameRestsAndShownAgainItPlaysOn) {
    OwnDisplay display({1366, 768, /*windowManager=*/true});
    ASSERT_NE(display.X(), nullptr) << "cannot start Xvfb with openbox";
    Playing playing(display);
    ASSERT_NE(playing.window, 0u) << playing.game->Output();
    ASSERT_TRUE(WaitFor([&] { return Drawn(display, playing.window); }, seconds(30)));
    const double playing1 = CoreShare(*playing.game, milliseconds(1000));

    display.Minimise(playing.window);
    ASSERT_TRUE(WaitFor([&] { return display.WmState(playing.window) == 3; }, seconds(10))) << "not minimised";
    std::this_thread::sleep_for(milliseconds(500));
    // The processor time it takes, whatever else the machine does: minimised, next to nothing.
    const double resting = CoreShare(*playing.game, milliseconds(2000));
    EXPECT_LT(resting, 0.05) << "minimised it takes " << resting * 100 << " % of a core, against "
                             << playing1 * 100 << " % while seen";

    display.Restore(playing.window);
    ASSERT_TRUE(WaitFor([&] { return display.WmState(playing.window) == 1; }, seconds(10))) << "not shown again";
    EXPECT_TRUE(WaitFor([&] { return Drawn(display, playing.window); }, seconds(20))) << "the window stays empty";
    EXPECT_GT(CoreShare(*playing.game, milliseconds(1000)), resting) << "it does not play on";
    playing.game->Terminate();
    EXPECT_EQ(playing.game->Exit(seconds(20)), std::optional<int>(0)) << playing.game->Output();
}

TEST(DesktopGameWindow, EscapeReachesTheGameAndClosesTheOpenSettings) {
    OwnDisplay display;
    ASSERT_NE(display.X(), nullptr);
    // The script opens the settings, says so with a state line, then waits for them to close:
    // only Escape, pressed below, can close them.
    testsupport::TempDir scripts;
    const std::filesystem::path script = scripts / "settings.txt";
    std::ofstream(script) << "pref int money 10\nrelaunch\nwait 1\ntap button:settings\nwait 0.5\n"
                             "expect ui.settings.open true\nstate\nwait 5\nexpect ui.settings.open false\n";
    Playing playing(display, {"--script", script.string()});
    ASSERT_NE(playing.window, 0u) << playing.game->Output();
    ASSERT_FALSE(playing.game->LineStartingWith("{\"frame\":", seconds(60)).empty()) << playing.game->Output();
    display.PressKey(playing.window, XK_Escape);
    EXPECT_EQ(playing.game->Exit(seconds(60)), std::optional<int>(0)) << playing.game->Output();
}

TEST(DesktopGameWindow, F11AndAltEnterSwitchFullScreenAndCtrlQQuitsSaving) {
    OwnDisplay display({1366, 768, /*windowManager=*/true});
    ASSERT_NE(display.X(), nullptr) << "cannot start Xvfb with openbox";
    Playing playing(display);
    ASSERT_NE(playing.window, 0u) << playing.game->Output();
    ASSERT_TRUE(WaitFor([&] { return Drawn(display, playing.window); }, seconds(30)));
    const WindowGeometry windowed = display.Geometry(playing.window);
    auto fullscreen = [&] {
        const auto state = display.AtomNames(playing.window, "_NET_WM_STATE");
        const WindowGeometry g = display.Geometry(playing.window);
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end() && g.width == 1366 &&
               g.height == 768;
    };
    auto asBefore = [&] {
        const WindowGeometry g = display.Geometry(playing.window);
        return !fullscreen() && g.width == windowed.width && g.height == windowed.height;
    };
    const std::pair<const char*, std::pair<KeySym, std::vector<KeySym>>> toggles[] = {
        {"F11", {XK_F11, {}}},
        {"Alt+Enter", {XK_Return, {XK_Alt_L}}},
    };
    for (const auto& [name, key] : toggles) {
        SCOPED_TRACE(name);
        display.PressKey(playing.window, key.first, key.second);
        EXPECT_TRUE(WaitFor(fullscreen, seconds(10))) << "not full screen";
        display.PressKey(playing.window, key.first, key.second);
        EXPECT_TRUE(WaitFor(asBefore, seconds(10))) << "not back as it was";
    }
    EXPECT_FALSE(playing.game->Exit(milliseconds(0))) << "a key of the window's ended the game";

    // Ctrl+Q: the game ends as by the window's close button, the store saved and its log folded in.
    display.PressKey(playing.window, XK_q, {XK_Control_L});
    EXPECT_EQ(playing.game->Exit(seconds(20)), std::optional<int>(0)) << playing.game->Output();
    EXPECT_TRUE(std::filesystem::is_regular_file(playing.store));
    EXPECT_FALSE(std::filesystem::exists(playing.store.string() + "-wal")) << "ended without its last save";
}

}  // namespace
}  // namespace rendertest
