#include "Runtime/Math/FloatToHalf.h"

namespace
{
constexpr uint32_t FloatToHalfEntry(int biasedExponent)
{
    const int k = biasedExponent - 127;
    uint32_t base, shift;
    if (k < -25)
        base = 0, shift = 24;
    else if (k <= -15) // half subnormals
        base = 1024u >> (-k - 15), shift = uint32_t(-k - 2);
    else if (k <= 15)
        base = uint32_t(k + 15) << 11, shift = 12;
    else if (k <= 127) // overflow to infinity
        base = 0xF800, shift = 24;
    else // infinity and NaN keep their mantissa bits
        base = 0xF800, shift = 12;
    return base | (shift << 16);
}

constexpr std::array<uint32_t, 256> BuildFloatToHalfTable()
{
    std::array<uint32_t, 256> table{};
    for (int e = 0; e < 256; ++e)
        table[e] = FloatToHalfEntry(e);
    return table;
}
} // namespace

constinit std::array<uint32_t, 256> FloatToHalfTable = BuildFloatToHalfTable();

void InitializeFloatToHalfTable()
{
    FloatToHalfTable = BuildFloatToHalfTable();
}
