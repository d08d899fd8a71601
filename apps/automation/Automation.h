#pragma once
// The automation protocol: one command a line, one JSON line a reply (commands with nothing to say
// print nothing). The headless runner reads it from standard input or a script, the desktop game
// from --script, the web game through Module.greengrocer(line).

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/automation/GameAdapter.h"
#include "apps/automation/Session.h"

namespace automation {

class Automation {
public:
    explicit Automation(Session& session) : session_(session) {}

    // Runs one command; returns its reply, or "" when it has none. lineNumber, when not 0, is the
    // command's line in the script named by scriptName, and errors name it.
    std::string Execute(const std::string& line, int lineNumber = 0);

    bool HadError() const { return hadError_; }
    bool QuitRequested() const { return quit_; }

    // Writes the current frame as a PNG; absent where nothing draws (the headless runner).
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    // Runs one frame; the desktop game draws it too. Defaults to a plain step of the world.
    std::function<void()> runFrame;
    // The script the commands come from, for error messages ("" when they do not come from a file).
    std::string scriptName;

    // The state object; reading it clears its events unless takeEvents is false.
    std::string State(bool takeEvents = true);

    // One command line: its text without the line's end, and its words (the command first).
    struct Line {
        const std::string& text;
        const std::vector<std::string>& words;
        std::size_t Args() const { return words.size() - 1; }
    };
    // One row of the table of commands. The runner dispatches from the table, help answers from
    // it, the protocol fuzzer's dictionary is made from it and a test holds the README's copy of
    // the protocol against it: a new command is one row.
    struct Command {
        std::string_view name;
        // The arguments as the protocol writes them ("S PATH VALUE"); "" for none, and then any
        // word after the name is refused. Each form of a command with several is given whole,
        // without the name, one from the next set apart by " / " ("int KEY VALUE / delete KEY").
        std::string_view args;
        std::string_view help;  // one line
        // Carries the line out and returns its reply; null for a comment, which does nothing.
        std::string (*run)(Automation& runner, const Line& line);
    };
    // Every command, in the order help lists them.
    static std::span<const Command> Commands();

private:
    std::string Fail(const std::string& message);
    void RunFrames(long long count);
    std::string Wait(const Line& line);
    std::string Frames(const Line& line);
    std::string WaitUntil(const Line& line);
    std::string Key(const Line& line);
    std::string Screenshot(const Line& line);
    std::string Help();
    // What a target names, as tap presses it and where reports it; on failure, why.
    std::optional<GameAdapter::Area> Resolve(const std::string& target, std::string& error);
    std::string Tap(const std::string& target);
    std::string Where(const std::string& target);
    std::string Pref(const std::vector<std::string>& words);
    // Whether the state's field at path (a length where it ends in #) is the wanted value, as
    // expect compares them; got is what the field is, or why there is none.
    bool FieldIs(const std::string& path, const JsonValue& wanted, std::string& got);
    std::string Expect(const std::string& path, const std::string& wanted);
    std::string ExpectEvent(const std::vector<std::string>& words);

    Session& session_;
    int lineNumber_ = 0;
    bool hadError_ = false;
    bool quit_ = false;
};

}  // namespace automation
