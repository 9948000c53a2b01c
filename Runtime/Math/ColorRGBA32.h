#pragma once
#include <cstdint>

#include "Runtime/Math/ColorRGBAf.h"

// Colour of four 8-bit channels in byte order r, g, b, a (as one little-endian
// 32-bit word r is the least significant byte).
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    // Each channel clamped to [0, 1] (NaN gives 0), times 255, plus 0.5, truncated.
    static ColorRGBA32 FromColorRGBAf(const ColorRGBAf& c)
    {
        return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    }

    constexpr bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

private:
    static uint8_t ToByte(float v)
    {
        const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return uint8_t(clamped * 255.0f + 0.5f);
    }
};
