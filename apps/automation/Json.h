#pragma once
// The runner's JSON: the engine's writer and reader (engine/Json.h), the protocol's error reply,
// the comparison `expect` makes, and helpers that read the state's fields.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace automation {

using engine::Excerpt;
using engine::IsValidUtf8;
using engine::JsonMember;
using engine::JsonValue;
using engine::JsonWriter;
using engine::ParseJson;
using engine::ToJson;
using engine::WriteJson;

// {"error":"..."}
std::string ErrorReply(const std::string& message);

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
