#pragma once

// The write cursor of serialized data: copies into the current block of the
// cache and moves to the next block when a write reaches the block's end.

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class BlockStreamWriter
{
public:
    // Starts at position 0 of `cache` (borrowed).
    void InitWrite(CacheWriterBase& cache);
    uint64_t GetPosition() const;
    void SetWritePosition(uint64_t position);
    void Write(const void* source, size_t length)
    {
        if (length < size_t(m_BlockEnd - m_Cursor))
        {
            memcpy(m_Cursor, source, length);
            m_Cursor += length;
        }
        else
            WriteInPieces(source, length);
    }
    // A value that reaches the end of the current block.
    void WriteSlow(const void* source, size_t length);
    // Zero bytes up to the next multiple of 4 relative to the block start.
    void Align();
    // Releases the block and finishes the cache with the bytes written.
    bool EndWrite();

private:
    void WriteInPieces(const void* source, size_t length);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int64_t m_Block = -1;
    CacheWriterBase* m_Cache = nullptr;
    uint64_t m_BlockSize = 0;
};
