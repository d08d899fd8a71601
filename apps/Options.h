#pragma once
// The command line of the greengrocer program.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool demo = false;     // the engine's small crate scene instead of the market
    bool gallery = false;  // every model side by side, for reviewing the art
    std::uint32_t seed = 1;
    std::string storePath;  // empty: the player's own store (desktop) or a temporary one (headless)
    std::string script;
    // The script's file, opened as the command line is read: one that is a folder or cannot be
    // read ends the start there, with status 2.
    std::shared_ptr<std::ifstream> scriptFile;
    bool bot = false;      // headless: the built-in player plays instead of reading commands
    double minutes = 10;   // how many game minutes the bot plays
    // The language of the game's texts, as asked for (de, pt-BR); empty: the player's own on the
    // desktop (the locale's settings), English headless.
    std::string language;
    int width = 0;  // 0: the mode's default screen
    int height = 0;
};

Options Parse(int argc, char** argv);

// Runs the automation protocol headless; returns the exit status.
int RunHeadless(const Options& options);
// Opens the window and plays; with a script, plays it and draws every frame.
int RunDesktop(const Options& options);

}  // namespace app
