#pragma once
// Rules of the runtime passes that stand alone: render queues from QUEUE
// tags, and the index from a pass's LIGHTMODE value to the first pass with
// that value.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

namespace Prismel
{
// "Background" 1000, "Geometry" 2000, "AlphaTest" 2450, "Transparent" 3000,
// "Overlay" 4000 (any letter case), optionally followed by a signed decimal
// offset. False when no row matches or the result leaves the int range.
bool ParseQueue(const char* text, int32_t& value);

// `values`: each pass's LIGHTMODE value id. Entry v - 1 names the first pass
// whose value is v; a value of 0 (no tag name) makes no entry.
void BuildLightModeIndex(const dynamic_array<int32_t>& values, dynamic_array<int16_t>& index);
// The pass of value v, or -1 (also for values outside the index).
int32_t FindLightModePass(const dynamic_array<int16_t>& index, int32_t value);
} // namespace Prismel
