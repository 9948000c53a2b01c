#pragma once

#include "Runtime/Utilities/Compression/Compression.h"

// LZ4 at its default level; whole blocks only (no streaming compression).
class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLZ4; }
    uint32_t GetMaxCompressedSize(uint64_t sourceSize) const override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize) override;
    bool BeginStream(void**, uint32_t) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) override { return false; }
};
