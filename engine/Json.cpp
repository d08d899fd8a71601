#include "engine/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    Separate();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_ += '}';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    Separate();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_ += ']';
    first_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(const std::string& key) {
    Separate();
    out_ += '"' + Escape(key) + "\":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& value) {
    Separate();
    out_ += '"' + Escape(value) + '"';
    return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
    Separate();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Float(float value) {
    Separate();
    out_ += FormatFloat(value);
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    Separate();
    out_ += FormatDouble(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    Separate();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    Separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view json) {
    Separate();
    out_ += json;
    return *this;
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i], or 0 when the bytes there
// are not one (a stray continuation byte, a cut sequence, an overlong form, a surrogate, a code
// point past U+10FFFF).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;  // the allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // overlong below U+0800
        if (lead == 0xed) high = 0x9f;  // surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;   // overlong below U+10000
        if (lead == 0xf4) high = 0x8f;  // past U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string Excerpt(const std::string& text, std::size_t maxCharacters) {
    std::size_t i = 0;
    for (std::size_t characters = 0; i < text.size() && characters < maxCharacters; ++characters)
        i += std::max<std::size_t>(1, Utf8SequenceLength(text, i));
    return i < text.size() ? text.substr(0, i) + "..." : text;
}

std::string JsonWriter::Escape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        const std::size_t length = Utf8SequenceLength(value, i);
        if (length == 0) {
            out += "\\ufffd";  // a byte that is not UTF-8 reads as the replacement character
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(value, i, length);
            i += length;
            continue;
        }
        const auto c = static_cast<unsigned char>(value[i++]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string JsonWriter::FormatFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    if (value == std::trunc(value) && std::fabs(value) < 1e15f) {  // 40, not 4e+01
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
        return buffer;
    }
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

std::string JsonWriter::FormatDouble(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {  // 40, not 4e+01
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

const JsonValue* JsonValue::Member(const std::string& key) const {
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

namespace {

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    std::optional<JsonValue> Read(std::string& error) {
        JsonValue value;
        Space();
        bool ok = Value(value, 0);
        if (ok) {
            Space();
            if (i_ != s_.size()) ok = Fail("more after the value");
        }
        if (!ok) {
            error = error_;
            return std::nullopt;
        }
        return value;
    }

private:
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at character " + std::to_string(i_ + 1);
        return false;
    }
    int Peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
    void Space() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++i_;
    }
    bool Word(const char* word) {
        const std::size_t length = std::char_traits<char>::length(word);
        if (s_.compare(i_, length, word) != 0) return Fail("not a JSON value");
        i_ += length;
        return true;
    }

    bool Value(JsonValue& out, int depth) {
        if (depth > 200) return Fail("nested too deep");
        switch (Peek()) {
            case '{': return Object(out, depth);
            case '[': return Array(out, depth);
            case '"': out.type = JsonValue::Type::String; return String(out.text);
            case 't': out.type = JsonValue::Type::Bool; out.boolean = true; return Word("true");
            case 'f': out.type = JsonValue::Type::Bool; out.boolean = false; return Word("false");
            case 'n': out.type = JsonValue::Type::Null; return Word("null");
            case -1: return Fail("a value is missing");
            default: return Number(out);
        }
    }

    bool Object(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Object;
        ++i_;
        Space();
        if (Peek() == '}') return ++i_, true;
        for (;;) {
            Space();
            std::string key;
            if (Peek() != '"') return Fail("a key in quotes is missing");
            if (!String(key)) return false;
            Space();
            if (Peek() != ':') return Fail("':' is missing");
            ++i_;
            Space();
            JsonValue value;
            if (!Value(value, depth + 1)) return false;
            out.members.push_back({std::move(key), std::move(value)});
            Space();
            if (Peek() == '}') return ++i_, true;
            if (Peek() != ',') return Fail("',' or '}' is missing");
            ++i_;
        }
    }

    bool Array(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Array;
        ++i_;
        Space();
        if (Peek() == ']') return ++i_, true;
        for (;;) {
            Space();
            JsonValue value;
            if (!Value(value, depth + 1)) return false;
            out.items.push_back(std::move(value));
            Space();
            if (Peek() == ']') return ++i_, true;
            if (Peek() != ',') return Fail("',' or ']' is missing");
            ++i_;
        }
    }

    bool Digits() {
        if (Peek() < '0' || Peek() > '9') return Fail("a digit is missing");
        while (Peek() >= '0' && Peek() <= '9') ++i_;
        return true;
    }

    bool Number(JsonValue& out) {
        const std::size_t start = i_;
        if (Peek() == '-') ++i_;
        if (Peek() < '0' || Peek() > '9') {
            i_ = start;
            return Fail("not a JSON value");
        }
        if (Peek() == '0') {
            ++i_;
        } else {
            Digits();
        }
        if (Peek() == '.') {
            ++i_;
            if (!Digits()) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++i_;
            if (Peek() == '+' || Peek() == '-') ++i_;
            if (!Digits()) return false;
        }
        out.type = JsonValue::Type::Number;
        out.text = s_.substr(start, i_ - start);
        out.number = std::strtod(out.text.c_str(), nullptr);
        if (!std::isfinite(out.number)) return Fail("a number too large");
        return true;
    }

    bool Hex4(unsigned& out) {
        out = 0;
        for (int k = 0; k < 4; ++k, ++i_) {
            const int c = Peek();
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
            else return Fail("a \\u escape needs four hex digits");
        }
        return true;
    }

    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    bool String(std::string& out) {
        ++i_;
        for (;;) {
            const int c = Peek();
            if (c < 0) return Fail("a string is not closed");
            if (c == '"') return ++i_, true;
            if (c < 0x20) return Fail("a control character in a string");
            if (c != '\\') {
                const std::size_t length = Utf8SequenceLength(s_, i_);
                if (length == 0) return Fail("a byte that is not UTF-8");
                out.append(s_, i_, length);
                i_ += length;
                continue;
            }
            ++i_;
            const int e = Peek();
            ++i_;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xdc00 && code <= 0xdfff) return Fail("a lone surrogate");
                    if (code >= 0xd800 && code <= 0xdbff) {
                        unsigned low = 0;
                        if (s_.compare(i_, 2, "\\u") != 0) return Fail("a lone surrogate");
                        i_ += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xdc00 || low > 0xdfff) return Fail("a lone surrogate");
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default: --i_; return Fail("an unknown escape");
            }
        }
    }

    const std::string& s_;
    std::size_t i_ = 0;
    std::string error_;
};

}  // namespace

void WriteJson(JsonWriter& json, const JsonValue& value) {
    switch (value.type) {
        case JsonValue::Type::Null: json.Null(); break;
        case JsonValue::Type::Bool: json.Bool(value.boolean); break;
        case JsonValue::Type::Number: json.Double(value.number); break;
        case JsonValue::Type::String: json.String(value.text); break;
        case JsonValue::Type::Array:
            json.BeginArray();
            for (const auto& item : value.items) WriteJson(json, item);
            json.EndArray();
            break;
        case JsonValue::Type::Object:
            json.BeginObject();
            for (const auto& [key, member] : value.members) {
                json.Key(key);
                WriteJson(json, member);
            }
            json.EndObject();
            break;
    }
}

std::optional<JsonValue> ParseJson(const std::string& text, std::string& error) {
    return JsonReader(text).Read(error);
}

std::string ToJson(const JsonValue& value) {
    JsonWriter json;
    WriteJson(json, value);
    return json.Text();
}

}  // namespace engine
