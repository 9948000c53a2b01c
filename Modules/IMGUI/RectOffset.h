#pragma once
// The native record behind a scripting RectOffset: four insets in this order.
// A GUI style keeps four of them; scripting wrappers either own a record
// (InternalCreate) or borrow one of a style's.
#include <cstdint>

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    int32_t GetHorizontal() const { return left + right; }
    int32_t GetVertical() const { return top + bottom; }
};
static_assert(sizeof(RectOffset) == 16, "styles lay their offsets out 16 bytes apart");
