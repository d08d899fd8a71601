// The headless runner: the real game without a window or a sound device, driven line by line, or
// played by the built-in bot.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/Games.h"
#include "apps/Options.h"
#include "apps/automation/Automation.h"
#include "apps/automation/Bot.h"
#include "apps/automation/Session.h"
#include "content/Languages.h"
#include "platform/desktop/SqliteStore.h"

namespace app {

namespace {


// A store file of its own for a runner started without --store, removed when the runner ends.
class TemporaryFolder {
public:
    TemporaryFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/greengrocer-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

int RunHeadless(const Options& options) {
    TemporaryFolder temporary;
    const std::filesystem::path storePath =
        options.storePath.empty() ? temporary.Path() / "store.sqlite" : std::filesystem::path(options.storePath);
    auto game = GameFor(options);
    automation::SessionOptions sessionOptions;
    sessionOptions.seed = options.seed;
    // English unless asked for another: the runner plays the same game wherever it runs.
    sessionOptions.language = content::ChooseLanguage({options.language});
    sessionOptions.screen = {static_cast<float>(options.width > 0 ? options.width : 1080),
                             static_cast<float>(options.height > 0 ? options.height : 1920)};
    // The store is opened before the game starts, so that one another copy holds ends the run
    // with its one line; the first launch takes it, every later launch opens the file anew.
    std::unique_ptr<platform::SqliteStore> first;
    sessionOptions.openStore = [storePath, &first](engine::Log& log) -> std::unique_ptr<engine::Store> {
        if (first) return std::move(first);
        return std::make_unique<platform::SqliteStore>(storePath, log);
    };
    automation::Session session(sessionOptions, *game);
    first = std::make_unique<platform::SqliteStore>(storePath, session.log());
    if (first->Held()) return 1;
    session.Launch();
    automation::Automation runner(session);

    if (options.bot) {
        automation::Bot bot(runner);
        std::cout << bot.Play(options.minutes) << '\n' << std::flush;
        session.Quit();
        return 0;
    }

    std::istream& in = options.scriptFile ? *options.scriptFile : std::cin;
    runner.scriptName = options.script;
    std::string line;
    int lineNumber = 0;
    while (!runner.QuitRequested() && std::getline(in, line)) {
        const std::string reply = runner.Execute(line, options.script.empty() ? 0 : ++lineNumber);
        if (!reply.empty()) std::cout << reply << '\n' << std::flush;
    }
    // The last flush may wait a little for a busy file: no frame is waiting for it.
    if (session.Running())
        if (auto* sqlite = dynamic_cast<platform::SqliteStore*>(&session.store())) sqlite->SetFlushWait(platform::SqliteStore::kQuitFlushWait);
    session.Quit();
    return !options.script.empty() && runner.HadError() ? 1 : 0;
}

}  // namespace app
