#include "platform/web/WebStore.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/Json.h"

namespace web {

namespace {

// A float with all the digits that read back as the same float; JSON has no numbers for NaN and
// the infinities, so they are written as words (the store keeps them all the same).
std::string FloatText(float value) {
    if (std::isnan(value)) return "\"NaN\"";
    if (std::isinf(value)) return value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

using engine::JsonValue;

// Reads the store out of the JSON value EncodeStore writes; the first problem wins.
class Reader {
public:
    bool Store(const JsonValue& root, std::map<std::string, engine::StoreValue>& values) {
        if (root.type != JsonValue::Type::Object) return Fail("the store is not an object");
        bool sawVersion = false;
        for (const auto& [field, value] : root.members) {
            if (field == "version") {
                long long version = 0;
                if (!Integer(value, version)) return false;
                if (version != 1) return Fail("version " + std::to_string(version) + " is not one this game reads");
                sawVersion = true;
            } else if (field == "ints" || field == "floats") {
                if (value.type != JsonValue::Type::Object) return Fail("\"" + field + "\" is not an object");
                for (const auto& [key, number] : value.members) {
                    engine::StoreValue read;
                    if (field == "ints") {
                        // Handed over whole, also beyond 32 bits: what fits the game is the game's to say.
                        long long v = 0;
                        if (!Integer(number, v)) return false;
                        read = engine::StoreValue::Int(v);
                    } else {
                        float v = 0.0f;
                        if (!Float(number, v)) return false;
                        read = engine::StoreValue::Float(v);
                    }
                    if (!values.emplace(key, read).second) return Fail("the key \"" + key + "\" is stored twice");
                }
            } else {
                return Fail("unknown field \"" + field + "\"");
            }
        }
        return sawVersion || Fail("no version");
    }

    std::string problem;

private:
    bool Fail(const std::string& message) {
        if (problem.empty()) problem = message;
        return false;
    }

    bool Integer(const JsonValue& value, long long& out) {
        if (value.type != JsonValue::Type::Number || value.text.find_first_of(".eE") != std::string::npos)
            return Fail("expected a whole number");
        errno = 0;
        out = std::strtoll(value.text.c_str(), nullptr, 10);
        if (errno == ERANGE) return Fail("a whole number beyond 64 bits");
        return true;
    }

    bool Float(const JsonValue& value, float& out) {
        if (value.type == JsonValue::Type::String) {
            if (value.text == "NaN") out = std::numeric_limits<float>::quiet_NaN();
            else if (value.text == "Infinity") out = std::numeric_limits<float>::infinity();
            else if (value.text == "-Infinity") out = -std::numeric_limits<float>::infinity();
            else return Fail("expected a number");
            return true;
        }
        if (value.type != JsonValue::Type::Number) return Fail("expected a number");
        const double number = std::strtod(value.text.c_str(), nullptr);
        // Up to halfway from the largest float to the next power of two, a number rounds to a float.
        const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
        if (!std::isfinite(number) || std::fabs(number) >= limit) return Fail("a number out of a float's range");
        out = static_cast<float>(number);
        return true;
    }
};

}  // namespace

std::string EncodeStore(const std::map<std::string, engine::StoreValue>& values) {
    engine::JsonWriter json;
    json.BeginObject().Key("version").Int(1);
    for (const auto type : {engine::StoreValue::Type::Int, engine::StoreValue::Type::Float}) {
        json.Key(type == engine::StoreValue::Type::Int ? "ints" : "floats").BeginObject();
        for (const auto& [key, value] : values) {
            if (value.type != type) continue;
            json.Key(key);
            if (type == engine::StoreValue::Type::Int)
                json.Int(value.intValue);
            else
                json.Raw(FloatText(value.floatValue));
        }
        json.EndObject();
    }
    json.EndObject();
    return json.Text();
}

bool DecodeStore(const std::string& text, std::map<std::string, engine::StoreValue>& values, std::string& problem) {
    std::string error;
    const std::optional<JsonValue> root = engine::ParseJson(text, error);
    if (!root) {
        problem = error;
        return false;
    }
    std::map<std::string, engine::StoreValue> read;
    Reader reader;
    if (!reader.Store(*root, read)) {
        problem = reader.problem;
        return false;
    }
    values = std::move(read);
    return true;
}

WebStore::WebStore(PageStorage& storage, engine::Log& log) : storage_(storage), log_(log) {
    const std::optional<std::string> text = storage_.Read(kKey);
    if (!text) return;  // a first launch
    std::map<std::string, engine::StoreValue> values;
    std::string problem;
    if (DecodeStore(*text, values, problem)) {
        LoadValues(std::move(values));
        return;
    }
    // Keep the damaged save for whoever wants to look at it, and start afresh.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    std::string aside = kAsidePrefix;
    aside.append(std::to_string(now));
    for (int attempt = 1; storage_.Read(aside) && attempt < 100; ++attempt)
        aside = std::string(kAsidePrefix).append(std::to_string(now)).append("-").append(std::to_string(attempt));
    std::string line = "the store ";
    line.append(kKey).append(" in the page's storage could not be read (").append(problem).append(")");
    if (storage_.Write(aside, *text)) {
        movedAside_ = aside;
        line.append("; it was kept as ").append(aside);
    } else {
        line.append("; it could not be kept aside");
    }
    line.append("; starting with an empty store");
    log_.Error(line);
}

void WebStore::Flush() {
    if (!storage_.Write(kKey, EncodeStore(Values()))) {
        // Said once, not at every flush of a full storage: again only after a save went through.
        if (!refused_)
            log_.Error("the store could not be saved: the browser refused to keep it (storage full or turned off)");
        refused_ = true;
        return;  // what was durable stays durable; the next flush tries again with everything
    }
    refused_ = false;
    MemoryStore::Flush();
}

}  // namespace web
