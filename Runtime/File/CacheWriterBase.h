#pragma once

// Block stores the serialized-data writer writes through.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Called once at the end with the number of bytes written.
    virtual bool FinishWriting(uint64_t totalSize) = 0;
    // Makes a block writable as [start, end), growing the store as needed.
    virtual void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual uint64_t GetBlockSize() const = 0;
    virtual core::string GetSourceName() const = 0;
    // The default logs and answers null.
    virtual void* GetAddressOfMemory();
};
