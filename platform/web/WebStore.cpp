#include "platform/web/WebStore.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace web {

namespace {

void AppendString(std::string& out, const std::string& value) {
    out.push_back('"');
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out.append(escaped);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendFloat(std::string& out, float value) {
    // JSON has no words for these; the store keeps them all the same.
    if (std::isnan(value)) return out.append("\"NaN\""), void();
    if (std::isinf(value)) return out.append(value > 0 ? "\"Infinity\"" : "\"-Infinity\""), void();
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // 9 digits read back as the same float
    out.append(text);
}

// Reads the text EncodeStore writes: one object, as strict as JSON, with nothing after it.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool Store(std::map<std::string, engine::StoreValue>& values) {
        bool sawVersion = false;
        const bool ok = Object([&](const std::string& field) {
            if (field == "version") {
                long long version = 0;
                if (!Integer(version)) return false;
                if (version != 1) return Fail("version " + std::to_string(version) + " is not one this game reads");
                sawVersion = true;
                return true;
            }
            if (field == "ints")
                return Object([&](const std::string& key) {
                    // Handed over whole, also beyond 32 bits: what fits the game is the game's to say.
                    long long v = 0;
                    return Integer(v) && Put(values, key, engine::StoreValue::Int(v));
                });
            if (field == "floats")
                return Object([&](const std::string& key) {
                    float v = 0.0f;
                    return Float(v) && Put(values, key, engine::StoreValue::Float(v));
                });
            return Fail("unknown field \"" + field + "\"");
        });
        if (!ok) return false;
        Space();
        if (at_ != text_.size()) return Fail("text after the end of the store");
        if (!sawVersion) return Fail("no version");
        return true;
    }

    std::string problem;

private:
    bool Fail(const std::string& message) {
        if (problem.empty()) problem = message + " (at character " + std::to_string(at_) + ")";
        return false;
    }
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool Take(char c) {
        Space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool Expect(char c) { return Take(c) || Fail(std::string("expected '") + c + "'"); }

    template <typename Member>
    bool Object(Member member) {
        if (!Expect('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key;
            if (!String(key) || !Expect(':') || !member(key)) return false;
        } while (Take(','));
        return Expect('}');
    }

    bool Put(std::map<std::string, engine::StoreValue>& values, const std::string& key, engine::StoreValue value) {
        return values.emplace(key, value).second || Fail("the key \"" + key + "\" is stored twice");
    }

    bool Hex4(unsigned& out) {
        if (at_ + 4 > text_.size()) return Fail("a short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
            else return Fail("a bad \\u escape");
        }
        return true;
    }

    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    bool String(std::string& out) {
        if (!Expect('"')) return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) break;
            const char e = text_[at_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00) {  // the first half of a pair
                        unsigned low = 0;
                        if (at_ + 2 > text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u')
                            return Fail("half a surrogate pair");
                        at_ += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low >= 0xE000) return Fail("half a surrogate pair");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code < 0xE000) {
                        return Fail("half a surrogate pair");
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default: return Fail("a bad escape");
            }
        }
        return Fail("a string without its end");
    }

    // A JSON number's text, or nothing.
    std::string NumberText() {
        Space();
        const std::size_t start = at_;
        auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        const std::size_t intStart = at_;
        const std::size_t intDigits = digits();
        if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) return at_ = start, "";
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) return at_ = start, "";
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) return at_ = start, "";
        }
        return text_.substr(start, at_ - start);
    }

    bool Integer(long long& out) {
        const std::string number = NumberText();
        if (number.empty() || number.find_first_of(".eE") != std::string::npos) return Fail("expected a whole number");
        errno = 0;
        out = std::strtoll(number.c_str(), nullptr, 10);
        if (errno == ERANGE) return Fail("a whole number beyond 64 bits");
        return true;
    }

    bool Float(float& out) {
        Space();
        if (at_ < text_.size() && text_[at_] == '"') {
            std::string word;
            if (!String(word)) return false;
            if (word == "NaN") out = std::numeric_limits<float>::quiet_NaN();
            else if (word == "Infinity") out = std::numeric_limits<float>::infinity();
            else if (word == "-Infinity") out = -std::numeric_limits<float>::infinity();
            else return Fail("expected a number");
            return true;
        }
        const std::string number = NumberText();
        if (number.empty()) return Fail("expected a number");
        const double value = std::strtod(number.c_str(), nullptr);
        // Up to halfway from the largest float to the next power of two, a number rounds to a float.
        const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
        if (!std::isfinite(value) || std::fabs(value) >= limit) return Fail("a number out of a float's range");
        out = static_cast<float>(value);
        return true;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string EncodeStore(const std::map<std::string, engine::StoreValue>& values) {
    std::string ints;
    std::string floats;
    for (const auto& [key, value] : values) {
        std::string& out = value.type == engine::StoreValue::Type::Int ? ints : floats;
        if (!out.empty()) out.push_back(',');
        AppendString(out, key);
        out.push_back(':');
        if (value.type == engine::StoreValue::Type::Int)
            out.append(std::to_string(value.intValue));
        else
            AppendFloat(out, value.floatValue);
    }
    std::string text = "{\"version\":1,\"ints\":{";
    text.append(ints).append("},\"floats\":{").append(floats).append("}}");
    return text;
}

bool DecodeStore(const std::string& text, std::map<std::string, engine::StoreValue>& values, std::string& problem) {
    std::map<std::string, engine::StoreValue> read;
    Reader reader(text);
    if (!reader.Store(read)) {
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
