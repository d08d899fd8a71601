#pragma once
// The automation protocol: one command a line, one JSON line a reply (commands with nothing to say
// print nothing). The headless runner reads it from standard input or a script, the desktop game
// from --script, the web game through Module.greengrocer(line).

#include <functional>
#include <optional>
#include <string>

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

private:
    std::string Fail(const std::string& message);
    void RunFrames(long long count);
    // What a target names, as tap presses it and where reports it; on failure, why.
    std::optional<GameAdapter::Area> Resolve(const std::string& target, std::string& error);
    std::string Tap(const std::string& target);
    std::string Where(const std::string& target);
    std::string Pref(const std::vector<std::string>& words);
    std::string Expect(const std::string& path, const std::string& wanted);
    std::string ExpectEvent(const std::vector<std::string>& words);

    Session& session_;
    int lineNumber_ = 0;
    bool hadError_ = false;
    bool quit_ = false;
};

}  // namespace automation
