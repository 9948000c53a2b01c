#pragma once

// Block caches the serialized-data cursors read through: the source's bytes
// are handed out one fixed-size block at a time.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies [position, position + size) of the source into `destination`
    // without the cursor. False (nothing promised about the destination)
    // when the source does not hold the whole range.
    virtual bool ReadDirect(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes a block's bytes available as [start, end), valid until released.
    // A block the source does not hold comes back empty (start == end).
    virtual void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    // Size of every block but the last.
    virtual uint64_t GetBlockSize() const = 0;
    // Name for messages (a file path, "none", "MemoryStream").
    virtual core::string GetSourceName() const = 0;
    // Total bytes of the source.
    virtual uint64_t GetLength() const = 0;
    // The contiguous bytes of the source; the default logs and answers null.
    virtual void* GetAddressOfMemory();
};

// The generic block copy: acquires every block that [position, position +
// size) touches and copies its part. False when a block comes back short.
bool ReadFromCache(CacheReaderBase& cache, void* destination, uint64_t position, uint64_t size);
