#pragma once

// Compression codecs by number. Archive blocks and serialized shader data carry
// a compression type; the factories below map it to an object with one fixed
// interface. Codec objects hold no shared state: one may be used from several
// threads, but a stream context belongs to one stream and one thread at a time.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLZMA = 1,
    kCompressionLZ4 = 2,
    // A second LZ4 type number, decoded by the same decoder.
    kCompressionLZ4Alternate = 3,
};

// LZ4 works on 32-bit signed sizes: anything larger is refused up front.
constexpr uint64_t kMaxCodecBufferSize = 0x7FFFFFFE;

class ICompressor
{
public:
    virtual ~ICompressor() = default;

    virtual uint32_t GetCompressionType() const = 0;
    // Worst-case output for sourceSize input; 0 when the input is too large.
    virtual uint32_t GetMaxCompressedSize(uint64_t sourceSize) const = 0;
    // One whole block. *destinationSize is the capacity on entry and the
    // compressed size on return; false when nothing was produced.
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize) = 0;
    virtual bool BeginStream(void** context, uint32_t setting) = 0;
    virtual void EndStream(void* context) = 0;
    // Both sizes are in/out: the input offered and consumed, the room given and
    // the bytes produced.
    virtual bool CompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                                uint64_t* destinationSize, bool finish) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;

    virtual uint32_t GetCompressionType() const = 0;
    // One whole block. *destinationSize is the capacity on entry and the
    // produced size on return; a failure leaves both sizes as they were.
    virtual bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) = 0;
    // Makes *context (null: a new one) ready for a new stream.
    virtual bool BeginStream(void** context) = 0;
    virtual void EndStream(void* context) = 0;
    // Decodes the next piece of a stream; both sizes are in/out as for
    // CompressStream. `finish` tells that the output room covers the end.
    virtual bool DecompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize, bool finish) = 0;
};

// Null for type 0 (nothing to do) and, with an error logged, for types that
// cannot be compressed here. The caller deletes the object with `label`.
ICompressor* CreateCompressor(uint32_t type, MemLabelId label);
// Null for type 0 and, with an error logged, for unknown types.
IDecompressor* CreateDecompressor(uint32_t type, MemLabelId label);
