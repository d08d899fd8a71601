#include "apps/automation/Json.h"

#include <algorithm>
#include <cmath>

namespace automation {

std::string ErrorReply(const std::string& message) {
    return "{\"error\":\"" + JsonWriter::Escape(message) + "\"}";
}

bool JsonEqual(const JsonValue& a, const JsonValue& b, double tolerance) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case JsonValue::Type::Null: return true;
        case JsonValue::Type::Bool: return a.boolean == b.boolean;
        case JsonValue::Type::Number: return std::fabs(a.number - b.number) <= tolerance;
        case JsonValue::Type::String: return a.text == b.text;
        case JsonValue::Type::Array:
            if (a.items.size() != b.items.size()) return false;
            for (std::size_t k = 0; k < a.items.size(); ++k)
                if (!JsonEqual(a.items[k], b.items[k], tolerance)) return false;
            return true;
        case JsonValue::Type::Object:
            if (a.members.size() != b.members.size()) return false;
            for (const auto& [key, value] : a.members) {
                const JsonValue* other = b.Member(key);
                if (!other || !JsonEqual(value, *other, tolerance)) return false;
            }
            return true;
    }
    return false;
}

const JsonValue* JsonPath(const JsonValue& root, std::initializer_list<const char*> keys) {
    const JsonValue* at = &root;
    for (const char* key : keys) {
        at = at->type == JsonValue::Type::Object ? at->Member(key) : nullptr;
        if (!at) return nullptr;
    }
    return at;
}

double NumberOr(const JsonValue* value, double fallback) {
    return value && value->type == JsonValue::Type::Number ? value->number : fallback;
}

bool BoolOr(const JsonValue* value, bool fallback) {
    return value && value->type == JsonValue::Type::Bool ? value->boolean : fallback;
}

std::vector<std::string> FoodKinds(const JsonValue* array) {
    std::vector<std::string> kinds;
    if (array && array->type == JsonValue::Type::Array)
        for (const JsonValue& item : array->items) kinds.push_back(item.type == JsonValue::Type::String ? item.text : "");
    return kinds;
}

std::string TopFoodKind(const std::vector<std::string>& kinds) {
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it)
        if (!it->empty()) return *it;
    return "";
}

int FilledCount(const std::vector<std::string>& kinds) {
    return static_cast<int>(std::count_if(kinds.begin(), kinds.end(), [](const std::string& k) { return !k.empty(); }));
}

int TopRunLength(const std::vector<std::string>& kinds) {
    const std::string top = TopFoodKind(kinds);
    int run = 0;
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
        if (it->empty()) continue;
        if (*it != top) break;
        ++run;
    }
    return run;
}

}  // namespace automation
