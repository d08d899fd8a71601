// The cards that tell a player in the window what the store said about their save: the real
// program on a store in each state, on a virtual display of the test's own, its window read back
// and compared with the card drawn here for the line the program printed, closed by a real click or
// a real key press; then its exit status, or the game playing on. And how a card breaks its line.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "RenderFixture.h"
#include "apps/NoticeCard.h"
#include "support/TempDir.h"

// Last: the X headers define words as macros (True, None, Status) that other headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;
using Pixels = std::vector<std::uint8_t>;  // RGBA, top row first

constexpr int kWidth = 540;  // the game's window, as it opens by default
constexpr int kHeight = 960;

// ---- The card as this test draws it -----------------------------------------------------------

Pixels DrawCard(const std::string& line, app::CardClose close, const std::filesystem::path& scratch) {
    engine::World world;
    world.screenSize = RenderTest::window->FramebufferSize();
    app::NoticeCard card(world, *RenderTest::font, line, close);
    RenderTest::renderer->Attach(world);
    world.Step();
    RenderTest::renderer->Detach(world);
    const std::string path = (scratch / "drawn.png").string();
    if (!RenderTest::renderer->Screenshot(path)) return {};
    int width = 0;
    int height = 0;
    Pixels pixels = ReadPng(path, width, height);
    if (width != kWidth || height != kHeight) return {};
    return pixels;
}

// Pixels that differ by more than the drawing's rounding in any channel.
int DifferingPixels(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 3) {
                ++count;
                break;
            }
    return count;
}

// Keeps a picture where a failed run leaves it for a look: the test's temporary folder goes.
std::string Keep(const Pixels& pixels, const std::string& name) {
    const std::string path = ::testing::TempDir() + "greengrocer-card-" + name + ".png";
    if (pixels.size() != static_cast<std::size_t>(kWidth) * kHeight * 4 ||
        !stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4))
        return "(no picture)";
    return path;
}

// ---- A display of the test's own --------------------------------------------------------------

// A virtual X server that nothing else draws on or clicks in, so that the test's clicks and keys
// reach the game's window whatever else runs beside it.
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp",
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
        x_ = XOpenDisplay(name_.c_str());
        // A window that goes away between two looks is no reason to end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~OwnDisplay() {
        if (x_) XCloseDisplay(x_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    Display* X() const { return x_; }
    const std::string& Name() const { return name_; }

    // The game's shown window, once it is there.
    ::Window FindGame(std::chrono::seconds wait) const {
        const auto deadline = Clock::now() + wait;
        while (Clock::now() < deadline) {
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            ::Window found = 0;
            if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; ++i) {
                    char* title = nullptr;
                    XWindowAttributes attributes;
                    if (XFetchName(x_, children[i], &title) && title && std::string(title) == "Greengrocer" &&
                        XGetWindowAttributes(x_, children[i], &attributes) && attributes.map_state == IsViewable)
                        found = children[i];
                    if (title) XFree(title);
                }
                if (children) XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // What the window shows.
    Pixels Capture(::Window window) const {
        XImage* image = XGetImage(x_, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image) return {};
        Pixels pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                out[0] = static_cast<std::uint8_t>((p >> 16) & 0xff);
                out[1] = static_cast<std::uint8_t>((p >> 8) & 0xff);
                out[2] = static_cast<std::uint8_t>(p & 0xff);
                out[3] = 0xff;
            }
        XDestroyImage(image);
        return pixels;
    }

    // A left click in the middle of the window, as the pointer makes it.
    void Click(::Window window) const {
        PointAt(window);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }

    // A key pressed and let go, as the keyboard does it, into the window that has the focus.
    void PressKey(::Window window, KeySym key) const {
        PointAt(window);
        // What a window manager does for a window just shown.
        XSetInputFocus(x_, window, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(x_, key);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XSync(x_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XSync(x_, False);
    }

private:
    void PointAt(::Window window) const {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), kWidth / 2, kHeight / 2, &x, &y, &child);
        XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
        XSync(x_, False);
    }

    pid_t pid_ = -1;
    std::string name_;
    Display* x_ = nullptr;
};

// ---- The real program -------------------------------------------------------------------------

class Game {
public:
    // The desktop game on `store`, its standard error going to `errors`; `display` empty: none.
    Game(const std::filesystem::path& store, const std::string& display, const std::filesystem::path& errors)
        : errors_(errors) {
        std::map<std::string, std::optional<std::string>> changes{
            {"DISPLAY", display.empty() ? std::nullopt : std::optional<std::string>(display)},
            {"WAYLAND_DISPLAY", std::nullopt},
            // The software GL driver leaves its own allocations behind when the window closes,
            // which the checked build's leak report would count against the exit status.
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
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
        std::string storeFlag = "--store";
        std::string storePath = store.string();
        char* argv[] = {binary.data(), storeFlag.data(), storePath.data(), nullptr};
        const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execve(binary.c_str(), argv, envp.data());
            _exit(127);
        }
        close(out);
    }
    ~Game() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The exit status once the program has ended within `wait`; nothing while it still runs.
    std::optional<int> Exit(std::chrono::milliseconds wait) {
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
    void Terminate() const { kill(pid_, SIGTERM); }

    std::string Output() const {
        std::ifstream in(errors_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The store's line, once the program has printed it: what follows "greengrocer: " on the line
    // that names the store.
    std::string StoreLine(const std::filesystem::path& store, std::chrono::seconds wait) const {
        const auto deadline = Clock::now() + wait;
        const std::string start = "greengrocer: the store " + store.string();
        do {
            std::istringstream lines(Output());
            for (std::string line; std::getline(lines, line);)
                if (line.rfind(start, 0) == 0) return line.substr(std::string("greengrocer: ").size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < deadline);
        return "";
    }

private:
    std::filesystem::path errors_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// ---- The stores ---------------------------------------------------------------------------------

enum class StoreState { InUse, CannotBeOpened, MovedAside };

// A store in one of the states, in a folder whose name has a letter the game's font lacks.
struct StoreFixture {
    explicit StoreFixture(StoreState state) {
        const std::filesystem::path save = dir.Path() / "s\xc3\xa4ve";
        std::filesystem::create_directories(save);
        switch (state) {
            case StoreState::InUse:
                // Another copy of the game holds the store's lock.
                store = save / "store.sqlite";
                lock = open((save / "store.sqlite.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                flock(lock, LOCK_EX);
                break;
            case StoreState::CannotBeOpened:
                // Its folder is a file: there is no store to open or make.
                std::ofstream(save / "notes") << "a file where the store's folder would be\n";
                store = save / "notes" / "store.sqlite";
                break;
            case StoreState::MovedAside:
                // Not an SQLite file at all: it goes aside, and a fresh store saves.
                store = save / "store.sqlite";
                std::ofstream(store) << "a shopping list, not a saved game\n";
                break;
        }
    }
    ~StoreFixture() {
        if (lock >= 0) close(lock);
    }
    testsupport::TempDir dir;
    std::filesystem::path store;
    int lock = -1;
};

bool IsSqliteFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in && std::string(header, 15) == "SQLite format 3";
}

bool SomethingMovedAside(const std::filesystem::path& store) {
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path()))
        if (entry.path().filename().string().rfind(store.filename().string() + ".corrupt-", 0) == 0) return true;
    return false;
}

// ---- The checks -----------------------------------------------------------------------------------

using NoticeCards = RenderTest;

TEST_F(NoticeCards, TheGameShowsTheStoresLineOnACardThatAClickOrAKeyCloses) {
    enum class CloseBy { Click, Key };
    struct Case {
        const char* what;
        StoreState state;
        CloseBy by;
        KeySym key;
    };
    const Case cases[] = {
        {"in use, closed by a click", StoreState::InUse, CloseBy::Click, 0},
        {"in use, closed by Escape", StoreState::InUse, CloseBy::Key, XK_Escape},
        {"cannot be opened, closed by a click", StoreState::CannotBeOpened, CloseBy::Click, 0},
        {"cannot be opened, closed by Shift (a key the game has no use for)", StoreState::CannotBeOpened,
         CloseBy::Key, XK_Shift_L},
        {"moved aside, closed by a click", StoreState::MovedAside, CloseBy::Click, 0},
        {"moved aside, closed by Space", StoreState::MovedAside, CloseBy::Key, XK_space},
    };
    OwnDisplay display;
    ASSERT_NE(display.X(), nullptr) << "cannot start a virtual display with Xvfb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFixture fixture(c.state);
        Game game(fixture.store, display.Name(), fixture.dir.Path() / "output.txt");
        const std::string line = game.StoreLine(fixture.store, std::chrono::seconds(30));
        ASSERT_FALSE(line.empty()) << game.Output();
        const bool inUse = c.state == StoreState::InUse;
        const Pixels expected = DrawCard(line, inUse ? app::CardClose::Quit : app::CardClose::PlayOn, fixture.dir.Path());
        ASSERT_FALSE(expected.empty());

        const ::Window window = display.FindGame(std::chrono::seconds(30));
        ASSERT_NE(window, 0u) << game.Output();
        // The card comes with the window's first frames, and stays until the player closes it.
        int differing = -1;
        Pixels shown;
        for (const auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
            shown = display.Capture(window);
            differing = DifferingPixels(shown, expected);
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(differing, 0) << "the window does not show the card for: " << line << "\nshown: "
                                << Keep(shown, "shown") << "\ndrawn here: " << Keep(expected, "drawn");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(game.Exit(std::chrono::milliseconds(0))) << game.Output();
        EXPECT_EQ(DifferingPixels(display.Capture(window), expected), 0) << "the card went by itself";

        if (c.by == CloseBy::Click)
            display.Click(window);
        else
            display.PressKey(window, c.key);

        if (inUse) {
            EXPECT_EQ(game.Exit(std::chrono::seconds(10)), std::optional<int>(1)) << game.Output();
            continue;
        }
        // The market comes in the card's place, and the game plays until it is told to end.
        bool market = false;
        for (const auto deadline = Clock::now() + std::chrono::seconds(30); !market && Clock::now() < deadline;) {
            market = DifferingPixels(display.Capture(window), expected) > kWidth * kHeight / 4;
            if (!market) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(market) << "the card stays after it was closed";
        EXPECT_FALSE(game.Exit(std::chrono::seconds(1))) << game.Output();
        game.Terminate();
        EXPECT_EQ(game.Exit(std::chrono::seconds(20)), std::optional<int>(0)) << game.Output();
        if (c.state == StoreState::MovedAside) {
            EXPECT_TRUE(SomethingMovedAside(fixture.store));
            EXPECT_TRUE(IsSqliteFile(fixture.store)) << "the fresh store saved nothing";
        } else {
            EXPECT_FALSE(std::filesystem::exists(fixture.store));
        }
    }
}

TEST_F(NoticeCards, WithoutAWindowTheStoresLineGoesToStandardError) {
    const StoreState states[] = {StoreState::InUse, StoreState::CannotBeOpened, StoreState::MovedAside};
    for (const StoreState state : states) {
        SCOPED_TRACE(static_cast<int>(state));
        StoreFixture fixture(state);
        Game game(fixture.store, "", fixture.dir.Path() / "output.txt");
        // No display: nothing to play on, so every start ends with status 1.
        ASSERT_EQ(game.Exit(std::chrono::seconds(30)), std::optional<int>(1)) << game.Output();
        EXPECT_FALSE(game.StoreLine(fixture.store, std::chrono::seconds(0)).empty()) << game.Output();
        // The store in use says all there is to say; the others add that there is no display.
        EXPECT_EQ(game.Output().find("no display") != std::string::npos, state != StoreState::InUse) << game.Output();
    }
}

TEST_F(NoticeCards, ALetterTheFontLacksShowsAsAQuestionMark) {
    testsupport::TempDir scratch;
    // A Greek letter, which no language of the game writes.
    const Pixels withLetter = DrawCard("the store /home/j\xce\xbbrg/store.sqlite cannot be opened",
                                       app::CardClose::PlayOn, scratch.Path());
    const Pixels withStandIn =
        DrawCard("the store /home/j?rg/store.sqlite cannot be opened", app::CardClose::PlayOn, scratch.Path());
    const Pixels withNothing =
        DrawCard("the store /home/jrg/store.sqlite cannot be opened", app::CardClose::PlayOn, scratch.Path());
    EXPECT_EQ(DifferingPixels(withLetter, withStandIn), 0);
    EXPECT_GT(DifferingPixels(withLetter, withNothing), 0);
}

TEST(NoticeCardLines, LinesFitTheCardAndKeepEveryLetter) {
    const auto font = render::Font::Shipped();
    ASSERT_NE(font, nullptr);
    constexpr float kSize = app::NoticeCard::kLineSize;
    const float width = font->Width("the store is in use by", kSize);
    const std::string cases[] = {
        "short",
        "the store /home/someone/.local/share/greengrocer/store.sqlite is in use by another copy of the game",
        "a/very/long/path/without/any/spaces/in/it/at/all/store.sqlite.corrupt-1700000000",
        "a_word_far_too_long_for_one_line_and_without_a_single_slash_to_break_it_at",
        "letters the font lacks: j\xc3\xb6rg, \xe5\xba\x97, and a second paragraph\nafter a line break",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const std::string broken = app::BreakIntoLines(*font, text, kSize, width);
        std::istringstream lines(broken);
        std::string joined;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(font->Width(line, kSize), width) << line;
            EXPECT_FALSE(line.empty() && text.find('\n') == std::string::npos) << "an empty line";
            joined.append(line);
        }
        // Only spaces and line breaks go; every letter stays, in its order.
        std::string letters = text;
        std::erase_if(letters, [](char c) { return c == ' ' || c == '\n'; });
        std::erase_if(joined, [](char c) { return c == ' '; });
        EXPECT_EQ(joined, letters);
    }
    // A path breaks after one of its slashes where it can.
    const std::string path = app::BreakIntoLines(
        *font, "/home/someone/.local/share/greengrocer/store.sqlite", kSize, font->Width("/home/someone/.local/", kSize));
    EXPECT_EQ(path.substr(0, path.find('\n')).back(), '/') << path;
}

}  // namespace
}  // namespace rendertest
