#pragma once

#include "Runtime/Utilities/Compression/Compression.h"

// The SDK's properties header: one byte of lc/lp/pb and a little-endian
// dictionary size, followed directly by the raw stream.
constexpr uint32_t kLzmaPropertiesSize = 5;
// The dictionary size comes from the data and the streaming decoder allocates
// it whole; larger dictionaries are refused rather than trusted.
constexpr uint32_t kMaxLzmaDictionarySize = 128u * 1024 * 1024;

// LZMA decoding (one-call and streaming); stream state lives in a context the
// caller owns between BeginStream and EndStream.
class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() const override { return kCompressionLZMA; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) override;
    bool BeginStream(void** context) override;
    void EndStream(void* context) override;
    bool DecompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                          uint64_t* destinationSize, bool finish) override;
};
