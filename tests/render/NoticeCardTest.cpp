// The cards that tell a player in the window what the store found of their save: the real program
// on a store in each state, on a virtual display of the test's own, its window read back and
// compared with the card drawn here with the player's words for that state (the store's own line
// going to standard error), closed by a real click or a real key press; then its exit status, or
// the game playing on. And how a card breaks its line.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "DesktopProgram.h"
#include "RenderFixture.h"
#include "apps/NoticeCard.h"
#include "content/Languages.h"
#include "support/TempDir.h"

// Last: the X headers define words as macros (True, None, Status) that other headers use.
#include <X11/keysym.h>

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;
using Pixels = std::vector<std::uint8_t>;  // RGBA, top row first

constexpr int kWidth = 540;  // the game's window, as it opens by default
constexpr int kHeight = 960;

// ---- The card as this test draws it -----------------------------------------------------------

Pixels DrawCard(const std::string& line, app::CardClose close, const std::filesystem::path& scratch,
               const std::string& language = "en") {
    engine::World world;
    world.texts = content::TextsIn(language);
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

// The store's line, once the program has printed it: what follows "greengrocer: " on the line
// that names the store.
std::string StoreLine(const GameProcess& game, const std::filesystem::path& store, std::chrono::seconds wait) {
    const std::string line = game.LineStartingWith("greengrocer: the store " + store.string(), wait);
    return line.empty() ? line : line.substr(std::string("greengrocer: ").size());
}

// ---- The stores ---------------------------------------------------------------------------------

enum class StoreState { InUse, CannotBeOpened, MovedAside, Fresh };

// What the player is told of each.
platform::StoreNotice NoticeOf(StoreState state) {
    switch (state) {
        case StoreState::InUse:
            return platform::StoreNotice::InUse;
        case StoreState::CannotBeOpened:
            return platform::StoreNotice::CannotBeOpened;
        case StoreState::MovedAside:
        case StoreState::Fresh:  // nothing to tell; no card test asks for it
            break;
    }
    return platform::StoreNotice::StartedAfresh;
}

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
            case StoreState::Fresh:
                // A first start: no store yet.
                store = save / "store.sqlite";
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

TEST_F(NoticeCards, TheGameTellsThePlayerWhatTheStoreFoundOnACardThatAClickOrAKeyCloses) {
    enum class CloseBy { Click, Key };
    struct Case {
        const char* what;
        StoreState state;
        CloseBy by;
        KeySym key;
        const char* language = "en";  // the player's, from the locale's settings
    };
    const Case cases[] = {
        {"in use, closed by a click", StoreState::InUse, CloseBy::Click, 0},
        {"in use, for a German player, closed by a click", StoreState::InUse, CloseBy::Click, 0, "de"},
        {"moved aside, for a Russian player, closed by a click", StoreState::MovedAside, CloseBy::Click, 0, "ru"},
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
        const std::string language = c.language;
        std::map<std::string, std::optional<std::string>> locale;
        if (language != "en") locale = {{"LANGUAGE", language}, {"LANG", language + "_XX.UTF-8"}};
        GameProcess game({"--store", fixture.store.string()}, display.Name(), fixture.dir.Path() / "output.txt", locale);
        // The store's own line, with its path and its causes, goes to standard error.
        const std::string line = StoreLine(game, fixture.store, std::chrono::seconds(30));
        ASSERT_FALSE(line.empty()) << game.Output();
        const bool inUse = c.state == StoreState::InUse;
        const std::string english(app::StoreNoticeWords(NoticeOf(c.state)));
        ASSERT_NE(english.find("progress"), std::string::npos) << english;
        // The player's words in the player's language.
        const std::string words = content::TextsIn(language).Tr(english);
        if (language != "en") {
            EXPECT_NE(words, english) << language;
        }
        const Pixels expected =
            DrawCard(words, inUse ? app::CardClose::Quit : app::CardClose::PlayOn, fixture.dir.Path(), language);
        ASSERT_FALSE(expected.empty());

        const XWindow window = display.FindGame(std::chrono::seconds(30));
        ASSERT_NE(window, 0u) << game.Output();
        // The card comes with the window's first frames, and stays until the player closes it.
        int differing = -1;
        Pixels shown;
        for (const auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
            shown = display.Capture(window).rgba;
            differing = DifferingPixels(shown, expected);
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(differing, 0) << "the window does not show the card for: " << words << "\nshown: "
                                << Keep(shown, "shown") << "\ndrawn here: " << Keep(expected, "drawn");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(game.Exit(std::chrono::milliseconds(0))) << game.Output();
        EXPECT_EQ(DifferingPixels(display.Capture(window).rgba, expected), 0) << "the card went by itself";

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
            market = DifferingPixels(display.Capture(window).rgba, expected) > kWidth * kHeight / 4;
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

// Every file and folder under `folder`, with its size.
std::map<std::string, std::uintmax_t> Listing(const std::filesystem::path& folder) {
    std::map<std::string, std::uintmax_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
}

TEST_F(NoticeCards, WithoutADisplayTheGameSaysSoAndLeavesTheStoreAsItWas) {
    const StoreState states[] = {StoreState::Fresh, StoreState::InUse, StoreState::CannotBeOpened,
                                 StoreState::MovedAside};
    for (const StoreState state : states) {
        SCOPED_TRACE(static_cast<int>(state));
        StoreFixture fixture(state);
        const auto before = Listing(fixture.dir.Path());
        GameProcess game({"--store", fixture.store.string()}, "", fixture.dir.Path() / "output.txt");
        // No display: nothing to play on, so every start ends with status 1, before the store is
        // looked at: no store or lock is made, nothing is moved aside.
        ASSERT_EQ(game.Exit(std::chrono::seconds(30)), std::optional<int>(1)) << game.Output();
        const std::string output = game.Output();
        EXPECT_EQ(output.rfind("greengrocer: no display: ", 0), 0u) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line: " << output;
        auto after = Listing(fixture.dir.Path());
        after.erase((fixture.dir.Path() / "output.txt").string());
        EXPECT_EQ(after, before);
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

// Every notice's card in every language, on the window's own size and on the smallest a desktop
// leaves it: the card and its words lie within the window.
TEST(NoticeCardLines, EveryCardInEveryLanguageFitsTheWindow) {
    const auto font = render::Font::Shipped();
    ASSERT_NE(font, nullptr);
    for (const engine::Vec2 screen : {engine::Vec2(540.0f, 960.0f), engine::Vec2(360.0f, 640.0f)})
        for (const std::string& language : content::LanguageCodes())
            for (int n = 0; n < platform::kStoreNotices; ++n)
                for (const app::CardClose close : {app::CardClose::Quit, app::CardClose::PlayOn}) {
                    engine::World world;
                    world.texts = content::TextsIn(language);
                    world.screenSize = screen;
                    const std::string words = world.texts.Tr(app::StoreNoticeWords(static_cast<platform::StoreNotice>(n)));
                    app::NoticeCard card(world, *font, words, close);
                    const engine::Rect all{{0.0f, 0.0f}, screen};
                    for (const char* part : {"card", "line", "hint"}) {
                        const engine::Node* node = world.scene.FindNode(part);
                        ASSERT_NE(node, nullptr) << part;
                        const engine::Rect r = world.ui.ScreenRect(*node->GetComponent<engine::RectTransform>());
                        EXPECT_TRUE(r.min.x >= all.min.x && r.min.y >= all.min.y && r.max.x <= all.max.x && r.max.y <= all.max.y)
                            << language << " " << n << " " << part << " on " << screen.x << "x" << screen.y;
                    }
                }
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
