// greengrocer: the desktop game, and with --headless the runner that drives the real game through
// the automation protocol.
//
//   greengrocer [--store PATH] [--screen WxH] [--seed N] [--language CODE] [--script FILE] [--gallery]
//   greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--language CODE] [--script FILE] [--demo]
//   greengrocer --headless --bot [--minutes M] [--seed N] [--store PATH] [--screen WxH]
//   greengrocer --version | --help

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "apps/Options.h"

namespace app {

namespace {

constexpr const char* kUsage =
    "usage: greengrocer [--store PATH] [--screen WxH] [--seed N] [--language CODE] [--script FILE] [--gallery]\n"
    "       greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--language CODE] [--script FILE] [--demo]\n"
    "       greengrocer --headless --bot [--minutes M] [--seed N] [--store PATH] [--screen WxH]\n"
    "       greengrocer --version | --help\n";

// Every flag and every key, as `--help` prints them (the manual page says the same).
constexpr const char* kHelp =
    "\n"
    "options:\n"
    "  --store PATH    play on the store at PATH instead of your own saved game\n"
    "  --screen WxH    the window's size in pixels (headless: the screen's), e.g. 540x960\n"
    "  --seed N        the seed of the game's chances (default 1)\n"
    "  --language CODE the language of the game's texts, e.g. de or pt-BR (default: the locale's;\n"
    "                  headless: English)\n"
    "  --script FILE   play the automation protocol's commands from FILE\n"
    "  --gallery       every model side by side, for reviewing the art\n"
    "  --headless      no window and no sound: the automation protocol from standard input\n"
    "  --demo          with --headless: the engine's small crate scene instead of the market\n"
    "  --bot           with --headless: a built-in player plays, then prints the final state\n"
    "  --minutes M     with --bot: the game minutes it plays (default 10, at most 1440)\n"
    "  --version       print the name and version\n"
    "  --help, -h      print this\n"
    "\n"
    "in the window:\n"
    "  left mouse button  the finger: tap a shelf, a customer, a lock or a button\n"
    "  Escape             close what is open: the settings, the new food's pop-up, a card\n"
    "  H                  fail the level at once\n"
    "  F11, Alt+Enter     full screen on and off\n"
    "  Ctrl+Q             quit, saving, as the window's close button does\n";

[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "greengrocer: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

// WIDTHxHEIGHT, each a whole number from 1 to 8192, and nothing else.
bool ParseScreen(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return error == std::errc() && end == digits.data() + digits.size() && out > 0 && out <= 8192;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// The script, opened as the command line is read, so that a run that cannot play it ends before
// anything else starts.
std::shared_ptr<std::ifstream> OpenScript(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "greengrocer: the script %s is a folder, not a file of commands\n", path.c_str());
        std::exit(2);
    }
    auto file = std::make_shared<std::ifstream>(path);
    if (!*file) {
        std::fprintf(stderr, "greengrocer: cannot read the script %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(2);
    }
    return file;
}

}  // namespace

Options Parse(int argc, char** argv) {
    Options o;
    bool minutesGiven = false;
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
        } else if (arg == "--gallery") {
            o.gallery = true;
        } else if (arg == "--seed") {
            const std::string v = value();
            char* end = nullptr;
            const unsigned long seed = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end || seed > 0xffffffffUL) Usage("--seed takes a whole number");
            o.seed = static_cast<std::uint32_t>(seed);
        } else if (arg == "--bot") {
            o.bot = true;
        } else if (arg == "--minutes") {
            const std::string v = value();
            char* end = nullptr;
            const double minutes = std::strtod(v.c_str(), &end);
            // A game day at most, like the runner's longest wait.
            if (v.empty() || *end || !(minutes > 0 && minutes <= 24 * 60))
                Usage("--minutes takes a number of game minutes above 0, at most 1440");
            o.minutes = minutes;
            minutesGiven = true;
        } else if (arg == "--store") {
            o.storePath = value();
        } else if (arg == "--script") {
            o.script = value();
        } else if (arg == "--language") {
            o.language = value();
            if (o.language.empty()) Usage("--language takes a language's code, e.g. de or pt-BR");
        } else if (arg == "--screen") {
            if (!ParseScreen(value(), o.width, o.height))
                Usage("--screen takes WIDTHxHEIGHT, each from 1 to 8192, e.g. 1080x1920");
        } else if (arg == "--version") {
            // Nothing else: no window, no store, no folder.
            std::printf("greengrocer %s\n", GG_VERSION);
            std::exit(0);
        } else if (arg == "--help" || arg == "-h") {
            std::printf("greengrocer: a market-sorting game\n%s%s", kUsage, kHelp);
            std::exit(0);
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (o.bot && !o.headless) Usage("--bot plays headless: give --headless too");
    if (o.bot && (!o.script.empty() || o.demo || o.gallery))
        Usage("--bot plays the market itself: no --script, --demo or --gallery");
    if (minutesGiven && !o.bot) Usage("--minutes is for --bot");
    if (!o.script.empty()) o.scriptFile = OpenScript(o.script);
    return o;
}

}  // namespace app

// Parse leaves the program itself on bad options or help, so only a consistent set gets here. The
// chosen mode's result becomes the exit status.
int main(int argc, char** argv) {
    const app::Options options = app::Parse(argc, argv);
    return options.headless ? app::RunHeadless(options) : app::RunDesktop(options);
}
