#pragma once
// Values a store holds as text or bytes (not what the game writes, but what another program may
// have): a text that spells a whole decimal number is read as that number.

#include <optional>
#include <string_view>

#include "engine/Store.h"

namespace platform::sqlite {

// The value a stored text (or bytes) spells: an integer when it is a whole decimal integer that
// fits 64 bits, otherwise a float when it is a decimal number a float holds. Nothing for anything
// else: no spaces, no hexadecimal, no infinity or NaN.
std::optional<engine::StoreValue> NumberFromText(std::string_view text);

}  // namespace platform::sqlite
