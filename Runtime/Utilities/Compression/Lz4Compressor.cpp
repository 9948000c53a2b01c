#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include <lz4.h>

uint32_t Lz4Compressor::GetMaxCompressedSize(uint64_t sourceSize) const
{
    if (sourceSize > LZ4_MAX_INPUT_SIZE)
        return 0;
    return uint32_t(sourceSize + sourceSize / 255 + 16);
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize)
{
    if (sourceSize > kMaxCodecBufferSize || *destinationSize > kMaxCodecBufferSize)
        return false;
    const int written = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                             int(sourceSize), int(*destinationSize));
    *destinationSize = uint64_t(written > 0 ? written : 0);
    return written > 0;
}
