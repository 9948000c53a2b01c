#pragma once
// Decompresses crunched texture data (formats 28, 29, 64, 65) into its block
// format through the platform's crunch decoder.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

// Faces of levels firstMip .. mipCount - 1 into `out`, face i at i x the
// full chain size of level firstMip. format receives the block format. False
// (logged) when the decoder refuses, and for a mip count above the chain or a
// first mip outside the levels.
bool DecompressCrunch(const uint8_t* data, uint64_t size, int32_t& format, int mipCount, int width, int height,
                      int faceCount, int firstMip, dynamic_array<uint8_t>& out);
