#include "state/DataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/Store.h"
#include "engine/World.h"
#include "state/Singleton.h"
#include "state/StoreKeys.h"

namespace KestoTemplate {

namespace {

bool IsFamilyKey(const std::string& key, const char* name) {
    const std::size_t n = std::strlen(name);
    if (key.size() <= n || key.compare(0, n, name) != 0) return false;
    return std::all_of(key.begin() + static_cast<std::ptrdiff_t>(n), key.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

const keys::StoredValueRule* RuleFor(const std::string& key) {
    for (const auto& rule : keys::kStoredValueRules)
        if (rule.family ? IsFamilyKey(key, rule.key) : key == rule.key) return &rule;
    return nullptr;
}

std::string Describe(const engine::StoreValue& value) {
    if (value.type == engine::StoreValue::Type::Int) return std::to_string(value.intValue);
    char text[48];
    std::snprintf(text, sizeof text, "%.9g (a float)", static_cast<double>(value.floatValue));
    return text;
}

// What a stored value that breaks its rule is read as: a value of the rule's type, the nearest
// one in range; nothing when it already fits. `erase` is set for a family key that gives no number.
std::optional<engine::StoreValue> Corrected(const keys::StoredValueRule& rule, const engine::StoreValue& value,
                                            bool& erase) {
    using engine::StoreValue;
    erase = false;
    if (rule.isFloat) {
        const bool isFloat = value.type == StoreValue::Type::Float;
        const float f = isFloat ? value.floatValue : static_cast<float>(value.intValue);
        const float fixed = std::isnan(f) ? static_cast<float>(rule.fallback)
                                          : std::clamp(f, static_cast<float>(rule.min), static_cast<float>(rule.max));
        if (isFloat && fixed == f) return std::nullopt;
        return StoreValue::Float(fixed);
    }
    long long n = 0;
    if (value.type == StoreValue::Type::Float) {
        const double f = value.floatValue;
        if (std::isnan(f)) {
            if (rule.family) {
                erase = true;
                return std::nullopt;
            }
            n = rule.fallback;
        } else {
            n = std::llround(std::clamp(f, static_cast<double>(rule.min), static_cast<double>(rule.max)));
        }
    } else {
        n = value.intValue;
    }
    n = std::clamp(n, rule.min, rule.max);
    if (value.type == StoreValue::Type::Int && n == value.intValue) return std::nullopt;
    return StoreValue::Int(n);
}

// Every stored value the game reads, against its rule; what does not fit is stored as corrected
// and named in one error line.
void CorrectStoredValues(engine::Store& store, engine::Log& log) {
    std::string notes;
    bool changed = false;
    for (const auto& [key, value] : store.Entries()) {
        const keys::StoredValueRule* rule = RuleFor(key);
        if (!rule) continue;
        bool erase = false;
        const std::optional<engine::StoreValue> fixed = Corrected(*rule, value, erase);
        if (!fixed && !erase) continue;
        if (!notes.empty()) notes.append(", ");
        notes.append(key).append(" ").append(Describe(value));
        if (erase) {
            store.DeleteKey(key);
            notes.append(" is set anew");
        } else if (fixed->type == engine::StoreValue::Type::Float) {
            store.SetFloat(key, fixed->floatValue);
            notes.append(" as ").append(Describe(*fixed));
        } else {
            store.SetInt(key, static_cast<int>(fixed->intValue));
            notes.append(" as ").append(Describe(*fixed));
        }
        changed = true;
    }
    if (!changed) return;
    store.Flush();
    log.Error("the store held values that do not fit; they are read as the nearest that do: " + notes);
}

}  // namespace

void DataManager::Awake() {
    if (!RegisterFirstSurvivor(*this, instance)) return;
    engine::Store& store = world().store;
    CorrectStoredValues(store, world().log);
    level = store.GetInt(LEVEL_DATA, 1);
    money = store.GetInt(MONEY_DATA, 0);
    sound = store.GetInt(SOUND_DATA, 1) == 1;
    vibration = store.GetInt(VIBRATION_DATA, 1) == 1;
}

void DataManager::SetLevel(int _level) {
    level = _level;
    world().store.SetInt(LEVEL_DATA, level);
    world().store.Flush();
}

void DataManager::SetMoney(int _money) {
    money = _money;
    world().store.SetInt(MONEY_DATA, money);
    world().store.Flush();
}

void DataManager::SetSound(bool isOn) {
    world().store.SetInt(SOUND_DATA, isOn ? 1 : 0);
    world().store.Flush();
    sound = isOn;
}

void DataManager::SetVibration(bool isOn) {
    world().store.SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    world().store.Flush();
    vibration = isOn;
}

}  // namespace KestoTemplate
