#include "platform/desktop/SqliteNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace platform::sqlite {

namespace {

// Whether the text is wholly a decimal integer: a sign at most, then digits, nothing else.
bool IsDecimalInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the text is wholly a decimal number: a sign at most, digits with a point among or around
// them, and an exponent at most.
bool IsDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<engine::StoreValue> NumberFromText(std::string_view text) {
    if (IsDecimalInteger(text)) {
        std::string_view digits = text[0] == '+' ? text.substr(1) : text;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size()) return engine::StoreValue::Int(value);
    }
    if (!IsDecimalNumber(text)) return std::nullopt;
    // strtod wants a terminated string and reads the C locale's point, which the game never changes.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) ||
        std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return engine::StoreValue::Float(static_cast<float>(value));
}

}  // namespace platform::sqlite
