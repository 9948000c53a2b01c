#pragma once
// Index lists between topologies: triangle strips into triangle lists and the
// count of a strip's non-degenerate triangles.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

// Builds one strip from a triangle list. No strip builder exists on this
// platform, so the answer is always false with the destination emptied.
bool Stripify(const uint32_t* indices, uint32_t count, dynamic_array<uint32_t>& out);

uint32_t CountStripTriangles16(const uint16_t* strip, uint32_t count);
uint32_t CountStripTriangles32(const uint32_t* strip, uint32_t count);

// Write the strip's triangles (odd ones with their first two indices exchanged,
// degenerate ones skipped) to dst, which holds 3 × the count above.
void StripToTriangles16(const uint16_t* strip, uint32_t count, uint16_t* dst);
void StripToTriangles16To32(const uint16_t* strip, uint32_t count, uint32_t* dst);
void StripToTriangles32(const uint32_t* strip, uint32_t count, uint32_t* dst);

// The same, appended to a vector grown once by the exact size.
void AppendStripTriangles16(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& dst);
void AppendStripTriangles16To32(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& dst);
void AppendStripTriangles32(const uint32_t* strip, uint32_t count, dynamic_array<uint32_t>& dst);
