// greengrocer: the desktop game, and with --headless the runner that drives the real game through
// the automation protocol.
//
//   greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--script FILE] [--demo]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "apps/automation/Automation.h"
#include "apps/automation/DemoGame.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "platform/desktop/SqliteStore.h"

namespace {

struct Options {
    bool headless = false;
    bool demo = false;
    std::uint32_t seed = 1;
    std::string storePath;
    std::string script;
    int width = 1080;
    int height = 1920;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "%s\nusage: greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--script FILE] [--demo]\n",
                 problem.c_str());
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--seed") {
            const std::string v = value();
            char* end = nullptr;
            const unsigned long seed = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end || seed > 0xffffffffUL) Usage("--seed takes a whole number");
            o.seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--store") {
            o.storePath = value();
        } else if (arg == "--script") {
            o.script = value();
        } else if (arg == "--screen") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                Usage("--screen takes WIDTHxHEIGHT, e.g. 1080x1920");
        } else if (arg == "--help" || arg == "-h") {
            Usage("greengrocer: a market-sorting game");
        } else {
            Usage("unknown option " + arg);
        }
    }
    return o;
}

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

int RunHeadless(const Options& options, automation::GameAdapter& game) {
    TemporaryFolder temporary;
    const std::filesystem::path storePath =
        options.storePath.empty() ? temporary.Path() / "store.sqlite" : std::filesystem::path(options.storePath);
    automation::SessionOptions sessionOptions;
    sessionOptions.seed = options.seed;
    sessionOptions.screen = {static_cast<float>(options.width), static_cast<float>(options.height)};
    sessionOptions.openStore = [storePath](engine::Log& log) {
        return std::make_unique<platform::SqliteStore>(storePath, log);
    };
    automation::Session session(sessionOptions, game);
    session.Launch();
    automation::Automation runner(session);

    std::ifstream file;
    if (!options.script.empty()) {
        file.open(options.script);
        if (!file) {
            std::fprintf(stderr, "cannot read the script %s\n", options.script.c_str());
            return 2;
        }
    }
    std::istream& in = options.script.empty() ? std::cin : file;
    std::string line;
    while (!runner.QuitRequested() && std::getline(in, line)) {
        const std::string reply = runner.Execute(line);
        if (!reply.empty()) std::cout << reply << '\n' << std::flush;
    }
    session.Quit();
    return !options.script.empty() && runner.HadError() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    automation::DemoGame demo;
    automation::MarketGame market;
    automation::GameAdapter& game = options.demo ? static_cast<automation::GameAdapter&>(demo) : market;
    if (!options.headless) {
        std::fprintf(stderr, "greengrocer: the game window is not built yet; use --headless\n");
        return 2;
    }
    return RunHeadless(options, game);
}
