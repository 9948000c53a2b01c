#pragma once

// XML property lists with every value type: dictionaries, arrays, strings,
// integers, reals, booleans, dates (as text) and data (its base64 text kept).
// Malformed text, nesting deeper than 64 levels or a dictionary key without a
// value are refused.

#include <cstddef>
#include <string>

#include "platform/foundation/NSValue.h"

bool ParsePropertyList(const char* text, size_t length, NSValue& out, std::string* error = nullptr);
