#pragma once

#include "Runtime/Utilities/Compression/Compression.h"

// Safe LZ4 block decoding for both LZ4 type numbers; no streaming.
class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLZ4; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) override;
    bool BeginStream(void**) override { return false; }
    void EndStream(void*) override {}
    bool DecompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) override { return false; }
};
