#pragma once
// A small writer for one-line JSON replies, and a reader of JSON values for the runner's checks. Numbers come out as short as they can while still
// reading back as the same value (a float 0.1 is written 0.1, a time of 1 s is written 1). Every
// reply is UTF-8 whatever bytes went into it: a byte that is not UTF-8 is written as U+FFFD.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace automation {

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

// {"error":"..."}
std::string ErrorReply(const std::string& message);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& text);
// The first maxCharacters characters of text, with "..." when it was longer (a byte that is not
// UTF-8 counts as one character).
std::string Excerpt(const std::string& text, std::size_t maxCharacters = 200);

struct JsonMember;

// One JSON value as read back: what `expect` compares.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                                         // a string's contents, UTF-8
    std::vector<JsonValue> items;                             // an array's elements
    std::vector<JsonMember> members;                          // an object's, in their order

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
// The same, written into a reply being built.
void WriteJson(JsonWriter& json, const JsonValue& value);
// The same value, with numbers equal when they differ by at most tolerance.
bool JsonEqual(const JsonValue& a, const JsonValue& b, double tolerance);

// Reading the state's fields: a member found through nested objects (nothing where one is
// missing), and a field as a number or a flag, with what stands for it when it is absent or of
// another type.
const JsonValue* JsonPath(const JsonValue& root, std::initializer_list<const char*> keys);
double NumberOr(const JsonValue* value, double fallback = 0);
bool BoolOr(const JsonValue* value, bool fallback = false);
// The food kinds of a shelf's slots or a basket, bottom first ("" for an empty slot), and the
// kind on top ("" when there are none).
std::vector<std::string> FoodKinds(const JsonValue* array);
// A shelf's slots or a basket's points as the state lists them, bottom first ("" for empty): the
// kind on top ("" when empty), how many are filled, and how many of the top kind lie on top
// together (the run a select takes).
std::string TopFoodKind(const std::vector<std::string>& kinds);
int FilledCount(const std::vector<std::string>& kinds);
int TopRunLength(const std::vector<std::string>& kinds);

}  // namespace automation
