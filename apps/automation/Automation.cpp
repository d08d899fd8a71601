#include "apps/automation/Automation.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <vector>

#include "apps/automation/GameAdapter.h"
#include "apps/automation/Json.h"

namespace automation {

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The longest a single wait or frames command may run: a game day. Anything longer is far more
// than any test or bug report needs and would only look like a hang.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
constexpr long long kMaxFrames = 24 * 60 * 60 * 60;

bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// False for anything but a whole decimal number that fits in a long long.
bool ParseInt(const std::string& text, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && errno != ERANGE;
}

// A piece of the command line inside an error message, cut to its first 200 characters.
std::string Quote(const std::string& text) {
    std::string quoted(1, '"');  // built up, not by "\"" + ..., which g++ 12 -O3 warns about wrongly
    quoted += Excerpt(text);
    quoted += '"';
    return quoted;
}

}  // namespace

std::string Automation::Fail(const std::string& message) {
    hadError_ = true;
    return ErrorReply(message);
}

void Automation::RunFrames(long long count) {
    for (long long i = 0; i < count && session_.Running(); ++i) {
        if (runFrame)
            runFrame();
        else
            session_.world().Step();
    }
}

std::string Automation::Execute(const std::string& rawLine) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') return "";
    const std::string& command = words[0];
    const std::size_t args = words.size() - 1;
    if (!session_.Running()) session_.Launch();

    if (command == "wait") {
        double seconds = 0;
        if (args != 1 || !ParseNumber(words[1], seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
            return Fail("wait takes a number of seconds from 0 to 86400 (a game day)");
        // In range, so the frame count fits a long long.
        RunFrames(static_cast<long long>(std::ceil(seconds / engine::Clock::kFixedStep - 1e-6)));
        return "";
    }
    if (command == "frames") {
        long long n = 0;
        if (args != 1 || !ParseInt(words[1], n) || n < 0 || n > kMaxFrames)
            return Fail("frames takes a whole number from 0 to 5184000 (a game day)");
        RunFrames(n);
        return "";
    }
    if (command == "tap") {
        if (args != 1) return Fail("tap takes one target, e.g. platform:1 or xy:540,960");
        return Tap(words[1]);
    }
    if (command == "key") {
        if (args != 1) return Fail("key takes one key name, e.g. H");
        session_.world().input.QueueKey(words[1]);
        RunFrames(1);
        return "";
    }
    if (command == "state") {
        if (args != 0) return Fail("state takes no arguments");
        return State();
    }
    if (command == "restart") {
        if (args != 0) return Fail("restart takes no arguments");
        session_.game().Restart(session_.world());
        RunFrames(1);
        return "";
    }
    if (command == "relaunch") {
        if (args != 0) return Fail("relaunch takes no arguments");
        session_.Quit();
        session_.Launch();
        return "";
    }
    if (command == "crash") {
        if (args != 0) return Fail("crash takes no arguments");
        session_.Kill();
        session_.Launch();
        return "";
    }
    if (command == "pref") return Pref(words);
    if (command == "screenshot") {
        if (args != 1) return Fail("screenshot takes one file path");
        if (!screenshot) return Fail("screenshot needs the desktop or web game; the headless runner draws nothing");
        std::string error;
        if (!screenshot(words[1], error)) return Fail(error);
        return "";
    }
    if (command == "quit") {
        if (args != 0) return Fail("quit takes no arguments");
        quit_ = true;
        return "";
    }
    return Fail("unknown command " + Quote(command));
}

std::string Automation::Tap(const std::string& target) {
    engine::World& world = session_.world();
    const auto colon = target.find(':');
    if (colon == std::string::npos) return Fail("a target is KIND:WHAT, e.g. platform:1, not " + Quote(target));
    // No real target comes near this length; the game's own messages quote what they are given.
    if (target.size() > 200) return Fail("no target " + Quote(target));
    const std::string kind = target.substr(0, colon);
    const std::string argument = target.substr(colon + 1);
    std::optional<engine::Vec2> point;
    std::string error;
    if (kind == "xy") {
        double x = 0;
        double y = 0;
        const auto comma = argument.find(',');
        if (comma == std::string::npos || !ParseNumber(argument.substr(0, comma), x) ||
            !ParseNumber(argument.substr(comma + 1), y))
            return Fail("xy takes X,Y in pixels, e.g. xy:540,960");
        const engine::Vec2 screen = world.screenSize;
        if (x < 0 || y < 0 || x >= screen.x || y >= screen.y) return Fail(target + " is not on screen");
        point = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
    } else {
        point = session_.game().TargetPoint(world, kind, argument, error);
        if (!point) return Fail(error.empty() ? "no target " + target : error);
    }
    const engine::Vec2 screen = world.screenSize;
    if (point->x < 0 || point->y < 0 || point->x >= screen.x || point->y >= screen.y)
        return Fail(target + " is not on screen");
    world.input.QueuePointer(true, *point);
    RunFrames(1);
    if (session_.Running()) session_.world().input.QueuePointer(false, *point);  // released in the next frame
    return "";
}

std::string Automation::Pref(const std::vector<std::string>& words) {
    engine::Store& store = session_.store();
    // The store and the state's JSON take keys as text: bytes that are not UTF-8 never get there.
    if (words.size() >= 3 && !IsValidUtf8(words[2])) return Fail("a pref key must be UTF-8 text");
    if (words.size() == 3 && words[1] == "delete") {
        store.DeleteKey(words[2]);
        store.Flush();
        return "";
    }
    if (words.size() == 4 && words[1] == "int") {
        long long value = 0;
        if (!ParseInt(words[3], value) || value < INT32_MIN || value > INT32_MAX)
            return Fail("pref int takes a whole number");
        store.SetInt(words[2], static_cast<int>(value));
        store.Flush();
        return "";
    }
    if (words.size() == 4 && words[1] == "float") {
        double value = 0;
        if (!ParseNumber(words[3], value) || std::fabs(value) > std::numeric_limits<float>::max())
            return Fail("pref float takes a number that fits a float");
        store.SetFloat(words[2], static_cast<float>(value));
        store.Flush();
        return "";
    }
    return Fail("pref takes: int KEY VALUE, float KEY VALUE, or delete KEY");
}

std::string Automation::State() {
    engine::World& world = session_.world();
    JsonWriter json;
    json.BeginObject();
    json.Key("frame").Int(world.clock.Frame());
    json.Key("time").Double(std::round(world.clock.Time() * 1e6) / 1e6);
    json.Key("seed").Int(session_.options().seed);
    json.Key("screen").BeginArray().Int(static_cast<long long>(world.screenSize.x))
        .Int(static_cast<long long>(world.screenSize.y)).EndArray();
    session_.game().WriteState(world, json);
    json.Key("store").BeginObject();
    for (const auto& [key, value] : session_.store().Entries()) {
        json.Key(key);
        if (value.type == engine::StoreValue::Type::Int)
            json.Int(value.intValue);
        else
            json.Float(value.floatValue);
    }
    json.EndObject();
    json.Key("events").BeginArray();
    for (const auto& e : session_.events().Take()) {
        json.BeginArray().String(e.kind).String(e.name);
        if (e.kind == "log") json.String(e.detail);
        if (e.hasValue) json.Int(e.value);
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

}  // namespace automation
