// greengrocer: the desktop game, and with --headless the runner that drives the real game through
// the automation protocol.
//
//   greengrocer [--script FILE] [--store PATH] [--screen WxH] [--seed N] [--language CODE] [--gallery]
//   greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--script FILE] [--language CODE] [--demo]
//   greengrocer --headless --bot [--minutes M] [--seed N] [--store PATH] [--screen WxH]
//   greengrocer --version

#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/Options.h"

namespace app {

namespace {
[[noreturn]] void Usage(const std::string& problem, int status = 2) {
    std::fprintf(status ? stderr : stdout,
                 "%s\n"
                 "usage: greengrocer [--script FILE] [--store PATH] [--screen WxH] [--seed N] [--language CODE] [--gallery]\n"
                 "       greengrocer --headless [--seed N] [--store PATH] [--screen WxH] [--script FILE] [--language CODE] [--demo]\n"
                 "       greengrocer --headless --bot [--minutes M] [--seed N] [--store PATH] [--screen WxH]\n"
                 "       greengrocer --version\n",
                 problem.c_str());
    std::exit(status);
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
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0 ||
                o.width > 8192 || o.height > 8192)
                Usage("--screen takes WIDTHxHEIGHT, e.g. 1080x1920");
        } else if (arg == "--version") {
            // Nothing else: no window, no store, no folder.
            std::printf("greengrocer %s\n", GG_VERSION);
            std::exit(0);
        } else if (arg == "--help" || arg == "-h") {
            Usage("greengrocer: a market-sorting game", 0);
        } else {
            Usage("unknown option " + arg);
        }
    }
    if (o.bot && !o.headless) Usage("--bot plays headless: give --headless too");
    if (o.bot && (!o.script.empty() || o.demo || o.gallery))
        Usage("--bot plays the market itself: no --script, --demo or --gallery");
    if (minutesGiven && !o.bot) Usage("--minutes is for --bot");
    return o;
}

}  // namespace app

int main(int argc, char** argv) {
    const app::Options options = app::Parse(argc, argv);
    return options.headless ? app::RunHeadless(options) : app::RunDesktop(options);
}
