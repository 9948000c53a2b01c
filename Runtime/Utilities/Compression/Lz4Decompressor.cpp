#include "Runtime/Utilities/Compression/Lz4Decompressor.h"

#include <lz4.h>

bool Lz4Decompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize)
{
    if (*sourceSize > kMaxCodecBufferSize || *destinationSize > kMaxCodecBufferSize)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             int(*sourceSize), int(*destinationSize));
    if (produced <= 0)
        return false;
    *destinationSize = uint64_t(produced);
    return true;
}
