#pragma once
// What the store fuzzers ask of the game, whatever the store it is started on held: it starts and
// plays a few frames without a crash; every value it reads then fits its rule in state/StoreKeys.h
// (the data manager has corrected what did not); the state object, stored keys and all, is valid
// UTF-8 JSON; and a quit leaves the store with what the game last had.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "apps/automation/Automation.h"
#include "apps/automation/MarketGame.h"
#include "apps/automation/Session.h"
#include "state/StoreKeys.h"
#include "support/StrictJson.h"

namespace fuzzsupport {

using Values = std::map<std::string, engine::StoreValue>;

[[noreturn]] inline void Fault(const std::string& what, const std::string& detail = "") {
    std::fprintf(stderr, "%s\n  %s\n", what.c_str(), automation::Excerpt(detail, 2000).c_str());
    std::abort();
}

// The rule of a key the game reads, or null for a key it does not.
inline const keys::StoredValueRule* RuleOf(const std::string& key) {
    for (const auto& rule : keys::kStoredValueRules) {
        const std::size_t n = std::strlen(rule.key);
        if (!rule.family) {
            if (key == rule.key) return &rule;
            continue;
        }
        if (key.size() > n && key.compare(0, n, rule.key) == 0 &&
            key.find_first_not_of("0123456789", n) == std::string::npos)
            return &rule;
    }
    return nullptr;
}

inline std::string Show(const std::string& key, const engine::StoreValue& value) {
    char text[64];
    if (value.type == engine::StoreValue::Type::Int)
        std::snprintf(text, sizeof text, " = %lld (an int)", static_cast<long long>(value.intValue));
    else
        std::snprintf(text, sizeof text, " = %.9g (a float)", static_cast<double>(value.floatValue));
    return automation::Excerpt(key, 80) + text;
}

inline void CheckRules(const Values& values) {
    for (const auto& [key, value] : values) {
        const keys::StoredValueRule* rule = RuleOf(key);
        if (!rule) continue;
        const bool isFloat = value.type == engine::StoreValue::Type::Float;
        if (isFloat != rule->isFloat) Fault("the game plays on a stored value of the wrong type", Show(key, value));
        const bool inRange =
            isFloat ? !std::isnan(value.floatValue) && value.floatValue >= static_cast<float>(rule->min) &&
                          value.floatValue <= static_cast<float>(rule->max)
                    : value.intValue >= rule->min && value.intValue <= rule->max;
        if (!inRange) Fault("the game plays on a stored value out of its range", Show(key, value));
    }
}

// Bit for bit, NaN and the sign of zero included.
inline bool Same(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.type != j->second.type) return false;
        if (i->second.type == engine::StoreValue::Type::Int) {
            if (i->second.intValue != j->second.intValue) return false;
        } else if (std::memcmp(&i->second.floatValue, &j->second.floatValue, sizeof(float)) != 0) {
            return false;
        }
    }
    return true;
}

// What differs between what the game had and what was read back.
inline std::string Difference(const Values& had, const Values& read) {
    std::string text;
    for (const auto& [key, value] : had) {
        const auto it = read.find(key);
        if (it == read.end())
            text.append("lost ").append(Show(key, value)).append("; ");
        else if (!Same({{key, value}}, {{key, it->second}}))
            text.append("had ").append(Show(key, value)).append(", read").append(Show("", it->second)).append("; ");
    }
    for (const auto& [key, value] : read)
        if (!had.count(key)) text.append("gained ").append(Show(key, value)).append("; ");
    return text;
}

// Starts the market on the store `open` gives, plays `frames` frames and quits; returns what the
// store held at the quit.
template <typename OpenStore>
Values PlayAndQuit(OpenStore open, int frames = 30) {
    automation::MarketGame game;
    automation::SessionOptions options;
    options.echoLog = false;
    options.openStore = open;
    automation::Session session(options, game);
    session.Launch();
    CheckRules(session.store().Entries());
    automation::Automation runner(session);
    runner.Execute("frames " + std::to_string(frames));
    CheckRules(session.store().Entries());
    const std::string state = runner.Execute("state");
    const std::string problem = testsupport::StrictJson::Check(state);
    if (!problem.empty() || state.rfind("{\"frame\":", 0) != 0) Fault("the state is not valid JSON (" + problem + ")", state);
    const Values last = session.store().Entries();
    session.Quit();
    return last;
}

}  // namespace fuzzsupport
