#include "apps/automation/Automation.h"

#include <algorithm>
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

// The words of an expect-event line, where a word that opens with a double quote runs to its
// closing quote as one JSON string, spaces and all ("the food index is now 1").
std::vector<std::string> EventWords(const std::string& line) {
    std::vector<std::string> words;
    const char* space = " \t\r\n\v\f";
    std::size_t at = line.find_first_not_of(space);
    while (at != std::string::npos) {
        std::size_t end = at;
        if (line[at] == '"') {
            for (++end; end < line.size() && line[end] != '"'; ++end)
                if (line[end] == '\\') ++end;
            end = std::min(end + 1, line.size());
        } else {
            end = line.find_first_of(space, at);
            if (end == std::string::npos) end = line.size();
        }
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(space, end);
    }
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

// How far apart two numbers may be and still count as equal for expect.
constexpr double kExpectTolerance = 1e-5;

// What follows the first count words of line, without the white space around it.
std::string RestAfterWords(const std::string& line, int count) {
    const char* space = " \t\r\n\v\f";
    std::size_t at = line.find_first_not_of(space);
    for (int k = 0; k < count && at != std::string::npos; ++k) {
        at = line.find_first_of(space, at);
        if (at != std::string::npos) at = line.find_first_not_of(space, at);
    }
    if (at == std::string::npos) return "";
    return line.substr(at, line.find_last_not_of(space) + 1 - at);
}

// Follows a dotted path (object keys, array indexes from 0) from the root; null when it leads
// nowhere.
const JsonValue* Find(const JsonValue& root, const std::string& path) {
    const JsonValue* at = &root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (at->type == JsonValue::Type::Object) {
            at = at->Member(part);
        } else if (at->type == JsonValue::Type::Array) {
            if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
                return nullptr;
            const std::size_t index = std::stoul(part);
            at = index < at->items.size() ? &at->items[index] : nullptr;
        } else {
            return nullptr;
        }
        if (!at || dot == std::string::npos) return at;
        start = dot + 1;
    }
}

// Whether one element of an event is the word an expect-event line gives for it: a string is the
// word itself, a number the number the word reads as, anything else its JSON text.
bool EventElementIs(const JsonValue& element, const std::string& word) {
    if (element.type == JsonValue::Type::String) {
        if (element.text == word) return true;
        std::string error;
        const auto quoted = ParseJson(word, error);
        return quoted && quoted->type == JsonValue::Type::String && quoted->text == element.text;
    }
    if (element.type == JsonValue::Type::Number) {
        double number = 0;
        return ParseNumber(word, number) && std::fabs(number - element.number) <= kExpectTolerance;
    }
    return ToJson(element) == word;
}

}  // namespace

std::string Automation::Fail(const std::string& message) {
    hadError_ = true;
    if (lineNumber_ > 0 && !scriptName.empty())
        return ErrorReply(message + " (at " + scriptName + ":" + std::to_string(lineNumber_) + ")");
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

std::string Automation::Execute(const std::string& rawLine, int lineNumber) {
    lineNumber_ = lineNumber;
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
    if (command == "where") {
        if (args != 1) return Fail("where takes one target, e.g. where lock:4");
        return Where(words[1]);
    }
    if (command == "key") {
        const std::vector<std::string> keys = session_.game().KeyNames();
        std::string known;
        for (const std::string& key : keys) known += (known.empty() ? "" : ", ") + key;
        if (known.empty()) known = "none";
        if (args != 1) return Fail("key takes one key name; the game reacts to " + known);
        if (std::find(keys.begin(), keys.end(), words[1]) == keys.end())
            return Fail("the game does not react to the key " + Quote(words[1]) + "; it reacts to " + known);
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
    if (command == "expect") {
        const std::string wanted = RestAfterWords(line, 2);
        if (args < 2) return Fail("expect takes a PATH and a JSON VALUE, e.g. expect ui.levelText \"Level 1\"");
        return Expect(words[1], wanted);
    }
    if (command == "expect-event") {
        if (args < 1) return Fail("expect-event takes an event's NAME and ARGs, e.g. expect-event sound wrong");
        return ExpectEvent(EventWords(line));
    }
    if (command == "quit") {
        if (args != 0) return Fail("quit takes no arguments");
        quit_ = true;
        return "";
    }
    return Fail("unknown command " + Quote(command));
}

std::optional<GameAdapter::Area> Automation::Resolve(const std::string& target, std::string& error) {
    engine::World& world = session_.world();
    const auto colon = target.find(':');
    if (colon == std::string::npos) {
        error = "a target is KIND:WHAT, e.g. platform:1, not " + Quote(target);
        return std::nullopt;
    }
    // No real target comes near this length; the game's own messages quote what they are given.
    if (target.size() > 200) {
        error = "no target " + Quote(target);
        return std::nullopt;
    }
    const std::string kind = target.substr(0, colon);
    const std::string argument = target.substr(colon + 1);
    std::optional<GameAdapter::Area> area;
    if (kind == "xy") {
        double x = 0;
        double y = 0;
        const auto comma = argument.find(',');
        if (comma == std::string::npos || !ParseNumber(argument.substr(0, comma), x) ||
            !ParseNumber(argument.substr(comma + 1), y)) {
            error = "xy takes X,Y in pixels, e.g. xy:540,960";
            return std::nullopt;
        }
        const engine::Vec2 screen = world.screenSize;
        if (x < 0 || y < 0 || x >= screen.x || y >= screen.y) {
            error = target + " is not on screen";
            return std::nullopt;
        }
        const engine::Vec2 point(static_cast<float>(x), static_cast<float>(y));
        area = GameAdapter::Area{point, engine::Rect{point, point}, std::nullopt};
    } else {
        area = session_.game().TargetArea(world, kind, argument, error);
        if (!area) {
            if (error.empty()) error = "no target " + target;
            return std::nullopt;
        }
    }
    const engine::Vec2 screen = world.screenSize;
    const engine::Vec2 point = area->point;
    if (point.x < 0 || point.y < 0 || point.x >= screen.x || point.y >= screen.y) {
        error = target + " is not on screen";
        return std::nullopt;
    }
    return area;
}

std::string Automation::Tap(const std::string& target) {
    std::string error;
    const auto area = Resolve(target, error);
    if (!area) return Fail(error);
    engine::World& world = session_.world();
    world.input.QueuePointer(true, area->point);
    RunFrames(1);
    if (session_.Running()) session_.world().input.QueuePointer(false, area->point);  // released in the next frame
    return "";
}

std::string Automation::Where(const std::string& target) {
    std::string error;
    const auto area = Resolve(target, error);
    if (!area) return Fail(error);
    JsonWriter json;
    json.BeginObject();
    json.Key("where").String(target);
    const engine::Vec2 size = area->rect.Size();
    json.Key("rect").BeginArray().Float(area->rect.min.x).Float(area->rect.min.y).Float(size.x).Float(size.y).EndArray();
    if (area->captionHeight) json.Key("text").Float(*area->captionHeight);
    json.EndObject();
    return json.Text();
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

std::string Automation::Expect(const std::string& path, const std::string& wantedText) {
    const std::string shownPath = Excerpt(path);
    std::string error;
    const auto wanted = ParseJson(wantedText, error);
    if (!wanted) return Fail("expect " + shownPath + ": " + Quote(wantedText) + " is not a JSON value (" + error + ")");
    const auto state = ParseJson(State(false), error);
    if (!state) return Fail("expect " + shownPath + ": the state does not read back (" + error + ")");

    const bool length = path.back() == '#';
    const JsonValue* found = Find(*state, length ? path.substr(0, path.size() - 1) : path);
    std::string got;
    bool same = false;
    if (!found) {
        got = "no such field";
    } else if (length) {
        if (found->type == JsonValue::Type::Array) {
            JsonValue count;
            count.type = JsonValue::Type::Number;
            count.number = static_cast<double>(found->items.size());
            same = JsonEqual(*wanted, count, kExpectTolerance);
            got = ToJson(count);
        } else {
            got = ToJson(*found) + ", not an array";
        }
    } else {
        same = JsonEqual(*wanted, *found, kExpectTolerance);
        got = ToJson(*found);
    }
    if (same) return "";
    return Fail("expect " + shownPath + ": wanted " + Excerpt(wantedText) + ", got " + got);
}

std::string Automation::ExpectEvent(const std::vector<std::string>& words) {
    const auto state = [&] {
        std::string error;
        return ParseJson(State(false), error);
    }();
    const JsonValue* events = state ? state->Member("events") : nullptr;
    if (events && events->type == JsonValue::Type::Array) {
        for (const JsonValue& event : events->items) {
            if (event.type != JsonValue::Type::Array || event.items.size() < words.size() - 1) continue;
            bool starts = true;
            for (std::size_t k = 1; k < words.size() && starts; ++k) starts = EventElementIs(event.items[k - 1], words[k]);
            if (starts) return "";
        }
    }
    JsonValue wanted;  // the words as the event's elements they stand for
    wanted.type = JsonValue::Type::Array;
    for (std::size_t k = 1; k < words.size(); ++k) {
        std::string error;
        auto element = ParseJson(words[k], error);
        if (!element) {
            element.emplace();
            element->type = JsonValue::Type::String;
            element->text = words[k];
        }
        wanted.items.push_back(*element);
    }
    std::string shown;
    for (std::size_t k = 1; k < words.size(); ++k) shown += " " + words[k];
    return Fail("expect-event" + Excerpt(shown) + ": wanted an event starting " + Excerpt(ToJson(wanted)) + ", got " +
                (events ? ToJson(*events) : std::string("no events")));
}

std::string Automation::State(bool takeEvents) {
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
    const auto events = takeEvents ? session_.events().Take() : session_.events().Events();
    for (const auto& e : events) {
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
