#pragma once
// A small JSON writer and reader, for the game's own texts: the runner's one-line replies and
// checks, and the web game's save. The writer puts out one line, numbers as short as they read
// back as the same value (a float 0.1 is written 0.1, a time of 1 s is written 1) unless the caller
// writes a number its own way (Raw). What it writes is UTF-8 whatever bytes went into it: a byte
// that is not UTF-8 is written as U+FFFD. The reader takes one value, as strict as JSON, strings
// in UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(const std::string& key);
    JsonWriter& String(const std::string& value);
    JsonWriter& Int(long long value);
    JsonWriter& Float(float value);
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // A value the caller has written as JSON itself (a number in a format of its own).
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const { return out_; }
    static std::string Escape(const std::string& value);
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);

private:
    void Separate();
    std::string out_;
    std::vector<bool> first_;   // per open container: nothing written in it yet
    bool afterKey_ = false;
};

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& text);
// The first maxCharacters characters of text, with "..." when it was longer (a byte that is not
// UTF-8 counts as one character).
std::string Excerpt(const std::string& text, std::size_t maxCharacters = 200);

struct JsonMember;

// One JSON value as read back.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                                         // a string's contents, UTF-8; a number as written
    std::vector<JsonValue> items;                             // an array's elements
    std::vector<JsonMember> members;                          // an object's, in their order (a key may come twice)

    const JsonValue* Member(const std::string& key) const;
};

// One member of an object. (A pair would need the value's type complete inside its own
// definition, which not every compiler's library allows.)
struct JsonMember {
    std::string key;
    JsonValue value;
};

// Reads the one JSON value that makes up text (white space around it aside); on failure nothing,
// and why in error. Strings must be UTF-8.
std::optional<JsonValue> ParseJson(const std::string& text, std::string& error);
// A value as one line of JSON, numbers as short as they read back.
std::string ToJson(const JsonValue& value);
// The same, written into a text being built.
void WriteJson(JsonWriter& json, const JsonValue& value);

}  // namespace engine
