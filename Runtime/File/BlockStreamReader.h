#pragma once

// The read cursor of serialized data. Values are copied straight out of the
// current block; only a value that crosses a block boundary, or a read that
// leaves the allowed range, takes the slow path. The first out-of-range read
// logs the file as corrupted, and from then on every read yields zeros; the
// caller learns of it by comparing EndRead's position with the expected end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CacheReaderBase;
class ResourceImage;

// The resource images of the serialized file being read, for the transfer code.
struct ResourceImageGroup
{
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
};

class BlockStreamReader
{
public:
    BlockStreamReader() { Reset(); }

    // No cache, no block, not failed, no resource images.
    void Reset();
    // Reads of [position, position + size) through `cache` (borrowed).
    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size);
    void SetPosition(uint64_t position);
    // The bounds check every slow path runs; a failure logs and sets the
    // failed state.
    void CheckBounds(uint64_t position, uint64_t length);
    // Raw data of any length.
    void Read(void* destination, size_t length)
    {
        if (FitsInBlock(length))
        {
            if (length > 0)
                memcpy(destination, m_Cursor, length);
            m_Cursor += length;
        }
        else
            ReadBeyondBlock(destination, length);
    }
    // A value of at most one block that does not fit in the current one.
    void ReadSlow(void* destination, size_t length);
    // A value through the fast path when it lies in the current block.
    template<typename T>
    void ReadValue(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte other than 0 is true; copying it into a bool is undefined.
            uint8_t byte = 0;
            ReadValue(byte);
            value = byte != 0;
            return;
        }
        if (m_Cursor <= m_BlockEnd && size_t(m_BlockEnd - m_Cursor) >= sizeof(T))
        {
            memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // True when `length` more bytes lie in the current block (and so in the
    // range and the source): no bounds check is needed for them.
    bool FitsInBlock(uint64_t length) const { return m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= length; }
    void Skip(uint64_t count);
    // To the next multiple of 4 relative to the block start (no bounds check).
    void Align()
    {
        const uint32_t offset = uint32_t(m_Cursor - m_BlockStart);
        m_Cursor = m_BlockStart + ((offset + 3) & ~uint32_t(3));
    }
    uint64_t GetPosition() const;
    // Checks the position, releases the block; the position is returned.
    uint64_t EndRead();

    bool HasFailed() const { return m_Failed; }
    void SetResourceImages(const ResourceImageGroup& images) { m_ResourceImages = images; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    // Acquires `block` (releasing the current one) and clamps its end to the
    // range end.
    void AcquireBlock(size_t block);
    // SetPosition once `position` passed the bounds check; `block` holds it.
    void PlaceCursor(uint64_t position, size_t block);
    // Read's path for data that does not lie in the current block.
    void ReadBeyondBlock(void* destination, size_t length);
    void Fail();

    uint8_t* m_Cursor;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Cache;
    uint64_t m_SourceLength; // the cache's length, taken by InitRead
    int64_t m_Block; // -1: none acquired
    uint64_t m_BlockSize;
    uint64_t m_RangeStart;
    uint64_t m_RangeEnd;
    bool m_Failed;
    ResourceImageGroup m_ResourceImages;
};
