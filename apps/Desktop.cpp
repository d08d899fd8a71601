// The desktop game: a window, the renderer, the sound card, and the player's own store. With
// --script it plays the automation protocol instead of the player, drawing every frame, so that
// scripted play can be watched and screenshotted. Minimised, the game rests: it draws nothing, its
// clock stands, and what it has promised is finished and saved at once, as a hidden web page does.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/Games.h"
#include "apps/NoticeCard.h"
#include "apps/Options.h"
#include "apps/automation/Automation.h"
#include "apps/automation/Session.h"
#include "content/Art.h"
#include "content/Languages.h"
#include "content/Sounds.h"
#include "engine/World.h"
#include "platform/desktop/OpenAlAudio.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/Window.h"
#include "render/Renderer.h"

namespace app {

namespace {
// A request from the system to end (a logout, `kill`): the game quits as if the window closed,
// so the store is flushed.
std::atomic<bool> endRequested{false};
extern "C" void RequestEnd(int) { endRequested = true; }

// Minimised, how long the game waits for the system's events before it looks at the signals again.
constexpr double kRestingLook = 0.25;
// The sizes of the window's own pictures (a task bar's, a switcher's), painted by the same art as
// the icons the game installs; a desktop finds the larger ones through the menu entry.
constexpr int kWindowIconSizes[] = {16, 32, 48, 64};
}  // namespace

int RunDesktop(const Options& options) {
    // The display first: without one there is nothing to play on, and no store or lock is made.
    std::string error;
    if (!desktop::Window::FindDisplay(&error)) {
        std::fprintf(stderr, "greengrocer: %s\n", error.c_str());
        return 1;
    }
    // The player's language, as the desktop's programs take it from the locale's settings, unless
    // the command line asks for one.
    const std::string language = content::ChooseLanguage(
        options.language.empty() ? content::LanguagesFromEnvironment(std::getenv) : std::vector<std::string>{options.language});
    const engine::Texts texts = content::TextsIn(language);
    // Then the store: one that another copy of the game holds ends the start, with its line,
    // before the game begins. Its lines wait for the session's log, which reports them with
    // the game's own; on a start that fails before that they are printed here.
    std::string noHome;
    const std::filesystem::path storePath =
        options.storePath.empty() ? platform::SqliteStore::DefaultPath(&noHome) : std::filesystem::path(options.storePath);
    if (storePath.empty()) {
        std::fprintf(stderr, "greengrocer: %s\n", noHome.c_str());
        return 1;
    }
    std::vector<std::pair<engine::LogLevel, std::string>> early;
    engine::Log* sessionLog = nullptr;
    engine::Log storeLog;
    storeLog.ClearSinks();
    storeLog.AddSink([&](engine::LogLevel level, const std::string& line) {
        if (sessionLog)
            sessionLog->Write(level, line);
        else
            early.emplace_back(level, line);
    });
    auto tellEarly = [&] {
        for (const auto& [level, line] : early) std::fprintf(stderr, "greengrocer: %s\n", line.c_str());
        early.clear();
    };
    std::unique_ptr<platform::SqliteStore> first = std::make_unique<platform::SqliteStore>(storePath, storeLog);
    // The problems the store met as it opened: a player who started the game from a menu sees no
    // terminal, so the window shows each on a card, in the player's words.
    const std::vector<platform::StoreNotice> notices = first->Notices();
    const bool held = first->Held();
    // A script plays for a program, which reads the lines where they are printed.
    const bool cards = options.script.empty();
    if (held && !cards) {
        tellEarly();
        return 1;
    }

    desktop::WindowOptions windowOptions;
    windowOptions.className = GG_APP_ID;
    if (options.width > 0) {
        windowOptions.width = options.width;
        windowOptions.height = options.height;
    } else {
        // A laptop's screen may be shorter than the portrait window.
        windowOptions.fitWorkArea = true;
    }
    for (const int size : kWindowIconSizes) windowOptions.icon.push_back(content::IconPicture(size));
    auto window = desktop::Window::Open(windowOptions, &error);
    if (!window) {
        tellEarly();
        // The store in use ends the start whatever else there is; its line says it all.
        if (!held) std::fprintf(stderr, "greengrocer: %s\n", error.c_str());
        return 1;
    }
    auto font = render::Font::Shipped(&error);
    if (!font) std::fprintf(stderr, "greengrocer: no font, so no text: %s\n", error.c_str());
    auto renderer = render::Renderer::Create(font, &error);
    if (!renderer) {
        tellEarly();
        std::fprintf(stderr, "greengrocer: the renderer cannot start: %s\n", error.c_str());
        return 1;
    }
    if (held || (cards && !notices.empty())) {
        // Said at once on the terminal as well, for whoever started the game from one.
        tellEarly();
        std::signal(SIGTERM, RequestEnd);
        std::signal(SIGINT, RequestEnd);
        if (font) {
            for (const platform::StoreNotice notice : notices) {
                const CardEnd end = ShowNoticeCard(*window, *renderer, *font, texts, texts.Tr(StoreNoticeWords(notice)),
                                                   held ? CardClose::Quit : CardClose::PlayOn, endRequested);
                if (end == CardEnd::Ended) break;
            }
        }
        if (held || window->ShouldClose() || endRequested) return held ? 1 : 0;
    }

    std::string soundNote;
    auto audio = desktop::OpenAlAudio::OpenOrSilent(&soundNote);
    if (!soundNote.empty()) std::fprintf(stderr, "greengrocer: %s\n", soundNote.c_str());

    auto game = GameFor(options);
    automation::SessionOptions sessionOptions;
    sessionOptions.seed = options.seed;
    sessionOptions.language = language;
    sessionOptions.screen = window->FramebufferSize();
    sessionOptions.audio = audio.get();
    // The first launch takes the store opened above; every later one opens the file anew.
    sessionOptions.openStore = [storePath, &first](engine::Log& log) -> std::unique_ptr<engine::Store> {
        if (first) return std::move(first);
        return std::make_unique<platform::SqliteStore>(storePath, log);
    };
    render::Renderer* draw = renderer.get();
    sessionOptions.onLaunch = [draw](engine::World& world) { draw->Attach(world); };
    automation::Session session(sessionOptions, *game);
    sessionLog = &session.log();
    for (const auto& [level, line] : early) sessionLog->Write(level, line);
    early.clear();
    session.Launch();
    // The last flush may wait a little for a busy file: no frame is waiting for it.
    auto quit = [&] {
        if (session.Running())
            if (auto* sqlite = dynamic_cast<platform::SqliteStore*>(&session.store())) sqlite->SetFlushWait(platform::SqliteStore::kQuitFlushWait);
        session.Quit();
    };
    window->onBackground = [&](bool inBackground) { audio->SetPaused(inBackground); };

    // One frame: the system's events, the game's step (which draws), then the picture shown. Once
    // the first frames are on screen, the sounds not made yet are made a few milliseconds a frame,
    // so that no effect's first play waits for its making.
    bool soundsMade = false;
    int framesShown = 0;
    auto frame = [&](double step) {
        engine::World& world = session.world();
        window->PollEvents(world.input);
        world.screenSize = window->FramebufferSize();
        // The window is the whole of the game's picture; how large a point is, the system says.
        world.pixelsPerPoint = window->ContentScale();
        world.Step(step);
        // The game sets its own frame cap (60 frames a second).
        window->SetFrameCap(world.clock.targetFrameRate > 0 ? world.clock.targetFrameRate : windowOptions.frameCap);
        window->Present();
        if (!soundsMade && ++framesShown > 2) soundsMade = content::MakeSoundsAhead(0.004);
    };

    if (options.scriptFile) {
        std::istream& file = *options.scriptFile;
        automation::Automation runner(session);
        runner.runFrame = [&] { frame(engine::Clock::kFixedStep); };
        runner.screenshot = [&](const std::string& path, std::string& problem) {
            if (draw->Screenshot(path)) return true;
            problem = "cannot write the screenshot " + path;
            return false;
        };
        runner.scriptName = options.script;
        std::string line;
        int lineNumber = 0;
        while (!runner.QuitRequested() && std::getline(file, line)) {
            const std::string reply = runner.Execute(line, ++lineNumber);
            if (!reply.empty()) std::cout << reply << '\n' << std::flush;
        }
        quit();
        return runner.HadError() ? 1 : 0;
    }

    // The player's game: real time, at most a tenth of a second a frame so that a stall does not
    // throw everything forward at once.
    std::signal(SIGTERM, RequestEnd);
    std::signal(SIGINT, RequestEnd);
    auto last = std::chrono::steady_clock::now();
    bool resting = false;
    while (!window->ShouldClose() && !endRequested) {
        if (window->InBackground()) {
            // A minimised game may be ended without another word: it saves as it goes out of sight.
            if (!resting) session.Save();
            resting = true;
            window->WaitEvents(session.world().input, kRestingLook);
            continue;
        }
        if (resting) {
            resting = false;
            last = std::chrono::steady_clock::now();  // the time away does not count
        }
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        frame(std::min(std::max(elapsed, 1e-4), 0.1));
    }
    quit();
    return 0;
}

}  // namespace app
