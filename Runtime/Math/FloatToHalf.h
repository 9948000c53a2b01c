#pragma once
#include <array>
#include <cstdint>

// Float-to-half conversion table, one entry per biased float exponent e:
// bits 0-15 hold twice the half-float bits the exponent contributes, bits
// 16-23 the right shift for the 23 mantissa bits. With a the float's bits:
// t = FloatToHalfTable[(a >> 23) & 0xFF]; v = t | ((a & 0x7FFFFF) >> ((t >> 16) & 0x1F));
// the half's low 15 bits are ((v & 0xFFFF) + 1) >> 1 (round to nearest, halves
// up), or ((v >> 1) & 0x7FFF) | 0x100 for a NaN; its sign is bit 31 of a.
// Filled when the program image loads, so it is ready before any caller runs.
extern std::array<uint32_t, 256> FloatToHalfTable;

// Writes the table (the same values it holds from the start).
void InitializeFloatToHalfTable();
