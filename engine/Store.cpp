/*
 * Holds the values in a map that writes change directly, and notes each changed key in a list.
 * Flush copies the map as the durable state and empties the list.
 */
#include "engine/Store.h"

#include <algorithm>
#include <limits>

namespace engine {

int MemoryStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != StoreValue::Type::Int) return defaultValue;
    const std::int64_t v = it->second.intValue;
    // Narrowing would alter the number: 2147483648 is one past the range of a 32-bit int, so the
    // default comes back.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(v);
}

float MemoryStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.type == StoreValue::Type::Float ? it->second.floatValue
                                                                             : defaultValue;
}

void MemoryStore::Set(const std::string& key, StoreValue value) {
    values_[key] = value;
    MarkDirty(key);
}

void MemoryStore::DeleteKey(const std::string& key) {
    // Deleting an absent key changes nothing and marks nothing.
    if (values_.erase(key)) MarkDirty(key);
}

void MemoryStore::MarkDirty(const std::string& key) {
    if (std::find(dirty_.begin(), dirty_.end(), key) == dirty_.end()) dirty_.push_back(key);
}

void MemoryStore::Flush() {
    ++flushCount_;
    MarkDurable();
    ClearDirty();
}

}  // namespace engine
