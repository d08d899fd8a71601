#pragma once
// A strict check of one JSON text, kept apart from the runner's own code so that the runner's
// replies are judged by a reader that shares none of its mistakes: the grammar to the letter, no
// trailing bytes, and every string well-formed UTF-8 (raw bytes and \u escapes alike, surrogates
// only in pairs).

#include <cstddef>
#include <string>

namespace testsupport {

class StrictJson {
public:
    // "" when text is one valid JSON value (with optional surrounding white space), else why not.
    static std::string Check(const std::string& text) {
        StrictJson p(text);
        p.Space();
        if (!p.Value()) return p.error_;
        p.Space();
        if (p.i_ != text.size()) p.Fail("bytes after the value");
        return p.error_;
    }

private:
    explicit StrictJson(const std::string& text) : s_(text) {}

    bool Fail(const char* why) {
        if (error_.empty()) error_ = std::string(why) + " at byte " + std::to_string(i_);
        return false;
    }
    int Peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
    void Space() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++i_;
    }
    bool Literal(const char* word) {
        for (const char* c = word; *c; ++c, ++i_)
            if (Peek() != *c) return Fail("a bad literal");
        return true;
    }
    bool Value() {
        if (++depth_ > 256) return Fail("nesting too deep");
        bool ok = false;
        switch (Peek()) {
            case '{': ok = Object(); break;
            case '[': ok = Array(); break;
            case '"': ok = String(); break;
            case 't': ok = Literal("true"); break;
            case 'f': ok = Literal("false"); break;
            case 'n': ok = Literal("null"); break;
            default: ok = Number();
        }
        --depth_;
        return ok;
    }
    bool Object() {
        ++i_;
        Space();
        if (Peek() == '}') return ++i_, true;
        for (;;) {
            Space();
            if (Peek() != '"' || !String()) return Fail("an object key must be a string");
            Space();
            if (Peek() != ':') return Fail("a ':' is missing");
            ++i_;
            Space();
            if (!Value()) return false;
            Space();
            if (Peek() == '}') return ++i_, true;
            if (Peek() != ',') return Fail("a ',' or '}' is missing");
            ++i_;
        }
    }
    bool Array() {
        ++i_;
        Space();
        if (Peek() == ']') return ++i_, true;
        for (;;) {
            Space();
            if (!Value()) return false;
            Space();
            if (Peek() == ']') return ++i_, true;
            if (Peek() != ',') return Fail("a ',' or ']' is missing");
            ++i_;
        }
    }
    bool Digits() {
        if (Peek() < '0' || Peek() > '9') return Fail("a digit is missing");
        while (Peek() >= '0' && Peek() <= '9') ++i_;
        return true;
    }
    bool Number() {
        if (Peek() == '-') ++i_;
        if (Peek() == '0') {
            ++i_;
        } else if (!Digits()) {
            return false;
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
            else return Fail("a bad \\u escape");
        }
        return true;
    }
    bool String() {
        ++i_;
        for (;;) {
            const int c = Peek();
            if (c < 0) return Fail("an unterminated string");
            if (c == '"') return ++i_, true;
            if (c < 0x20) return Fail("a raw control character in a string");
            if (c == '\\') {
                ++i_;
                const int e = Peek();
                ++i_;
                if (e == 'u') {
                    unsigned unit = 0;
                    if (!Hex4(unit)) return false;
                    if (unit >= 0xdc00 && unit <= 0xdfff) return Fail("a lone low surrogate");
                    if (unit >= 0xd800 && unit <= 0xdbff) {
                        if (Peek() != '\\' || i_ + 1 >= s_.size() || s_[i_ + 1] != 'u')
                            return Fail("a lone high surrogate");
                        i_ += 2;
                        if (!Hex4(unit)) return false;
                        if (unit < 0xdc00 || unit > 0xdfff) return Fail("a lone high surrogate");
                    }
                } else if (e < 0 || std::string("\"\\/bfnrt").find(static_cast<char>(e)) == std::string::npos) {
                    return Fail("a bad escape");
                }
                continue;
            }
            if (c < 0x80) {
                ++i_;
                continue;
            }
            if (!Utf8()) return false;
        }
    }
    // One multi-byte UTF-8 sequence, strictly.
    bool Utf8() {
        const int lead = Peek();
        int length = 0;
        int low = 0x80;
        int high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            return Fail("a byte that is not UTF-8");
        }
        ++i_;
        for (int k = 1; k < length; ++k, ++i_) {
            const int c = Peek();
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xbf)) return Fail("a broken UTF-8 sequence");
        }
        return true;
    }

    const std::string& s_;
    std::size_t i_ = 0;
    int depth_ = 0;
    std::string error_;
};

}  // namespace testsupport
