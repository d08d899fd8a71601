#include "apps/automation/Automation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <sstream>
#include <vector>

#include "apps/automation/GameAdapter.h"
#include "apps/automation/Json.h"
#include "engine/World.h"

namespace automation {

namespace {

// Splits at white space only, and quotes do not hold words together: pref int "a b" 1 gives five
// words and is refused.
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
// A day of 60 frames a second, 5184000 in all. The error texts in Execute spell out both limits,
// so a change here must be made there too.
constexpr long long kMaxFrames = 24 * 60 * 60 * 60;

// The whole frames that make up at least `seconds` of game time (from 0 to kMaxWaitSeconds).
long long FramesIn(double seconds) {
    return static_cast<long long>(std::ceil(seconds / engine::Clock::kFixedStep - 1e-6));
}

// The whole text must be read: 12x leaves end on the x and fails. Empty text needs its own test,
// because end then already stands on the terminator. isfinite turns away nan, inf and values too
// large for a double, such as 1e999. out is written even when the result is false.
bool ParseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// False for anything but a whole decimal number that fits in a long long.
bool ParseInt(const std::string& text, long long& out) {
    char* end = nullptr;
    // strtoll reports an overflow only through errno, and a success does not reset it, so an old
    // ERANGE would make a good number fail.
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
    // These are the separators Words splits at, so both count words alike. For expect ui.levelText
    // "Level 1" and a count of 2, at goes from 0 to 7 to 20, and the rest is "Level 1" with its
    // quotes and inner space.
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
    // Each turn uses up one part of the path: platforms.0.id goes to a member, then an element,
    // then a member. A key that itself contains a dot cannot be reached, since the path is cut at
    // every dot.
    const JsonValue* at = &root;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (at->type == JsonValue::Type::Object) {
            at = at->Member(part);
        } else if (at->type == JsonValue::Type::Array) {
            // Only digits pass, so signs and empty parts lead nowhere. At most nine of them keeps
            // the value below what stoul can hold, so it cannot throw.
            if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
                return nullptr;
            const std::size_t index = std::stoul(part);
            at = index < at->items.size() ? &at->items[index] : nullptr;
        } else {
            return nullptr;
        }
        // A missing member or element ends the walk as null at once; otherwise the value is
        // returned after the part with no dot behind it.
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
        // The word may also be given in JSON form, so both wrong and "wrong" match an element
        // whose text is wrong.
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

// The error flag is never cleared here, so one failed command marks the whole run even if later
// ones succeed. The script's name and line are added only when both are known.
std::string Automation::Fail(const std::string& message) {
    hadError_ = true;
    if (lineNumber_ > 0 && !scriptName.empty())
        return ErrorReply(message + " (at " + scriptName + ":" + std::to_string(lineNumber_) + ")");
    return ErrorReply(message);
}

void Automation::RunFrames(long long count) {
    // Running is asked before each frame, because a frame may end the session and there would be
    // no world left to step.
    for (long long i = 0; i < count && session_.Running(); ++i) {
        if (runFrame)
            runFrame();
        else
            session_.world().Step();
    }
}

std::span<const Automation::Command> Automation::Commands() {
    using A = Automation;
    // In the order of the protocol's table of commands (the README's runner section).
    static constexpr Command kCommands[] = {
        {"wait", "S", "run frames until S more seconds of game time have passed",
         [](A& a, const Line& l) { return a.Wait(l); }},
        {"frames", "N", "run N frames", [](A& a, const Line& l) { return a.Frames(l); }},
        {"wait-until", "S PATH VALUE", "run frames until the state's PATH equals VALUE, for at most S seconds",
         [](A& a, const Line& l) { return a.WaitUntil(l); }},
        {"tap", "TARGET", "press the pointer at TARGET and run one frame",
         [](A& a, const Line& l) {
             if (l.Args() != 1) return a.Fail("tap takes one target, e.g. platform:1 or xy:540,960");
             return a.Tap(l.words[1]);
         }},
        {"key", "NAME", "press the keyboard key NAME and run one frame", [](A& a, const Line& l) { return a.Key(l); }},
        {"where", "TARGET", "print where TARGET shows on screen, running no frame",
         [](A& a, const Line& l) {
             if (l.Args() != 1) return a.Fail("where takes one target, e.g. where lock:4");
             return a.Where(l.words[1]);
         }},
        {"state", "", "print the state object", [](A& a, const Line&) { return a.State(); }},
        {"restart", "", "the game's restart action, then run one frame",
         [](A& a, const Line&) {
             a.session_.game().Restart(a.session_.world());
             a.RunFrames(1);
             return std::string();
         }},
        {"relaunch", "", "quit the game as a player would and start it again on the same store",
         [](A& a, const Line&) {
             a.session_.Quit();
             a.session_.Launch();
             return std::string();
         }},
        {"crash", "", "end the game at once, losing what it had not flushed, and start it again",
         [](A& a, const Line&) {
             a.session_.Kill();
             a.session_.Launch();
             return std::string();
         }},
        {"pref", "int KEY VALUE / float KEY VALUE / delete KEY", "write a key of the store, or delete it, and flush",
         [](A& a, const Line& l) { return a.Pref(l.words); }},
        {"screenshot", "PATH", "write the current frame as a PNG (the desktop and web game only)",
         [](A& a, const Line& l) { return a.Screenshot(l); }},
        {"quit", "", "end the runner",
         [](A& a, const Line&) {
             a.quit_ = true;
             return std::string();
         }},
        {"expect", "PATH VALUE", "check that the state's PATH equals the JSON VALUE",
         [](A& a, const Line& l) {
             const std::string wanted = RestAfterWords(l.text, 2);
             if (l.Args() < 2) return a.Fail("expect takes a PATH and a JSON VALUE, e.g. expect ui.levelText \"Level 1\"");
             return a.Expect(l.words[1], wanted);
         }},
        {"expect-event", "NAME ARG...", "check that an event since the last state starts with NAME ARG...",
         [](A& a, const Line& l) {
             if (l.Args() < 1) return a.Fail("expect-event takes an event's NAME and ARGs, e.g. expect-event sound wrong");
             return a.ExpectEvent(EventWords(l.text));
         }},
        {"help", "", "print every command with its arguments and one line of help",
         [](A& a, const Line&) { return a.Help(); }},
        {"#", "...", "a comment", nullptr},
    };
    return kCommands;
}

std::string Automation::Execute(const std::string& rawLine, int lineNumber) {
    lineNumber_ = lineNumber;
    std::string text = rawLine;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const auto words = Words(text);
    if (words.empty() || words[0][0] == '#') return "";  // a comment does nothing, not even start the game
    if (!session_.Running()) session_.Launch();
    const auto commands = Commands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const Command& c) { return c.run && c.name == words[0]; });
    if (command == commands.end()) return Fail("unknown command " + Quote(words[0]));
    const Line line{text, words};
    if (command->args.empty() && line.Args() != 0) return Fail(std::string(command->name) + " takes no arguments");
    return command->run(*this, line);
}

std::string Automation::Wait(const Line& line) {
    double seconds = 0;
    if (line.Args() != 1 || !ParseNumber(line.words[1], seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
        return Fail("wait takes a number of seconds from 0 to 86400 (a game day)");
    RunFrames(FramesIn(seconds));
    return "";
}

std::string Automation::Frames(const Line& line) {
    long long n = 0;
    if (line.Args() != 1 || !ParseInt(line.words[1], n) || n < 0 || n > kMaxFrames)
        return Fail("frames takes a whole number from 0 to 5184000 (a game day)");
    RunFrames(n);
    return "";
}

std::string Automation::WaitUntil(const Line& line) {
    if (line.Args() < 3)
        return Fail("wait-until takes S seconds, a PATH and a JSON VALUE, e.g. wait-until 3 customers.0.phase \"waiting\"");
    double seconds = 0;
    if (!ParseNumber(line.words[1], seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
        return Fail("wait-until takes a number of seconds from 0 to 86400 (a game day) first");
    const std::string& path = line.words[2];
    const std::string wantedText = RestAfterWords(line.text, 3);
    std::string error;
    const auto wanted = ParseJson(wantedText, error);
    if (!wanted)
        return Fail("wait-until " + Excerpt(path) + ": " + Quote(wantedText) + " is not a JSON value (" + error + ")");
    std::string got;
    bool holds = FieldIs(path, *wanted, got);
    for (long long frame = 0, frames = FramesIn(seconds); !holds && frame < frames; ++frame) {
        const std::int64_t before = session_.world().clock.Frame();
        RunFrames(1);
        // A frame that did not run (the game has ended, or whoever runs them runs no more) changes
        // nothing: there is nothing left to wait for.
        if (!session_.Running() || session_.world().clock.Frame() == before) break;
        holds = FieldIs(path, *wanted, got);
    }
    if (holds) return "";
    return Fail("wait-until " + Excerpt(path) + ": wanted " + Excerpt(wantedText) + " within " + Excerpt(line.words[1]) +
                " s, got " + got);
}

std::string Automation::Key(const Line& line) {
    const std::vector<std::string> keys = session_.game().KeyNames();
    std::string known;
    for (const std::string& key : keys) known += (known.empty() ? "" : ", ") + key;
    if (known.empty()) known = "none";
    if (line.Args() != 1) return Fail("key takes one key name; the game reacts to " + known);
    if (std::find(keys.begin(), keys.end(), line.words[1]) == keys.end())
        return Fail("the game does not react to the key " + Quote(line.words[1]) + "; it reacts to " + known);
    session_.world().input.QueueKey(line.words[1]);
    RunFrames(1);
    return "";
}

std::string Automation::Screenshot(const Line& line) {
    if (line.Args() != 1) return Fail("screenshot takes one file path");
    if (!screenshot) return Fail("screenshot needs the desktop or web game; the headless runner draws nothing");
    std::string error;
    if (!screenshot(line.words[1], error)) return Fail(error);
    return "";
}

std::string Automation::Help() {
    JsonWriter json;
    json.BeginObject().Key("commands").BeginArray();
    for (const Command& command : Commands()) {
        json.BeginObject();
        json.Key("name").String(std::string(command.name));
        json.Key("args").String(std::string(command.args));
        json.Key("help").String(std::string(command.help));
        json.EndObject();
    }
    json.EndArray().EndObject();
    return json.Text();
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

// A form must match in both its verb and its number of words; a missing or extra word falls
// through to the usage message. Each change is flushed at once and so does not wait for an orderly
// quit.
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
        // The range is checked before the cast to int, which would change a larger value:
        // 2147483648 is refused, 2147483647 is kept.
        if (!ParseInt(words[3], value) || value < INT32_MIN || value > INT32_MAX)
            return Fail("pref int takes a whole number");
        store.SetInt(words[2], static_cast<int>(value));
        store.Flush();
        return "";
    }
    if (words.size() == 4 && words[1] == "float") {
        double value = 0;
        // Converting a double beyond the range of float is undefined, so size is checked first.
        // Within the range the value may still lose digits.
        if (!ParseNumber(words[3], value) || std::fabs(value) > std::numeric_limits<float>::max())
            return Fail("pref float takes a number that fits a float");
        store.SetFloat(words[2], static_cast<float>(value));
        store.Flush();
        return "";
    }
    return Fail("pref takes: int KEY VALUE, float KEY VALUE, or delete KEY");
}

bool Automation::FieldIs(const std::string& path, const JsonValue& wanted, std::string& got) {
    std::string error;
    const auto state = ParseJson(State(false), error);
    if (!state) {
        got = "a state that does not read back (" + error + ")";
        return false;
    }
    const bool length = path.back() == '#';
    const JsonValue* found = Find(*state, length ? path.substr(0, path.size() - 1) : path);
    if (!found) {
        got = "no such field";
        return false;
    }
    if (!length) {
        got = ToJson(*found);
        return JsonEqual(wanted, *found, kExpectTolerance);
    }
    if (found->type != JsonValue::Type::Array) {
        got = ToJson(*found) + ", not an array";
        return false;
    }
    JsonValue count;
    count.type = JsonValue::Type::Number;
    count.number = static_cast<double>(found->items.size());
    got = ToJson(count);
    return JsonEqual(wanted, count, kExpectTolerance);
}

std::string Automation::Expect(const std::string& path, const std::string& wantedText) {
    const std::string shownPath = Excerpt(path);
    std::string error;
    const auto wanted = ParseJson(wantedText, error);
    if (!wanted) return Fail("expect " + shownPath + ": " + Quote(wantedText) + " is not a JSON value (" + error + ")");
    std::string got;
    if (FieldIs(path, *wanted, got)) return "";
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
            // words also holds the command, hence one less. The event may be longer than the words
            // given: expect-event sound wrong matches an event that goes on with a number. Any
            // event still held will do, not just the latest.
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
        // A word that is not JSON stands for a string, so the message shows wrong as "wrong" and 3
        // as a number. This serves the message only; the matching is already done.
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
    // Rounding to millionths hides the small errors of a floating-point clock.
    json.Key("time").Double(std::round(world.clock.Time() * 1e6) / 1e6);
    json.Key("seed").Int(session_.options().seed);
    json.Key("screen").BeginArray().Int(static_cast<long long>(world.screenSize.x))
        .Int(static_cast<long long>(world.screenSize.y)).EndArray();
    // The game adds its fields to the object that is still open here, so it must close whatever it
    // opens and leave this one open for the store and events.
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
    // Take empties the log of events, so each is reported by one state command; Events only looks.
    const auto events = takeEvents ? session_.events().Take() : session_.events().Events();
    for (const auto& e : events) {
        json.BeginArray().String(e.kind).String(e.name);
        // The elements have no names, so their order matters to expect-event: a value comes third,
        // or fourth in a log event, where the detail goes before it.
        if (e.kind == "log") json.String(e.detail);
        if (e.hasValue) json.Int(e.value);
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}

}  // namespace automation
